#include "core/PluginProcessor.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetSupport.h"

#include <algorithm>

using namespace keloecho::format;

namespace
{
    juce::File defaultSettingFile (const juce::File& folder)
    {
        return folder.getChildFile (juce::String (kDefaultPresetName) + kPresetExtension);
    }

    // Built from the full path rather than with getChildFile, which reads a leading '~'
    // as somebody's home folder; anything that does not land directly in the folder is refused.
    juce::File presetFileNamed (const juce::File& folder, const juce::String& cleanName)
    {
        const juce::File file { folder.getFullPathName() + juce::File::getSeparatorString() + cleanName + kPresetExtension };
        return file.getParentDirectory() == folder ? file : juce::File();
    }

    juce::ValueTree valuesOf (const keloecho::FactoryPreset& preset)
    {
        juce::ValueTree values { kValuesType };
        for (const auto& [id, value] : preset.values)
            values.setProperty (id, (double) value, nullptr);
        return values;
    }
} // namespace

//==============================================================================
juce::File KeloTapeEchoProcessor::getPresetFolder() const
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                            .getChildFile ("Library/Audio/Presets")
                            .getChildFile ("Corvane")
                            .getChildFile ("Kelo-Tape Echo");
    // A folder that cannot be made shows up later as an empty library and failed writes.
    folder.createDirectory();
    return folder;
}

void KeloTapeEchoProcessor::loadPresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    const auto xml = juce::parseXML (file);
    if (xml == nullptr)
        return;

    const auto values = juce::ValueTree::fromXml (*xml).getChildWithName (kValuesType);
    if (! values.isValid())
        return;

    applyValues (values);
    setPresetName (file.getFileNameWithoutExtension());
}

juce::Array<juce::File> KeloTapeEchoProcessor::getUserPresetFiles() const
{
    auto files = getPresetFolder().findChildFiles (juce::File::findFiles, false, juce::String ("*") + kPresetExtension);
    files.removeIf ([] (const juce::File& file) { return file.getFileNameWithoutExtension() == kDefaultPresetName; });
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareNatural (b.getFileName(), false) < 0; });
    return files;
}

juce::StringArray KeloTapeEchoProcessor::getAllPresetNames() const
{
    juce::StringArray names;
    for (const auto& preset : keloecho::factoryPresets())
        names.add (preset.name);
    for (const auto& file : getUserPresetFiles())
        names.add (file.getFileNameWithoutExtension());
    return names;
}

void KeloTapeEchoProcessor::loadPresetByIndex (int index)
{
    // Pending edits belong to the transaction before this one.
    flushParameterTree (apvts);
    undoManager.beginNewTransaction ("Preset");

    const auto& factory = keloecho::factoryPresets();
    const auto numFactory = (int) factory.size();

    if (juce::isPositiveAndBelow (index, numFactory))
    {
        const auto& preset = factory[(size_t) index];
        const auto userDefault = defaultSettingFile (getPresetFolder());
        if (! preset.values.empty() || ! userDefault.existsAsFile())
        {
            resetParametersToDefaults();
            applyValues (valuesOf (preset));
        }
        else
        {
            loadPresetFile (userDefault);
        }
        setPresetName (preset.name);
    }
    else if (index >= numFactory)
    {
        const auto files = getUserPresetFiles();
        if (juce::isPositiveAndBelow (index - numFactory, files.size()))
            loadPresetFile (files.getReference (index - numFactory));
    }

    flushParameterTree (apvts);
    notifyStateChanged();
}

void KeloTapeEchoProcessor::stepPreset (int step)
{
    const auto names = getAllPresetNames();
    const auto count = names.size();
    const auto current = juce::jmax (0, names.indexOf (getPresetName()));
    loadPresetByIndex (((current + step) % count + count) % count);
}

//==============================================================================
juce::String KeloTapeEchoProcessor::cleanPresetName (const juce::String& typedName)
{
    const auto name = juce::File::createLegalFileName (typedName.trim());
    // Blanks and the folder's own entries name no preset file.
    if (name.trim().isEmpty() || name == "." || name == "..")
        return {};
    return name;
}

bool KeloTapeEchoProcessor::saveUserPreset (const juce::String& typedName)
{
    const auto name = cleanPresetName (typedName);
    if (name.isEmpty())
        return false;

    const auto target = presetFileNamed (getPresetFolder(), name);
    if (target == juce::File() || ! writePresetFile (target, captureValues()))
        return false;

    setPresetName (name);
    notifyStateChanged();
    return true;
}

bool KeloTapeEchoProcessor::saveDefaultSetting()
{
    return writePresetFile (defaultSettingFile (getPresetFolder()), captureValues());
}

bool KeloTapeEchoProcessor::writePresetFile (const juce::File& target, const juce::ValueTree& values) const
{
    if (target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    juce::XmlElement document { kPresetRootType };
    document.setAttribute (kVersionProperty, kFormatVersion);
    if (auto valuesXml = values.createXml())
        document.addChildElement (valuesXml.release());
    const auto text = document.toString();

    // The temporary file is hidden and does not carry the preset extension, so a crash
    // part-way never leaves a truncated preset in the library.
    const juce::TemporaryFile temporary {
        target, target.getParentDirectory().getNonexistentChildFile ("." + target.getFileName(), ".tmp", false)
    };
    {
        juce::FileOutputStream out { temporary.getFile() };
        if (! out.openedOk() || ! out.write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

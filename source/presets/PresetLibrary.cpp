/*
 * Lists, finds, reads and writes the presets a user can step through: a built-in list first, then
 * the files of one folder. A typed name goes through cleanName, and fileFor turns the result into
 * a path for writeValues or readValues. Values travel as a VALUES tree in both directions, and
 * valuesOf puts a built-in preset into the same shape. The folder path is the object's only state.
 */
#include "PresetLibrary.h"

#include "CheckedXmlReading.h"
#include "DocumentNames.h"

#include <algorithm>

namespace keloecho
{
    using namespace format;

    juce::File PresetLibrary::userFolder()
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                .getChildFile ("Library/Audio/Presets")
                                .getChildFile ("Corvane")
                                .getChildFile ("Kelo-Tape Echo");
        folder.createDirectory();
        return folder;
    }

    PresetLibrary::PresetLibrary (juce::File presetFolder) : folder (std::move (presetFolder)) {}

    juce::File PresetLibrary::defaultSettingFile() const
    {
        return folder.getChildFile (juce::String (kDefaultPresetName) + kPresetExtension);
    }

    juce::Array<juce::File> PresetLibrary::userPresetFiles() const
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + kPresetExtension);
        // The default file shares its name with the first built-in entry, so listing it here would
        // put that name in allPresetNames twice.
        files.removeIf ([] (const juce::File& file) { return file.getFileNameWithoutExtension() == kDefaultPresetName; });
        // Natural order compares runs of digits as numbers, so "Echo 2" comes before "Echo 10";
        // the false makes it ignore case.
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFileName().compareNatural (b.getFileName(), false) < 0; });
        return files;
    }

    juce::StringArray PresetLibrary::allPresetNames() const
    {
        juce::StringArray names;
        for (const auto& preset : factoryPresets())
            names.add (preset.name);
        for (const auto& file : userPresetFiles())
            names.add (file.getFileNameWithoutExtension());
        return names;
    }

    // Built from the full path rather than with getChildFile, which reads a leading '~'
    // as somebody's home folder; anything that does not land directly in the folder is refused.
    juce::File PresetLibrary::fileFor (const juce::String& cleanName) const
    {
        const juce::File file { folder.getFullPathName() + juce::File::getSeparatorString() + cleanName + kPresetExtension };
        return file.getParentDirectory() == folder ? file : juce::File();
    }

    int PresetLibrary::steppedIndex (const juce::StringArray& names, const juce::String& current, int step)
    {
        const auto count = names.size();
        if (count == 0)
            return 0;
        const auto from = juce::jmax (0, names.indexOf (current));
        // The remainder keeps the sign of its left side, hence the added count: with 5 names, from
        // 0 and step -1, -1 % 5 is -1, and (-1 + 5) % 5 gives 4, the last entry.
        return ((from + step) % count + count) % count;
    }

    juce::String PresetLibrary::cleanName (const juce::String& typedName)
    {
        const auto name = juce::File::createLegalFileName (typedName.trim());
        // Blanks and the folder's own entries name no preset file.
        if (name.trim().isEmpty() || name == "." || name == "..")
            return {};
        return name;
    }

    juce::ValueTree PresetLibrary::readValues (const juce::File& file)
    {
        const auto xml = format::parseCheckedPresetFile (file);
        if (xml == nullptr)
            return {};

        return juce::ValueTree::fromXml (*xml).getChildWithName (kValuesType);
    }

    bool PresetLibrary::writeValues (const juce::File& target, const juce::ValueTree& values)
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
            // The inner scope closes the stream before the file replaces the target. On an early
            // return the TemporaryFile destructor deletes the temporary file, and the target keeps
            // its old content.
            juce::FileOutputStream out { temporary.getFile() };
            if (! out.openedOk() || ! out.write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
                return false;
            out.flush();
            // Buffered bytes may reach the disk only at the flush, so a full disk can first show
            // up in this status.
            if (out.getStatus().failed())
                return false;
        }
        return temporary.overwriteTargetFileWithTemporary();
    }

    juce::ValueTree PresetLibrary::valuesOf (const FactoryPreset& preset)
    {
        // Parameters the preset does not list are absent from the tree, and applyValues leaves
        // absent ones untouched, so their defaults have to come from a separate reset.
        juce::ValueTree values { kValuesType };
        for (const auto& [id, value] : preset.values)
            values.setProperty (id, (double) value, nullptr);
        return values;
    }
} // namespace keloecho

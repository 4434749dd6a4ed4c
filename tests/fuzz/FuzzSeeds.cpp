// Writes the seed corpora of the fuzz targets with the project's own writers: the host state
// of every factory preset (as a blob, and one as bare XML text), a state with two different
// memories and awkward names, and every factory preset as a preset file.
//   KeloFuzzSeeds <state folder> <preset folder>

#include "FuzzSupport.h"
#include "presets/FactoryPresets.h"

using namespace kelofuzz;

namespace
{
    void write (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
            fail ("a seed is written", file.getFullPathName());
    }

    juce::String numbered (const char* prefix, int index, const char* extension)
    {
        return juce::String (prefix) + "-" + juce::String (index).paddedLeft ('0', 2) + extension;
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <state folder> <preset folder>\n", argv[0]);
        return 2;
    }
    const juce::File stateFolder { juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]) };
    const juce::File presetFolder { juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]) };
    stateFolder.createDirectory();
    presetFolder.createDirectory();
    const auto library = World::get().presetFolder();

    const auto& factory = keloecho::factoryPresets();
    for (int k = 0; k < (int) factory.size(); ++k)
    {
        KeloTapeEchoProcessor processor;
        processor.loadPresetByIndex (k);
        const auto state = savedState (processor);
        write (stateFolder.getChildFile (numbered ("factory", k, ".state")), state);
        if (k == 0)
            write (stateFolder.getChildFile ("factory-00.xml"),
                   juce::MemoryBlock (static_cast<const char*> (state.getData()) + 8, state.getSize() - 9));

        if (! processor.saveUserPreset ("Seed"))
            fail ("the preset writer writes");
        juce::MemoryBlock file;
        library.getChildFile ("Seed.kelopreset").loadFileAsData (file);
        write (presetFolder.getChildFile (numbered ("factory", k, ".kelopreset")), file);
    }

    KeloTapeEchoProcessor processor;
    const auto unusual = unusualState();
    processor.setStateInformation (unusual.getData(), (int) unusual.getSize());
    processor.setPresetName (juce::String::fromUTF8 ("B \"side\" & <d\xc3\xa9j\xc3\xa0 vu> \xe2\x82\xac\xf0\x9f\x8e\xb8"));
    processor.switchAbMemory();
    processor.setPresetName ("\ttab\r\nline");
    processor.preferences.expanded = true;
    write (stateFolder.getChildFile ("memories.state"), savedState (processor));
    return 0;
}

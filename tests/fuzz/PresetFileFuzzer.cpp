// A user preset file from arbitrary bytes, listed and loaded from the preset folder: no
// crash, no sanitizer report; a file the checked reader refuses leaves the instance exactly
// as it was; one it takes names the preset after the file and leaves every parameter in
// range, the preset writer's file of the result loads the same values into another
// instance, and the state round-trips.

#include "FuzzSupport.h"

using namespace kelofuzz;

namespace
{
    constexpr int kFirstUserIndex = 18;

    // Written in place, so an empty input makes an empty file rather than none.
    void writeFile (const juce::File& file, const uint8_t* data, size_t size)
    {
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed() || ! out.write (data, size))
            fail ("the fuzzed file is written");
    }

    void expectWrittenPresetLoadsTheSameValues (KeloTapeEchoProcessor& processor, KeloTapeEchoProcessor& other,
                                                const juce::File& folder)
    {
        if (! processor.saveUserPreset ("Written"))
            fail ("the preset writer writes");
        const auto written = folder.getChildFile ("Written.kelopreset");

        other.loadPresetFile (written);
        for (int i = 0; i < kNumSnapshotParameters; ++i)
            if (other.rawValues[(size_t) i]->load() != processor.rawValues[(size_t) i]->load())
                fail ("a written preset loads the same values", kIds[i]);
        written.deleteFile();
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& world = World::get();
    auto& processor = world.processor();
    const auto folder = world.presetFolder();
    const auto file = folder.getChildFile ("Fuzzed.kelopreset");
    writeFile (file, data, size);
    world.resetProcessor();

    const auto names = processor.getAllPresetNames();
    if (names.size() != kFirstUserIndex + 1 || names[kFirstUserIndex] != "Fuzzed")
        fail ("the file is listed after the factory presets", names.joinIntoString (", "));

    world.processorMayHaveChanged();
    processor.loadPresetByIndex (kFirstUserIndex);
    expectParametersInRange (processor);

    const auto xml = keloecho::format::parseCheckedPresetFile (file);
    bool accepted = false;
    if (xml != nullptr)
        for (const auto* child : xml->getChildIterator())
            accepted = accepted || child->getTagName() == keloecho::format::kValuesType;   // case-sensitive
    if (! accepted)
    {
        const auto after = stateOf (processor);
        if (after != world.startView())
            fail ("a rejected file changes nothing", "before:\n" + world.startView().describe() + "\nafter:\n" + after.describe());
        world.processorIsUnchanged();
        return 0;
    }

    if (processor.getPresetName() != "Fuzzed")
        fail ("a loaded file names the preset", processor.getPresetName());
    expectWrittenPresetLoadsTheSameValues (processor, world.other(), folder);
    expectStateRoundTrip (processor, world.other());
    return 0;
}

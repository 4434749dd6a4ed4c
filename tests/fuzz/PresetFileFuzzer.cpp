// A user preset file from arbitrary bytes, listed and loaded from the preset folder: no
// crash, no sanitizer report; a file the checked reader refuses leaves the instance exactly
// as it was; one it takes names the preset after the file, leaves every parameter in range,
// and the values written back by the preset writer and the state read into fresh instances
// are the same.

#include "FuzzSupport.h"

using namespace kelofuzz;

namespace
{
    constexpr int kFirstUserIndex = 18;

    void expectWrittenPresetLoadsTheSameValues (KeloTapeEchoProcessor& processor, const juce::File& folder)
    {
        if (! processor.saveUserPreset ("Written"))
            fail ("the preset writer writes");

        KeloTapeEchoProcessor fresh;
        fresh.loadPresetFile (folder.getChildFile ("Written.kelopreset"));
        for (int i = 0; i < kNumSnapshotParameters; ++i)
            if (fresh.rawValues[(size_t) i]->load() != processor.rawValues[(size_t) i]->load())
                fail ("a written preset loads the same values", kIds[i]);
        folder.getChildFile ("Written.kelopreset").deleteFile();
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = World::get().processor();
    const auto folder = World::get().presetFolder();
    static const auto startState = unusualState();

    // Written in place, so an empty input makes an empty file rather than none.
    const auto file = folder.getChildFile ("Fuzzed.kelopreset");
    {
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed() || ! out.write (data, size))
            fail ("the fuzzed file is written");
    }

    processor.setStateInformation (startState.getData(), (int) startState.getSize());
    const auto before = stateOf (processor);

    const auto names = processor.getAllPresetNames();
    if (names.size() != kFirstUserIndex + 1 || names[kFirstUserIndex] != "Fuzzed")
        fail ("the file is listed after the factory presets", names.joinIntoString (", "));

    processor.loadPresetByIndex (kFirstUserIndex);
    expectParametersInRange (processor);

    const auto xml = keloecho::format::parseCheckedPresetFile (file);
    const bool accepted = xml != nullptr && xml->getChildByName (keloecho::format::kValuesType) != nullptr;
    if (! accepted)
    {
        const auto after = stateOf (processor);
        if (after != before)
            fail ("a rejected file changes nothing", "before:\n" + before.describe() + "\nafter:\n" + after.describe());
        return 0;
    }

    if (processor.getPresetName() != "Fuzzed")
        fail ("a loaded file names the preset", processor.getPresetName());
    expectWrittenPresetLoadsTheSameValues (processor, folder);
    expectStateRoundTrip (processor);
    return 0;
}

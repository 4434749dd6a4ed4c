/*
 * Checks the factory preset library by itself and through the processor. A preset is a name and a
 * list of parameter ids with plain values, holding only what differs from the defaults;
 * loadPresetByIndex() sets those, returns the other snapshot parameters to default and leaves
 * bypass alone. The loading tests begin with scrambled parameters, so a value that was not reset
 * would show.
 */
#include "PresetTestSupport.h"

#include "engine/TempoTables.h"
#include "presets/FactoryPresets.h"

#include <set>
#include <string>

using keloecho::factoryPresets;
using namespace presettest;

namespace
{
    class FactoryPresets : public PresetHome
    {
    };
} // namespace

TEST_F (FactoryPresets, EighteenPresetsFromDefaultSettingToTapeStopSweep)
{
    const auto& presets = factoryPresets();
    ASSERT_EQ (presets.size(), 18u);
    EXPECT_STREQ (presets.front().name, "Default Setting");
    // An empty list is enough for this preset, because loading resets whatever a preset does not
    // name.
    EXPECT_TRUE (presets.front().values.empty());
    EXPECT_STREQ (presets[6].name, "Spring Only");
    EXPECT_STREQ (presets.back().name, "Tape Stop Sweep");
    // Same address on a second call: the library is one shared object, not a new copy.
    EXPECT_EQ (&factoryPresets(), &presets);
}

TEST_F (FactoryPresets, EveryPresetNamesSnapshotParametersWithinTheirRanges)
{
    KeloTapeEchoProcessor processor;
    std::set<std::string> names;
    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        // insert() reports false in second for a name that is already there, so this catches
        // duplicates.
        EXPECT_TRUE (names.insert (preset.name).second);
        std::set<std::string> ids;
        for (const auto& [id, plain] : preset.values)
        {
            const auto index = parameterIndex (id);
            // Snapshot parameters come first in the id table, so an index below the limit means
            // the preset may set it. Fatal, so that an unknown id is not looked up below.
            ASSERT_TRUE (index >= 0 && index < kNumSnapshotParameters) << id;
            EXPECT_TRUE (ids.insert (id).second) << id;
            auto& p = parameter (processor, id);
            // Converting to 0..1 clamps and snaps to the range, so an illegal value does not
            // survive the round trip: 12 on a range of 0 to 10 would come back as 10.
            EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.convertTo0to1 (plain)), plain) << id;
        }
    }
}

TEST_F (FactoryPresets, LoadingOneSetsItsValuesAndReturnsEverythingElseButBypassToDefault)
{
    const auto& presets = factoryPresets();
    for (int k = 0; k < (int) presets.size(); ++k)
    {
        const auto& preset = presets[(size_t) k];
        SCOPED_TRACE (preset.name);
        KeloTapeEchoProcessor processor;
        // A fixed seed per preset makes a failure repeatable.
        juce::Random random (100 + k);
        scramble (processor, random);
        // Read after scrambling, since it is this value that loading must keep.
        const auto bypass = value (processor, "bypass");

        processor.loadPresetByIndex (k);

        for (int i = 0; i < kNumSnapshotParameters; ++i)
        {
            // The default applies unless the preset lists the parameter.
            auto expected = defaultOf (processor, kIds[i]);
            for (const auto& [id, plain] : preset.values)
                if (juce::String (id) == kIds[i])
                    expected = plain;
            EXPECT_FLOAT_EQ (value (processor, kIds[i]), expected) << kIds[i];
        }
        EXPECT_EQ (value (processor, "bypass"), bypass);
        EXPECT_EQ (processor.getPresetName(), preset.name);
    }
}

TEST_F (FactoryPresets, SpringOnlyFromAnyStateIsTheReverbAlone)
{
    KeloTapeEchoProcessor processor;
    juce::Random random (7);
    scramble (processor, random);

    processor.loadPresetByIndex (6);

    EXPECT_EQ (value (processor, "mode"), 12.0f);
    EXPECT_EQ (value (processor, "reverbVol"), 6.0f);
    EXPECT_EQ (value (processor, "intensity"), 4.0f);
    EXPECT_EQ (value (processor, "master"), 7.0f);
    EXPECT_EQ (value (processor, "tempoSync"), 0.0f);
    EXPECT_EQ (value (processor, "input"), 2.0f);
    EXPECT_EQ (processor.getPresetName(), "Spring Only");
}

TEST_F (FactoryPresets, SyncPresetsRepeatOnDottedEighthsAndQuarterTriplets)
{
    KeloTapeEchoProcessor processor;
    const struct
    {
        int index;
        // Zero-based library positions with the note each should give.
        const char* note;
    } cases[] { { 11, "1/8." }, { 12, "1/4T" } };

    for (const auto& c : cases)
    {
        processor.loadPresetByIndex (c.index);
        EXPECT_EQ (value (processor, "tempoSync"), 1.0f);
        // With tempo sync on, the Repeat Rate value picks a note from the table instead of a free
        // rate, so the test checks the note it lands on.
        EXPECT_STREQ (keloecho::kRepeatNotes[keloecho::tempoNoteIndex (value (processor, "repeatRate"))], c.note);
    }
}

/*
 * Pins the exact text of the knob readouts, first for the formatting functions alone and then for
 * the formatters attached to the editor's knobs. A table pairs a function with a value and the
 * text expected, and small wrappers fix the extra arguments so that every row has the same shape.
 * The editor tests call a knob's formatter directly, without moving the knob. The two rate knobs
 * have a test of their own because their text also depends on other parameters.
 */
#include "EditorTestSupport.h"
#include "editor/Readouts.h"

#include <functional>

using namespace editortest;

namespace
{
struct ReadoutCase
{
    const char* what;
    // A std::function, so that plain functions and the capturing lambda from freeRepeat() fit the
    // same column.
    std::function<juce::String (double)> text;
    double value;
    const char* expected;
};

juce::String syncedRepeat (double v) { return repeatRateReadout (v, true, 1.0); }
juce::String syncedLfo (double v) { return lfoRateReadout (v, true); }
juce::String freeLfo (double v) { return lfoRateReadout (v, false); }
// Captures the range by value, since the returned function is called long after this one has
// ended.
std::function<juce::String (double)> freeRepeat (double rateRange)
{
    return [rateRange] (double v) { return repeatRateReadout (v, false, rateRange); };
}
} // namespace

TEST (KnobReadouts, ShowWhatTheMusicianExpectsAtTheEdges)
{
    // The master rows fit 40 * log10 (value / 7): 0.07 gives -80 dB, 10 would give 6.2 and is
    // capped at 6, and 0.01 would give -113.8 and stops at -100. The free LFO rows fit 0.05 Hz *
    // 256^(value / 10), so 5 gives 0.80. A rate range of 1.9 reads like 1, not like 2. Torque 0.03
    // prints without a plus sign because its rounded text is zero.
    const ReadoutCase cases[] {
        { "master at unity", masterReadout, 7.0, "0.0 dB" },
        { "master capped at +6 dB", masterReadout, 10.0, "6.0 dB" },
        { "master silent", masterReadout, 0.0, "-inf dB" },
        { "master very low", masterReadout, 0.07, "-80.0 dB" },
        { "master floor", masterReadout, 0.01, "-100.0 dB" },
        { "torque off", torqueReadout, -10.0, "OFF" },
        { "torque just on", torqueReadout, -9.9, "-9.9" },
        { "torque near zero", torqueReadout, 0.03, "0.0" },
        { "torque positive", torqueReadout, 2.5, "+2.5" },
        { "condition positive", signedReadout, 2.5, "+2.5" },
        { "condition negative", signedReadout, -3.2, "-3.2" },
        { "lfo depth zero", lfoDepthReadout, 0.0, "OFF" },
        { "lfo depth threshold", lfoDepthReadout, 0.001, "OFF" },
        { "lfo depth just above", lfoDepthReadout, 0.002, "0.0" },
        { "lfo depth small", lfoDepthReadout, 0.3, "0.3" },
        { "mode 1", modeReadout, 1.0, "REPEAT 1  (testine 1)" },
        { "mode 4", modeReadout, 4.0, "REPEAT 4  (testine 2+3)" },
        { "mode 5", modeReadout, 5.0, "REVERB ECHO 5  (testine 1)" },
        { "mode 11", modeReadout, 11.0, "REVERB ECHO 11  (testine 1+2+3)" },
        { "mode 12", modeReadout, 12.0, "REVERB ONLY" },
        { "repeat normal centre", freeRepeat (1.0), 5.0, "Testina 1: 120 ms" },
        { "repeat fast top", freeRepeat (2.0), 10.0, "Testina 1: 33.3333 ms" },
        { "repeat slow bottom", freeRepeat (0.0), 0.0, "Testina 1: 436.364 ms" },
        { "repeat range read truncated", freeRepeat (1.9), 5.0, "Testina 1: 120 ms" },
        { "repeat synced quarter", syncedRepeat, 2.4, "Testina 1: 1/4" },
        { "repeat synced top", syncedRepeat, 10.0, "Testina 1: 1/32" },
        { "lfo rate bottom", freeLfo, 0.0, "0.05 Hz" },
        { "lfo rate centre", freeLfo, 5.0, "0.80 Hz" },
        { "lfo rate top", freeLfo, 10.0, "12.80 Hz" },
        { "lfo rate synced", syncedLfo, 2.0, "1 bar" },
        { "lfo wave clamped", lfoWaveReadout, 5.6, "Random" },
        { "lfo wave rounded down", lfoWaveReadout, 0.4, "Sine" },
        { "plain knob", oneDecimalReadout, 5.0, "5.0" },
    };

    // All rows run even if one fails, so the message names the row and its value.
    for (const auto& c : cases)
        EXPECT_EQ (c.text (c.value), juce::String (c.expected)) << c.what << " at " << c.value;
}

TEST (KnobReadouts, GeneralNotationMatchesTheStreamDefault)
{
    EXPECT_EQ (generalNotation (120.0), "120");
    // Six significant digits, rounded: 123.4567 becomes 123.457.
    EXPECT_EQ (generalNotation (123.4567), "123.457");
    // Seven digits before the point exceed that precision, so the text changes to an exponent.
    EXPECT_EQ (generalNotation (1.0e7), "1e+07");
}

class EditorReadouts : public EditorTest
{
};

TEST_F (EditorReadouts, EveryKnobHasTheTextOfItsParameter)
{
    auto& ed = openEditor();

    // Holds 17 of the 19 knobs. The repeat rate and LFO rate knobs are left to the next test,
    // which sets the parameters their texts depend on.
    const struct
    {
        keloui::KeloSlider* knob;
        double value;
        const char* expected;
    } cases[] {
        { ed.micVolKnob.get(), 5.0, "5.0" },        { ed.paVolKnob.get(), 2.0, "2.0" },
        { ed.instVolKnob.get(), 7.5, "7.5" },       { ed.modeKnob.get(), 4.0, "REPEAT 4  (testine 2+3)" },
        { ed.bassKnob.get(), 5.0, "5.0" },          { ed.trebleKnob.get(), 0.0, "0.0" },
        { ed.reverbVolKnob.get(), 3.0, "3.0" },     { ed.intensityKnob.get(), 8.0, "8.0" },
        { ed.echoVolKnob.get(), 10.0, "10.0" },     { ed.conditionKnob.get(), 2.5, "+2.5" },
        { ed.wfKnob.get(), -1.0, "-1.0" },          { ed.torqueKnob.get(), -10.0, "OFF" },
        { ed.lfoWaveKnob.get(), 3.0, "Saw Down" },  { ed.lfoDepthKnob.get(), 0.0, "OFF" },
        { ed.lowCutKnob.get(), 1.0, "+1.0" },       { ed.highCutKnob.get(), -2.0, "-2.0" },
        { ed.masterKnob.get(), 7.0, "0.0 dB" },
    };

    for (const auto& c : cases)
    {
        // Stops the test here, as an empty formatter must not be called on the next line.
        ASSERT_TRUE (c.knob->formatter) << c.expected;
        EXPECT_EQ (c.knob->formatter (c.value), juce::String (c.expected));
    }

    // Adding or removing a knob breaks this count, a reminder to update the table above.
    EXPECT_EQ (ed.knobs.size(), 19);

    for (auto* knob : ed.knobs)
        EXPECT_TRUE (knob->formatter != nullptr);
}

// The formatters are fetched from the same knobs throughout and no messages are pumped after a
// change, so each call has to reflect the parameters as they stand at that moment.
TEST_F (EditorReadouts, RateTextsFollowTempoSyncAndRangeWhenShown)
{
    auto& ed = openEditor();

    setPlain (*proc, "tempoSync", 0.0f);
    setPlain (*proc, "rateRange", 2.0f);
    EXPECT_EQ (ed.repeatRateKnob->formatter (10.0), "Testina 1: 33.3333 ms");
    EXPECT_EQ (ed.lfoRateKnob->formatter (5.0), "0.80 Hz");

    setPlain (*proc, "rateRange", 0.0f);
    EXPECT_EQ (ed.repeatRateKnob->formatter (0.0), "Testina 1: 436.364 ms");

    setPlain (*proc, "tempoSync", 1.0f);
    // The range is still 0 here, while the table's synced rows pass 1; the note is the same, as
    // the range does not alter this synced text.
    EXPECT_EQ (ed.repeatRateKnob->formatter (2.4), "Testina 1: 1/4");
    EXPECT_EQ (ed.lfoRateKnob->formatter (2.0), "1 bar");
}

/*
 * Holds the plug-in's parameter tree to a hand-written table of ids, names, kinds, defaults and
 * choice labels. The table is in host order, so a row's position doubles as the index into the
 * plug-in's parameter list, `kIds` and `rawValues`. Later tests go by id instead and check scale
 * ends, readout texts, snapping and the link between the host's bypass and its parameter. Each
 * test builds its own host, so a value set in one cannot leak into another.
 */
#include "HostHarness.h"

#include <gtest/gtest.h>

namespace
{

// Picks the branch of checks in EachParameterHasItsKindRangeAndDefault; the numeric bounds of a
// kind are written there, not in the table.
enum class Kind
{
    knob,      // 0..10 float
    centred,   // -10..+10 float
    integer,
    choice,
    toggle
};

// One row of the table. `defaultValue` is a plain value, not a normalised one: a choice holds its
// index (2 is "INSTRUMENT" for `input`) and a toggle holds 0 or 1. `choices` stays empty for the
// other kinds.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    Kind kind;
    float defaultValue;
    juce::StringArray choices {};
};

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid. Row order is part of the expectation: a row moved or inserted shifts the index
// checks of the rows after it.
const std::vector<ExpectedParameter>& expectedParameters()
{
    static const std::vector<ExpectedParameter> table {
        { "input", "Input Select", Kind::choice, 2.0f, { "MIC", "FROM P.A.", "INSTRUMENT" } },
        { "micVol", "Mic Volume", Kind::knob, 5.0f },
        { "paVol", "From P.A. Volume", Kind::knob, 5.0f },
        { "instVol", "Instrument Volume", Kind::knob, 5.0f },
        { "instEcho", "Inst Echo/Normal", Kind::toggle, 1.0f },
        { "mode", "Mode Selector", Kind::integer, 4.0f },
        { "bass", "Bass", Kind::knob, 5.0f },
        { "treble", "Treble", Kind::knob, 5.0f },
        { "reverbVol", "Reverb Volume", Kind::knob, 3.0f },
        { "repeatRate", "Repeat Rate", Kind::knob, 5.0f },
        { "intensity", "Intensity", Kind::knob, 4.0f },
        { "echoVol", "Echo Volume", Kind::knob, 5.0f },
        { "power", "Power", Kind::toggle, 1.0f },
        { "hml", "Output H/M/L", Kind::choice, 1.0f, { "L", "M", "H" } },
        { "echoOn", "Echo Cancel (Echo)", Kind::toggle, 1.0f },
        { "tempoSync", "Tempo Sync", Kind::toggle, 0.0f },
        { "rateRange", "Rate Range", Kind::choice, 1.0f, { "SLOW", "NORMAL", "FAST" } },
        { "stereoMode", "Stereo Mode", Kind::choice, 0.0f, { "SINGLE", "DUAL" } },
        { "condition", "Condition", Kind::centred, 0.0f },
        { "wf", "W/F", Kind::centred, 0.0f },
        { "torque", "Motor Torque", Kind::centred, 0.0f },
        { "lfoRate", "LFO Rate", Kind::knob, 4.0f },
        { "lfoWave", "LFO Waveform", Kind::choice, 0.0f, { "Sine", "Triangle", "Saw Up", "Saw Down", "Square", "Random" } },
        { "lfoDepth", "LFO Depth", Kind::knob, 0.0f },
        { "lowCut", "Low Cut", Kind::centred, 0.0f },
        { "highCut", "High Cut", Kind::centred, 0.0f },
        { "master", "Master", Kind::knob, 7.0f },
        { "bypass", "Bypass", Kind::toggle, 0.0f },
    };
    return table;
}

// Throws on an unknown id because a reference cannot be null; GoogleTest by default reports the
// exception as a failure of the running test and goes on with the next one.
juce::RangedAudioParameter& parameter (KeloTapeEchoProcessor& p, const char* id)
{
    auto* found = p.apvts.getParameter (id);
    if (found == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    return *found;
}

// `getText` takes a normalised value, so the plain one is converted first: `mode` at 12 on its
// 1..12 scale becomes 1.0 and reads "REVERB ONLY". The length limit of 1024 is far above these
// texts, so none is cut.
juce::String textAt (juce::RangedAudioParameter& p, float plainValue)
{
    return p.getText (p.convertTo0to1 (plainValue), 1024);
}

} // namespace

TEST (ParameterSet, HostSeesTwentyEightParametersInPanelOrder)
{
    kelotest::Host host;
    auto& plugin = host.plugin();
    const auto& params = plugin.getParameters();
    const auto& expected = expectedParameters();

    // Fatal on purpose: the loop below walks both lists by the same index, and with different
    // sizes its messages would only mislead.
    ASSERT_EQ (params.size(), (int) expected.size());
    // The tree is flat. Putting parameters into groups would fail here even if their order stayed
    // the same.
    EXPECT_TRUE (plugin.getParameterTree().getSubgroups (false).isEmpty());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].id);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), juce::String (expected[i].id));
        EXPECT_EQ (juce::String (kIds[i]), juce::String (expected[i].id));
        EXPECT_EQ (ranged->getName (1024), juce::String (expected[i].name));
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_TRUE (ranged->getLabel().isEmpty());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_FALSE (ranged->isOrientationInverted());
    }
}

TEST (ParameterSet, EachParameterHasItsKindRangeAndDefault)
{
    kelotest::Host host;
    auto& plugin = host.plugin();

    for (size_t i = 0; i < expectedParameters().size(); ++i)
    {
        const auto& e = expectedParameters()[i];
        SCOPED_TRACE (e.id);
        // Found by id here, while `rawValues` further down is read by index, so the two ways to
        // reach a parameter are checked against each other.
        auto& p = parameter (plugin, e.id);
        const auto& range = p.getNormalisableRange();

        switch (e.kind)
        {
            case Kind::knob:
            case Kind::centred:
                ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (&p), nullptr);
                EXPECT_EQ (range.start, e.kind == Kind::centred ? -10.0f : 0.0f);
                EXPECT_EQ (range.end, 10.0f);
                // No interval and a skew of 1 mean a continuous, linear scale: position 0.25 of a
                // 0..10 knob is 2.5, and the middle of a -10..+10 knob is 0.
                EXPECT_EQ (range.interval, 0.0f);
                EXPECT_EQ (range.skew, 1.0f);
                EXPECT_FALSE (range.symmetricSkew);
                break;
            case Kind::integer:
                ASSERT_NE (dynamic_cast<juce::AudioParameterInt*> (&p), nullptr);
                EXPECT_EQ (range.start, 1.0f);
                EXPECT_EQ (range.end, 12.0f);
                EXPECT_EQ (range.interval, 1.0f);
                break;
            case Kind::choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&p);
                ASSERT_NE (choice, nullptr);
                EXPECT_EQ (choice->choices, e.choices);
                // The stored value of a choice is its index, so swapping two labels would change
                // what a saved index means; the text of each index is compared for that reason.
                for (int index = 0; index < e.choices.size(); ++index)
                    EXPECT_EQ (textAt (p, (float) index), e.choices[index]);
                break;
            }
            case Kind::toggle:
                ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (&p), nullptr);
                break;
        }

        // The default is held normalised and must survive the way back exactly: `mode` at 4 is
        // held as (4 - 1) / 11 and has to return as 4, not as a value beside it.
        EXPECT_EQ (p.convertFrom0to1 (p.getDefaultValue()), e.defaultValue);
        // No "Default Setting" file in this home folder: the instance starts at the defaults.
        EXPECT_EQ (plugin.rawValues[i]->load(), e.defaultValue);
        // Compares the pointers as well, since equal values prove little: `bass` and `treble` both
        // default to 5, so swapped entries would pass the check above.
        EXPECT_EQ (plugin.rawValues[i], plugin.apvts.getRawParameterValue (e.id));
    }
}

TEST (ParameterSet, LfoWaveChoicesAreTheSharedWaveNames)
{
    kelotest::Host host;
    auto* wave = dynamic_cast<juce::AudioParameterChoice*> (host.plugin().apvts.getParameter ("lfoWave"));
    ASSERT_NE (wave, nullptr);
    EXPECT_EQ (wave->choices, juce::StringArray (kWaveNames, 6));
}

TEST (ParameterSet, KnobsReachExactlyTheEndsOfTheirScale)
{
    kelotest::Host host;
    for (const auto& e : expectedParameters())
    {
        if (e.kind != Kind::knob && e.kind != Kind::centred)
            continue;
        SCOPED_TRACE (e.id);
        auto& p = parameter (host.plugin(), e.id);
        // Exact equality is intended: an end that came out as 9.999 through rounding would fail.
        EXPECT_EQ (p.convertFrom0to1 (1.0f), 10.0f);
        EXPECT_EQ (p.convertFrom0to1 (0.0f), e.kind == Kind::centred ? -10.0f : 0.0f);

        host.set (e.id, 10.0f);
        EXPECT_EQ (host.plugin().apvts.getRawParameterValue (e.id)->load(), 10.0f);
    }
}

TEST (ParameterSet, ReadoutTextsMatchThePanelLegends)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // Centred knobs show a plus sign, plain knobs do not. The `condition` rows at 0.04 and 0.045
    // both round to 0.0 but differ in the sign, which pins the point where it appears between
    // those two values.
    const Case cases[] {
        { "micVol", 0.0f, "0.0" },
        { "micVol", 10.0f, "10.0" },
        { "micVol", 5.0f, "5.0" },
        { "condition", 5.0f, "+5.0" },
        { "condition", 0.0f, "0.0" },
        { "condition", -3.0f, "-3.0" },
        { "condition", 0.04f, "0.0" },
        { "condition", 0.045f, "+0.0" },
        { "torque", 10.0f, "+10.0" },
        { "highCut", -10.0f, "-10.0" },
        { "mode", 1.0f, "1" },
        { "mode", 11.0f, "11" },
        { "mode", 12.0f, "REVERB ONLY" },
        { "input", 1.0f, "FROM P.A." },
        { "rateRange", 2.0f, "FAST" },
    };

    kelotest::Host host;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.value, 3));
        EXPECT_EQ (textAt (parameter (host.plugin(), c.id), c.value), juce::String (c.text));
    }
}

TEST (ParameterSet, SteppedParametersSnapToTheNearestPosition)
{
    struct Case
    {
        const char* id;
        float between;   // a plain position between two steps
        float snapped;
    };
    const Case cases[] {
        { "mode", 4.4f, 4.0f },
        { "mode", 4.6f, 5.0f },
        { "mode", 11.7f, 12.0f },
        { "input", 0.8f, 1.0f },
        { "lfoWave", 3.3f, 3.0f },
    };

    kelotest::Host host;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.between, 2));
        auto& p = parameter (host.plugin(), c.id);
        const auto& range = p.getNormalisableRange();
        // The position is worked out by hand because JUCE's `convertTo0to1` snaps the plain value
        // first, which would hide the case under test. For `mode` at 4.4 this sends (4.4 - 1) /
        // 11, about 0.309, and the parameter itself must settle on 4.
        p.setValueNotifyingHost ((c.between - range.start) / (range.end - range.start));
        EXPECT_EQ (host.plugin().apvts.getRawParameterValue (c.id)->load(), c.snapped);
    }
}

TEST (ParameterSet, HostBypassDrivesTheBypassParameter)
{
    kelotest::Host host;
    auto& plugin = host.plugin();
    auto* bypass = plugin.getBypassParameter();

    // Holds for the wrapper type the harness uses by default; an LV2 instance returns null here,
    // as HostReportsTest.cpp checks.
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, plugin.apvts.getParameter ("bypass"));
    // Bypass closes the list, so a parameter added after it fails here as well as in the order
    // test.
    EXPECT_EQ (bypass, plugin.getParameters().getLast());

    host.setBypass (true);
    EXPECT_EQ (plugin.rawValues[(size_t) ParamIndex::bypass]->load(), 1.0f);
    host.setBypass (false);
    EXPECT_EQ (plugin.rawValues[(size_t) ParamIndex::bypass]->load(), 0.0f);
}

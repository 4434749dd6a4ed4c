/*
 * Checks how live parameter values and the host's transport are turned into the engine parameters
 * for one block. The parameter tests write values by index into a LiveValues, and snapshotOf reads
 * them through its pointers into a fresh EngineParams. Distinct values expose swapped fields, and
 * a table of fractions pins down how selectors and switches convert. The transport test bypasses
 * that path: it fills an EngineParams with stale values and expects readHostTransport to replace
 * them, whatever the play head reports.
 */
#include "core/BlockSnapshot.h"
#include "HostHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

// Stand-in for the parameter tree's live values.
struct LiveValues
{
    // The braces start the values at 0, so a test has to set only what it is about. Atomics cannot
    // be copied, hence neither can this struct, and the pointers always refer to its own values.
    std::array<std::atomic<float>, kNumParameters> values {};
    RawParameterValues pointers {};

    LiveValues()
    {
        for (size_t i = 0; i < values.size(); ++i)
            pointers[i] = &values[i];
    }

    void set (int index, float v) { values[(size_t) index].store (v); }
};

keloecho::EngineParams snapshotOf (const LiveValues& live)
{
    keloecho::EngineParams params;
    readParameterSnapshot (live.pointers, params);
    return params;
}

} // namespace

TEST (BlockSnapshot, EveryContinuousControlReachesItsOwnField)
{
    LiveValues live;
    // Index 3 gets 3.25, for example. Quarters are exact in a float at this size, so the
    // comparison below can ask for equality, and a field filled from the wrong parameter shows up
    // as another index.
    for (int i = 0; i < kNumParameters; ++i)
        live.set (i, 0.25f + (float) i);   // a different value per parameter

    const auto p = snapshotOf (live);
    using namespace ParamIndex;
    const std::pair<float, int> fields[] {
        { p.micVol, micVol }, { p.paVol, paVol }, { p.instVol, instVol }, { p.bass, bass },
        { p.treble, treble }, { p.reverbVol, reverbVol }, { p.repeatRate, repeatRate },
        { p.intensity, intensity }, { p.echoVol, echoVol }, { p.condition, condition }, { p.wf, wf },
        { p.torque, torque }, { p.lfoRate, lfoRate }, { p.lfoDepth, lfoDepth }, { p.lowCut, lowCut },
        { p.highCut, highCut }, { p.master, master },
    };
    for (const auto& [value, index] : fields)
        EXPECT_EQ (value, 0.25f + (float) index) << kIds[index];
}

TEST (BlockSnapshot, EachSwitchTurnsOnOnlyItsOwnField)
{
    using namespace ParamIndex;
    // The stereo mode is a choice of two, but the snapshot holds it as a bool, so it is tested
    // with the switches.
    const int switches[] { instEcho, power, echoOn, tempoSync, stereoMode };

    for (int on : switches)
    {
        SCOPED_TRACE (kIds[on]);
        LiveValues live;
        live.set (on, 1.0f);
        const auto p = snapshotOf (live);
        EXPECT_EQ (p.instEcho, on == instEcho);
        EXPECT_EQ (p.power, on == power);
        EXPECT_EQ (p.echoOn, on == echoOn);
        EXPECT_EQ (p.tempoSync, on == tempoSync);
        EXPECT_EQ (p.stereoMode, on == stereoMode);
    }
}

TEST (BlockSnapshot, SelectorsTruncateModeRoundsHalvesAwayFromZeroSwitchesNeedMoreThanHalf)
{
    struct Case
    {
        float value;
        int truncated;
        int rounded;
        bool on;
    };
    // The halves tell the three rules apart: 0.5 truncates to 0, rounds to 1 and leaves a switch
    // off. 2.5 must round to 3, where rounding to even would give 2. Below zero, -1.5 truncates to
    // -1 but rounds to -2.
    const Case cases[] {
        { 0.0f, 0, 0, false },  { 0.5f, 0, 1, false },  { 0.51f, 0, 1, true },  { 0.99f, 0, 1, true },
        { 1.0f, 1, 1, true },   { 1.5f, 1, 2, true },   { 2.5f, 2, 3, true },   { 2.49f, 2, 2, true },
        { 3.5f, 3, 4, true },   { 4.5f, 4, 5, true },   { 5.99f, 5, 6, true },  { 11.5f, 11, 12, true },
        { -0.5f, 0, -1, false }, { -1.5f, -1, -2, false },
    };

    using namespace ParamIndex;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        LiveValues live;
        for (int index : { input, hml, rateRange, lfoWave, mode, instEcho, power, echoOn, tempoSync, stereoMode })
            live.set (index, c.value);

        const auto p = snapshotOf (live);
        EXPECT_EQ (p.input, c.truncated);
        EXPECT_EQ (p.hml, c.truncated);
        EXPECT_EQ (p.rateRange, c.truncated);
        EXPECT_EQ (p.lfoWave, c.truncated);
        EXPECT_EQ (p.mode, c.rounded);
        EXPECT_EQ (p.instEcho, c.on);
        EXPECT_EQ (p.power, c.on);
        EXPECT_EQ (p.echoOn, c.on);
        EXPECT_EQ (p.tempoSync, c.on);
        EXPECT_EQ (p.stereoMode, c.on);
    }
}

TEST (BlockSnapshot, HostTransportFallsBackToStoppedAt120Bpm)
{
    using Info = juce::AudioPlayHead::PositionInfo;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // An empty Optional stands for something the host does not report, which the cases keep apart
    // from a reported zero.
    auto position = [] (juce::Optional<double> bpm, bool playing, juce::Optional<double> ppq)
    {
        Info info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setPpqPosition (ppq);
        return juce::Optional<Info> (info);
    };

    struct Case
    {
        const char* what;
        bool hasPlayHead;
        juce::Optional<Info> position;
        double bpm;
        bool playing;
        bool hasPpq;
        double ppq;
    };
    // The fields fall back separately: a tempo that is not finite becomes 120 while the playing
    // flag and beat position are kept, and a beat position that is not finite clears hasPpq and
    // reads 0. A negative position such as -2.25 is valid and passes through.
    const Case cases[] {
        { "no play head", false, {}, 120.0, false, false, 0.0 },
        { "play head without a position", true, {}, 120.0, false, false, 0.0 },
        { "playing at 90 bpm from beat 3.5", true, position (90.0, true, 3.5), 90.0, true, true, 3.5 },
        { "stopped without tempo", true, position ({}, false, 8.0), 120.0, false, true, 8.0 },
        { "playing without a beat position", true, position (140.0, true, {}), 140.0, true, false, 0.0 },
        { "before the song start", true, position (60.0, true, -2.25), 60.0, true, true, -2.25 },
        { "NaN tempo", true, position (nan, true, 4.0), 120.0, true, true, 4.0 },
        { "infinite tempo", true, position (inf, true, 4.0), 120.0, true, true, 4.0 },
        { "minus infinite tempo", true, position (-inf, false, 4.0), 120.0, false, true, 4.0 },
        { "NaN beat position", true, position (90.0, true, nan), 90.0, true, false, 0.0 },
        { "infinite beat position", true, position (90.0, true, inf), 90.0, true, false, 0.0 },
        { "minus infinite beat position", true, position (90.0, true, -inf), 90.0, true, false, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        kelotest::FixedPlayHead playHead;
        playHead.position = c.position;

        keloecho::EngineParams p;   // left over from an earlier block
        // No case expects 33 or 99, so a field that the call leaves unwritten fails the
        // comparison.
        p.bpm = 33.0;
        p.isPlaying = true;
        p.hasPpq = true;
        p.ppqPosition = 99.0;

        readHostTransport (c.hasPlayHead ? &playHead : nullptr, p);
        EXPECT_EQ (p.bpm, c.bpm);
        EXPECT_EQ (p.isPlaying, c.playing);
        EXPECT_EQ (p.hasPpq, c.hasPpq);
        // NaN equals nothing, itself included, so one that slipped through would fail here as
        // well.
        EXPECT_EQ (p.ppqPosition, c.ppq);
    }
}

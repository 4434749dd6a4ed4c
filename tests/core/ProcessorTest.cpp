/*
 * Drives the plug-in the way a host does and checks what crosses its boundary: buses, audio,
 * bypass, transport and published readouts. The usual order is to set parameters, prepare, render
 * in blocks and then read the plug-in's atomics. Many tests run the same input through two
 * instances and compare them sample for sample, which relies on fresh instances with equal
 * settings giving equal output. Where bypass changes during a render, the callback does it at the
 * start sample of a block.
 */
#include "HostHarness.h"

#include <gtest/gtest.h>

#include <limits>

using kelotest::Host;

namespace
{

using Signal = std::vector<std::vector<float>>;

constexpr double kRate = 48000.0;
// The 20 ms bypass fade at `kRate`: 0.02 * 48000 = 960. The two constants have to change together.
constexpr int kFadeSamples48k = 960;

bool allFinite (const Signal& s)
{
    for (const auto& channel : s)
        for (float x : channel)
            if (! std::isfinite (x))
                return false;
    return true;
}

// Looks at samples `from` up to but not including `to`, cut to the length of `x`; an empty range
// gives 0. A NaN does not show up, since `std::max` keeps the earlier peak when compared with one,
// so `allFinite` has to be asked separately.
float peakOf (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    float peak = 0.0f;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}

// Position of the largest magnitude in the range. The first of several equal peaks wins, and an
// empty range returns `from`.
size_t peakIndex (const std::vector<float>& x, size_t from, size_t to)
{
    size_t best = from;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}

// Settings that leave only head 1's clean echo of the input.
void cleanFirstHead (Host& host)
{
    host.set ("input", 1.0f);   // FROM P.A.: no direct signal
    host.set ("mode", 1.0f);
    host.set ("intensity", 0.0f);
    host.set ("wf", -10.0f);
    host.set ("condition", -10.0f);
    host.set ("echoVol", 10.0f);
}

} // namespace

//==============================================================================
TEST (PluginBoundary, IsANamedEffectWithAnEightSecondTailAndNoMidi)
{
    Host host;
    auto& plugin = host.plugin();

    EXPECT_EQ (plugin.getName(), juce::String ("Kelo-Tape Echo"));
    EXPECT_EQ (plugin.getTailLengthSeconds(), 8.0);
    EXPECT_FALSE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());
    EXPECT_FALSE (plugin.isMidiEffect());
    EXPECT_TRUE (plugin.hasEditor());
    // The presets reached through `loadPresetByIndex` are not offered as host programs; the host
    // sees a single one.
    EXPECT_EQ (plugin.getNumPrograms(), 1);
    EXPECT_EQ (plugin.getCurrentProgram(), 0);
}

TEST (PluginBoundary, OffersOneStereoInputAndOutputBusEnabledByDefault)
{
    // Built without the harness, so the buses are seen as the constructor leaves them, before any
    // layout is requested.
    KeloTapeEchoProcessor plugin;

    ASSERT_EQ (plugin.getBusCount (true), 1);
    ASSERT_EQ (plugin.getBusCount (false), 1);
    EXPECT_EQ (plugin.getBus (true, 0)->getName(), juce::String ("Input"));
    EXPECT_EQ (plugin.getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_EQ (plugin.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (plugin.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (plugin.getBus (false, 0)->isEnabledByDefault());
    // The count already matches the default stereo layout before the first preparation.
    EXPECT_EQ (plugin.channelCount.load(), 2);
}

TEST (PluginBoundary, ReadoutsStartAtTheirRestingValues)
{
    KeloTapeEchoProcessor plugin;

    for (auto& level : plugin.meterLevels)
        EXPECT_EQ (level.load(), 0.0f);
    EXPECT_EQ (plugin.recordLevel.load(), 0.0f);
    EXPECT_FALSE (plugin.peakFlag.load());
    // Speed and repeat time belong together as speed = 120 / ms, the relation the tempo test
    // checks, so a speed of 1 goes with the 120 ms below.
    EXPECT_EQ (plugin.tapeSpeed.load(), 1.0f);
    EXPECT_EQ (plugin.repeatMs.load(), 120.0f);
    // -1 stands for no synced note; 0 could not, because it is a valid index.
    EXPECT_EQ (plugin.syncNoteIndex.load(), -1);
}

TEST (BusLayouts, AcceptsMonoOrStereoThatNeverNarrows)
{
    struct Case
    {
        int ins, outs;
        bool accepted;
    };
    // The rule behind the table: one or two inputs, one or two outputs, and no fewer outputs than
    // inputs. So 2 in, 1 out is refused although each width is fine by itself.
    const Case cases[] {
        { 1, 1, true },  { 1, 2, true },  { 2, 2, true },  { 2, 1, false }, { 0, 2, false },
        { 2, 0, false }, { 0, 1, false }, { 3, 3, false }, { 1, 6, false }, { 6, 6, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ins) + " in, " + juce::String (c.outs) + " out");
        // A new instance per case, so a layout accepted or refused earlier cannot affect the next
        // one.
        KeloTapeEchoProcessor plugin;
        const auto layout = kelotest::busesLayout (c.ins, c.outs);
        EXPECT_EQ (plugin.checkBusesLayoutSupported (layout), c.accepted);
        EXPECT_EQ (plugin.setBusesLayout (layout), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ (plugin.getTotalNumInputChannels(), c.ins);
            EXPECT_EQ (plugin.getTotalNumOutputChannels(), c.outs);
        }
    }
}

//==============================================================================
TEST (ChannelHandling, EachLayoutPublishesItsChannelCount)
{
    struct Case
    {
        // `published` follows the input width, not the output: 1 in, 2 out publishes 1.
        int ins, outs, published;
    };
    for (const auto& c : { Case { 1, 1, 1 }, Case { 1, 2, 1 }, Case { 2, 2, 2 } })
    {
        SCOPED_TRACE (juce::String (c.ins) + " in, " + juce::String (c.outs) + " out");
        Host host (c.ins, c.outs);
        ASSERT_TRUE (host.acceptedLayout());
        host.prepare (kRate, 256);
        host.render (kelotest::noise (c.ins, 256), 256);
        EXPECT_EQ (host.plugin().channelCount.load(), c.published);
    }
}

TEST (ChannelHandling, MonoInputIsProcessedOnceAndLeavesOnBothSidesOfAStereoOutput)
{
    Host monoToMono (1, 1), monoToStereo (1, 2);
    const auto input = kelotest::noise (1, 24000);

    monoToMono.prepare (kRate, 256);
    monoToStereo.prepare (kRate, 256);
    const auto mono = monoToMono.render (input, 256);
    const auto stereo = monoToStereo.render (input, 256);

    ASSERT_EQ (mono.size(), 1u);
    ASSERT_EQ (stereo.size(), 2u);
    EXPECT_EQ (stereo[1], stereo[0]);
    // The output width must not influence the sound: the single channel of the mono host equals
    // either side of the stereo one.
    EXPECT_EQ (mono[0], stereo[0]);
    // Without this, a plug-in that merely copied its input would pass the two comparisons above.
    EXPECT_NE (mono[0], input[0]) << "the echo should have changed the signal";
}

TEST (ChannelHandling, BypassedMonoToStereoCarriesTheDryInputOnBothSides)
{
    Host host (1, 2);
    // Set before preparing, so there is no fade and the output can be compared exactly from the
    // first sample.
    host.setBypass (true);
    host.prepare (kRate, 256);
    const auto input = kelotest::noise (1, 4096);
    const auto output = host.render (input, 256);

    EXPECT_EQ (output[0], input[0]);
    EXPECT_EQ (output[1], input[0]);
}

TEST (ChannelHandling, StereoSidesKeepTheirOwnInput)
{
    // The dry copy takes each side from its own channel.
    Host host (2, 2);
    host.setBypass (true);
    host.prepare (kRate, 256);
    auto input = kelotest::noise (2, 2048);
    // With the right side silent, anything that leaks over from the left shows up as a non-zero
    // sample.
    std::fill (input[1].begin(), input[1].end(), 0.0f);
    const auto output = host.render (input, 256);

    EXPECT_EQ (output[0], input[0]);
    EXPECT_EQ (output[1], input[1]);
}

//==============================================================================
TEST (Bypass, FadesToPureDryIn20MillisecondsWhileTheMetersFollowTheInput)
{
    // The switch falls at sample 2048 and the fade ends at 3008, which leaves 1088 of the 4096
    // samples to prove that the output is purely dry.
    constexpr int block = 256, switchAt = 8 * block, length = 16 * block;
    const auto input = kelotest::noise (2, length);

    // `reference` gets the same input but is not bypassed, so it supplies the wet signal that the
    // fade formula needs at each sample.
    Host reference, host;
    reference.prepare (kRate, block);
    host.prepare (kRate, block);
    const auto processed = reference.render (input, block);
    const auto output = host.render (input, block, [&] (int start)
    {
        if (start == switchAt)
            host.setBypass (true);
    });

    for (size_t c = 0; c < 2; ++c)
    {
        SCOPED_TRACE (c == 0 ? "left" : "right");
        const auto& dry = input[c];
        const auto& wet = processed[c];
        const auto& out = output[c];

        for (int i = 0; i < switchAt; ++i)
            ASSERT_EQ (out[(size_t) i], wet[(size_t) i]) << "sample " << i;

        for (int k = 0; k < kFadeSamples48k; ++k)
        {
            const auto i = (size_t) (switchAt + k);
            // The dry share moves with the first sample: 1/960 at k = 0, one half at k = 479 and 1
            // at k = 959.
            const float mix = (float) (k + 1) / (float) kFadeSamples48k;
            ASSERT_NEAR (out[i], (1.0f - mix) * wet[i] + mix * dry[i], 1e-4f) << "fade sample " << k;
        }

        // At k = 959 the formula has reached dry, yet the output must still differ from it by a
        // trace that the 1e-4 tolerance allows. That catches a fade one sample too short. The
        // assertion first makes sure wet and dry differ there, or the check would mean nothing.
        const auto lastFadeSample = (size_t) (switchAt + kFadeSamples48k - 1);
        ASSERT_NE (wet[lastFadeSample], dry[lastFadeSample]);
        EXPECT_NE (out[lastFadeSample], dry[lastFadeSample]) << "the fade must not end before 960 samples";

        for (size_t i = (size_t) (switchAt + kFadeSamples48k); i < (size_t) length; ++i)
            ASSERT_EQ (out[i], dry[i]) << "sample " << i;
    }

    auto& plugin = host.plugin();
    // The last block lies wholly after the fade, so levels 2 and 3 must equal levels 0 and 1
    // exactly. The reference shows below that the pair differs when the signal is processed.
    EXPECT_EQ (plugin.meterLevels[2].load(), plugin.meterLevels[0].load());
    EXPECT_EQ (plugin.meterLevels[3].load(), plugin.meterLevels[1].load());
    auto& unbypassed = reference.plugin();
    EXPECT_NE (unbypassed.meterLevels[2].load(), unbypassed.meterLevels[0].load());
}

TEST (Bypass, ReleasingFadesBackToTheEchoesThatKeptRunning)
{
    // Release comes at sample 4096, the fade ends at 5056, and the remaining 3136 samples are for
    // hearing the echoes. The input is silent from 2048 on, so none of it is left by the time
    // bypass ends.
    constexpr int block = 256, releaseAt = 16 * block, length = 32 * block;
    auto input = kelotest::noise (2, length);
    for (auto& channel : input)
        std::fill (channel.begin() + 2048, channel.end(), 0.0f);   // play, then listen to the echoes

    Host reference, host;
    host.setBypass (true);
    reference.prepare (kRate, block);
    host.prepare (kRate, block);
    const auto processed = reference.render (input, block);
    const auto output = host.render (input, block, [&] (int start)
    {
        if (start == releaseAt)
            host.setBypass (false);
    });

    for (size_t c = 0; c < 2; ++c)
    {
        SCOPED_TRACE (c == 0 ? "left" : "right");
        for (int i = 0; i < releaseAt; ++i)
            ASSERT_EQ (output[c][(size_t) i], input[c][(size_t) i]) << "sample " << i;

        for (int k = 0; k < kFadeSamples48k; ++k)
        {
            const auto i = (size_t) (releaseAt + k);
            // The dry share now falls, from 959/960 at the first fade sample to 0 at the last.
            const float mix = 1.0f - (float) (k + 1) / (float) kFadeSamples48k;
            ASSERT_NEAR (output[c][i], (1.0f - mix) * processed[c][i] + mix * input[c][i], 1e-4f) << "fade sample " << k;
        }

        // Exact equality shows that the engine kept taking input while bypassed. Had it paused,
        // its echoes would lag behind those of the reference.
        for (size_t i = (size_t) (releaseAt + kFadeSamples48k); i < (size_t) length; ++i)
            ASSERT_EQ (output[c][i], processed[c][i]) << "sample " << i;

        // Guards against comparing silence with silence in the loop above.
        EXPECT_GT (peakOf (output[c], (size_t) (releaseAt + kFadeSamples48k)), 1e-3f)
            << "echoes of what was played during bypass should be heard";
    }
}

TEST (Bypass, PreparingTakesTheBypassStateWithoutFading)
{
    const auto input = kelotest::noise (2, 1024);

    {
        SCOPED_TRACE ("host starts in bypass");
        Host host;
        host.setBypass (true);
        host.prepare (kRate, 256);
        // Compared from sample 0, so even a short fade at the start would fail.
        EXPECT_EQ (host.render (input, 256), input);
    }
    {
        SCOPED_TRACE ("bypass released just before a new preparation");
        Host host, reference;
        host.setBypass (true);
        host.prepare (kRate, 256);
        host.render (input, 256);
        // No block is rendered between the release and the new preparation, so a fade is still due
        // at this point. Preparing must drop it and also forget the earlier audio, since the
        // result is compared with an instance that never played.
        host.setBypass (false);
        host.prepare (kRate, 256);
        reference.prepare (kRate, 256);
        EXPECT_EQ (host.render (input, 256), reference.render (input, 256));
    }
}

//==============================================================================
TEST (HostTransport, TempoSyncFollowsTheHostTempoOr120BpmWithoutOne)
{
    using Info = juce::AudioPlayHead::PositionInfo;
    // Passing `{}` gives a position that exists but carries no tempo, which is a different case
    // from having no position at all.
    auto at = [] (juce::Optional<double> bpm)
    {
        Info info;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        return juce::Optional<Info> (info);
    };

    struct Case
    {
        const char* what;
        bool hasPlayHead;
        juce::Optional<Info> position;
        // With sync on, the knob picks a note; in these cases its value equals the note index, so
        // 5.0 selects index 5.
        float repeatRate;
        // Time of one repeat. For the case held at 20 bpm: a quarter note lasts 3000 ms, a
        // sixteenth 750 ms, and its triplet two thirds of that, 500 ms.
        float expectedMs;
        int noteIndex;
    };
    // Head 1 repeats once per note: "1/8" (index 5) is 250 ms at 120 bpm, "1/4" (index 2) 500 ms.
    const Case cases[] {
        { "no play head", false, {}, 5.0f, 250.0f, 5 },
        { "play head without a position", true, {}, 5.0f, 250.0f, 5 },
        { "position without a tempo", true, at ({}), 5.0f, 250.0f, 5 },
        { "host at 60 bpm", true, at (60.0), 5.0f, 500.0f, 5 },
        { "quarter notes without a play head", false, {}, 2.0f, 500.0f, 2 },
        { "host below 20 bpm counts as 20", true, at (10.0), 9.0f, 500.0f, 9 },   // "1/16T" at 20 bpm
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // JUCE keeps a raw pointer to the play head. It is declared before the host so that it
        // outlives it, and is detached at the end of each pass.
        kelotest::FixedPlayHead playHead;
        playHead.position = c.position;

        Host host;
        if (c.hasPlayHead)
            host.plugin().setPlayHead (&playHead);
        host.set ("tempoSync", 1.0f);
        host.set ("repeatRate", c.repeatRate);
        host.prepare (kRate, 256);
        // One block is enough, but it is needed: the readouts checked below are published while
        // processing.
        host.render (kelotest::noise (2, 256), 256);

        EXPECT_NEAR (host.plugin().repeatMs.load(), c.expectedMs, c.expectedMs * 1e-4f);
        // 250 ms gives a speed of 0.48 and 500 ms gives 0.24.
        EXPECT_NEAR (host.plugin().tapeSpeed.load(), 120.0f / c.expectedMs, 1e-4f);
        EXPECT_EQ (host.plugin().syncNoteIndex.load(), c.noteIndex);
        host.plugin().setPlayHead (nullptr);
    }
}

TEST (HostTransport, FreeRunningRepeatRateIgnoresTheHost)
{
    kelotest::FixedPlayHead playHead;
    juce::AudioPlayHead::PositionInfo info;
    // A tempo that could not pass unnoticed: an eighth note at 73 bpm lasts about 411 ms, far from
    // the 120 ms expected below.
    info.setBpm (73.0);
    playHead.position = info;

    Host host;
    host.plugin().setPlayHead (&playHead);
    host.prepare (kRate, 256);
    host.render (kelotest::noise (2, 256), 256);

    EXPECT_NEAR (host.plugin().repeatMs.load(), 120.0f, 1e-3f);
    EXPECT_NEAR (host.plugin().tapeSpeed.load(), 1.0f, 1e-6f);
    EXPECT_EQ (host.plugin().syncNoteIndex.load(), -1);
    host.plugin().setPlayHead (nullptr);
}

// A tempo or beat position that is not a number plays exactly as if the host gave none.
TEST (HostTransport, NonFiniteTempoOrPositionCountsAsNone)
{
    using Info = juce::AudioPlayHead::PositionInfo;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    auto at = [] (juce::Optional<double> bpm, juce::Optional<double> ppq)
    {
        Info info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        return info;
    };

    // `sameAs` is the same position with the bad field left out. The remaining field stays in
    // both, so the test also shows that a bad tempo does not discard a good beat position, nor the
    // reverse.
    struct Case
    {
        const char* what;
        Info hostSays;
        Info sameAs;
    };
    const Case cases[] {
        { "NaN tempo", at (nan, 3.0), at ({}, 3.0) },
        { "infinite tempo", at (inf, 3.0), at ({}, 3.0) },
        { "minus infinite tempo", at (-inf, 3.0), at ({}, 3.0) },
        { "NaN beat position", at (90.0, nan), at (90.0, {}) },
        { "infinite beat position", at (90.0, inf), at (90.0, {}) },
        { "nothing finite", at (nan, -inf), at ({}, {}) },
    };

    // Tempo-synced repeats and a deep tempo-synced LFO that locks to the beat position.
    auto render = [] (const Info& info)
    {
        kelotest::FixedPlayHead playHead;
        playHead.position = info;
        Host host;
        host.plugin().setPlayHead (&playHead);
        host.set ("tempoSync", 1.0f);
        host.set ("repeatRate", 5.0f);
        // The LFO depth defaults to 0, which would let a wrongly handled beat position go by
        // without a trace in the sound.
        host.set ("lfoDepth", 10.0f);
        host.set ("lfoRate", 8.0f);
        host.prepare (kRate, 256);
        auto output = host.render (kelotest::noise (2, 24000), 256);
        const auto repeatMs = host.plugin().repeatMs.load();
        host.plugin().setPlayHead (nullptr);
        return std::make_pair (output, repeatMs);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto [output, repeatMs] = render (c.hostSays);
        const auto [expected, expectedRepeatMs] = render (c.sameAs);
        EXPECT_TRUE (allFinite (output));
        // The second half must still carry sound; two renders that had both fallen silent would be
        // equal too.
        EXPECT_GT (peakOf (output[0], 12000), 0.01f);
        EXPECT_EQ (repeatMs, expectedRepeatMs);
        EXPECT_TRUE (output == expected);
    }
}

//==============================================================================
TEST (BlockSizes, EmptyBlockTouchesNoAudioKeepsTheMetersAndPublishesAgain)
{
    Host host;
    host.prepare (kRate, 256);
    // Gives the meters a level first. The assertion below confirms it, because a meter at zero
    // could not show whether it was kept or reset.
    host.render (kelotest::noise (2, 4096), 256);

    auto& plugin = host.plugin();
    float meters[4];
    for (size_t i = 0; i < 4; ++i)
        meters[i] = plugin.meterLevels[i].load();
    const float vu = plugin.recordLevel.load();
    const bool peak = plugin.peakFlag.load();
    ASSERT_GT (meters[0], 0.0f);

    // Values that differ from what is expected afterwards, so finding 120 ms, speed 1 and -1 again
    // proves that the empty block published them.
    plugin.repeatMs = -1.0f;
    plugin.tapeSpeed = -1.0f;
    plugin.syncNoteIndex = 99;

    // Two channels with no samples, as a host may send when it only wants parameters handled.
    juce::AudioBuffer<float> empty (2, 0);
    host.process (empty);

    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (plugin.meterLevels[i].load(), meters[i]) << "meter " << i;
    EXPECT_EQ (plugin.recordLevel.load(), vu);
    EXPECT_EQ (plugin.peakFlag.load(), peak);
    EXPECT_NEAR (plugin.repeatMs.load(), 120.0f, 1e-3f);
    EXPECT_NEAR (plugin.tapeSpeed.load(), 1.0f, 1e-6f);
    EXPECT_EQ (plugin.syncNoteIndex.load(), -1);
}

TEST (BlockSizes, BlockLongerThanPreparedIsProcessedWhole)
{
    const auto input = kelotest::noise (2, 8192);

    {
        SCOPED_TRACE ("processed");
        Host inSmallBlocks, inOneBlock;
        inSmallBlocks.prepare (kRate, 64);
        inOneBlock.prepare (kRate, 64);
        // 8192 samples are 128 times the prepared size. Handling only the first 64, or splitting
        // the rest in a way that shifts the sound, would differ from the run in small blocks.
        EXPECT_EQ (inOneBlock.render (input, 8192), inSmallBlocks.render (input, 64));
    }
    {
        SCOPED_TRACE ("bypassed: the dry copy grows to the whole block");
        Host host;
        host.setBypass (true);
        host.prepare (kRate, 64);
        EXPECT_EQ (host.render (input, 8192), input);
    }
}

TEST (BlockSizes, AnyMixOfBlockSizesUpTo8192StaysClean)
{
    // The fixed seed repeats the same block sizes and bypass switches on each run, so a failure
    // can be reproduced.
    juce::Random random (77);
    // Both hosts live through the 40 rounds, so each block meets the state left by blocks of quite
    // different lengths.
    Host host, bypassed;
    bypassed.setBypass (true);
    host.prepare (kRate, 512);
    bypassed.prepare (kRate, 512);

    for (int round = 0; round < 40; ++round)
    {
        // The first eight rounds use blocks of 1 to 8 samples, the later ones 1 to 8192; `nextInt`
        // excludes its upper bound, hence the added 1.
        const int n = round < 8 ? round + 1 : 1 + random.nextInt (8192);
        SCOPED_TRACE ("block of " + juce::String (n));
        // Rounds 4, 9, 14 and so on draw a bypass state, which may equal the current one. Short
        // blocks that follow can leave a fade spread over several of them.
        if (round % 5 == 4)
            host.setBypass (random.nextBool());

        const auto input = kelotest::noise (2, n, round);
        const auto output = host.render (input, n);
        ASSERT_TRUE (allFinite (output));
        EXPECT_LT (peakOf (output[0]), 8.0f);
        EXPECT_LT (peakOf (output[1]), 8.0f);
        ASSERT_EQ (bypassed.render (input, n), input);
    }
}

TEST (BlockSizes, BlockBoundariesDoNotChangeTheSound)
{
    // Sizes in whole multiples of 64 keep the tape's random draws on the same samples.
    const auto input = kelotest::noise (2, 48000);
    Host steady, varying;
    steady.prepare (kRate, 64);
    varying.prepare (kRate, 64);
    const auto expected = steady.render (input, 64);

    juce::Random random (5);
    Signal output (2, std::vector<float> (input[0].size()));
    for (size_t start = 0; start < input[0].size();)
    {
        // Draws 64 to 8192 samples in steps of 64. The last part is whatever remains, and that is
        // a multiple of 64 too, since 48000 = 750 * 64. Another input length could break that.
        const size_t n = std::min ((size_t) (64 * (1 + random.nextInt (128))), input[0].size() - start);
        Signal part (2);
        for (size_t c = 0; c < 2; ++c)
            part[c].assign (input[c].begin() + (long) start, input[c].begin() + (long) (start + n));
        // The block size is the length of the part, so it goes through in a single block and the
        // engine's state carries over to the next.
        const auto rendered = varying.render (part, (int) n);
        for (size_t c = 0; c < 2; ++c)
            std::copy (rendered[c].begin(), rendered[c].end(), output[c].begin() + (long) start);
        start += n;
    }

    EXPECT_EQ (output, expected);
}

//==============================================================================
TEST (SampleRates, EchoTimingAndBypassFadeScaleWithTheRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE ("at " + juce::String (rate) + " Hz");
        // 0.3 s leaves room for the echo at 120 ms and for the 20 ms fade at each rate.
        const int length = (int) (0.3 * rate);

        Host host;
        cleanFirstHead (host);
        host.prepare (rate, 512);
        const auto echo = host.render (kelotest::impulse (2, length), 512);
        ASSERT_TRUE (allFinite (echo));
        // 120 ms in samples: 5760 at 48 kHz, where the tolerance of 1 ms is 48 samples. A delay
        // fixed in samples would fail at the other rates.
        const auto expected = 0.12 * rate;
        const auto found = (double) peakIndex (echo[0], 1, echo[0].size());
        EXPECT_NEAR (found, expected, 0.001 * rate) << "head 1 sits 120 ms behind the record head";
        EXPECT_GT (peakOf (echo[0]), 0.1f);

        const auto input = kelotest::noise (2, length);
        Host reference, faded;
        reference.prepare (rate, 512);
        faded.prepare (rate, 512);
        const auto wet = reference.render (input, 512);
        const auto out = faded.render (input, 512, [&] (int start)
        {
            // Switched in the first block and not before `prepare`, which would take over the
            // bypass state without a fade and leave nothing to measure.
            if (start == 0)
                faded.setBypass (true);
        });
        // 882 samples at 44.1 kHz, 960 at 48 kHz, 1920 at 96 kHz and 3840 at 192 kHz.
        const auto fadeLength = (size_t) std::lround (0.02 * rate);
        for (size_t i = fadeLength; i < out[0].size(); ++i)
            ASSERT_EQ (out[0][i], input[0][i]) << "sample " << i;
        // Checks the last but one fade sample, where a trace of wet remains (1/960 at 48 kHz), so
        // rounding at the very end of the ramp does not matter. Wet and dry must differ there for
        // the next line to say anything.
        ASSERT_NE (wet[0][fadeLength - 2], input[0][fadeLength - 2]);
        EXPECT_NE (out[0][fadeLength - 2], input[0][fadeLength - 2]) << "the fade lasts 20 ms";
    }
}

//==============================================================================
TEST (Robustness, NonFiniteInputNeverReachesTheOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Runs both ways because the bypassed output comes from the dry copy and not from the engine,
    // so each path has to deal with bad samples itself.
    for (bool bypass : { false, true })
    {
        SCOPED_TRACE (bypass ? "bypassed" : "processing");
        Host host;
        host.setBypass (bypass);
        host.prepare (kRate, 256);

        auto input = kelotest::noise (2, 48000);
        // The bad samples hit both channels and three different blocks of 256: the first, the
        // second and the sixteenth.
        input[0][10] = nan;
        input[1][11] = inf;
        input[0][300] = -inf;
        input[1][4000] = nan;
        const auto output = host.render (input, 256);

        EXPECT_TRUE (allFinite (output));
        // Looks 20000 samples past the last bad one. A NaN that entered the feedback would still
        // be circulating there, and an engine that had shut down would be silent.
        EXPECT_GT (peakOf (output[0], 24000), 0.01f) << "the echo must survive the bad samples";
        EXPECT_GT (peakOf (output[1], 24000), 0.01f);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_TRUE (std::isfinite (host.plugin().meterLevels[i].load()));
        EXPECT_TRUE (std::isfinite (host.plugin().recordLevel.load()));
    }
}

// Before the first preparation and after a release the tape is not sized for any rate: the
// input passes through, on both sides of a stereo output and without bad samples.
TEST (Robustness, UnpreparedBlocksPassTheInputThrough)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [ins, outs] : { std::pair { 2, 2 }, std::pair { 1, 2 }, std::pair { 1, 1 } })
    {
        SCOPED_TRACE (juce::String (ins) + " in, " + juce::String (outs) + " out");
        Host host (ins, outs);
        auto input = kelotest::noise (ins, 4096);
        input[0][100] = nan;
        auto expected = input;
        // Just the bad sample is replaced, by zero; its neighbours must come through unchanged.
        expected[0][100] = 0.0f;
        // For 1 in, 2 out the right side is the repaired left one. Appending a vector's own
        // element is well defined even if the vector has to grow.
        if (outs > ins)
            expected.push_back (expected[0]);

        // Tells the processor its rate and block size without preparing it, so the sample rate is
        // known while the engine is still unprepared.
        host.plugin().setRateAndBufferSizeDetails (kRate, 512);
        EXPECT_EQ (host.render (input, 512), expected) << "before preparing";

        host.prepare (kRate, 512);
        // Shows that the pass-through ends with preparation. The peak is searched from sample 1000
        // on, to find echoes and not the impulse itself.
        const auto processed = host.render (kelotest::impulse (ins, 24000), 512);
        EXPECT_GT (peakOf (processed[0], 1000), 0.01f) << "echoes once prepared";

        // From here the instance must act as it did before its first preparation, although it has
        // played audio in between.
        host.plugin().releaseResources();
        EXPECT_EQ (host.render (input, 512), expected) << "after releasing";
        EXPECT_EQ (host.render (input, 8192), expected) << "a block longer than ever prepared";

        // A release is not final: preparing again has to bring back working processing.
        host.prepare (kRate, 512);
        EXPECT_TRUE (allFinite (host.render (kelotest::noise (ins, 4096), 512)));
    }
}

//==============================================================================
TEST (PluginIdentity, AudioUnitFactoryEntryIsNamedAfterTheProduct)
{
    // These macros are fixed when the plug-in is built, so this tests the build settings and not
    // the running code. An Audio Unit host finds the factory function by this name, and as a C
    // identifier it has underscores where the product name has a hyphen and a space.
    EXPECT_EQ (juce::String (JucePlugin_AUExportPrefixQuoted) + "Factory", juce::String ("Kelo_Tape_EchoAUFactory"));
    EXPECT_EQ (juce::String (JucePlugin_Name), juce::String ("Kelo-Tape Echo"));
    EXPECT_FALSE ((bool) JucePlugin_IsSynth);
    EXPECT_FALSE ((bool) JucePlugin_WantsMidiInput);
}

/*
 * Runs short known signals through the echo engine and measures what comes out: when an impulse
 * returns, how loud each repeat is, and whether two renders agree sample for sample. A test builds
 * an engine with its settings, fills a stereo buffer and has it processed block by block in place,
 * so the buffer holds input before the run and output after it. Settings are plain fields that
 * some tests change between blocks to see the engine react in mid-run. The exact comparisons rest
 * on prepared engines starting from one and the same state, noise included, so two engines given
 * equal settings, input and blocks must give equal bits. Where block sizes differ on purpose, the
 * blocks are whole multiples of 64 samples or the comparison has a tolerance.
 */
#include "EngineTestSupport.h"

#include "engine/EchoLoop.h"
#include "engine/ToneDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace keloecho;
using namespace kelotest;

namespace
{
    // Peak of the output in a window of +-3 ms around a delay.
    float peakAround (const std::vector<float>& x, double seconds, double fs)
    {
        // The window is worked out in unsigned samples, so a delay under 3 ms would wrap below
        // zero. At 48 kHz a delay of 0.12 s gives sample 5760 with about 144 on either side.
        const auto centre = (std::size_t) (seconds * fs);
        const auto half = (std::size_t) (0.003 * fs);
        return peakOf (x, centre - half, centre + half);
    }
}

// The parameter is the sample rate in Hz; times in the test are in seconds and scale with it.
class EchoHeads : public ::testing::TestWithParam<double>
{
};

// Modes 1 to 3 stand for one head each here, which is why mode - 1 can index the head distances.
TEST_P (EchoHeads, ImpulseReachesEachHeadAfterItsDistance)
{
    const double fs = GetParam();
    for (int mode : { 1, 2, 3 })
    {
        auto engine = makeEngine (fs, [mode] (EngineParams& p) {
            cleanEcho (p);
            p.mode = mode;
        });
        // The buffer has to outlast the farthest head's delay, or its echo would fall outside the
        // render.
        Stereo s = impulse ((std::size_t) (0.45 * fs));
        render (*engine, s, 256);

        // One sample comes on top of the head's distance at every rate, so it is added after the
        // scaling by fs.
        const double expected = kHeadDistanceSeconds[mode - 1] * fs + 1.0;
        // The onset is the first sample above half of the signal's own peak, so the echo's
        // absolute level doesn't matter. The tolerance of 0.05 ms is about 2.4 samples at 48 kHz
        // and 9.6 at 192 kHz.
        const long onset = firstAbove (s.left, 0.5f * peakOf (s.left));
        EXPECT_NEAR ((double) onset, expected, 0.05e-3 * fs) << "mode " << mode << " at " << fs;
        EXPECT_EQ (firstAbove (s.right, 0.5f * peakOf (s.right)), onset);
    }
}

INSTANTIATE_TEST_SUITE_P (SampleRates, EchoHeads, ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0));

TEST (EchoEngine, ModeDecidesWhichHeadsAreHeard)
{
    const double fs = 48000.0;
    for (int mode = 1; mode <= 12; ++mode)
    {
        auto engine = makeEngine (fs, [mode] (EngineParams& p) {
            cleanEcho (p);
            p.mode = mode;
            // With the reverb up, the springs would sound in the windows of heads that should be
            // silent.
            p.reverbVol = 0.0f;
        });
        Stereo s = impulse ((std::size_t) (0.4 * fs));
        render (*engine, s, 512);

        // The expectation comes from the engine's own mode table, so this proves that the audio
        // agrees with the table, not that the table has the right heads for a mode.
        const ModeInfo m = modeInfo (mode);
        for (int head = 0; head < 3; ++head)
        {
            // The two limits lie a factor of 100 apart: a head is either clearly there or
            // practically gone, and a level in between, such as 0.01, fails either way.
            const float level = peakAround (s.left, kHeadDistanceSeconds[head], fs);
            if (m.head (head))
                EXPECT_GT (level, 0.1f) << "mode " << mode << " head " << head + 1;
            else
                EXPECT_LT (level, 1e-3f) << "mode " << mode << " head " << head + 1;
        }
    }
}

TEST (EchoEngine, IntensityFeedsTheRepeatsBackToTheTape)
{
    const double fs = 48000.0;
    // Returns the peaks at one and two trips to the first head: 0.12 s is the first echo, and 0.24
    // s can only be that echo recorded again.
    auto repeats = [fs] (float intensity) {
        auto engine = makeEngine (fs, [intensity] (EngineParams& p) {
            cleanEcho (p);
            p.mode = 1;
            p.intensity = intensity;
        });
        Stereo s = impulse ((std::size_t) (0.4 * fs));
        render (*engine, s, 256);
        return std::make_pair (peakAround (s.left, 0.12, fs), peakAround (s.left, 0.24, fs));
    };

    const auto none = repeats (0.0f);
    EXPECT_LT (none.second, 1e-3f * none.first);   // one pass per head and no more

    const auto some = repeats (6.0f);
    // The first echo has not been through the feedback yet, so the intensity must leave its level
    // alone.
    EXPECT_NEAR (some.first, none.first, 1e-4f);
    // The second repeat against the first is the gain of one trip round the loop: here it has to
    // lie between 0.1 and 1, audible but dying away.
    EXPECT_GT (some.second, 0.1f * some.first);
    EXPECT_LT (some.second, some.first);
}

TEST (EchoEngine, SingleSharesTheEchoAndDualKeepsTheSidesApart)
{
    const double fs = 48000.0;
    for (bool dual : { false, true })
    {
        auto engine = makeEngine (fs, [dual] (EngineParams& p) {
            cleanEcho (p);   // an effect return: echo only, no direct signal
            p.mode = 5;
            p.reverbVol = 5.0f;
            p.stereoMode = dual;
        });
        // 0.2 s is long enough for the first head's echo at 0.12 s.
        Stereo s ((std::size_t) (0.2 * fs));
        s.left[0] = 1.0f;   // a click on the left only
        render (*engine, s, 256);

        const float echoLeft = peakAround (s.left, 0.12, fs);
        const float echoRight = peakAround (s.right, 0.12, fs);
        if (dual)
        {
            EXPECT_GT (echoLeft, 0.1f);
            EXPECT_LT (echoRight, 1e-3f);
            // The first 4800 samples are 0.1 s and end before the first head's echo at 0.12 s, so
            // with no direct signal only the spring can be heard in them.
            EXPECT_GT (peakOf (s.left, 0, 4800), 1e-2f);    // the left spring rings
            EXPECT_LT (peakOf (s.right, 0, 4800), 1e-4f);   // the right one was never fed
        }
        else
        {
            EXPECT_GT (echoLeft, 0.05f);
            // The sides must match bit for bit although only the left was fed: one shared echo and
            // reverb goes to both.
            EXPECT_EQ (s.left, s.right);
        }
    }
}

TEST (EchoEngine, DirectSignalKeepsItsSideInSingle)
{
    auto engine = makeEngine (48000.0, [] (EngineParams& p) { p.mode = 11; });
    Stereo s (4096);
    s.left[0] = 1.0f;
    render (*engine, s, 256);
    // Only sample 0 is looked at: no echo can have returned yet, and the click has to pass in the
    // very sample it came in, without latency.
    EXPECT_NEAR (s.left[0], 1.0f, 1e-3f);
    EXPECT_LT (std::abs (s.right[0]), 1e-6f);
}

TEST (EchoEngine, EchoCancelSilencesRepeatsQuicklyAndBringsThemBackDecayed)
{
    const double fs = 48000.0;
    auto engine = makeEngine (fs, [] (EngineParams& p) {
        cleanEcho (p);
        p.mode = 1;
        p.intensity = 9.0f;
    });
    Stereo s = impulse ((std::size_t) (0.5 * fs));
    render (*engine, s, 256);
    // At 0.12 s a trip, 0.48 s is the fourth repeat, the last one that fits the 0.5 s buffer. It
    // is the yardstick for the levels below.
    const float lastRepeat = peakAround (s.left, 0.48, fs);
    ASSERT_GT (lastRepeat, 0.05f);

    engine->params.echoOn = false;
    Stereo cancelled ((std::size_t) (0.4 * fs));
    render (*engine, cancelled, 256);
    // The first 0.1 s is left out to give the cancel time to fade; after that, less than a
    // hundredth of the last repeat may remain.
    EXPECT_LT (peakOf (cancelled.left, (std::size_t) (0.1 * fs)), 0.01f * lastRepeat);

    engine->params.echoOn = true;
    Stereo back ((std::size_t) (0.5 * fs));
    render (*engine, back, 256);
    const float returned = peakOf (back.left, (std::size_t) (0.1 * fs));
    // The lower bound shows that the cancel mutes the repeats without wiping them, the upper one
    // that they did not hold their level or grow meanwhile. The 0.4 s searched is longer than
    // three trips to the first head, so a returning repeat falls inside it.
    EXPECT_GT (returned, 0.05f * lastRepeat);
    EXPECT_LT (returned, lastRepeat);
}

TEST (EchoEngine, NonFiniteInputIsSilenceAndTheEchoesGoOn)
{
    const double fs = 48000.0;
    // Both engines come from the same set-up, so their noise is the same too and the only
    // difference between them is the input of the second render.
    auto makeClickEngine = [fs] {
        return makeEngine (fs, [] (EngineParams& p) {
            cleanEcho (p);
            p.mode = 11;
            p.intensity = 5.0f;
            p.reverbVol = 10.0f;
            p.stereoMode = true;
        });
    };
    auto engine = makeClickEngine();
    auto reference = makeClickEngine();

    Stereo click = impulse (256);
    Stereo referenceClick = click;
    render (*engine, click, 256);
    render (*reference, referenceClick, 256);

    const float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity() };
    Stereo broken ((std::size_t) (0.6 * fs));
    for (std::size_t i = 0; i < broken.size(); ++i)
    {
        // The right side is one step ahead in the list, so the two channels never get the same
        // kind of value at once: sample 0 is NaN on the left and plus infinity on the right.
        broken.left[i] = bad[i % 3];
        broken.right[i] = bad[(i + 1) % 3];
    }
    Stereo silence (broken.size());
    render (*engine, broken, 256);
    render (*reference, silence, 256);

    EXPECT_TRUE (allFinite (broken.left));
    EXPECT_TRUE (allFinite (broken.right));
    // The click went in 256 samples before this buffer begins, so its echo is that much nearer:
    // 5760 - 256 = 5504. The check makes sure that the comparison below is not between two silent
    // renders.
    EXPECT_GT (peakAround (broken.left, 0.12 - 256 / fs, fs), 0.05f);
    for (std::size_t i = 0; i < broken.size(); ++i)
    {
        // Exact equality means that a bad sample counts as 0 and leaves no trace in the tape,
        // filters or springs, which would otherwise show up in later samples.
        ASSERT_EQ (broken.left[i], silence.left[i]) << i;
        ASSERT_EQ (broken.right[i], silence.right[i]) << i;
    }
    EXPECT_TRUE (std::isfinite (engine->readouts.recordLevel));
    for (float level : engine->readouts.meterLevels)
        EXPECT_TRUE (std::isfinite (level));
}

TEST (EchoEngine, ZeroSampleBlockTouchesNoAudioAndKeepsTheReadouts)
{
    auto engine = makeEngine (48000.0);
    // A loud signal moves the readouts first, so that keeping them can be told from resetting
    // them.
    Stereo s = sine (512, 0.95f, 1000.0, 48000.0);
    render (*engine, s, 512);
    // This has to be a copy: the engine writes to its own readouts, and a reference would compare
    // them with themselves.
    const Readouts before = engine->readouts;

    float untouched = 123.0f;
    // An empty block may come with real pointers or with null ones, even when two channels are
    // announced.
    engine->process (&untouched, &untouched, 0, 2);
    engine->process (nullptr, nullptr, 0, 2);

    EXPECT_EQ (untouched, 123.0f);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ (engine->readouts.meterLevels[c], before.meterLevels[c]);
    EXPECT_EQ (engine->readouts.peakFlag, before.peakFlag);
    EXPECT_EQ (engine->readouts.recordLevel, before.recordLevel);
    EXPECT_EQ (engine->readouts.tapeSpeed, before.tapeSpeed);
    EXPECT_EQ (engine->readouts.repeatMs, before.repeatMs);
}

namespace
{
    // Renders one signal in blocks whose sizes are taken from the list in turn, starting over at
    // its end. The list must not be empty and needs at least one size above zero, or the loop
    // can't advance.
    Stereo busyRender (const std::vector<int>& blockSizes, std::size_t length,
                       const std::function<void (EngineParams&)>& tape)
    {
        auto engine = makeEngine (48000.0, [&tape] (EngineParams& p) {
            p.mode = 11;
            p.lfoDepth = 4.0f;
            p.stereoMode = true;
            tape (p);
        });
        Stereo s = sine (length, 0.5f, 220.0, 48000.0);
        // Taking every seventh sample turns the 220 Hz of the left into 1540 Hz at 0.3 of its
        // level, so swapped or mixed sides would be noticed.
        for (std::size_t i = 0; i < length; ++i)
            s.right[i] = 0.3f * s.left[(i * 7) % length];

        std::size_t start = 0;
        for (std::size_t b = 0; start < length; ++b)
        {
            // The last block is cut to what is left, so the sizes need not add up to the length.
            const int n = (int) std::min<std::size_t> ((std::size_t) blockSizes[b % blockSizes.size()], length - start);
            engine->process (s.left.data() + start, s.right.data() + start, n, 2);
            start += (std::size_t) n;
        }
        return s;
    }
}

TEST (EchoEngine, BlocksOfWholeModulationStepsRenderLikeOneBlock)
{
    // Per-block work repeats identically, and the drift updates fall on the same
    // samples, when blocks are multiples of 64 and nothing is changed. A worn tape
    // running away draws from the generator for hiss, drift and dropouts alike.
    auto wornAndHot = [] (EngineParams& p) {
        p.condition = 6.0f;
        p.intensity = 7.0f;
    };
    const std::size_t length = 48000;
    const Stereo whole = busyRender ({ 48000 }, length, wornAndHot);
    // The six sizes add up to 13312. After three rounds 8064 samples are left; 64, 4096 and 192
    // leave 3712, to which the 8192 is cut. That is 58 times 64, so even the cut block keeps to
    // whole steps. Another length or list must keep this true for the exact comparison to hold.
    const Stereo pieces = busyRender ({ 64, 4096, 192, 8192, 640, 128 }, length, wornAndHot);
    EXPECT_EQ (whole.left, pieces.left);
    EXPECT_EQ (whole.right, pieces.right);
}

TEST (EchoEngine, AnyBlockSizeFromOneTo8192IsProcessedWhole)
{
    std::mt19937 random (7);
    std::uniform_int_distribution<int> size (1, 8192);
    // The extremes go first so that they are sure to be used: the list is longer than the render
    // needs. The block of 1 also puts the blocks right after it off the 64-sample grid.
    std::vector<int> sizes { 1, 8192, 2, 3, 8191 };
    for (int i = 0; i < 60; ++i)
        sizes.push_back (size (random));

    // Where blocks start decides which samples draw the wow drift, so keep the drift
    // small; then the render barely depends on the block sizes.
    auto steadyTape = [] (EngineParams& p) {
        p.condition = -10.0f;
        p.wf = -10.0f;
        p.intensity = 3.0f;
    };
    const std::size_t length = 96000;
    const Stereo whole = busyRender ({ 8192 }, length, steadyTape);
    const Stereo pieces = busyRender (sizes, length, steadyTape);

    EXPECT_TRUE (allFinite (pieces.left));
    EXPECT_TRUE (allFinite (pieces.right));
    float worst = 0.0f;
    for (std::size_t i = 0; i < length; ++i)
        worst = std::max ({ worst, std::abs (pieces.left[i] - whole.left[i]), std::abs (pieces.right[i] - whole.right[i]) });
    EXPECT_LT (worst, 0.03f);   // an unprocessed sample would miss the whole echo
    // The input peaks at 0.5, so a higher peak from 0.5 s on shows that there is echo in the
    // render to be compared.
    EXPECT_GT (peakOf (whole.left, 24000), 0.5f);
}

TEST (EchoEngine, RendersAreReproducibleAfterEveryPrepare)
{
    const double fs = 48000.0;
    // The settings that bring chance and modulation into play are turned up high, so that any
    // state left over or not initialised has the best chance to show.
    auto setUp = [] (EngineParams& p) {
        p.mode = 11;
        p.condition = 10.0f;
        p.wf = 10.0f;
        p.lfoDepth = 10.0f;
        p.lfoWave = 5;
        p.stereoMode = true;
        p.reverbVol = 10.0f;
        p.intensity = 8.0f;
    };
    auto first = makeEngine (fs, setUp);
    auto second = makeEngine (fs, setUp);

    // The copy is made before the first render overwrites its buffer. Both engines also have to
    // use the same block size, since 300 is not a multiple of 64 and the block starts then affect
    // the drift.
    Stereo a = sine (30000, 0.7f, 330.0, fs), b = a;
    render (*first, a, 300);
    render (*second, b, 300);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);

    // Preparing again starts from the very same state, whatever ran before.
    first->prepare (fs);
    // The input is generated anew because the first buffer now holds output.
    Stereo c = sine (30000, 0.7f, 330.0, fs);
    render (*first, c, 300);
    EXPECT_EQ (c.left, a.left);
    EXPECT_EQ (c.right, a.right);
}

TEST (EchoEngine, MonoBlocksUseOnlyTheLeftChannel)
{
    const double fs = 48000.0;
    auto mono = makeEngine (fs, [] (EngineParams& p) { p.stereoMode = true; });
    auto stereo = makeEngine (fs, [] (EngineParams& p) { p.stereoMode = true; });

    Stereo m = sine (20000, 0.5f, 440.0, fs);
    // A valid right pointer is passed along with a channel count of 1: the count decides, and the
    // 9s show whether the right buffer was written to.
    std::vector<float> untouchedRight (m.size(), 9.0f);
    for (std::size_t start = 0; start < m.size(); start += 500)
        mono->process (m.left.data() + start, untouchedRight.data() + start, 500, 1);

    // Mono behaves like a stereo block with the left input on both sides, in SINGLE.
    auto single = makeEngine (fs);
    Stereo s = sine (20000, 0.5f, 440.0, fs);
    render (*single, s, 500);

    EXPECT_TRUE (std::all_of (untouchedRight.begin(), untouchedRight.end(), [] (float v) { return v == 9.0f; }));
    // The mono engine is set to DUAL and the other one to SINGLE, so equality also shows that a
    // mono block overrides the stereo mode.
    EXPECT_EQ (m.left, s.left);
}

// Without the echo and the springs, each side's output is its own input through that side's
// output high-pass: a stretch of mono blocks in between leaves the right one where it was, so
// the right side goes on as if the stretch had not been there.
TEST (EchoEngine, MonoBlocksLeaveTheRightOutputFilterWhereItWas)
{
    const double fs = 48000.0;
    auto dryOnly = [] (EngineParams& p) { p.echoOn = false; };
    auto interrupted = makeEngine (fs, dryOnly);
    auto straight = makeEngine (fs, dryOnly);

    const std::size_t before = 3000, stretch = 2000, after = 3000;
    Stereo s = sine (before + stretch + after, 0.5f, 440.0, fs);
    for (std::size_t i = 0; i < s.size(); ++i)
        s.right[i] = s.left[(i * 7) % s.size()] - 0.3f;   // a side of its own, with an offset for the high-pass

    // The same right side without the stretch.
    Stereo cut (before + after);
    // Right samples 0 to 2999 and 5000 to 7999 are joined into one run of 6000. The left side of
    // the cut signal stays empty, so only the right sides can be compared.
    std::copy (s.right.begin(), s.right.begin() + (long) before, cut.right.begin());
    std::copy (s.right.begin() + (long) (before + stretch), s.right.end(), cut.right.begin() + (long) before);

    for (int block : { 256, 16, 100 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << block);
        auto run = [block] (keloecho::EchoEngine& e, Stereo& x, std::size_t from, std::size_t to, bool mono) {
            for (std::size_t start = from; start < to; start += (std::size_t) block)
            {
                // Blocks end exactly at the borders of the stretch: with 256, the eleven full
                // blocks before sample 3000 are followed by one of 184. The channel count
                // therefore changes at the same sample for each block size.
                const int n = (int) std::min ((std::size_t) block, to - start);
                e.process (x.left.data() + start, mono ? nullptr : x.right.data() + start, n, mono ? 1 : 2);
            }
        };
        // The engines are reused for all three block sizes, so each round has to start from a
        // fresh state.
        interrupted->prepare (fs);
        Stereo a = s;
        run (*interrupted, a, 0, before, false);
        run (*interrupted, a, before, before + stretch, true);
        run (*interrupted, a, before + stretch, a.size(), false);

        straight->prepare (fs);
        Stereo b = cut;
        run (*straight, b, 0, b.size(), false);

        ASSERT_GT (rmsOf (b.right, before), 0.1);
        // Sample 5000 of the interrupted run lines up with sample 3000 of the straight one: both
        // are the first after the join.
        for (std::size_t i = 0; i < after; ++i)
            ASSERT_EQ (a.right[before + stretch + i], b.right[before + i]) << "sample " << i << " after the stretch";
    }
}

TEST (EchoEngine, SpringsAreHeardOnlyInModesWithReverb)
{
    const double fs = 48000.0;
    auto reverbAfterClick = [fs] (int mode) {
        auto engine = makeEngine (fs, [mode] (EngineParams& p) {
            p.input = 1;   // no direct signal
            p.mode = mode;
            p.reverbVol = 10.0f;
            p.echoVol = 0.0f;
        });
        Stereo s = impulse ((std::size_t) (0.1 * fs));
        render (*engine, s, 256);
        return peakOf (s.left, (std::size_t) (0.02 * fs));
    };

    // Exactly zero, not just quiet: with no direct signal, the echo volume at 0 and no springs in
    // the mode, not even hiss may get through.
    EXPECT_EQ (reverbAfterClick (4), 0.0f);
    EXPECT_GT (reverbAfterClick (12), 1e-2f);
    EXPECT_GT (reverbAfterClick (5), 1e-2f);
}

TEST (EchoEngine, LaterHeadsLoseLevelOnAWornTape)
{
    const double fs = 48000.0;
    auto echoEnergy = [fs] (int mode, float condition) {
        auto engine = makeEngine (fs, [mode, condition] (EngineParams& p) {
            cleanEcho (p);
            p.mode = mode;
            p.condition = condition;   // at most 2.5: no dropouts
        });
        Stereo s = impulse ((std::size_t) (0.4 * fs));
        render (*engine, s, 256);
        const auto centre = (std::size_t) (kHeadDistanceSeconds[mode - 1] * fs);
        // The level is measured over 10 ms on either side of the head's echo, at 48 kHz.
        return rmsOf (s.left, centre - 480, centre + 480);
    };

    // The expected levels are relative to head 1. At condition 2.5 the losses are 6.25 % and 11.25
    // %, or 0.025 and 0.045 for each unit of condition; at -10 there is no loss, so a negative
    // condition must not make the later heads louder.
    struct Case { float condition; double head2, head3; };
    for (const auto& c : { Case { 2.5f, 0.9375, 0.8875 }, Case { -10.0f, 1.0, 1.0 } })
    {
        const double head1 = echoEnergy (1, c.condition);
        // Dividing by head 1 cancels the gain that all three heads share, so only the loss between
        // heads is left.
        EXPECT_NEAR (echoEnergy (2, c.condition) / head1, c.head2, 0.005) << c.condition;
        EXPECT_NEAR (echoEnergy (3, c.condition) / head1, c.head3, 0.005) << c.condition;
    }
}

TEST (EchoEngine, HissDrawsFollowTheDriftDrawsLeftVoiceFirst)
{
    // The first sample of a silent effect return in reverb-only mode is pure hiss: the
    // first hiss draws come after the two drift draws, the left voice before the right.
    const double fs = 48000.0;
    auto engine = makeEngine (fs, [] (EngineParams& p) {
        p.input = 1;
        p.mode = 12;
        p.stereoMode = true;
        p.echoVol = 10.0f;
    });
    float left = 0.0f, right = 0.0f;
    engine->process (&left, &right, 1, 2);

    XorShift32 generator;
    // The seed has to be the one the engine starts from. The next two draws are thrown away
    // because the drift uses them up before any hiss is made.
    generator.seed (0xC0FFEE);
    generator.next();
    generator.next();
    // The draws are separate statements because their order is what is being tested.
    const auto uLeft = (float) generator.next();
    const auto uRight = (float) generator.next();

    EchoVoice voice;
    designVoice (voice, toneSettings (engine->params, 0.0f, 1.0f), fs);
    float chainGain = 1.0f;
    // A biquad with empty memory answers its first sample with b0 times the input, so for this one
    // sample the whole filter chain is just the product of the b0s. A section added to the hiss's
    // path has to be added here as well.
    for (int section : { kLowCut, kHeadBump, kTapeLoss, kTapeLoss2, kBass, kTreble })
        chainGain *= voice.biquads[section].b0;
    // The noise filter is also at its first sample, where it passes 1 - noisePole of the draw.
    const float scale = chainGain * 2.0f * outputGainFor (7.0f, 1) * voice.biquads[kOutputHighPass].b0
                        * hissLevel (0.0f) * 3.0f * (1.0f - voice.noisePole);

    EXPECT_NEAR (left, uLeft * scale, 1e-3f * std::abs (uLeft * scale));
    EXPECT_NEAR (right, uRight * scale, 1e-3f * std::abs (uRight * scale));
    // Had both voices shared one draw, the sides would be equal.
    EXPECT_NE (left, right);
}

TEST (EchoEngine, SpringsPauseWhileTheModeLeavesThemOutAndResume)
{
    const double fs = 48000.0;
    auto engine = makeEngine (fs, [] (EngineParams& p) {
        p.input = 1;
        p.mode = 5;
        p.reverbVol = 10.0f;
        p.echoVol = 0.0f;
    });
    Stereo click = impulse ((std::size_t) (0.2 * fs));
    render (*engine, click, 256);
    const float ringing = peakOf (click.left, (std::size_t) (0.15 * fs));   // the last 50 ms
    ASSERT_GT (ringing, 1e-4f);

    engine->params.mode = 1;   // no springs: the reverb fades out, then the tanks stop
    Stereo pause ((std::size_t) fs);
    render (*engine, pause, 256);
    // The second half of the pause has to be silent: the echo volume is 0, so anything heard here
    // would be springs that had not faded out.
    EXPECT_LT (peakOf (pause.left, (std::size_t) (0.5 * fs)), 1e-6f);

    // The tanks ran on for the 0.2 s of the fade only; a whole second of spring loops
    // would have taken the tail down by some 50 dB.
    engine->params.mode = 5;
    Stereo resumed ((std::size_t) (0.05 * fs));
    render (*engine, resumed, 256);
    // The limit of 0.03 is about 30 dB below the earlier ringing, while a tail that had lost 50 dB
    // would be at about 0.003. It therefore tells paused tanks from ones that ran on.
    EXPECT_GT (peakOf (resumed.left), 0.03f * ringing);
}

TEST (EchoEngine, ASettingChangedAfterSteadyBlocksTakesEffect)
{
    // Blocks with unchanged settings reuse their set-up: any one setting changed after a
    // second of them must change what comes out.
    struct Case { const char* name; std::function<void (EngineParams&)> change; };
    // A new case needs a value that differs from the starting settings and can be heard with them,
    // in mode 9 with an LFO depth of 4; otherwise its render equals the unchanged one and the test
    // fails.
    const Case cases[] {
        { "mode", [] (EngineParams& p) { p.mode = 1; } },
        { "input", [] (EngineParams& p) { p.input = 0; } },
        { "instrument volume", [] (EngineParams& p) { p.instVol = 7.0f; } },
        { "bass", [] (EngineParams& p) { p.bass = 8.0f; } },
        { "reverb volume", [] (EngineParams& p) { p.reverbVol = 8.0f; } },
        { "repeat rate", [] (EngineParams& p) { p.repeatRate = 7.0f; } },
        { "intensity", [] (EngineParams& p) { p.intensity = 7.0f; } },
        { "echo volume", [] (EngineParams& p) { p.echoVol = 8.0f; } },
        { "output level", [] (EngineParams& p) { p.hml = 2; } },
        { "echo cancel", [] (EngineParams& p) { p.echoOn = false; } },
        { "rate range", [] (EngineParams& p) { p.rateRange = 2; } },
        { "condition", [] (EngineParams& p) { p.condition = 8.0f; } },
        { "wow and flutter", [] (EngineParams& p) { p.wf = 10.0f; } },
        { "torque", [] (EngineParams& p) { p.torque = 8.0f; p.repeatRate = 6.0f; } },
        { "LFO rate", [] (EngineParams& p) { p.lfoRate = 9.0f; } },
        { "LFO wave", [] (EngineParams& p) { p.lfoWave = kLfoSquare; } },
        { "LFO depth", [] (EngineParams& p) { p.lfoDepth = 10.0f; } },
        { "master", [] (EngineParams& p) { p.master = 4.0f; } },
        { "tempo", [] (EngineParams& p) { p.tempoSync = true; p.bpm = 100.0; } },
    };
    const double fs = 48000.0;
    const int block = 64;
    auto render = [&] (const std::function<void (EngineParams&)>& change) {
        auto engine = makeEngine (fs, [] (EngineParams& p) {
            p.mode = 9;
            p.lfoDepth = 4.0f;
        });
        Stereo s = sine (96000, 0.3f, 330.0, fs);
        // The local lambda hides the helper of the same name, hence the full name. The change
        // waits for a block that starts at exactly 48000, which is 750 blocks of 64; a block size
        // that does not divide 48000 would never trigger it.
        kelotest::render (*engine, s, block, true, [&] (std::size_t start) {
            if (start == 48000 && change)
                change (engine->params);
        });
        return s;
    };

    // An empty function means no change, which is why it is tested before it is called.
    const Stereo unchanged = render ({});
    for (const auto& c : cases)
    {
        const Stereo changed = render (c.change);
        const auto changeAt = changed.left.begin() + 48000;
        // Up to the change both renders must be identical, so any difference after it comes from
        // the setting alone. One differing sample is enough for the second check.
        EXPECT_TRUE (std::equal (changed.left.begin(), changeAt, unchanged.left.begin())) << c.name;
        EXPECT_FALSE (std::equal (changeAt, changed.left.end(), unchanged.left.begin() + 48000)) << c.name;
    }
}

#include "EngineTestSupport.h"

#include "engine/TempoTables.h"
#include "engine/Transport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace keloecho;
using namespace kelotest;

namespace
{
    // Runs silence through the engine and returns log2 of the published tape speed.
    double log2SpeedAfter (EchoEngine& engine, int numSamples, int blockSize = 64)
    {
        std::vector<float> silence ((std::size_t) blockSize, 0.0f);
        for (int done = 0; done < numSamples; done += blockSize)
        {
            const int n = std::min (blockSize, numSamples - done);
            std::fill (silence.begin(), silence.end(), 0.0f);
            engine.process (silence.data(), nullptr, n, 1);
        }
        return std::log2 ((double) engine.readouts.tapeSpeed);
    }

    // Steps the repeat rate after the tape has settled and returns the remaining share
    // of the step after `seconds`.
    double remainingShareOfStep (float torque, float fromRate, float toRate, double seconds)
    {
        const double fs = 48000.0;
        auto engine = makeEngine (fs, [&] (EngineParams& p) {
            p.torque = torque;
            p.repeatRate = fromRate;
        });
        const double start = log2SpeedAfter (*engine, 256);
        engine->params.repeatRate = toRate;
        const double target = (toRate - 5.0) / 5.0;
        const double now = log2SpeedAfter (*engine, (int) std::lround (seconds * fs));
        return (now - target) / (start - target);
    }
}

TEST (TapeTransport, RepeatRateRangeSyncAndPowerSetSpeedAndDelay)
{
    struct Case
    {
        const char* what;
        float repeatRate;
        int rateRange;
        bool sync;
        double bpm;
        bool power;
        float speed, repeatMs;
        int note;
    };
    const Case cases[] {
        { "nominal", 5, 1, false, 120, true, 1.0f, 120.0f, -1 },
        { "slowest", 0, 0, false, 120, true, 0.275f, 436.36f, -1 },
        { "fastest", 10, 2, false, 120, true, 3.6f, 33.333f, -1 },
        { "quarter at 120", 2, 1, true, 120, true, 0.24f, 500.0f, 2 },
        { "half at 40 hits the floor", 0, 1, true, 40, true, 0.06f, 2000.0f, 0 },
        { "tempo below 20 counts as 20", 10, 1, true, 10, true, 0.32f, 375.0f, 10 },
        { "rounds to the quarter triplet", 2.5f, 1, true, 120, true, 0.36f, 333.33f, 3 },
        { "rounds down to the quarter", 2.49f, 1, true, 120, true, 0.24f, 500.0f, 2 },
        { "very fast tempo hits the ceiling", 10, 1, true, 999, true, 6.0f, 20.0f, 10 },
        { "power off crawls", 5, 1, false, 120, false, 0.06f, 2000.0f, -1 },
        { "power off keeps the note", 2, 1, true, 120, false, 0.06f, 2000.0f, 2 },
    };

    for (const auto& c : cases)
    {
        auto engine = makeEngine (48000.0, [&] (EngineParams& p) {
            p.repeatRate = c.repeatRate;
            p.rateRange = c.rateRange;
            p.tempoSync = c.sync;
            p.bpm = c.bpm;
            p.power = c.power;
        });
        float block[32] {};
        engine->process (block, nullptr, 32, 1);   // the first block snaps the motor to its target
        EXPECT_NEAR (engine->readouts.tapeSpeed, c.speed, c.speed * 1e-5f) << c.what;
        EXPECT_NEAR (engine->readouts.repeatMs, c.repeatMs, 0.01f) << c.what;
        EXPECT_EQ (engine->readouts.syncNoteIndex, c.note) << c.what;
    }
}

TEST (TapeTransport, HalfSpeedDoublesTheDelayOfHeadOne)
{
    const double fs = 48000.0;
    auto engine = makeEngine (fs, [] (EngineParams& p) {
        cleanEcho (p);
        p.mode = 1;
        p.repeatRate = 0;   // 0.5 of nominal speed
    });
    Stereo s = impulse ((std::size_t) (0.3 * fs));
    render (*engine, s, 256);
    const long expected = (long) (0.24 * fs) + 1;
    const long onset = firstAbove (s.left, 0.5f * peakOf (s.left));
    EXPECT_NEAR ((double) onset, (double) expected, 3.0);
}

TEST (TapeTransport, TorqueSetsTheGlideTimeConstant)
{
    struct Case { float torque; double tauSeconds; };
    const Case cases[] { { -10.0f, 0.004 }, { -9.95f, 0.004 }, { -9.9f, 0.045 }, { 0.0f, 0.25 }, { 10.0f, 1.4142 } };

    for (const auto& c : cases)
    {
        // Downward, and upward by less than half an octave: the motor's own glide.
        EXPECT_NEAR (remainingShareOfStep (c.torque, 5.0f, 0.0f, c.tauSeconds), std::exp (-1.0), 0.005) << c.torque;
        EXPECT_NEAR (remainingShareOfStep (c.torque, 5.0f, 7.0f, c.tauSeconds), std::exp (-1.0), 0.005) << c.torque;
    }
}

TEST (TapeTransport, LargeUpwardStepSpinsUpSlowlyUntilCloseToTheTarget)
{
    const double fs = 48000.0;
    auto engine = makeEngine (fs, [] (EngineParams& p) {
        p.torque = -10.0f;   // OFF: a 4 ms glide on its own
        p.repeatRate = 0.0f;
    });
    log2SpeedAfter (*engine, 256);

    engine->params.repeatRate = 10.0f;   // two octaves up
    const double afterFirstSample = log2SpeedAfter (*engine, 1, 1);
    const double gap = 1.0 - afterFirstSample;
    EXPECT_GT (gap, 1.98);

    // At least 0.55 s while more than half an octave below...
    const double at200ms = log2SpeedAfter (*engine, (int) (0.2 * fs));
    EXPECT_NEAR (1.0 - at200ms, gap * std::exp (-0.2 / 0.55), 0.02);
    const double at700ms = log2SpeedAfter (*engine, (int) (0.5 * fs));
    EXPECT_GT (1.0 - at700ms, 0.5);

    // ...then the torque's own 4 ms for the rest of the way.
    const double at850ms = log2SpeedAfter (*engine, (int) (0.15 * fs));
    EXPECT_LT (1.0 - at850ms, 0.01);
}

TEST (TapeTransport, PowerCycleWindsDownAndSpinsBackUp)
{
    const double fs = 48000.0;
    const double crawl = std::log2 (0.06);
    auto engine = makeEngine (fs);   // torque 0: a 0.25 s glide of its own
    log2SpeedAfter (*engine, 256);

    engine->params.power = false;
    const double down = log2SpeedAfter (*engine, (int) (0.55 * fs));
    EXPECT_NEAR ((down - crawl) / (0.0 - crawl), std::exp (-1.0), 0.01);

    const double stopped = log2SpeedAfter (*engine, (int) (4.0 * fs));
    EXPECT_NEAR (stopped, crawl, 0.01);

    // The motor notices that it is far behind at the end of the first powered block.
    engine->params.power = true;
    const double up = log2SpeedAfter (*engine, (int) (0.3 * fs));
    const double expected = std::exp (-64.0 / (0.25 * fs)) * std::exp (-(0.3 * fs - 64.0) / (0.55 * fs));
    EXPECT_NEAR (up / stopped, expected, 0.01);

    EXPECT_LT (log2SpeedAfter (*engine, (int) (0.7 * fs)), -0.5);   // 1.0 s after power on
    EXPECT_GT (log2SpeedAfter (*engine, (int) (2.0 * fs)), -0.01);
}

TEST (TapeTransport, FirstBlockDecidesSpinUpBeforeItSnapsTheSpeed)
{
    // Prepared at speed 1, the first block asks for 3.6: the motor is flagged as
    // spinning up although the snap puts it on its target, so the next block glides slowly.
    const double fs = 48000.0;
    auto engine = makeEngine (fs, [] (EngineParams& p) {
        p.torque = -10.0f;
        p.repeatRate = 10.0f;
        p.rateRange = 2;
    });
    const double snapped = log2SpeedAfter (*engine, 64, 64);
    EXPECT_NEAR (snapped, std::log2 (3.6), 1e-5);

    engine->params.repeatRate = 5.0f;
    engine->params.rateRange = 1;
    const double slowBlock = log2SpeedAfter (*engine, 480, 480);
    EXPECT_NEAR (slowBlock / snapped, std::exp (-480.0 / (0.55 * fs)), 1e-3);

    const double fastBlock = log2SpeedAfter (*engine, 480, 480);
    EXPECT_NEAR (fastBlock / slowBlock, std::exp (-480.0 / (0.004 * fs)), 1e-3);
}

TEST (SpeedLfo, WaveformsTakeTheirShapes)
{
    struct Case { int wave; double phase; float expected; };
    const Case cases[] {
        { kLfoSine, 0.25, 1.0f },     { kLfoSine, 0.75, -1.0f },     { kLfoSine, 0.5, 0.0f },
        { kLfoTriangle, 0.0, -1.0f }, { kLfoTriangle, 0.25, 0.0f },  { kLfoTriangle, 0.5, 1.0f }, { kLfoTriangle, 0.875, -0.5f },
        { kLfoSawUp, 0.0, -1.0f },    { kLfoSawUp, 0.75, 0.5f },
        { kLfoSawDown, 0.0, 1.0f },   { kLfoSawDown, 0.75, -0.5f },
        { kLfoSquare, 0.0, -1.0f },   { kLfoSquare, 0.01, 0.0f },    { kLfoSquare, 0.3, 1.0f },
        { kLfoSquare, 0.51, 0.0f },   { kLfoSquare, 0.52, -1.0f },   { kLfoSquare, 0.9, -1.0f },
        { kLfoRandom, 0.0, -0.5f },   { kLfoRandom, 0.5, 0.0f },     { kLfoRandom, 1.0, 0.5f },
        { 17, 0.25, 1.0f },   // unknown waves play the sine
    };
    for (const auto& c : cases)
        EXPECT_NEAR (lfoShape (c.wave, c.phase, -0.5f, 0.5f), c.expected, 1e-6f) << c.wave << " at " << c.phase;
}

namespace
{
    EngineParams quietTape()
    {
        EngineParams p;
        p.wf = -10.0f;
        p.condition = -10.0f;
        return p;
    }
}

TEST (SpeedLfo, FullDepthSquareSwingsHalfAnOctaveEitherWay)
{
    const double fs = 48000.0;
    EngineParams p = quietTape();
    p.lfoDepth = 10.0f;
    p.lfoWave = kLfoSquare;
    p.lfoRate = (float) (std::log2 (20.0) / 0.8);   // 1 Hz

    TapeTransport t;
    XorShift32 rng;
    t.beginBlock (p, -1.0f, fs);
    t.snapToTarget();
    int high = 0, low = 0;
    for (int i = 0; i < 96000; ++i)
    {
        const double ratio = t.nextSpeed (i % 512, rng) / t.smoothedSpeed();
        if (t.lfoPhase > 0.021 && t.lfoPhase < 0.499)
        {
            ASSERT_NEAR (ratio, std::sqrt (2.0), 0.002) << i;
            ++high;
        }
        else if (t.lfoPhase > 0.521)
        {
            ASSERT_NEAR (ratio, 1.0 / std::sqrt (2.0), 0.002) << i;
            ++low;
        }
    }
    EXPECT_NEAR (high, 0.478 * 96000, 200);
    EXPECT_NEAR (low, 0.479 * 96000, 200);
}

TEST (SpeedLfo, ZeroDepthFreezesTheLfoAndDrawsNothing)
{
    EngineParams p = quietTape();
    p.lfoDepth = 0.0f;
    p.lfoWave = kLfoRandom;
    p.lfoRate = 10.0f;

    TapeTransport t;
    t.lfoPhase = 0.3;
    XorShift32 rng, reference;
    t.beginBlock (p, 0.0f, 48000.0);
    for (int i = 0; i < 4097; ++i)
        t.nextSpeed (i, rng);

    // Only the drift updates draw: two on every 64th sample.
    for (int i = 0; i < 2 * 65; ++i)
        reference.next();
    EXPECT_EQ (rng.state, reference.state);
    EXPECT_EQ (t.lfoPhase, 0.3);
    EXPECT_EQ (t.lfoRandNext, 0.0f);
}

TEST (SpeedLfo, RandomWaveTakesANewLevelEveryPeriod)
{
    EngineParams p = quietTape();
    p.lfoDepth = 10.0f;
    p.lfoWave = kLfoRandom;
    p.lfoRate = 10.0f;   // 12.8 Hz

    TapeTransport t;
    XorShift32 rng;
    t.beginBlock (p, 0.0f, 48000.0);
    int wraps = 0;
    float previousNext = t.lfoRandNext;
    for (int i = 0; i < 48000; ++i)
    {
        t.nextSpeed (64 * i + 1, rng);   // never a drift sample
        if (t.lfoRandNext != previousNext)
        {
            ++wraps;
            EXPECT_EQ (t.lfoRandPrev, previousNext);
            previousNext = t.lfoRandNext;
        }
    }
    EXPECT_NEAR (wraps, 12.8, 1.0);
}

TEST (SpeedLfo, TempoSyncLocksThePhaseToTheHostPosition)
{
    struct Case { double ppq; bool playing, hasPpq; double phase; };
    const Case cases[] {
        { 5.0, true, true, 0.25 },    // "1 bar": four quarter notes per cycle
        { 16.0, true, true, 0.0 },
        { -1.0, true, true, 0.75 },
        { 5.0, false, true, 0.6 },    // stopped: runs free from where it was
        { 5.0, true, false, 0.6 },
    };
    for (const auto& c : cases)
    {
        EngineParams p;
        p.tempoSync = true;
        p.lfoRate = 2.0f;
        p.lfoDepth = 5.0f;
        p.ppqPosition = c.ppq;
        p.isPlaying = c.playing;
        p.hasPpq = c.hasPpq;

        TapeTransport t;
        t.lfoPhase = 0.6;
        t.beginBlock (p, 0.0f, 48000.0);
        EXPECT_NEAR (t.lfoPhase, c.phase, 1e-12) << c.ppq;
    }

    // "1/4" at 120 beats per minute is 2 Hz.
    EngineParams p;
    p.tempoSync = true;
    p.lfoRate = 5.0f;
    EXPECT_NEAR (lfoRateHz (p), 2.0, 1e-12);
    p.tempoSync = false;
    EXPECT_NEAR (lfoRateHz (p), 0.8, 1e-12);
}

TEST (TapeTransport, RunsGiveTheSpeedsAndDrawsOfSampleBySampleSteps)
{
    // Each block is played twice: sample by sample, and in runs that a chunk end may cut
    // short, with one draw of some other part after every sample, as the engine makes it.
    // rateSteps changes the LFO's rate from block to block: the rotor's step changes
    // between runs.
    struct Case { const char* name; int wave; float lfoDepth, lfoRate; bool glide, rateSteps; };
    const Case cases[] {
        { "steady tape", kLfoSine, 0.0f, 4.0f, false, false },
        { "gliding tape", kLfoSine, 0.0f, 4.0f, true, false },
        { "random LFO", kLfoRandom, 10.0f, 10.0f, true, false },
        { "sine LFO", kLfoSine, 6.0f, 9.0f, false, false },
        { "square LFO", kLfoSquare, 3.0f, 9.5f, true, false },
        { "sine LFO, rate steps", kLfoSine, 8.0f, 8.0f, false, true },
        { "random LFO, rate steps", kLfoRandom, 10.0f, 9.0f, true, true },
    };
    const int blockSizes[] { 256, 1, 37, 64, 1000, 3, 129, 16 };

    for (const auto& c : cases)
    {
        EngineParams p;
        p.lfoWave = c.wave;
        p.lfoDepth = c.lfoDepth;
        p.lfoRate = c.lfoRate;
        p.condition = 4.0f;
        p.torque = -8.0f;
        TapeTransport bySample, byRun;
        XorShift32 rngBySample, rngByRun;
        bySample.snapToTarget();
        byRun.snapToTarget();

        int cut = 0;
        for (int block = 0; block < 80; ++block)
        {
            if (c.glide)
                p.repeatRate = block % 20 < 10 ? 5.0f : 6.5f;
            if (c.rateSteps)
                p.lfoRate = c.lfoRate - (float) (block % 3);
            bySample.beginBlock (p, 0.3f, 48000.0);
            byRun.beginBlock (p, 0.3f, 48000.0);
            const int n = blockSizes[block % 8];

            std::vector<double> expected, speeds;
            for (int i = 0; i < n; ++i)
            {
                expected.push_back (bySample.nextSpeed (i, rngBySample));
                rngBySample.next();
            }
            for (int done = 0; done < n;)
            {
                const int start = done;
                const int taken = byRun.run (done, n - done, rngByRun, [&] (double speed) {
                    speeds.push_back (speed);
                    return ++cut % 23 != 0;
                });
                done += taken;
                ASSERT_EQ ((int) speeds.size(), done) << c.name;
                for (int j = start; j < done; ++j)
                    rngByRun.next();
            }

            for (int i = 0; i < n; ++i)
                ASSERT_EQ (speeds[(std::size_t) i], expected[(std::size_t) i]) << c.name << ", block " << block << ", sample " << i;
            ASSERT_EQ (rngByRun.state, rngBySample.state) << c.name << ", block " << block;
        }
        EXPECT_EQ (byRun.log2Speed, bySample.log2Speed) << c.name;
        EXPECT_EQ (byRun.lfoPhase, bySample.lfoPhase) << c.name;
        EXPECT_EQ (byRun.wowSine.s, bySample.wowSine.s) << c.name;
        EXPECT_EQ (byRun.rippleSine.s, bySample.rippleSine.s) << c.name;
        EXPECT_EQ (byRun.lfoSine.s, bySample.lfoSine.s) << c.name;
    }
}

TEST (WowAndFlutter, NominalModulationStaysWithinItsBounds)
{
    struct Case { float wf; double bound; };
    for (const auto& c : { Case { 0.0f, 0.00414 }, Case { 10.0f, 4 * 0.00414 }, Case { -10.0f, 0.25 * 0.00414 } })
    {
        EngineParams p;
        p.wf = c.wf;
        TapeTransport t;
        XorShift32 rng;
        t.beginBlock (p, 0.0f, 48000.0);
        t.snapToTarget();
        double deepest = 0.0;
        for (int i = 0; i < 48000 * 20; ++i)
            deepest = std::max (deepest, std::abs (t.nextSpeed (i % 256, rng) - 1.0));
        EXPECT_LE (deepest, c.bound * 1.001) << c.wf;
        EXPECT_GT (deepest, c.bound * 0.5) << c.wf;
    }
}

TEST (TapeDropouts, AGoodTapeNeverDropsOut)
{
    TapeDropouts d;
    XorShift32 rng, reference;
    for (int i = 0; i < 48000 * 5; ++i)
        ASSERT_EQ (d.next (0.25f, 48000.0, rng), 1.0f);
    EXPECT_EQ (rng.state, reference.state);
}

TEST (TapeDropouts, GlidesBetweenDecisionsGiveWhatNextGives)
{
    // Chunks of all lengths, split where a decision falls, as the engine plans them.
    const float wear = 0.9f;
    TapeDropouts bySample, byGlide;
    XorShift32 rngBySample, rngByGlide;
    const int chunkSizes[] { 64, 1, 17, 63, 5, 2 };
    float lowest = 1.0f;
    for (int chunk = 0; chunk < 6000; ++chunk)
    {
        const int n = chunkSizes[chunk % 6];
        std::vector<float> expected ((std::size_t) n), gains ((std::size_t) n);
        for (auto& g : expected)
        {
            g = bySample.next (wear, 48000.0, rngBySample);
            lowest = std::min (lowest, g);
        }
        for (int j = 0; j < n;)
        {
            const int quiet = byGlide.undecided (n - j);
            byGlide.glide (gains.data() + j, quiet);
            j += quiet;
            if (j < n)
                gains[(std::size_t) j++] = byGlide.next (wear, 48000.0, rngByGlide);
        }
        ASSERT_EQ (gains, expected) << "chunk " << chunk;
        ASSERT_EQ (rngByGlide.state, rngBySample.state) << "chunk " << chunk;
        ASSERT_EQ (byGlide.countdown, bySample.countdown) << "chunk " << chunk;
    }
    EXPECT_LT (lowest, 0.9f);   // the glides went into dips and out again
}

TEST (TapeDropouts, AWornTapeDipsAtRandomDecisions)
{
    const double fs = 48000.0;
    TapeDropouts d;
    XorShift32 rng;
    int decisions = 0, dips = 0, previousCountdown = 0, samplesSinceDecision = 0;
    int shortest = 1 << 30, longest = 0;
    float lowest = 1.0f;
    for (int i = 0; i < (int) (fs * 600); ++i)
    {
        const float g = d.next (1.0f, fs, rng);
        lowest = std::min (lowest, g);
        ++samplesSinceDecision;
        if (d.countdown > previousCountdown)
        {
            if (decisions > 0)
            {
                shortest = std::min (shortest, samplesSinceDecision);
                longest = std::max (longest, samplesSinceDecision);
            }
            ++decisions;
            samplesSinceDecision = 0;
            if (d.target < 1.0f)
            {
                ++dips;
                EXPECT_GE (d.target, 0.55f);
                EXPECT_LE (d.target, 0.95f);
            }
        }
        previousCountdown = d.countdown;
    }

    EXPECT_GE (shortest, (int) (0.2 * fs));
    EXPECT_LE (longest, (int) (1.7 * fs) + 2);
    EXPECT_NEAR (decisions, 600.0 / 0.95, 60.0);
    EXPECT_NEAR ((double) dips / decisions, 0.375, 0.06);
    EXPECT_GE (lowest, 0.55f);
    EXPECT_LT (lowest, 0.7f);
}

TEST (TapeTransport, DriftUpdatesSynchroniseTheSinesToTheirPhasesAtAnyRate)
{
    // At every drift update the wow, flutter and ripple sines are those of their phases,
    // and the wow's new step is that of its increment (its cosine from the half angle),
    // also where a step is more than a turn and the phases leave [0, 1] for good; reset
    // before the rate is set (as preparing does) and after.
    for (const double fs : { 48000.0, 8000.0, 40.0, 20.0, 3.0 })
        for (const bool resetFirst : { true, false })
        {
            EngineParams p;
            p.wf = 10.0f;
            TapeTransport t;
            if (resetFirst)
                t.reset();
            t.beginBlock (p, 0.5f, fs);
            if (! resetFirst)
                t.reset();
            XorShift32 rng;
            for (int sample = 0; sample < 4 * TapeMotion::kDriftIntervalSamples; ++sample)
            {
                t.nextSpeed (sample, rng);
                if (sample % TapeMotion::kDriftIntervalSamples != 0)
                    continue;
                EXPECT_TRUE (sameBits (t.wowSine.s, sinTwoPi (t.wowPhase))) << fs << " " << t.wowPhase;
                EXPECT_TRUE (sameBits (t.flutterSine.c, sinTwoPi (t.flutterPhase + 0.25))) << fs << " " << t.flutterPhase;
                EXPECT_TRUE (sameBits (t.rippleSine.s, sinTwoPi (t.ripplePhase))) << fs << " " << t.ripplePhase;
                EXPECT_TRUE (sameBits (t.rippleSine.ds, sinTwoPi (t.rippleIncrement))) << fs;
                const double half = sinTwoPi (0.5 * t.wowIncrement);
                EXPECT_TRUE (sameBits (t.wowSine.ds, sinTwoPi (t.wowIncrement))) << fs << " " << t.wowIncrement;
                EXPECT_TRUE (sameBits (t.wowSine.dc, 1.0 - 2.0 * half * half)) << fs << " " << t.wowIncrement;
            }
        }
}

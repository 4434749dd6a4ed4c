/*
 * Feeds clicks, sines and silence through a whole engine and checks the levels it publishes: peak
 * meters, overload lamp and record level. In meterLevels, 0 and 1 are the left and right input, 2
 * and 3 the left and right output. Readouts move on as blocks are processed, so audio goes in
 * first and the values are read afterwards. Several tests go on with the same engine, so later
 * checks start from the state that earlier audio left.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace keloecho;
using namespace kelotest;

TEST (Readouts, MetersAttackAtOnceAndReleaseOverAQuarterSecond)
{
    const double fs = 48000.0;
    auto engine = makeEngine (fs, [] (EngineParams& p) { p.echoOn = false; });

    std::vector<float> left (480, 0.0f), right (480, 0.0f);
    left[100] = 0.8f;
    // Negative on purpose: the meter has to show the magnitude, 0.4.
    right[200] = -0.4f;
    engine->process (left.data(), right.data(), 480, 2);
    EXPECT_FLOAT_EQ (engine->readouts.meterLevels[0], 0.8f);
    EXPECT_FLOAT_EQ (engine->readouts.meterLevels[1], 0.4f);
    EXPECT_NEAR (engine->readouts.meterLevels[2], 0.8f, 1e-3f);   // direct path at unity
    EXPECT_NEAR (engine->readouts.meterLevels[3], 0.4f, 1e-3f);
    const float outLeft = engine->readouts.meterLevels[2];

    // Quiet blocks only let the needles fall.
    for (int block = 0; block < 25; ++block)
    {
        // process() writes its output over these buffers, so they are cleared before each block;
        // otherwise the last output would be fed back in as input.
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        engine->process (left.data(), right.data(), 480, 2);
    }
    // 25 blocks of 480 samples are 12000 samples, exactly 0.25 s, so the factor is exp(-1), about
    // 0.368: 0.8 falls to about 0.294 and 0.4 to about 0.147.
    const float decay = std::exp (-25.0f * 480.0f / (0.25f * 48000.0f));
    EXPECT_NEAR (engine->readouts.meterLevels[0], 0.8f * decay, 1e-4f);
    EXPECT_NEAR (engine->readouts.meterLevels[1], 0.4f * decay, 1e-4f);
    EXPECT_NEAR (engine->readouts.meterLevels[2], outLeft * decay, 1e-3f);
}

TEST (Readouts, MonoBlockMirrorsTheLeftLevelsOnTheRightMeters)
{
    auto engine = makeEngine (48000.0, [] (EngineParams& p) { p.echoOn = false; });
    std::vector<float> left (256, 0.0f);
    left[10] = -0.6f;
    engine->process (left.data(), nullptr, 256, 1);
    EXPECT_FLOAT_EQ (engine->readouts.meterLevels[1], engine->readouts.meterLevels[0]);
    EXPECT_FLOAT_EQ (engine->readouts.meterLevels[0], 0.6f);
    // The right output meter reads the left output before its high-pass.
    EXPECT_FLOAT_EQ (engine->readouts.meterLevels[3], 0.6f);
    EXPECT_NEAR (engine->readouts.meterLevels[2], 0.6f, 1e-3f);
}

TEST (Readouts, OverloadLightsThePeakLampFor150MillisecondsInWholeBlocks)
{
    // Lit for the click's block and for as long as blocks keep the hold above zero.
    struct Case { double fs; int blockSize; int litBlocks; };
    // The lit count is the hold divided by the block size, rounded up: 7200 / 1000 gives 8, 7200 /
    // 7199 gives 2 and 7200 / 64 = 112.5 gives 113.
    const Case cases[] {
        { 48000.0, 1000, 8 },    // 7200 samples of hold
        { 48000.0, 7200, 1 },
        { 48000.0, 7199, 2 },
        { 48000.0, 64, 113 },
        { 48000.0, 1, 7200 },
        { 44100.0, 441, 15 },    // 6615 samples
        { 96000.0, 4800, 3 },    // 14400 samples
    };

    for (const auto& c : cases)
    {
        auto engine = makeEngine (c.fs);
        std::vector<float> left ((std::size_t) c.blockSize, 0.0f), right = left;
        left[0] = right[0] = 1.0f;   // the record send sees the full-scale click

        int lit = 0;
        // The bound moves with the count, so the loop ends after three dark blocks beyond the lit
        // ones. A lamp that goes dark and lights again within them fails the check on lit against
        // block.
        for (int block = 0; block < lit + 3; ++block)
        {
            engine->process (left.data(), right.data(), c.blockSize, 2);
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            if (engine->readouts.peakFlag)
            {
                EXPECT_EQ (lit, block) << "the lamp stays lit without gaps";
                ++lit;
            }
        }
        EXPECT_EQ (lit, c.litBlocks) << c.fs << " / " << c.blockSize;
    }
}

TEST (Readouts, SendBelowTheOverloadLevelLeavesTheLampDark)
{
    auto engine = makeEngine (48000.0, [] (EngineParams& p) { p.intensity = 10.0f; });
    Stereo s = sine (48000, 0.89f, 500.0, 48000.0);
    render (*engine, s, 256);
    EXPECT_FALSE (engine->readouts.peakFlag);

    // A loud right side is halved in the mono send of SINGLE...
    auto unbalanced = [] {
        // 4800 samples last 0.1 s, less than the lamp's 150 ms hold, so an overload anywhere in
        // the signal still shows after the render.
        Stereo signal = sine (4800, 0.2f, 500.0, 48000.0);
        for (auto& v : signal.right)
            v *= 0.95f / 0.2f;
        return signal;
    };
    Stereo single = unbalanced();
    render (*engine, single, 256);
    EXPECT_FALSE (engine->readouts.peakFlag);

    // ...but in DUAL the louder side's own send counts.
    engine->params.stereoMode = true;
    // The right side peaks at 0.95 here, while the mono send above reached only (0.2 + 0.95) / 2 =
    // 0.575.
    Stereo dual = unbalanced();
    render (*engine, dual, 256);
    EXPECT_TRUE (engine->readouts.peakFlag);
}

TEST (Readouts, RecordLevelIsTheSendRmsPlus12dBAndFallsToTheFloorInSilence)
{
    const double fs = 48000.0;
    auto engine = makeEngine (fs);
    Stereo s = sine ((std::size_t) (3 * fs), 0.5f, 1000.0, fs);
    render (*engine, s, 512);
    // An RMS of 0.5 / sqrt(2) is about -9.0 dB, so the meter should read about +3.0 dB; the 3 s of
    // sine give the average time to settle.
    EXPECT_NEAR (vuDecibels (engine->readouts.recordLevel), 20.0f * std::log10 (0.5f / std::sqrt (2.0f)) + 12.0f, 0.1f);

    // Echo cancel takes the send away; the meter follows with its 0.3 s average.
    engine->params.echoOn = false;
    Stereo quiet ((std::size_t) (2 * fs));
    render (*engine, quiet, 512);
    EXPECT_LT (vuDecibels (engine->readouts.recordLevel), -20.0f);
    EXPECT_GT (vuDecibels (engine->readouts.recordLevel), -168.0f);

    Stereo longQuiet ((std::size_t) (12 * fs));
    render (*engine, longQuiet, 4096);
    // Exact equality, because the reading must rest on the floor itself and not merely come near
    // it.
    EXPECT_EQ (vuDecibels (engine->readouts.recordLevel), -168.0f);
}

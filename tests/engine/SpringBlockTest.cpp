#include "engine/SpringReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using keloecho::SpringReverb;

namespace
{
    std::vector<float> noise (std::size_t length, unsigned seed, float level)
    {
        std::vector<float> x (length);
        for (auto& v : x)
        {
            seed = seed * 1664525u + 1013904223u;
            v = level * ((float) (seed >> 8) / 8388608.0f - 1.0f);
        }
        return x;
    }

    void setWear (SpringReverb& tank, float wear)
    {
        tank.feedback = 0.8f + 0.05f * wear;
        tank.dispersion = 0.6f + 0.25f * wear;
    }

    // What the tanks carry from one block to the next, beyond what is heard yet: the
    // modulation's phase and sine, the taps and their low-passes, the allpass states.
    void expectSameState (const SpringReverb& actual, const SpringReverb& expected, double fs)
    {
        for (std::size_t k = 0; k < actual.lines.size(); ++k)
        {
            const auto& a = actual.lines[k];
            const auto& e = expected.lines[k];
            EXPECT_EQ (a.modPhase, e.modPhase) << fs << " spring " << k;
            EXPECT_EQ (a.modSine.s, e.modSine.s) << fs << " spring " << k;
            EXPECT_EQ (a.modSine.c, e.modSine.c) << fs << " spring " << k;
            EXPECT_EQ (a.modSyncCountdown, e.modSyncCountdown) << fs << " spring " << k;
            EXPECT_EQ (a.writeIndex, e.writeIndex) << fs << " spring " << k;
            EXPECT_EQ (a.dampState, e.dampState) << fs << " spring " << k;
        }
        EXPECT_EQ (actual.allpass, expected.allpass) << fs;
    }

    // Block lengths a host and the engine's chunks may hand over, the ring's own
    // length included.
    constexpr int kLengths[] { 1, 2, 3, 63, 64, 65, 200, 1000, 7, 2001 };
}

TEST (SpringReverb, BlocksSoundExactlyLikeSampleBySample)
{
    // Down to rates where a spring is only eight samples long and its taps are only
    // three samples old.
    for (const double fs : { 100.0, 200.0, 1000.0, 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const std::size_t length = (std::size_t) (0.5 * fs) + 3000;
        const auto in = noise (length, 17u, 1.5f);

        SpringReverb bySample, byBlock;
        bySample.prepare (fs, 1u);
        byBlock.prepare (fs, 1u);
        std::vector<float> expected (length), actual (length);

        std::size_t start = 0;
        for (int b = 0; start < length; ++b)
        {
            // The loop settings change between blocks, as a turn of the condition knob does.
            setWear (bySample, (float) (b % 5) * 0.5f - 1.0f);
            setWear (byBlock, (float) (b % 5) * 0.5f - 1.0f);

            const std::size_t n = std::min<std::size_t> ((std::size_t) kLengths[b % 10], length - start);
            for (std::size_t i = start; i < start + n; ++i)
                expected[i] = bySample.process (in[i]);
            byBlock.processBlock (in.data() + start, actual.data() + start, (int) n);
            start += n;
        }
        ASSERT_EQ (actual, expected) << fs;
        expectSameState (byBlock, bySample, fs);
    }
}

TEST (SpringReverb, PairedTanksSoundExactlyLikeTwoTanksOnTheirOwn)
{
    for (const double fs : { 200.0, 8000.0, 44100.0, 48000.0, 192000.0 })
    {
        const std::size_t length = (std::size_t) (0.4 * fs) + 2500;
        const auto inA = noise (length, 3u, 1.0f);
        const auto inB = noise (length, 5u, 0.5f);

        SpringReverb a, b, pairA, pairB;
        for (SpringReverb* tank : { &a, &b, &pairA, &pairB })
            tank->prepare (fs, 1u);
        setWear (b, 0.7f);
        setWear (pairB, 0.7f);

        // Tank B alone for a while (a mono stretch of the engine), so the two tanks'
        // modulations are no longer in step when they run as a pair.
        std::vector<float> warmUp (777), warmOut (777);
        for (std::size_t i = 0; i < warmUp.size(); ++i)
            warmOut[i] = b.process (inB[i]);
        pairB.processBlock (inB.data(), warmUp.data(), (int) warmUp.size());
        ASSERT_EQ (warmUp, warmOut) << fs;

        std::vector<float> expectedA (length), expectedB (length), actualA (length), actualB (length);
        std::size_t start = 0;
        for (int k = 0; start < length; ++k)
        {
            const std::size_t n = std::min<std::size_t> ((std::size_t) kLengths[k % 10], length - start);
            for (std::size_t i = start; i < start + n; ++i)
            {
                expectedA[i] = a.process (inA[i]);
                expectedB[i] = b.process (inB[i]);
            }
            if (k % 3 == 0)
            {
                for (std::size_t i = start; i < start + n; ++i)
                    SpringReverb::processPair (pairA, pairB, inA[i], inB[i], actualA[i], actualB[i]);
            }
            else
            {
                SpringReverb::processPairBlock (pairA, pairB, inA.data() + start, inB.data() + start,
                                                actualA.data() + start, actualB.data() + start, (int) n);
            }
            start += n;
        }
        ASSERT_EQ (actualA, expectedA) << fs;
        ASSERT_EQ (actualB, expectedB) << fs;
        expectSameState (pairA, a, fs);
        expectSameState (pairB, b, fs);
    }
}

TEST (SpringReverb, TanksCarryOverWhenTheyChangePartnersSettingsOrRate)
{
    // What a block lays out from the settings must follow every change between blocks:
    // one tank, then paired, alone again, paired with another tank or the other way
    // round, a turn of the condition knob, the dispersion alone, a new rate.
    enum class Run { alone, pairAB, pairBA, pairAC, wearA, wearAll, dispersionB, prepare44k, prepare96k };
    constexpr Run runs[] { Run::alone, Run::pairAB, Run::alone, Run::pairAB, Run::wearA, Run::pairAB, Run::dispersionB,
                           Run::pairBA, Run::alone, Run::pairAC, Run::pairAB, Run::wearAll, Run::alone,
                           Run::prepare44k, Run::pairAB, Run::alone, Run::prepare96k, Run::alone, Run::pairAC,
                           Run::pairAB };
    const auto in = noise (4096, 9u, 1.0f);

    SpringReverb tanks[3], expected[3];   // A, B, C
    for (int t = 0; t < 3; ++t)
    {
        for (SpringReverb* tank : { &tanks[t], &expected[t] })
        {
            tank->prepare (48000.0, 1u);
            setWear (*tank, 0.4f * (float) t);
        }
    }

    std::vector<float> outA (64), outB (64), wantA (64), wantB (64);
    std::size_t start = 0;
    int step = 0;
    for (const Run run : runs)
    {
        for (int t = 0; t < 3; ++t)
        {
            if (run == Run::dispersionB && t == 1)
                for (SpringReverb* tank : { &tanks[t], &expected[t] })
                    tank->dispersion = 0.2f;
            if (run == Run::wearA && t > 0)
                continue;
            if (run == Run::wearA || run == Run::wearAll)
                for (SpringReverb* tank : { &tanks[t], &expected[t] })
                    setWear (*tank, 0.9f - 0.3f * (float) t);
            if (run == Run::prepare44k || run == Run::prepare96k)
                for (SpringReverb* tank : { &tanks[t], &expected[t] })
                    tank->prepare (run == Run::prepare44k ? 44100.0 : 96000.0, 1u);
        }

        // Two blocks of each kind, so that a layout kept from the one before is used.
        for (const int n : { 37, 64 })
        {
            const float* a = in.data() + start % 3000;
            const float* b = in.data() + (start + 500) % 3000;
            const int first = run == Run::pairBA ? 1 : 0;
            const int second = run == Run::pairAC ? 2 : (run == Run::pairBA ? 0 : 1);
            if (run == Run::pairAB || run == Run::pairBA || run == Run::pairAC || run == Run::dispersionB)
            {
                SpringReverb::processPairBlock (tanks[first], tanks[second], a, b, outA.data(), outB.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    wantA[(std::size_t) i] = expected[first].process (a[i]);
                    wantB[(std::size_t) i] = expected[second].process (b[i]);
                }
                EXPECT_EQ (outB, wantB) << "step " << step;
            }
            else
            {
                tanks[0].processBlock (a, outA.data(), n);
                for (int i = 0; i < n; ++i)
                    wantA[(std::size_t) i] = expected[0].process (a[i]);
            }
            EXPECT_EQ (outA, wantA) << "step " << step;
            start += (std::size_t) n;
        }
        for (int t = 0; t < 3; ++t)
            expectSameState (tanks[t], expected[t], step);
        ++step;
    }
}

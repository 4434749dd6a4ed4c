#include "engine/SpringReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using keloecho::kTwoPi;
using keloecho::SpringReverb;

namespace
{
    struct Wear { float feedback, dispersion; double passLossDb; };

    // feedback 0.8 + 0.05 wear, dispersion 0.6 + 0.25 wear.
    constexpr Wear kWearSettings[] { { 0.8f, 0.6f, 1.94 }, { 0.85f, 0.85f, 1.41 }, { 0.75f, 0.35f, 2.50 } };

    struct Run
    {
        std::vector<float> out;
        std::vector<float> delivered[2];   // what each spring returns from its ring, before any new input
    };

    template <typename Input>
    Run run (SpringReverb& tank, int numSamples, Input input)
    {
        Run r;
        for (int n = 0; n < numSamples; ++n)
        {
            r.out.push_back (tank.process (input (n)));
            for (std::size_t k = 0; k < 2; ++k)
                r.delivered[k].push_back (tank.lines[k].dampState);
        }
        return r;
    }

    int firstAbove (const std::vector<float>& x, float threshold, int from = 0)
    {
        for (int n = from; n < (int) x.size(); ++n)
            if (std::abs (x[(std::size_t) n]) > threshold)
                return n;
        return -1;
    }

    float peakOf (const std::vector<float>& x, int from, int to)
    {
        float peak = 0;
        for (int n = std::max (0, from); n < std::min (to, (int) x.size()); ++n)
            peak = std::max (peak, std::abs (x[(std::size_t) n]));
        return peak;
    }

    // Samples the spring ring delays the signal at sample n, before the allpass chain:
    // its nominal length less four, shortened by the slow length modulation.
    double modulatedDelay (int length, double rateHz, double startPhase, int n, double fs)
    {
        return length - 4 - std::sin (kTwoPi * (startPhase + rateHz * (n + 1) / fs)) * 0.0006 * fs;
    }

    // First sample at which a ring written at sample 0 yields something.
    int expectedFirstArrival (int length, double rateHz, double startPhase, double fs)
    {
        for (int n = 0;; ++n)
            if (n > modulatedDelay (length, rateHz, startPhase, n, fs) - 1.0)
                return n;
    }
} // namespace

TEST (SpringReverb, SpringLengthsFollowTheSampleRate)
{
    struct Case { double fs; int l1, l2; };
    for (const auto c : { Case { 48000.0, 1588, 2001 }, Case { 44100.0, 1459, 1838 }, Case { 96000.0, 3177, 4003 },
                          Case { 200.0, 8, 8 }, Case { 100.0, 8, 8 } })
    {
        SpringReverb tank;
        tank.prepare (c.fs, 1u);
        EXPECT_EQ (tank.lines[0].length, c.l1) << c.fs;
        EXPECT_EQ (tank.lines[1].length, c.l2) << c.fs;
    }
}

TEST (SpringReverb, ImpulseIsSilentUntilSpringOneThenSpringTwoAnswers)
{
    for (const double fs : { 48000.0, 44100.0 })
    {
        SpringReverb tank;
        tank.prepare (fs, 0x1234567u);
        const auto r = run (tank, (int) (0.06 * fs), [] (int n) { return n == 0 ? 1.0f : 0.0f; });

        const int l1 = tank.lines[0].length, l2 = tank.lines[1].length;
        const int arrival1 = expectedFirstArrival (l1, 0.71, 0.0, fs);
        const int arrival2 = expectedFirstArrival (l2, 0.71 * 1.13, 0.37, fs);

        // No direct sound: the output stays exactly silent until spring 1 delivers.
        EXPECT_EQ (firstAbove (r.out, 0.0f), arrival1) << fs;
        EXPECT_EQ (firstAbove (r.delivered[0], 0.0f), arrival1) << fs;
        EXPECT_EQ (firstAbove (r.delivered[1], 0.0f), arrival2) << fs;
        EXPECT_NEAR (arrival1, l1 - 4, 0.0006 * fs + 1) << fs;

        // Spring 2 follows about 8.35 ms later: 8.6 ms of extra length, less the modulation.
        const double gapMs = 1000.0 * (firstAbove (r.delivered[1], 0.0f) - firstAbove (r.delivered[0], 0.0f)) / fs;
        EXPECT_NEAR (gapMs, 8.35, 0.05) << fs;

        // Opposite input signs: the two springs start with opposite polarity.
        EXPECT_LT (r.delivered[0][(std::size_t) arrival1] * r.delivered[1][(std::size_t) arrival2], 0.0f) << fs;

        // The chirp is dispersed, not a copy of the impulse: it keeps coming for many samples.
        EXPECT_GT (peakOf (r.delivered[0], arrival1 + 40, arrival1 + 80), 0.01f * peakOf (r.delivered[0], arrival1, arrival1 + 40)) << fs;
    }

}

TEST (SpringReverb, DelayFollowsItsModulationOverAWholeCycle)
{
    // Without recirculation every impulse crosses each spring once; over a full
    // modulation cycle every arrival must stay within the modulated length.
    const double fs = 48000.0;
    const int spacing = 5000;
    SpringReverb tank;
    tank.prepare (fs, 1u);
    tank.feedback = 0.0f;

    const auto r = run (tank, (int) (1.6 * fs), [] (int n) { return n % spacing == 0 ? 1.0f : 0.0f; });

    const double rates[2] { 0.71, 0.71 * 1.13 }, phases[2] { 0.0, 0.37 };
    for (std::size_t k = 0; k < 2; ++k)
    {
        const int length = tank.lines[k].length;
        const float threshold = 1e-3f * peakOf (r.delivered[k], 0, (int) r.delivered[k].size());
        for (int start = 0; start + spacing <= (int) r.delivered[k].size(); start += spacing)
        {
            const int arrival = firstAbove (r.delivered[k], threshold, start) - start;
            const double delay = modulatedDelay (length, rates[k], phases[k], start + length, fs);
            EXPECT_GE (arrival, delay - 2.0) << "spring " << k + 1 << " impulse at " << start;
            EXPECT_LE (arrival, delay + 4.0) << "spring " << k + 1 << " impulse at " << start;
        }
    }
}

TEST (SpringReverb, EachPassDecaysByTheLoopGain)
{
    // A 400 Hz burst, low enough that the loop low-pass and the interpolation barely
    // touch it: each pass comes back 20 log10 (feedback) lower, and a hair more.
    const double fs = 48000.0, toneHz = 400.0;
    const int burstLength = 1200;

    for (const auto wear : kWearSettings)
    {
        SpringReverb tank;
        tank.prepare (fs, 0x7654321u);
        tank.feedback = wear.feedback;
        tank.dispersion = wear.dispersion;

        const auto r = run (tank, (int) (0.5 * fs), [&] (int n)
        {
            if (n >= burstLength)
                return 0.0f;
            const double window = 0.5 - 0.5 * std::cos (kTwoPi * n / burstLength);
            return (float) (0.1 * window * std::sin (kTwoPi * toneHz * n / fs));
        });

        for (std::size_t k = 0; k < 2; ++k)
        {
            const auto& x = r.delivered[k];
            const int length = tank.lines[k].length;

            // Find each pass by its peak, then take its energy over one period around it.
            int peak = 0;
            for (int n = 0; n < length + burstLength + 200; ++n)
                if (std::abs (x[(std::size_t) n]) > std::abs (x[(std::size_t) peak]))
                    peak = n;

            std::vector<double> energies;
            for (int pass = 0; pass < 4; ++pass)
            {
                double energy = 0;
                for (int n = peak - length / 2; n < peak + length / 2; ++n)
                    energy += (double) x[(std::size_t) n] * x[(std::size_t) n];
                energies.push_back (energy);

                const int from = peak + (int) (0.9 * length), to = peak + (int) (1.2 * length);
                int next = from;
                for (int n = from; n < to; ++n)
                    if (std::abs (x[(std::size_t) n]) > std::abs (x[(std::size_t) next]))
                        next = n;
                peak = next;
            }

            for (std::size_t pass = 1; pass < energies.size(); ++pass)
            {
                const double lossDb = 10.0 * std::log10 (energies[pass - 1] / energies[pass]);
                const auto label = ::testing::Message() << "feedback " << wear.feedback << " spring " << k + 1 << " pass " << pass;
                EXPECT_GE (lossDb, wear.passLossDb - 0.01) << label;
                EXPECT_LE (lossDb, wear.passLossDb + 0.12) << label;   // the loop low-pass takes a little at 400 Hz
            }
        }
    }
}

namespace
{
    // Energy centroid, in samples, of what spring 1 delivers for one pass of a Hann tone burst.
    double burstCentroid (float dispersion, double toneHz, double fs)
    {
        const int burstLength = (int) (12.0 * fs / toneHz);
        SpringReverb tank;
        tank.prepare (fs, 1u);
        tank.feedback = 0.0f;
        tank.dispersion = dispersion;
        const auto r = run (tank, 3 * burstLength + 3000, [&] (int n)
        {
            if (n >= burstLength)
                return 0.0f;
            const double window = 0.5 - 0.5 * std::cos (kTwoPi * n / burstLength);
            return (float) (0.1 * window * std::sin (kTwoPi * toneHz * n / fs));
        });

        double moment = 0, energy = 0;
        for (std::size_t n = 0; n < r.delivered[0].size(); ++n)
        {
            const double e = (double) r.delivered[0][n] * r.delivered[0][n];
            moment += e * (double) n;
            energy += e;
        }
        return moment / energy;
    }

    // Group delay in samples of the twelve allpass sections at a given spread.
    double allpassChainDelay (double dispersion, double toneHz, double fs)
    {
        const double c = std::cos (kTwoPi * toneHz / fs);
        double delay = 0;
        for (int k = 0; k < 12; ++k)
        {
            const double g = 0.62 + dispersion * 0.012 * k;
            delay += (1 - g * g) / (1 - 2 * g * c + g * g);
        }
        return delay;
    }
} // namespace

TEST (SpringReverb, DispersionMakesLowsArriveAfterHighs)
{
    const double fs = 48000.0, low = 400.0, high = 3000.0;
    double previousSpread = 0;
    for (const float dispersion : { 0.35f, 0.6f, 0.85f })
    {
        const double spread = burstCentroid (dispersion, low, fs) - burstCentroid (dispersion, high, fs);
        EXPECT_GT (spread, previousSpread) << dispersion;
        previousSpread = spread;
    }

    // The input filters delay both settings alike; the difference is the allpass chain
    // alone, about 7 samples more at 400 Hz from wear -1 to wear +1.
    const double measured = burstCentroid (0.85f, low, fs) - burstCentroid (0.35f, low, fs);
    EXPECT_NEAR (measured, allpassChainDelay (0.85, low, fs) - allpassChainDelay (0.35, low, fs), 0.3);
}

TEST (SpringReverb, OnlyTheMidBandReachesTheSprings)
{
    // Steady sine level through one pass of the tank, relative to 1 kHz: rumble and
    // sizzle stay out of the springs.
    const double fs = 48000.0;
    const auto levelDb = [fs] (double toneHz)
    {
        SpringReverb tank;
        tank.prepare (fs, 1u);
        tank.feedback = 0.0f;
        const auto r = run (tank, (int) (1.5 * fs), [&] (int n) { return (float) (0.1 * std::sin (kTwoPi * toneHz * n / fs)); });
        double energy = 0;
        for (std::size_t n = (std::size_t) (0.5 * fs); n < r.out.size(); ++n)
            energy += (double) r.out[n] * r.out[n];
        return 10.0 * std::log10 (energy);
    };

    const double reference = levelDb (1000.0);
    EXPECT_LT (levelDb (40.0), reference - 40.0);
    EXPECT_LT (levelDb (12000.0), reference - 30.0);
    EXPECT_GT (levelDb (600.0), reference - 6.0);
    EXPECT_GT (levelDb (2500.0), reference - 6.0);
}

TEST (SpringReverb, DriveHoldsAnyInputBelowItsCeiling)
{
    float largest = 0;
    for (float x = -100.0f; x <= 100.0f; x += 0.01f)
    {
        const float e = keloecho::springDrive (x);
        largest = std::max (largest, std::abs (e));
        ASSERT_EQ (keloecho::springDrive (-x), -e) << x;
    }
    EXPECT_LE (largest, 0.77375f);
    EXPECT_NEAR (keloecho::springDrive (4.0f / 1.3f), 0.7737f, 1e-4f);   // the ceiling, held from there on
    EXPECT_EQ (keloecho::springDrive (1.0e6f), keloecho::springDrive (4.0f / 1.3f));
    EXPECT_NEAR (keloecho::springDrive (0.001f), 0.001f, 1e-6f);   // quiet input passes unchanged
}

TEST (SpringReverb, HugeInputIsHeldBackByTheDrive)
{
    // A square wave 60 dB over full scale rings the tank barely harder than full scale.
    const double fs = 48000.0;
    float peaks[2] {};
    const float levels[2] { 1.0f, 1000.0f };
    for (int i = 0; i < 2; ++i)
    {
        SpringReverb tank;
        tank.prepare (fs, 1u);
        const auto r = run (tank, (int) fs, [&] (int n) { return (n / 120) % 2 == 0 ? levels[i] : -levels[i]; });
        for (const float y : r.out)
            ASSERT_TRUE (std::isfinite (y));
        peaks[i] = peakOf (r.out, 0, (int) r.out.size());
    }
    EXPECT_GT (peaks[0], 0.05f);
    EXPECT_LT (peaks[1], 3.0f * peaks[0]);
}

TEST (SpringReverb, LowSampleRatesCapTheCornersAndStayStable)
{
    for (const double fs : { 8000.0, 2000.0, 400.0, 100.0 })
    {
        SpringReverb tank;
        tank.prepare (fs, 1u);

        const double cap = 0.45 * fs;
        EXPECT_NEAR (tank.lines[0].dampPole, std::exp (-kTwoPi * std::min (cap, 3800.0) / fs), 1e-6) << fs;
        EXPECT_NEAR (tank.lines[1].dampPole, std::exp (-kTwoPi * std::min (cap, 3200.0) / fs), 1e-6) << fs;

        unsigned noise = 12345u;
        const auto r = run (tank, (int) (20.0 * fs), [&] (int)
        {
            noise = noise * 1664525u + 1013904223u;
            return (float) (noise >> 8) / 8388608.0f - 1.0f;
        });

        float peak = 0;
        for (const float y : r.out)
        {
            ASSERT_TRUE (std::isfinite (y)) << fs;
            peak = std::max (peak, std::abs (y));
        }
        EXPECT_GT (peak, 1e-3f) << fs;
        EXPECT_LT (peak, 10.0f) << fs;
    }
}

TEST (SpringReverb, TailDiesAwayAtEveryWear)
{
    const double fs = 44100.0;
    for (const auto wear : kWearSettings)
    {
        SpringReverb tank;
        tank.prepare (fs, 0x1234567u);
        tank.feedback = wear.feedback;
        tank.dispersion = wear.dispersion;

        unsigned noise = 99u;
        const int noiseLength = (int) (10.0 * fs);
        const auto r = run (tank, (int) (16.0 * fs), [&] (int n)
        {
            noise = noise * 1664525u + 1013904223u;
            return n < noiseLength ? (float) (noise >> 8) / 8388608.0f - 1.0f : 0.0f;
        });

        for (const float y : r.out)
            ASSERT_TRUE (std::isfinite (y));
        const float during = peakOf (r.out, noiseLength - (int) fs, noiseLength);
        const float after = peakOf (r.out, noiseLength + (int) (5.0 * fs), (int) r.out.size());
        EXPECT_GT (during, 0.01f) << wear.feedback;
        EXPECT_LT (after, 1e-6f * during) << wear.feedback;
    }
}

TEST (SpringReverb, PrepareClearsTheTankButKeepsTheLoopSettings)
{
    const double fs = 48000.0;
    const auto impulse = [] (int n) { return n == 0 ? 1.0f : 0.0f; };

    SpringReverb fresh;
    fresh.prepare (fs, 0x7654321u);
    fresh.feedback = 0.85f;
    fresh.dispersion = 0.85f;
    const auto expected = run (fresh, 6000, impulse);

    SpringReverb used;
    used.prepare (44100.0, 1u);
    used.feedback = 0.85f;
    used.dispersion = 0.85f;
    run (used, 20000, [] (int n) { return (float) std::sin (n * 0.05); });

    used.prepare (fs, 0x7654321u);
    EXPECT_EQ (used.seed, 0x7654321u);
    EXPECT_EQ (used.feedback, 0.85f);
    EXPECT_EQ (used.dispersion, 0.85f);
    EXPECT_EQ (used.sampleRate, fs);

    const auto again = run (used, 6000, impulse);
    EXPECT_EQ (again.out, expected.out);
}

#include "engine/EngineParams.h"
#include "engine/FastSine.h"
#include "engine/Transport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace keloecho;

namespace
{
    constexpr double kTwoPiExact = 6.283185307179586476925286766559;
}

TEST (PhaseRotor, StaysOnTheSineBetweenResynchronisations)
{
    // The steps of the spring modulation, the wow, the ripple at a low rate, a fast LFO
    // and two coarse ones: 63 rotations after an exact start, as the users run it.
    for (const double increment : { 0.71 * 1.13 / 44100.0, 0.55 / 48000.0, 31.0 / 8000.0, 12.8 / 22050.0, 0.2, 0.37 })
    {
        double worstSine = 0.0, worstAmplitude = 0.0;
        for (double start = 0.0; start < 1.0; start += 0.0137)
        {
            PhaseRotor rotor;
            rotor.sync (start, increment);
            for (int step = 1; step < 64; ++step)
            {
                rotor.advance();
                worstSine = std::max (worstSine, std::abs (rotor.s - std::sin (kTwoPiExact * (start + step * increment))));
                worstAmplitude = std::max (worstAmplitude, std::abs (rotor.s * rotor.s + rotor.c * rotor.c - 1.0));
            }
        }
        EXPECT_LT (worstSine, 2e-11) << increment;
        // A step that grows or shrinks the circle would show here first.
        EXPECT_LT (worstAmplitude, 5e-11) << increment;
    }
}

TEST (PhaseRotor, SynchronisesToTheSinesOfThePhaseBitForBit)
{
    // Phases on both sides of each fold (quarter, half, three quarters of a turn), one whose
    // quarter turn on rounds, negative and many turns out; increments tiny, coarse and
    // negative. The pairs of sines a synchronisation works out together must be those of
    // one sine at a time.
    const double phases[] { 0.0, 0.1, 0.2499999, 0.25, 0.2500001, 0.5, 0.7499999, 0.75, std::nextafter (0.75, 1.0),
                            0.9999999, -0.3, -0.8, 1234.56 };
    const double increments[] { 0.55 / 48000.0, 31.0 / 8000.0, 0.37, 0.74, -0.2 };
    for (const double increment : increments)
        for (const double phase : phases)
        {
            PhaseRotor rotor;
            rotor.sync (phase, increment);
            const double half = sinTwoPi (0.5 * increment);
            EXPECT_TRUE (sameBits (rotor.s, sinTwoPi (phase))) << phase << " " << increment;
            EXPECT_TRUE (sameBits (rotor.c, sinTwoPi (phase + 0.25))) << phase << " " << increment;
            EXPECT_TRUE (sameBits (rotor.ds, sinTwoPi (increment))) << increment;
            EXPECT_TRUE (sameBits (rotor.dc, 1.0 - 2.0 * half * half)) << increment;
        }
}

TEST (PhaseRotor, SynchronisesWithinATurnAsAnywhere)
{
    // Phases and increments in [0, 1]: both ends, where the nearest whole turn changes
    // (at a half turn and just below it, where x + 0.5 rounds up) and on both sides of
    // every fold.
    const double phases[] { 0.0, 1e-300, 0.1, 0.2499999, 0.25, std::nextafter (0.5, 0.0), 0.5 - 0x1p-54, 0.5,
                            std::nextafter (0.5, 1.0), 0.7499999, 0.75, std::nextafter (0.75, 1.0), 0.9999999, 1.0 };
    const double increments[] { 0.0, 0.55 / 48000.0, 31.0 / 8000.0, 0.37, std::nextafter (0.5, 0.0), 0.5, 0.74, 1.0 };
    for (const double increment : increments)
        for (const double phase : phases)
        {
            PhaseRotor anywhere, within;
            anywhere.sync (phase, increment);
            within.syncWithinATurn (phase, increment);
            EXPECT_TRUE (sameBits (within.s, anywhere.s)) << phase << " " << increment;
            EXPECT_TRUE (sameBits (within.c, anywhere.c)) << phase << " " << increment;
            EXPECT_TRUE (sameBits (within.ds, anywhere.ds)) << increment;
            EXPECT_TRUE (sameBits (within.dc, anywhere.dc)) << increment;
        }
}

namespace
{
    // The LFO value of the last speed, recovered from the exponent the transport used.
    double lfoOf (const TapeTransport& t) { return (t.lastExponent - t.log2Speed) / t.lfoDepth; }
}

TEST (SpeedLfo, SineAndRandomCurvesFollowTheirFormulasAcrossBlocksAndPeriods)
{
    struct Case { int wave; float rate; };
    for (const auto c : { Case { kLfoSine, 10.0f }, Case { kLfoRandom, 10.0f }, Case { kLfoSine, 8.0f }, Case { kLfoRandom, 7.5f } })
    {
        EngineParams p;
        p.lfoDepth = 10.0f;
        p.lfoWave = c.wave;
        p.lfoRate = c.rate;

        TapeTransport t;
        XorShift32 rng;
        double worst = 0.0;
        int periods = 0, sample = 0;
        const int blockSizes[] { 256, 1, 37, 64, 1000, 3, 512 };
        for (int block = 0; sample < 96000; ++block)
        {
            // Halfway, the rate changes, as a host automating the knob would do.
            p.lfoRate = sample < 48000 ? c.rate : c.rate - 1.5f;
            t.beginBlock (p, 0.0f, 48000.0);
            const int n = blockSizes[block % 7];
            for (int i = 0; i < n; ++i, ++sample)
            {
                const double previousPhase = t.lfoPhase;
                t.nextSpeed (i, rng);
                if (t.lfoPhase < previousPhase)
                    ++periods;
                const double expected = lfoShape (c.wave, t.lfoPhase, t.lfoRandPrev, t.lfoRandNext);
                worst = std::max (worst, std::abs (lfoOf (t) - expected));
            }
        }
        EXPECT_GE (periods, 4) << c.wave;
        EXPECT_LT (worst, 1e-6) << "wave " << c.wave << " rate " << c.rate;
    }
}

TEST (SpeedLfo, RotatedCurveIsResynchronisedWhenTheWaveOrThePhaseIsSetAnew)
{
    EngineParams p;
    p.lfoDepth = 10.0f;
    p.lfoRate = 4.0f;
    p.lfoWave = kLfoSine;

    TapeTransport t;
    XorShift32 rng;
    t.beginBlock (p, 0.0f, 48000.0);
    for (int i = 0; i < 200; ++i)
        t.nextSpeed (i, rng);

    // A jump of the phase between blocks, as a host relocating its play position does.
    t.lfoPhase = 0.8;
    t.beginBlock (p, 0.0f, 48000.0);
    t.nextSpeed (5, rng);
    EXPECT_NEAR (lfoOf (t), std::sin (kTwoPiExact * t.lfoPhase), 1e-6);

    p.lfoWave = kLfoRandom;
    t.beginBlock (p, 0.0f, 48000.0);
    t.nextSpeed (7, rng);
    EXPECT_NEAR (lfoOf (t), lfoShape (kLfoRandom, t.lfoPhase, t.lfoRandPrev, t.lfoRandNext), 1e-6);
}

/*
 * Produces the test signal one sample at a time, as a chain of segments. Starting a segment draws
 * its length and all its shape values, whichever kind it is; filling then counts the length down
 * and starts a random segment when it runs out. Segments therefore change in the middle of a block
 * and carry on across calls.
 */
#include "SoakSignal.h"

#include <cmath>
#include <limits>

const char* SoakSignal::name (Kind kind)
{
    switch (kind)
    {
        case Kind::silence: return "silence";
        case Kind::square: return "full-scale square";
        case Kind::dc: return "DC";
        case Kind::impulses: return "impulses";
        case Kind::noise: return "noise";
        case Kind::denormals: return "denormal-range values";
        case Kind::nonFinite: return "NaN and infinities";
    }
    return "?";
}

void SoakSignal::start (Kind kind, double seconds)
{
    current = kind;
    // A negative length asks for a random one: 0.5 to 10.5 ms for non-finite values, otherwise
    // 0.02 to 4.02 s, where the product of two draws favours short segments.
    if (seconds < 0.0)
        seconds = kind == Kind::nonFinite ? 0.0005 + 0.01 * random.nextDouble()
                                          : 0.02 + 4.0 * random.nextDouble() * random.nextDouble();
    remaining = juce::jmax ((juce::int64) 1, (juce::int64) (seconds * sampleRate));

    // Squares from sub-audio to near Nyquist, log-spaced.
    const double hz = 0.5 * std::pow (2.0, 15.0 * random.nextDouble());
    // The range is 0.5 to 16384 Hz. The cap matters at low rates: at 8 kHz the top would step
    // 2.048 cycles per sample, and the single subtraction in next() could not wrap that.
    phaseStep = juce::jmin (hz / sampleRate, 0.5);
    phase = random.nextDouble();

    switch (random.nextInt (3))
    {
        case 0: level = 1.0f; break;
        case 1: level = -1.0f; break;
        default: level = 2.0f * random.nextFloat() - 1.0f; break;
    }
    impulseSpacing = 1 + random.nextInt (juce::jmax (1, (int) (0.5 * sampleRate)));
    // Zero makes the first sample of an impulse segment an impulse.
    untilImpulse = 0;
}

void SoakSignal::startRandom()
{
    // The bounds are cumulative: a pick of 40 passes 15 and 35 and lands in DC, which has a 15 in
    // 100 chance.
    const int pick = random.nextInt (100);
    if (pick < 15)
        start (Kind::silence);
    else if (pick < 35)
        start (Kind::square);
    else if (pick < 50)
        start (Kind::dc);
    else if (pick < 65)
        start (Kind::impulses);
    else if (pick < 85)
        start (Kind::noise);
    else if (pick < 95)
        start (Kind::denormals);
    else
        start (Kind::nonFinite);
}

void SoakSignal::fill (float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        if (remaining <= 0)
            startRandom();
        --remaining;
        samples[i] = next();
    }
}

float SoakSignal::next()
{
    switch (current)
    {
        case Kind::silence:
            return 0.0f;

        case Kind::square:
            phase += phaseStep;
            if (phase >= 1.0)
                phase -= 1.0;
            return phase < 0.5 ? 1.0f : -1.0f;

        case Kind::dc:
            return level;

        case Kind::impulses:
            // A spacing of 3 gives an impulse, two zeros, then the next impulse; a spacing of 1
            // gives one on every sample.
            if (--untilImpulse > 0)
                return 0.0f;
            untilImpulse = impulseSpacing;
            return random.nextBool() ? 1.0f : -1.0f;

        case Kind::noise:
            return 2.0f * random.nextFloat() - 1.0f;

        // The factor runs from 2^-1 to 2^-23, so the smallest result is 2^-149, the last float
        // above zero.
        case Kind::denormals:
        {
            // Uniform over the exponents below the smallest normal float.
            const float magnitude = std::numeric_limits<float>::min() * std::ldexp (1.0f, -1 - random.nextInt (23));
            return random.nextBool() ? magnitude : -magnitude;
        }

        case Kind::nonFinite:
            switch (random.nextInt (4))
            {
                case 0: return std::numeric_limits<float>::quiet_NaN();
                case 1: return std::numeric_limits<float>::infinity();
                case 2: return -std::numeric_limits<float>::infinity();
                default: return 2.0f * random.nextFloat() - 1.0f;
            }
    }
    return 0.0f;
}

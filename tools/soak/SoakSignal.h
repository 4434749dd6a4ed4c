#pragma once

#include <juce_core/juce_core.h>

// Hostile programme material, one channel: segments of silence, full-scale squares,
// DC, impulses, noise, denormal-range values and bursts of NaN and infinities.
class SoakSignal
{
public:
    enum class Kind
    {
        silence,
        square,
        dc,
        impulses,
        noise,
        denormals,
        nonFinite
    };

    explicit SoakSignal (juce::int64 seed) : random (seed) {}

    void setSampleRate (double newSampleRate) { sampleRate = newSampleRate; }

    // Starts a segment of the given kind now; its shape is random, and so is its length
    // unless one is given.
    void start (Kind kind, double seconds = -1.0);
    // Starts a random kind, mostly signal, sometimes silence, rarely non-finite.
    void startRandom();

    void fill (float* samples, int numSamples);

    Kind kind() const { return current; }
    static const char* name (Kind kind);

private:
    float next();

    juce::Random random;
    double sampleRate = 48000.0;
    Kind current = Kind::silence;
    juce::int64 remaining = 0;   // samples left in the segment
    double phase = 0.0, phaseStep = 0.0;
    float level = 0.0f;
    int impulseSpacing = 1, untilImpulse = 0;
};

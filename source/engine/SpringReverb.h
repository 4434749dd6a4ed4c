#pragma once

#include "Biquad.h"

#include <array>
#include <vector>

namespace keloecho
{

// One recirculating spring: a modulated delay ring whose loop holds a damping
// low-pass and twelve first-order allpass sections for the chirp.
struct SpringLine
{
    std::vector<float> buffer;
    int writeIndex = 0;
    int length = 8;
    std::array<float, 12> allpass {};
    float dampPole = 0;
    float dampState = 0;
    double modPhase = 0.0;   // cycles, [0, 1)
};

// The drive in front of the springs: a rational tanh approximation at a drive of 1.3,
// bounded to about +-0.7737 for any input.
float springDrive (float x) noexcept;

// Mono spring tank: band-limited, softly driven input into two springs of about 33
// and 42 ms fed with opposite signs; the output is their band-limited sum, no direct signal.
struct SpringReverb
{
    std::array<SpringLine, 2> lines;
    Biquad inHighPass;
    Biquad inLowPass;
    Biquad outHighPass;
    Biquad outLowPass;
    double sampleRate = 48000.0;
    float feedback = 0.8f;     // loop gain of both springs
    float dispersion = 0.6f;   // allpass spread of both springs
    unsigned seed = 0;

    // Sizes the rings and designs the filters for the rate; clears every audio state.
    // The loop settings (feedback, dispersion) are left as they are.
    void prepare (double newSampleRate, unsigned newSeed);

    float process (float input) noexcept;
};

} // namespace keloecho

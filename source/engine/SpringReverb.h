#pragma once

#include "Biquad.h"
#include "FastSine.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace keloecho
{

// One recirculating spring: a modulated delay ring whose loop holds a damping
// low-pass and twelve first-order allpass sections for the chirp (their states are
// kept by the tank, both springs side by side).
struct SpringLine
{
    // The ring of ringSize slots, and two more after them that mirror the first two, so
    // that a tap and the slot after it always lie side by side.
    std::vector<float> buffer;
    int ringSize = 0;
    int writeIndex = 0;
    int length = 8;
    float dampPole = 0;
    float dampState = 0;
    double modPhase = 0.0;   // cycles, [0, 1)
    double modIncrement = 0.0;       // cycles a sample
    float modDepthSamples = 0.0f;    // of the length modulation

    // Samples that may be read ahead of the ring being written: every tap of them lies
    // in what the ring held before.
    int readableAhead = 1;

    // sin (2 pi modPhase), rotated every sample and exact again every kModSyncInterval.
    PhaseRotor modSine;
    int modSyncCountdown = 0;
};

// The drive in front of the springs: a rational tanh approximation at a drive of 1.3,
// bounded to about +-0.7737 for any input.
inline float springDrive (float x) noexcept
{
    constexpr float drive = 1.3f;
    const float v = std::clamp (drive * x, -4.0f, 4.0f);
    return v * (27.0f + v * v) / (27.0f + 9.0f * v * v) / drive;
}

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

    static constexpr std::size_t kNumAllpass = 12;

    // States of the allpass sections, section by section, spring 1 and 2 side by side
    // so that both springs step through the chain together.
    std::array<std::array<float, 2>, kNumAllpass> allpass {};

    // The allpass coefficients (alike for both springs) of the dispersion they were
    // worked out for.
    std::array<float, kNumAllpass> allpassGains {};
    float allpassGainsDispersion = std::numeric_limits<float>::quiet_NaN();

    // Sizes the rings and designs the filters for the rate; clears every audio state.
    // The loop settings (feedback, dispersion) are left as they are.
    void prepare (double newSampleRate, unsigned newSeed);

    float process (float input) noexcept;

    // Two tanks at once: the same as a.process (inputA) and b.process (inputB), faster.
    static void processPair (SpringReverb& a, SpringReverb& b, float inputA, float inputB, float& outputA, float& outputB) noexcept;

    // The same as process, or processPair, for every sample in turn, faster.
    void processBlock (const float* input, float* output, int numSamples) noexcept;
    static void processPairBlock (SpringReverb& a, SpringReverb& b, const float* inputA, const float* inputB,
                                  float* outputA, float* outputB, int numSamples) noexcept;

    // Samples between resynchronisations of the modulation sines.
    static constexpr int kModSyncInterval = 64;

    // Samples a block is worked through at a time.
    static constexpr int kBlockSamples = 128;

private:
    void updateAllpassGains() noexcept;

    // What a block lays out in lanes from the settings alone (filter coefficients, allpass
    // gains, the springs' constants), kept by the first tank for the tanks it was laid out
    // for: one lane per spring, tank t, spring k in lane 2 t + k, and for one tank its
    // four filters side by side. Laid out again when the rate, a loop setting or the
    // partner changes.
    struct LaneSetup
    {
        alignas (16) float gains[kNumAllpass][4];
        alignas (16) float filters[2][5][4];   // high-pass and low-pass lanes: b0, b1, b2, a1, a2
        alignas (16) int ringSize[4];
        alignas (16) int tapBack[4];
        alignas (16) float ringSizeF[4];
        alignas (16) float depth[4];
        alignas (16) float pole[4];
        alignas (16) float feedback[4];
        alignas (16) float inputGain[4];
        alignas (16) double increment[2][2];
        alignas (16) double wrapFree[2][2];   // phases below which a block cannot finish a turn
        int readable = 1;
        bool narrowSlots = false;   // every ring's slots fit in 16 bits

        // What it was laid out for: the partner (or none) and, tank by tank, the bits of
        // the rate, the feedback and the dispersion.
        const SpringReverb* partner = nullptr;
        double rate[2] {};
        float loopSettings[2][2] {};
        bool laidOut = false;
    };
    LaneSetup laneSetup {};

    template <std::size_t NumTanks>
    static bool lanesFit (SpringReverb* const (&tanks)[NumTanks]) noexcept;
    template <std::size_t NumTanks>
    static void layOutLanes (SpringReverb* const (&tanks)[NumTanks]) noexcept;

    template <std::size_t NumTanks>
    static void runTanks (SpringReverb* const (&tanks)[NumTanks], const float* const (&inputs)[NumTanks],
                          float* const (&outputs)[NumTanks], int numSamples) noexcept;
};

} // namespace keloecho

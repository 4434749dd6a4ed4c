/*
 * Fills both channels in the constructor with a sine that decays and restarts every half second,
 * 220 Hz left and 330 Hz right, plus faint noise from a fixed seed, so equal arguments give equal
 * samples.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// The benchmarks' input: a plucked, slightly noisy stereo signal at about -12 dBFS.
struct BenchmarkSignal
{
    std::vector<float> left, right;

    BenchmarkSignal (double sampleRate, double seconds)
    {
        const auto n = (std::size_t) (seconds * sampleRate);
        left.resize (n);
        right.resize (n);
        std::uint32_t noise = 12345;
        for (std::size_t i = 0; i < n; ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            const double t = (double) i / sampleRate;
            const double pluck = std::exp (-6.0 * std::fmod (t, 0.5));
            // Scales the 32-bit integer to about -0.5 to 0.5.
            const float white = (float) noise * 2.3283064e-10f - 0.5f;
            left[i] = (float) (0.25 * pluck * std::sin (2.0 * 3.14159265 * 220.0 * t)) + 0.01f * white;
            right[i] = (float) (0.25 * pluck * std::sin (2.0 * 3.14159265 * 330.0 * t)) - 0.01f * white;
        }
    }
};

#pragma once

#include "engine/EchoEngine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace kelotest
{

// A rendered stereo signal.
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (std::size_t length = 0) : left (length, 0.0f), right (length, 0.0f) {}
    std::size_t size() const { return left.size(); }
};

// The engine is large (seven seconds of tape), so tests keep it on the heap.
inline std::unique_ptr<keloecho::EchoEngine> makeEngine (double sampleRate,
                                                         const std::function<void (keloecho::EngineParams&)>& setUp = {})
{
    auto engine = std::make_unique<keloecho::EchoEngine>();
    if (setUp)
        setUp (engine->params);
    engine->prepare (sampleRate);
    return engine;
}

// Quiet tape and a plain input: the only thing the tape adds is a clean echo.
inline void cleanEcho (keloecho::EngineParams& p)
{
    p.input = 1;          // FROM P.A.: unity gain and no direct signal
    p.paVol = 5.0f;
    p.wf = -10.0f;
    p.condition = -10.0f;
    p.intensity = 0.0f;
    p.echoVol = 10.0f * std::sqrt (0.5f);   // echo gain 1
}

// The dearest setting: DUAL, every head and the springs, worn tape, the deepest random wow.
inline void heavy (keloecho::EngineParams& p)
{
    p.stereoMode = true;
    p.mode = 11;
    p.reverbVol = 10.0f;
    p.intensity = 8.0f;
    p.condition = 10.0f;
    p.wf = 10.0f;
    p.lfoDepth = 10.0f;
    p.lfoWave = 5;
}

// Processes the signal in place in blocks of blockSize samples; beforeBlock, if given, is
// called with the start of every block before it is processed.
inline void render (keloecho::EchoEngine& engine, Stereo& signal, int blockSize, bool stereo = true,
                    const std::function<void (std::size_t)>& beforeBlock = {})
{
    const int total = (int) signal.size();
    for (int start = 0; start < total; start += blockSize)
    {
        if (beforeBlock)
            beforeBlock ((std::size_t) start);
        const int n = std::min (blockSize, total - start);
        engine.process (signal.left.data() + start, stereo ? signal.right.data() + start : nullptr, n, stereo ? 2 : 1);
    }
}

inline constexpr double kPi = 3.14159265358979323846;

inline Stereo sine (std::size_t length, float amplitude, double hz, double sampleRate)
{
    Stereo s (length);
    for (std::size_t i = 0; i < length; ++i)
        s.left[i] = s.right[i] = amplitude * (float) std::sin (2.0 * kPi * hz * (double) i / sampleRate);
    return s;
}

inline Stereo impulse (std::size_t length, float amplitude = 1.0f)
{
    Stereo s (length);
    s.left[0] = s.right[0] = amplitude;
    return s;
}

// Index of the first sample whose magnitude exceeds the threshold, at or after `from`; -1 if none.
inline long firstAbove (const std::vector<float>& x, float threshold, std::size_t from = 0)
{
    for (std::size_t i = from; i < x.size(); ++i)
        if (std::abs (x[i]) > threshold)
            return (long) i;
    return -1;
}

inline float peakOf (const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    float peak = 0.0f;
    for (std::size_t i = from; i < std::min (to, x.size()); ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}

inline double rmsOf (const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    double sum = 0.0;
    const std::size_t end = std::min (to, x.size());
    for (std::size_t i = from; i < end; ++i)
        sum += (double) x[i] * x[i];
    return end > from ? std::sqrt (sum / (double) (end - from)) : 0.0;
}

inline bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

} // namespace kelotest

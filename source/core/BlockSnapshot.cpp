/*
 * Fills an EngineParams from the parameters' atomics and from the host's play head. The two
 * functions write separate fields, so they can run in either order. The first turns each stored
 * float into the number, whole-number choice or switch that its field holds; the second writes
 * fallbacks and then replaces them with whatever valid values the host reports.
 */
#include "BlockSnapshot.h"

#include <cmath>

namespace
{
constexpr double kFallbackBpm = 120.0;

// The pointer is used unchecked, so its slot must be filled beforehand.
float live (const RawParameterValues& rawValues, int index) noexcept
{
    return rawValues[(size_t) index]->load();
}

// Drops the fraction: 2.0 gives 2, but 1.9 gives 1.
int truncated (float value) noexcept
{
    return (int) value;
}

// Halves go away from zero, unlike the framework's rounding.
int rounded (float value) noexcept
{
    return (int) std::lround (value);
}

// Exactly 0.5 counts as off.
bool isOn (float value) noexcept
{
    return value > 0.5f;
}
} // namespace

void readParameterSnapshot (const RawParameterValues& raw, keloecho::EngineParams& p) noexcept
{
    using namespace ParamIndex;

    p.input = truncated (live (raw, input));
    p.micVol = live (raw, micVol);
    p.paVol = live (raw, paVol);
    p.instVol = live (raw, instVol);
    p.instEcho = isOn (live (raw, instEcho));
    // Rounded, unlike the other whole-number choices: 3.5 becomes 4 here and would be 3 with
    // truncated().
    p.mode = rounded (live (raw, mode));
    p.bass = live (raw, bass);
    p.treble = live (raw, treble);
    p.reverbVol = live (raw, reverbVol);
    p.repeatRate = live (raw, repeatRate);
    p.intensity = live (raw, intensity);
    p.echoVol = live (raw, echoVol);
    p.power = isOn (live (raw, power));
    p.hml = truncated (live (raw, hml));
    p.echoOn = isOn (live (raw, echoOn));
    p.tempoSync = isOn (live (raw, tempoSync));
    p.rateRange = truncated (live (raw, rateRange));
    p.stereoMode = isOn (live (raw, stereoMode));
    p.condition = live (raw, condition);
    p.wf = live (raw, wf);
    p.torque = live (raw, torque);
    p.lfoRate = live (raw, lfoRate);
    p.lfoWave = truncated (live (raw, lfoWave));
    p.lfoDepth = live (raw, lfoDepth);
    p.lowCut = live (raw, lowCut);
    p.highCut = live (raw, highCut);
    p.master = live (raw, master);
}

void readHostTransport (juce::AudioPlayHead* playHead, keloecho::EngineParams& p)
{
    // Set first so that the early returns below leave these values and not whatever p held before.
    p.bpm = kFallbackBpm;
    p.isPlaying = false;
    p.hasPpq = false;
    p.ppqPosition = 0.0;

    if (playHead == nullptr)
        return;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return;

    // A tempo or position that is not a finite number counts as none: it would otherwise
    // reach the tempo sync and the LFO phase lock as NaN.
    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
        p.bpm = *bpm;
    p.isPlaying = position->getIsPlaying();
    if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
    {
        // Tells a real position of 0.0 from the fallback 0.0.
        p.hasPpq = true;
        p.ppqPosition = *ppq;
    }
}

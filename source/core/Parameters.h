#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The 28 host parameters, in the order the host sees them.
inline constexpr int kNumParameters = 28;
// Presets, A/B memories and value snapshots carry every parameter but bypass.
inline constexpr int kNumSnapshotParameters = 27;

inline constexpr const char* kIds[kNumParameters] {
    "input",     "micVol",     "paVol",      "instVol",  "instEcho", "mode",     "bass",
    "treble",    "reverbVol",  "repeatRate", "intensity", "echoVol", "power",    "hml",
    "echoOn",    "tempoSync",  "rateRange",  "stereoMode", "condition", "wf",    "torque",
    "lfoRate",   "lfoWave",    "lfoDepth",   "lowCut",   "highCut",  "master",   "bypass"
};

inline constexpr const char* kWaveNames[6] { "Sine", "Triangle", "Saw Up", "Saw Down", "Square", "Random" };

// Positions in kIds, for code that must not look parameters up by name (the audio thread).
namespace ParamIndex
{
enum : int
{
    input, micVol, paVol, instVol, instEcho, mode, bass,
    treble, reverbVol, repeatRate, intensity, echoVol, power, hml,
    echoOn, tempoSync, rateRange, stereoMode, condition, wf, torque,
    lfoRate, lfoWave, lfoDepth, lowCut, highCut, master, bypass
};
} // namespace ParamIndex

constexpr bool idIsAt (int index, const char* id)
{
    const char* known = kIds[index];
    while (*known != 0 && *known == *id)
    {
        ++known;
        ++id;
    }
    return *known == *id;
}

static_assert (idIsAt (ParamIndex::input, "input") && idIsAt (ParamIndex::micVol, "micVol")
               && idIsAt (ParamIndex::paVol, "paVol") && idIsAt (ParamIndex::instVol, "instVol")
               && idIsAt (ParamIndex::instEcho, "instEcho") && idIsAt (ParamIndex::mode, "mode")
               && idIsAt (ParamIndex::bass, "bass") && idIsAt (ParamIndex::treble, "treble")
               && idIsAt (ParamIndex::reverbVol, "reverbVol") && idIsAt (ParamIndex::repeatRate, "repeatRate")
               && idIsAt (ParamIndex::intensity, "intensity") && idIsAt (ParamIndex::echoVol, "echoVol")
               && idIsAt (ParamIndex::power, "power") && idIsAt (ParamIndex::hml, "hml")
               && idIsAt (ParamIndex::echoOn, "echoOn") && idIsAt (ParamIndex::tempoSync, "tempoSync")
               && idIsAt (ParamIndex::rateRange, "rateRange") && idIsAt (ParamIndex::stereoMode, "stereoMode")
               && idIsAt (ParamIndex::condition, "condition") && idIsAt (ParamIndex::wf, "wf")
               && idIsAt (ParamIndex::torque, "torque") && idIsAt (ParamIndex::lfoRate, "lfoRate")
               && idIsAt (ParamIndex::lfoWave, "lfoWave") && idIsAt (ParamIndex::lfoDepth, "lfoDepth")
               && idIsAt (ParamIndex::lowCut, "lowCut") && idIsAt (ParamIndex::highCut, "highCut")
               && idIsAt (ParamIndex::master, "master") && idIsAt (ParamIndex::bypass, "bypass")
               && ParamIndex::bypass == kNumParameters - 1,
               "ParamIndex must follow kIds");

// The live plain values of the parameter tree, in kIds order.
using RawParameterValues = std::array<std::atomic<float>*, kNumParameters>;

// Index of a parameter ID in kIds, or -1.
int parameterIndex (const juce::String& id) noexcept;

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

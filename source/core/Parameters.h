#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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

// Index of a parameter ID in kIds, or -1.
int parameterIndex (const juce::String& id) noexcept;

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

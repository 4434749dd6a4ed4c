#pragma once

#include "EchoVoice.h"

namespace keloecho
{

struct EngineParams;

// The settings that shape the echo voices' filters. speed is the smoothed tape speed
// ratio at the start of the block.
struct ToneSettings
{
    float bass = 5.0f, treble = 5.0f, lowCut = 0.0f, highCut = 0.0f;
    float wear = 0.0f;
    float speed = 1.0f;
};

ToneSettings toneSettings (const EngineParams& params, float wear, float speed) noexcept;

// A weighted sum of the settings, the speed in steps of 1/48 octave; the filters are
// redesigned only when it changes. Never equal to kNoToneKey.
double toneKey (const ToneSettings& settings) noexcept;
inline constexpr double kNoToneKey = -1e9;

// Corner frequencies of the voice filters, in Hz.
struct ToneCorners
{
    double tapeTopHz, lowCutHz, highCutHz, headBumpHz, ceilingHz;
};

ToneCorners toneCorners (const ToneSettings& settings, double sampleRate) noexcept;

// Coefficients and hiss pole for one voice; filter states are left alone.
void designVoice (EchoVoice& voice, const ToneSettings& settings, double sampleRate) noexcept;

// Loop settings of the spring tanks, which age with the tape.
inline float springFeedbackFor (float wear) noexcept { return 0.8f + 0.05f * wear; }
inline float springDispersionFor (float wear) noexcept { return 0.6f + 0.25f * wear; }

} // namespace keloecho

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

// What a design depends on: the settings themselves and the speed in steps of 1/48 octave.
// The filters are redesigned exactly when it changes.
struct ToneKey
{
    float bass, treble, lowCut, highCut, wear;
    long speedStep;

    bool operator== (const ToneKey& o) const noexcept
    {
        return bass == o.bass && treble == o.treble && lowCut == o.lowCut && highCut == o.highCut && wear == o.wear
               && speedStep == o.speedStep;
    }
    bool operator!= (const ToneKey& o) const noexcept { return ! (*this == o); }
};

ToneKey toneKey (const ToneSettings& settings) noexcept;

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

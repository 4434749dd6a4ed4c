#pragma once

#include "EngineParams.h"

#include <cstdint>
#include <cstring>

namespace keloecho
{

enum InputSelect
{
    kInputMic = 0,
    kInputPa = 1,
    kInputInstrument = 2
};

inline int inputSelect (const EngineParams& params) noexcept
{
    return params.input < kInputMic ? kInputMic : (params.input > kInputInstrument ? kInputInstrument : params.input);
}

// Linear gain of the selected input, constant over a block: +12 dB at 5 for the mic,
// unity at 5 for the other two.
inline float inputGain (const EngineParams& params) noexcept
{
    const int input = inputSelect (params);
    const float volume = input == kInputMic ? params.micVol : (input == kInputPa ? params.paVol : params.instVol);
    const float preamp = input == kInputMic ? 4.0f : 1.0f;
    const float v = volume / 10.0f;
    return v * v * 4.0f * preamp;
}

// The mic preamp's soft clip: a rational tanh, never above 0.8382 in magnitude.
inline float micPreamp (float in) noexcept
{
    float v = 1.5f * in;
    v = v < -4.0f ? -4.0f : (v > 4.0f ? 4.0f : v);
    return v * (27.0f + v * v) / (27.0f + 9.0f * v * v) / 1.2f;
}

// NaN and infinity are taken as silence, so a broken host buffer cannot poison the
// tape, the filters or the springs. Bit test, so fast-math builds keep it.
inline float finiteOrSilence (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return (bits & 0x7f800000u) == 0x7f800000u ? 0.0f : x;
}

// The input stage for one side: selected gain, then the mic's saturation.
inline float inputStage (float x, float gain, bool isMic) noexcept
{
    const float in = finiteOrSilence (x) * gain;
    return isMic ? micPreamp (in) : in;
}

} // namespace keloecho

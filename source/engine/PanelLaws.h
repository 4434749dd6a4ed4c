#pragma once

#include "InputStage.h"
#include "Modes.h"
#include "Tape.h"
#include "TempoTables.h"
#include "Transport.h"

#include <algorithm>
#include <cmath>

// What the panel's controls do, as plain functions of their plain values. The engine
// processes with them and the editor's readouts describe with them, so the two cannot
// disagree. Float arguments are the engine's own precision; templates keep the caller's.
namespace keloecho
{

// Tape speed (ratio to nominal) the repeat-rate knob sets in a rate range, without tempo
// sync and with the power on: 1 at 5 in NORMAL, doubling for every 5 units up.
inline double freeRunningSpeed (double repeatRate, int rateRange) noexcept
{
    const int range = std::clamp (rateRange, 0, kNumRateRanges - 1);
    return std::clamp (std::exp2 ((repeatRate - 5.0) / 5.0) * kRateRangeMultipliers[range], kMinTapeSpeed, kMaxTapeSpeed);
}

// Delay of playback head 1 at a tape speed, in milliseconds.
inline double head1DelayMs (double speed) noexcept
{
    return 1000.0 * kHeadDistanceSeconds[0] / std::max (speed, kMinTapeSpeed);
}

inline constexpr float kVuOffsetDb = 12.0f;     // the VU reads the record send's rms 12 dB up
inline constexpr float kSilentVuDb = -168.0f;   // its reading without a send

// The VU meter's reading in dB of a record level (the send's rms). The engine hands out
// the level; whoever shows it converts, away from the audio thread.
inline float vuDecibels (float recordLevel) noexcept
{
    return recordLevel > 1e-9f ? 20.0f * std::log10 (recordLevel) + kVuOffsetDb : kSilentVuDb;
}

// The record level the VU reads as db.
inline float vuRecordLevel (float db) noexcept
{
    return std::pow (10.0f, (db - kVuOffsetDb) / 20.0f);
}

// Speed-LFO rate without tempo sync: 0.05 Hz at 0, 0.8 Hz at 5, 12.8 Hz at 10.
inline double freeLfoRateHz (double lfoRate) noexcept
{
    return 0.05 * std::exp2 (0.8 * lfoRate);
}

// Master knob to linear gain: unity at 7, capped at 2 (+6 dB).
template <typename Real>
inline Real masterGain (Real master) noexcept
{
    const Real m = master / Real (7);
    return std::fmin (m * m, Real (2));
}

// The torque knob's OFF position: the motor follows its target speed almost at once.
inline constexpr float kTorqueOff = -9.95f;

inline bool torqueIsOff (float torque) noexcept
{
    return torque <= kTorqueOff;
}

// Whether the selected input is routed to the tape and the springs: the instrument input
// feeds them only in its ECHO setting.
inline bool inputFeedsEcho (int input, bool instEcho) noexcept
{
    return input != kInputInstrument || instEcho;
}

// Whether anything reaches the tape and the springs: echo cancel silences them.
inline bool echoActive (bool echoOn, int input, bool instEcho) noexcept
{
    return echoOn && inputFeedsEcho (input, instEcho);
}

} // namespace keloecho

#pragma once

#include <cmath>

namespace keloecho
{

// Note values for tempo sync, lengths in quarter notes. The repeat table runs by note
// value, each as dotted, straight, triplet, so its lengths are not monotonic.
inline constexpr int kNumTempoNotes = 11;

inline constexpr double kRepeatBeats[kNumTempoNotes] {
    2.0, 1.5, 1.0, 2.0 / 3.0, 0.75, 0.5, 1.0 / 3.0, 0.375, 0.25, 1.0 / 6.0, 0.125
};

inline constexpr const char* kRepeatNotes[kNumTempoNotes] {
    "1/2", "1/4.", "1/4", "1/4T", "1/8.", "1/8", "1/8T", "1/16.", "1/16", "1/16T", "1/32"
};

inline constexpr double kLfoBeats[kNumTempoNotes] {
    16.0, 8.0, 4.0, 2.0, 1.5, 1.0, 2.0 / 3.0, 0.5, 1.0 / 3.0, 0.25, 0.125
};

inline constexpr const char* kLfoNotes[kNumTempoNotes] {
    "4 bar", "2 bar", "1 bar", "1/2", "1/4.", "1/4", "1/4T", "1/8", "1/8T", "1/16", "1/32"
};

// Speed multipliers of the SLOW, NORMAL and FAST rate ranges.
inline constexpr int kNumRateRanges = 3;
inline constexpr double kRateRangeMultipliers[kNumRateRanges] { 0.55, 1.0, 1.8 };

// A 0..10 knob read as a note index: nearest position, halves away from zero.
inline int tempoNoteIndex (float knob) noexcept
{
    const long index = std::lround (knob);
    return index < 0 ? 0 : (index >= kNumTempoNotes ? kNumTempoNotes - 1 : (int) index);
}

} // namespace keloecho

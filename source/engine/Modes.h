/*
 * Turns a mode selector position, counted from 1, into the set of heads and the reverb it switches
 * on, by a clamped lookup in a constant table.
 */
#pragma once

namespace keloecho
{

// What one position of the mode selector switches on.
struct ModeInfo
{
    bool head1, head2, head3, reverb;

    // The index counts from zero, and anything other than 0 or 1 answers for head3.
    constexpr bool head (int index) const noexcept
    {
        return index == 0 ? head1 : (index == 1 ? head2 : head3);
    }

    constexpr int headCount() const noexcept { return int (head1) + int (head2) + int (head3); }
};

inline constexpr int kFirstMode = 1;
inline constexpr int kNumModes = 12;
inline constexpr int kReverbOnlyMode = 12;

// Row order matters: mode n is read from row n - 1. Where reverb is false, gainTargets sets the
// reverb gain's target to zero.
inline constexpr ModeInfo kModeTable[kNumModes] {
    { true,  false, false, false },   // 1
    { false, true,  false, false },   // 2
    { false, false, true,  false },   // 3
    { false, true,  true,  false },   // 4
    { true,  false, false, true  },   // 5
    { false, true,  false, true  },   // 6
    { false, false, true,  true  },   // 7
    { true,  true,  false, true  },   // 8
    { false, true,  true,  true  },   // 9
    { true,  false, true,  true  },   // 10
    { true,  true,  true,  true  },   // 11
    { false, false, false, true  },   // 12: reverb only
};

// Out-of-range positions clamp to the nearest end of the selector.
constexpr ModeInfo modeInfo (int mode) noexcept
{
    const int clamped = mode < kFirstMode ? kFirstMode : (mode > kNumModes ? kNumModes : mode);
    // Mode 0 clamps to 1 and reads row 0; mode 15 clamps to 12 and reads row 11.
    return kModeTable[clamped - kFirstMode];
}

} // namespace keloecho

#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace keloecho
{

// Playback head distances behind the record head, in seconds of tape at nominal speed.
inline constexpr double kHeadDistanceSeconds[3] { 0.12, 0.234, 0.348 };

// Seconds of tape the loop holds at nominal speed.
inline constexpr double kTapeLengthSeconds = 7.0;

// Two-track tape loop. Every slot is stamped with the tape position at which it was
// recorded, so a change of speed changes the delay and the pitch of what is already
// on the tape while the heads keep their spacing along it.
//
// Indices such as writeCount and headPos are absolute and only grow; each one keeps
// its slot (index mod size) beside it, advanced by wrap-around, so the audio path
// needs no division.
struct Tape
{
    std::vector<float> leftTrack;
    std::vector<float> rightTrack;
    std::vector<double> stamps;
    std::int64_t size = 0;
    std::int64_t writeCount = 0;
    std::array<std::int64_t, 3> headPos { 0, 0, 0 };
    double tapePosition = 0.0;
    double sampleRate = 48000.0;

    std::int64_t writeSlot = 0;                         // writeCount mod size
    std::array<std::int64_t, 3> headSlot { 0, 0, 0 };   // headPos mod size

    // Sizes and clears the loop; it looks as if it had run at nominal speed up to position 0.
    void prepare (double newSampleRate);

    // Records one sample pair and advances the tape by speed / fs seconds of tape.
    void write (float sampleL, float sampleR, double speed) noexcept
    {
        const auto i = static_cast<std::size_t> (writeSlot);
        leftTrack[i] = sampleL;
        rightTrack[i] = sampleR;
        stamps[i] = tapePosition;
        ++writeCount;
        writeSlot = nextSlot (writeSlot);
        tapePosition += speed / sampleRate;
    }

    // Reads both tracks at `distance` seconds of tape behind the newest recorded slot,
    // starting the search where head `head` (0..2) found its previous read.
    void read (int head, double distance, float& outLeft, float& outRight) noexcept
    {
        const double* const stamp = stamps.data();
        const double target = stamp[previousSlot (writeSlot)] - distance;

        // Keeps all four interpolation taps inside the stored span.
        const std::int64_t lo = writeCount - size + 3;
        const std::int64_t hi = writeCount - 3;

        const auto h = static_cast<std::size_t> (head);
        std::int64_t s = headPos[h];
        std::int64_t slot = headSlot[h];
        if (s > writeCount - 4)
        {
            s = writeCount - 4;
            slot = slotBack (writeSlot, 4);
        }
        if (s < lo)
        {
            s = lo;
            slot = slotAhead (writeSlot, 3);   // lo is writeCount + 3 less one whole loop
        }

        const std::int64_t start = s;
        while (s + 1 <= hi)
        {
            const std::int64_t next = nextSlot (slot);
            if (stamp[next] > target)
                break;
            ++s;
            slot = next;
        }

        // A step forward landed on a stamp at or before the target: nothing to go back for.
        if (s == start)
        {
            while (s > lo && stamp[slot] > target)
            {
                --s;
                slot = previousSlot (slot);
            }
        }

        headPos[h] = s;
        headSlot[h] = slot;

        // The four taps wrap around the end of the loop only rarely.
        std::size_t im1, i0, i1, i2;
        if (slot >= 1 && slot + 2 < size)
        {
            i0 = static_cast<std::size_t> (slot);
            im1 = i0 - 1;
            i1 = i0 + 1;
            i2 = i0 + 2;
        }
        else
        {
            im1 = static_cast<std::size_t> (previousSlot (slot));
            i0 = static_cast<std::size_t> (slot);
            i1 = static_cast<std::size_t> (nextSlot (slot));
            i2 = static_cast<std::size_t> (nextSlot (static_cast<std::int64_t> (i1)));
        }

        const double t0 = stamp[i0];
        const double t1 = stamp[i1];
        float f = t1 > t0 ? static_cast<float> ((target - t0) / (t1 - t0)) : 0.0f;
        f = f < 1.0f ? f : 1.0f;
        f = f > 0.0f ? f : 0.0f;

        const float* const left = leftTrack.data();
        const float* const right = rightTrack.data();
        outLeft = catmullRom (left[im1], left[i0], left[i1], left[i2], f);
        outRight = catmullRom (right[im1], right[i0], right[i1], right[i2], f);
    }

    // Four-point cubic Hermite in Horner form, f in [0, 1] between y0 and y1.
    static float catmullRom (float ym1, float y0, float y1, float y2, float f) noexcept
    {
        const float v = y0 - y1;
        const float m = 0.5f * (y1 - ym1);
        const float w = m + v;
        const float a = w + v + 0.5f * (y2 - y0);
        const float b = w + a;
        return ((a * f - b) * f + m) * f + y0;
    }

private:
    std::int64_t nextSlot (std::int64_t slot) const noexcept { return slot + 1 == size ? 0 : slot + 1; }
    std::int64_t previousSlot (std::int64_t slot) const noexcept { return slot == 0 ? size - 1 : slot - 1; }
    std::int64_t slotAhead (std::int64_t slot, std::int64_t n) const noexcept { return slot + n >= size ? slot + n - size : slot + n; }
    std::int64_t slotBack (std::int64_t slot, std::int64_t n) const noexcept { return slot < n ? slot - n + size : slot - n; }
};

} // namespace keloecho

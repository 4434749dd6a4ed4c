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
        record (advance (speed), sampleL, sampleR);
    }

    // The stamp half of a write: stamps the next slot with the tape position, moves the
    // tape on and returns the slot, whose samples `record` stores later. Reads only look
    // at stamps until they interpolate, so a run of samples can be stamped ahead.
    std::int64_t advance (double speed) noexcept
    {
        const std::int64_t slot = writeSlot;
        stamps[static_cast<std::size_t> (slot)] = tapePosition;
        ++writeCount;
        writeSlot = nextSlot (writeSlot);
        tapePosition += speed / sampleRate;
        return slot;
    }

    void record (std::int64_t slot, float sampleL, float sampleR) noexcept
    {
        const auto i = static_cast<std::size_t> (slot);
        leftTrack[i] = sampleL;
        rightTrack[i] = sampleR;
    }

    // Where a head reads: the slot before the target position and the fraction of the
    // way to the next one. `index` is the slot's absolute index.
    struct Point
    {
        std::int64_t index, slot;
        float fraction;
    };

    // Reads both tracks at `distance` seconds of tape behind the newest recorded slot,
    // starting the search where head `head` (0..2) found its previous read.
    void read (int head, double distance, float& outLeft, float& outRight) noexcept
    {
        const Point p = locate (head, distance);
        outLeft = interpolate (leftTrack.data(), p.slot, p.fraction);
        outRight = interpolate (rightTrack.data(), p.slot, p.fraction);
    }

    // The search half of a read: finds the point `distance` behind the newest stamped slot.
    Point locate (int head, double distance) noexcept
    {
        const Found found = search (head, distance);
        const double* const stamp = stamps.data();
        const double t0 = stamp[static_cast<std::size_t> (found.slot)];
        const double t1 = stamp[static_cast<std::size_t> (nextSlot (found.slot))];
        return { found.index, found.slot, fraction (found.target, t0, t1) };
    }

    // The slot whose stamp is the last at or before the target position.
    struct Found
    {
        std::int64_t index, slot;
        double target;
    };

    Found search (int head, double distance) noexcept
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

        return { s, slot, target };
    }

    // How far the target lies from the stamp t0 of the found slot towards the next, t1.
    static float fraction (double target, double t0, double t1) noexcept
    {
        float f = t1 > t0 ? static_cast<float> ((target - t0) / (t1 - t0)) : 0.0f;
        f = f < 1.0f ? f : 1.0f;
        f = f > 0.0f ? f : 0.0f;
        return f;
    }

    std::int64_t slotAfter (std::int64_t slot) const noexcept { return nextSlot (slot); }

    // One track at a located point, from the four slots around it.
    float interpolate (const float* track, std::int64_t slot, float fraction) const noexcept
    {
        // The four taps wrap around the end of the loop only rarely.
        if (slot >= 1 && slot + 2 < size)
        {
            const float* const y = track + slot;
            return catmullRom (y[-1], y[0], y[1], y[2], fraction);
        }
        const auto i0 = static_cast<std::size_t> (slot);
        const auto im1 = static_cast<std::size_t> (previousSlot (slot));
        const auto i1 = static_cast<std::size_t> (nextSlot (slot));
        const auto i2 = static_cast<std::size_t> (nextSlot (static_cast<std::int64_t> (i1)));
        return catmullRom (track[im1], track[i0], track[i1], track[i2], fraction);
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

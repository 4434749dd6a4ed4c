#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "Inlining.h"

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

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
        const std::int64_t slot = writeSlot;
        stamps[static_cast<std::size_t> (slot)] = tapePosition;
        ++writeCount;
        writeSlot = nextSlot (writeSlot);
        tapePosition += speed / sampleRate;
        record (slot, sampleL, sampleR);
    }

    // Stamps the next n slots with the given tape positions, ahead of their samples
    // (`record` stores those later), and moves the tape on to `position`, the position of
    // the slot after them. Reads look only at stamps until they interpolate.
    void stampRun (const double* positions, int n, double position) noexcept
    {
        double* const stamp = stamps.data();
        std::int64_t slot = writeSlot;
        if (slot + n < size)
        {
            std::copy (positions, positions + n, stamp + slot);
            slot += n;
        }
        else
        {
            for (int j = 0; j < n; ++j)
            {
                stamp[static_cast<std::size_t> (slot)] = positions[j];
                slot = nextSlot (slot);
            }
        }
        writeCount += n;
        writeSlot = slot;
        tapePosition = position;
    }

    // The slots the next n writes fill.
    void nextWriteSlots (std::int64_t* slots, int n) const noexcept
    {
        std::int64_t slot = writeSlot;
        if (slot + n < size)
        {
            int j = 0;
#if defined(__SSE2__)
            const __m128i two = _mm_set1_epi64x (2);
            for (__m128i pair = _mm_set_epi64x (slot + 1, slot); j + 2 <= n; j += 2, pair = _mm_add_epi64 (pair, two))
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (slots + j), pair);
#endif
            for (; j < n; ++j)
                slots[j] = slot + j;
            return;
        }
        for (int j = 0; j < n; ++j)
        {
            slots[j] = slot;
            slot = nextSlot (slot);
        }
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
        const double target = stamps[static_cast<std::size_t> (previousSlot (writeSlot))] - distance;
        Cursor cursor = cursorOf (head);
        seek (cursor, target, writeCount, writeSlot);
        moveCursor (head, cursor);
        return { cursor.index, cursor.slot, target };
    }

    // Moves the cursor of a head that is not read to where search would find its target,
    // in steps that double while they stay at or before it and then halve: a block's worth
    // of slots in a handful of steps. The stamps only grow, so it lands where the slot by
    // slot search would.
    void follow (int head, double distance) noexcept
    {
        const double* const stamp = stamps.data();
        const double target = stamp[static_cast<std::size_t> (previousSlot (writeSlot))] - distance;
        Cursor cursor = cursorOf (head);
        const std::int64_t lo = writeCount - size + 3;
        const std::int64_t hi = writeCount - 3;
        if (cursor.index >= lo && cursor.index <= hi && stamp[static_cast<std::size_t> (cursor.slot)] <= target)
        {
            std::int64_t step = 1;
            while (cursor.index + step <= hi && stamp[static_cast<std::size_t> (slotAhead (cursor.slot, step))] <= target)
            {
                cursor = { cursor.index + step, slotAhead (cursor.slot, step) };
                step *= 2;
            }
            while (step > 1)
            {
                step /= 2;
                if (cursor.index + step <= hi && stamp[static_cast<std::size_t> (slotAhead (cursor.slot, step))] <= target)
                    cursor = { cursor.index + step, slotAhead (cursor.slot, step) };
            }
        }
        seek (cursor, target, writeCount, writeSlot);
        moveCursor (head, cursor);
    }

    // A head's search start: the absolute index of its previous read and that index's slot.
    struct Cursor
    {
        std::int64_t index, slot;
    };

    Cursor cursorOf (int head) const noexcept
    {
        const auto h = static_cast<std::size_t> (head);
        return { headPos[h], headSlot[h] };
    }

    void moveCursor (int head, const Cursor& cursor) noexcept
    {
        const auto h = static_cast<std::size_t> (head);
        headPos[h] = cursor.index;
        headSlot[h] = cursor.slot;
    }

    // Moves the cursor to the last slot whose stamp is at or before the target, as a read
    // made when `written` slots had been written (the next of them in slot `nextWrite`).
    void seek (Cursor& cursor, double target, std::int64_t written, std::int64_t nextWrite) const noexcept
    {
        const double* const stamp = stamps.data();

        // Keeps all four interpolation taps inside the stored span.
        const std::int64_t lo = written - size + 3;
        const std::int64_t hi = written - 3;

        std::int64_t s = cursor.index;
        std::int64_t slot = cursor.slot;
        if (s > written - 4)
        {
            s = written - 4;
            slot = slotBack (nextWrite, 4);
        }
        if (s < lo)
        {
            s = lo;
            slot = slotAhead (nextWrite, 3);   // lo is written + 3 less one whole loop
        }

        // A head reads a handful of slots on from its last read (about the speed in slots per
        // sample). One that the mode left out, or the first read after preparing, is far
        // away: after a short walk the rest is a binary search, which lands on the same slot
        // because the stamps only increase.
        const Cursor end { written, nextWrite };
        const std::int64_t start = s;
        int steps = 0;
        while (s + 1 <= hi)
        {
            const std::int64_t next = nextSlot (slot);
            if (stamp[next] > target)
                break;
            ++s;
            slot = next;
            if (++steps == kWalkSteps)
            {
                s = lastAtOrBefore (target, s, hi + 1, end);
                slot = slotOf (s, end);
                break;
            }
        }

        // A step forward landed on a stamp at or before the target: nothing to go back for.
        if (s == start)
        {
            while (s > lo && stamp[slot] > target)
            {
                --s;
                slot = previousSlot (slot);
                if (++steps == kWalkSteps)
                {
                    s = std::max (lastAtOrBefore (target, lo - 1, s + 1, end), lo);
                    slot = slotOf (s, end);
                    break;
                }
            }
        }

        cursor = { s, slot };
    }

    // The reads of a run of n samples, read j made when writeCount + j slots have been
    // written, `distance` behind newest[j], from head cursor `cursor` on: the slot found for
    // each and the fraction towards the next. The targets never decrease, and none reaches
    // the stamp two slots before the run (`stampRun` stamps the run's slots after its reads).
    // As n locates would.
    void seekRun (Cursor& cursor, const double* newest, double distance, int n, int* slot, float* fractions) const noexcept
    {
        if (n > 0 && ! walkRun (runSpan (newest, n), cursor, newest, distance, n, slot, fractions))
            seekRunSlowly (cursor, newest, distance, n, slot, fractions);
    }

    // seekRun for each of the listed heads from its own cursor, at distances[head], into
    // reads[k].slot and reads[k].fraction: one call for them all, which works out what
    // their runs share once and keeps the cursors out of memory between them.
    template <class Reads>
    KELO_NEVER_INLINE void seekRuns (const int* heads, int count, const double* distances, const double* newest, int n, Reads* reads) noexcept
    {
        if (n <= 0)
            return;
        const RunSpan span = runSpan (newest, n);
        unsigned slowly = 0;   // the heads the plain walk does not hold for, after the others
        for (int k = 0; k < count; ++k)
        {
            const int head = heads[k];
            Cursor cursor = cursorOf (head);
            if (walkRun (span, cursor, newest, distances[head], n, reads[k].slot, reads[k].fraction))
                moveCursor (head, cursor);
            else
                slowly |= 1u << k;
        }
        for (int k = 0; slowly != 0; ++k, slowly >>= 1)
        {
            if ((slowly & 1u) == 0)
                continue;
            const int head = heads[k];
            Cursor cursor = cursorOf (head);
            seekRunSlowly (cursor, newest, distances[head], n, reads[k].slot, reads[k].fraction);
            moveCursor (head, cursor);
        }
    }

    // How far the target lies from the stamp t0 of the found slot towards the next, t1.
    static float fraction (double target, double t0, double t1) noexcept
    {
        float f = t1 > t0 ? static_cast<float> ((target - t0) / (t1 - t0)) : 0.0f;
        f = f < 1.0f ? f : 1.0f;
        f = f > 0.0f ? f : 0.0f;
        return f;
    }


    std::int64_t slotBefore (std::int64_t slot, std::int64_t n) const noexcept { return slotBack (slot, n); }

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

    // The reads of `heads` heads summed sample by sample and times a gain, on the left track
    // and, with BothTracks, on the right:
    //     sums[j] = ((0 + read (slots[0][j], fractions[0][j]) * weights[0]) + ...) * gain[j],
    // four samples to a step where the vector unit allows, both tracks from the same slot
    // checks and fractions: the same operations lane by lane.
    template <bool BothTracks>
    KELO_ALWAYS_INLINE void sumReads (const float* left, const float* right, const int* const slots[], const float* const fractions[],
                   const float weights[], int heads, const float* gain, float* sumsL, float* sumsR, int n) const noexcept
    {
        int j = 0;
#if defined(__SSE2__)
        // The four taps of each read side by side, unless one of them wraps: every slot must
        // lie in [1, size - 3].
        const __m128i zero = _mm_setzero_si128(), beyond = _mm_set1_epi32 (static_cast<int> (size - 2));
        const __m128i ramp = _mm_set_epi32 (3, 2, 1, 0);
        for (; j + 4 <= n; j += 4)
        {
            __m128i inside = _mm_set1_epi32 (-1);
            bool consecutive[3];
            for (int k = 0; k < heads; ++k)
            {
                const __m128i s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (slots[k] + j));
                inside = _mm_and_si128 (inside, _mm_and_si128 (_mm_cmpgt_epi32 (s, zero), _mm_cmplt_epi32 (s, beyond)));
                const __m128i followOn = _mm_add_epi32 (_mm_shuffle_epi32 (s, _MM_SHUFFLE (0, 0, 0, 0)), ramp);
                consecutive[k] = _mm_movemask_epi8 (_mm_cmpeq_epi32 (s, followOn)) == 0xffff;
            }
            if (_mm_movemask_epi8 (inside) != 0xffff)
                break;

            __m128 sumL = _mm_setzero_ps(), sumR = _mm_setzero_ps();
            for (int k = 0; k < heads; ++k)
            {
                const int* const s = slots[k] + j;
                const __m128 f = _mm_loadu_ps (fractions[k] + j), w = _mm_set1_ps (weights[k]);
                sumL = _mm_add_ps (sumL, _mm_mul_ps (catmullRomAt (left, s, consecutive[k], f), w));
                if (BothTracks)
                    sumR = _mm_add_ps (sumR, _mm_mul_ps (catmullRomAt (right, s, consecutive[k], f), w));
            }
            const __m128 g = _mm_loadu_ps (gain + j);
            _mm_storeu_ps (sumsL + j, _mm_mul_ps (sumL, g));
            if (BothTracks)
                _mm_storeu_ps (sumsR + j, _mm_mul_ps (sumR, g));
        }
#endif
        for (; j < n; ++j)
        {
            float sumL = 0.0f, sumR = 0.0f;
            for (int k = 0; k < heads; ++k)
            {
                sumL += interpolate (left, slots[k][j], fractions[k][j]) * weights[k];
                if (BothTracks)
                    sumR += interpolate (right, slots[k][j], fractions[k][j]) * weights[k];
            }
            sumsL[j] = sumL * gain[j];
            if (BothTracks)
                sumsR[j] = sumR * gain[j];
        }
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
    static constexpr int kWalkSteps = 16;

    // What the reads of a run of n samples share, whatever their head.
    struct RunSpan
    {
        const double* stamp;
        std::int64_t lowest, highest;   // the cursor indices from which the plain walk holds
        std::int64_t edgeSlot;          // two slots before the run
        double edgeStamp, firstNewest, lastNewest;
    };

    RunSpan runSpan (const double* newest, int n) const noexcept
    {
        const double* const stamp = stamps.data();
        const std::int64_t edgeSlot = slotBack (writeSlot, 2);
        return { stamp, writeCount + n + 2 - size, writeCount - 4, edgeSlot, stamp[edgeSlot], newest[0], newest[n - 1] };
    }

    // seekRun where the plain walk holds, which it tells; otherwise it leaves all as it was.
    KELO_ALWAYS_INLINE bool walkRun (const RunSpan& span, Cursor& cursor, const double* newest, double distance, int n, int* slot,
                                   float* fractions) const noexcept
    {
        const double* const stamp = span.stamp;
        const std::int64_t edgeSlot = span.edgeSlot;

        // From a cursor in the span at or before the first target, every read walks forward
        // from the one before, and stops before the slot two before the run, which no read
        // reaches: seek's bounds bind for none, and where no slot wraps between the cursor
        // and that slot, the walk is a plain one.
        if (cursor.index >= span.lowest && cursor.index <= span.highest && cursor.slot <= edgeSlot
            && stamp[cursor.slot] <= span.firstNewest - distance && span.lastNewest - distance < span.edgeStamp)
        {
            std::int64_t s = cursor.slot;
#if defined(__SSE2__)
            const __m128d d = _mm_set1_pd (distance);
            const __m128i ramp = _mm_set_epi32 (4, 3, 2, 1);
#endif
            for (int j = 0; j < n;)
            {
#if defined(__SSE2__)
                // Mostly the walk moves one slot a read: four reads at a time lie in the four
                // slots after s where each of those stamps is at or before its read's target
                // and the stamp after it is beyond.
                if (j + 4 <= n && s + 5 <= edgeSlot)
                {
                    const double* const at = stamp + s + 1;
                    const __m128d ta = _mm_sub_pd (_mm_loadu_pd (newest + j), d), tb = _mm_sub_pd (_mm_loadu_pd (newest + j + 2), d);
                    const __m128d a0 = _mm_loadu_pd (at), a1 = _mm_loadu_pd (at + 2);
                    const __m128d b0 = _mm_loadu_pd (at + 1), b1 = _mm_loadu_pd (at + 3);
                    const __m128d inA = _mm_and_pd (_mm_cmple_pd (a0, ta), _mm_cmplt_pd (ta, b0));
                    const __m128d inB = _mm_and_pd (_mm_cmple_pd (a1, tb), _mm_cmplt_pd (tb, b1));
                    if (_mm_movemask_pd (_mm_and_pd (inA, inB)) == 3)
                    {
                        _mm_storeu_ps (fractions + j, fractionsOf (ta, tb, a0, a1, b0, b1));
                        _mm_storeu_si128 (reinterpret_cast<__m128i*> (slot + j), _mm_add_epi32 (_mm_set1_epi32 (static_cast<int> (s)), ramp));
                        s += 4;
                        j += 4;
                        continue;
                    }
                }
#endif
                double here = stamp[s], next = stamp[s + 1];
                for (const int end = std::min (j + 4, n); j < end; ++j)
                {
                    const double t = newest[j] - distance;
                    while (next <= t)
                    {
                        ++s;
                        here = next;
                        next = stamp[s + 1];
                    }
                    slot[j] = static_cast<int> (s);
                    fractions[j] = fraction (t, here, next);
                }
            }
            cursor = { cursor.index + (s - cursor.slot), s };
            return true;
        }
        return false;
    }

    // The reads of a run one by one, each as a seek: out of line, so that it crowds no
    // registers of the plain walk's.
    KELO_NEVER_INLINE void seekRunSlowly (Cursor& cursor, const double* newest, double distance, int n, int* slot, float* fractions) const noexcept
    {
        const double* const stamp = stamps.data();
        std::int64_t nextWrite = writeSlot;
        for (int j = 0; j < n; ++j)
        {
            const double t = newest[j] - distance;
            seek (cursor, t, writeCount + j, nextWrite);
            slot[j] = static_cast<int> (cursor.slot);
            fractions[j] = fraction (t, stamp[cursor.slot], stamp[nextSlot (cursor.slot)]);
            nextWrite = nextSlot (nextWrite);
        }
    }

#if defined(__SSE2__)
    // `fraction` for four reads at once, the same operations lane by lane: the targets in ta
    // and tb, the stamps of their slots in a0 and a1, of the slots after them in b0 and b1.
    // Divided even for equal stamps: the quotient is then masked off, as `fraction` skips it.
    static __m128 fractionsOf (__m128d ta, __m128d tb, __m128d a0, __m128d a1, __m128d b0, __m128d b1) noexcept
    {
        const __m128d q0 = _mm_div_pd (_mm_sub_pd (ta, a0), _mm_sub_pd (b0, a0));
        const __m128d q1 = _mm_div_pd (_mm_sub_pd (tb, a1), _mm_sub_pd (b1, a1));
        const __m128 q = _mm_movelh_ps (_mm_cvtpd_ps (q0), _mm_cvtpd_ps (q1));
        const __m128 rising = _mm_shuffle_ps (_mm_castpd_ps (_mm_cmpgt_pd (b0, a0)), _mm_castpd_ps (_mm_cmpgt_pd (b1, a1)),
                                              _MM_SHUFFLE (2, 0, 2, 0));
        return _mm_max_ps (_mm_min_ps (_mm_and_ps (rising, q), _mm_set1_ps (1.0f)), _mm_setzero_ps());
    }
#endif

#if defined(__SSE2__)
    // catmullRom of four reads at once, at slots s[0..3] (none wrapping) and fractions f.
    // Where the four slots follow one another, each tap of the four reads is one load.
    static __m128 catmullRomAt (const float* track, const int* s, bool consecutive, __m128 f) noexcept
    {
        __m128 ym1, y0, y1, y2;
        if (consecutive)
        {
            ym1 = _mm_loadu_ps (track + s[0] - 1);
            y0 = _mm_loadu_ps (track + s[0]);
            y1 = _mm_loadu_ps (track + s[0] + 1);
            y2 = _mm_loadu_ps (track + s[0] + 2);
        }
        else
        {
            ym1 = _mm_loadu_ps (track + s[0] - 1);
            y0 = _mm_loadu_ps (track + s[1] - 1);
            y1 = _mm_loadu_ps (track + s[2] - 1);
            y2 = _mm_loadu_ps (track + s[3] - 1);
            _MM_TRANSPOSE4_PS (ym1, y0, y1, y2);
        }

        const __m128 half = _mm_set1_ps (0.5f);
        const __m128 v = _mm_sub_ps (y0, y1);
        const __m128 m = _mm_mul_ps (half, _mm_sub_ps (y1, ym1));
        const __m128 w = _mm_add_ps (m, v);
        const __m128 a = _mm_add_ps (_mm_add_ps (w, v), _mm_mul_ps (half, _mm_sub_ps (y2, y0)));
        const __m128 b = _mm_add_ps (w, a);
        return _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_mul_ps (a, f), b), f), m), f), y0);
    }
#endif

    // The slot of absolute index k, one of the span of `size` indices before end.index (which
    // is in slot end.slot).
    std::int64_t slotOf (std::int64_t k, const Cursor& end) const noexcept { return slotBack (end.slot, end.index - k); }

    // The last index in (known, beyond) whose stamp is at or before the target, or known when
    // there is none; the stamp at known is at or before it (or known is outside the span),
    // the one at beyond after it (or beyond is outside the span).
    std::int64_t lastAtOrBefore (double target, std::int64_t known, std::int64_t beyond, const Cursor& end) const noexcept
    {
        while (beyond - known > 1)
        {
            const std::int64_t middle = known + (beyond - known) / 2;
            if (stamps[static_cast<std::size_t> (slotOf (middle, end))] <= target)
                known = middle;
            else
                beyond = middle;
        }
        return known;
    }

    std::int64_t nextSlot (std::int64_t slot) const noexcept { return slot + 1 == size ? 0 : slot + 1; }
    std::int64_t previousSlot (std::int64_t slot) const noexcept { return slot == 0 ? size - 1 : slot - 1; }
    std::int64_t slotAhead (std::int64_t slot, std::int64_t n) const noexcept { return slot + n >= size ? slot + n - size : slot + n; }
    std::int64_t slotBack (std::int64_t slot, std::int64_t n) const noexcept { return slot < n ? slot - n + size : slot - n; }
};

} // namespace keloecho

/*
 * Drives a tape with three read heads sample by sample and checks when, at what pitch and with
 * what values recorded material comes back. A write stamps a sample with the current tape
 * position; a read looks for the slot lying a given distance behind the newest stamp and
 * interpolates there. Transport fixes the order for timing tests, reads first and then one write,
 * and expected arrivals depend on that order. TapeAtExactStamps keeps its own list of what was
 * recorded, so reads can be compared with known samples. The last test fills the tracks by hand
 * and compares the summed reads bit for bit with a plain reference.
 */
#include "engine/Biquad.h"
#include "engine/Tape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using keloecho::kHeadDistanceSeconds;
using keloecho::Tape;

namespace
{
    // Runs the tape like the engine does: every head is read, then one pair is written.
    struct Transport
    {
        Tape tape;
        float left[3] {};
        float right[3] {};

        explicit Transport (double sampleRate) { tape.prepare (sampleRate); }

        // The reads come before the write, so at step n the newest stored sample is n - 1. A
        // sample written at step 0 with a distance of 5760 samples is therefore heard at step
        // 5761, which is where the + 1 in the expected arrivals comes from.
        void step (float inL, float inR, double speed)
        {
            for (int head = 0; head < 3; ++head)
                tape.read (head, kHeadDistanceSeconds[head], left[head], right[head]);
            tape.write (inL, inR, speed);
        }
    };

    // Rising zero crossings per second over out[from, to).
    double measuredFrequency (const std::vector<float>& out, std::size_t from, std::size_t to, double sampleRate)
    {
        double first = -1, last = -1;
        // Starts at -1 so that the first crossing brings it to 0: it counts whole periods between
        // crossings, not crossings. With fewer than two crossings the result is 0.
        int cycles = -1;
        for (std::size_t n = from + 1; n < to; ++n)
        {
            if (out[n - 1] < 0.0f && out[n] >= 0.0f)
            {
                // Places the crossing between the two samples by a straight line: -0.2 followed by
                // 0.6 gives -0.2 / -0.8, a quarter of a sample after n - 1. The strict test on the
                // earlier sample keeps the divisor from being zero.
                const double where = (double) (n - 1) + out[n - 1] / (out[n - 1] - out[n]);
                if (first < 0)
                    first = where;
                last = where;
                ++cycles;
            }
        }
        return cycles > 0 ? cycles * sampleRate / (last - first) : 0.0;
    }
} // namespace

TEST (TapeLoop, HoldsSevenSecondsAndStartsSilent)
{
    struct Case { double sampleRate; long long slots; };
    // Seven seconds of slots plus 16 more: 7 * 48000 + 16 = 336016 and 7 * 44100 + 16 = 308716.
    for (const auto c : { Case { 48000.0, 336016 }, Case { 44100.0, 308716 }, Case { 96000.0, 672016 } })
    {
        Tape tape;
        tape.prepare (c.sampleRate);
        EXPECT_EQ (tape.size, c.slots) << c.sampleRate;
        for (long long n = 0; n < c.slots; ++n)
            tape.write (0.9f, -0.9f, 1.0);

        // A new preparation discards everything recorded, all along the loop.
        tape.prepare (c.sampleRate);
        for (int head = 0; head < 3; ++head)
        {
            // The distances run past the seven seconds the loop holds, so the clamped end of the
            // search is covered too.
            for (double distance = kHeadDistanceSeconds[head]; distance < 7.2; distance += 0.0731)
            {
                // Preset to a value other than the expected silence, so a read that left its
                // outputs alone would fail.
                float l = 1, r = 1;
                tape.read (head, distance, l, r);
                ASSERT_EQ (l, 0.0f) << c.sampleRate << " at " << distance;
                ASSERT_EQ (r, 0.0f) << c.sampleRate << " at " << distance;
            }
        }
    }
}

TEST (TapeLoop, ImpulseReachesEachHeadAfterItsDistance)
{
    for (const double sampleRate : { 48000.0, 44100.0, 96000.0 })
    {
        for (int head = 0; head < 3; ++head)
        {
            const double exactSamples = kHeadDistanceSeconds[head] * sampleRate;
            const auto arrival = (std::size_t) std::llround (exactSamples) + 1;
            // At 44.1 kHz head 2 lies 0.234 * 44100 = 10319.4 samples away, between two slots,
            // whereas head 1 lies on sample 5292. Only a distance on a whole sample gives the
            // impulse back at full height.
            const bool onASample = std::abs (exactSamples - std::round (exactSamples)) < 1e-6;

            Transport t (sampleRate);
            std::vector<float> outL, outR;
            for (std::size_t n = 0; n < arrival + 50; ++n)
            {
                t.step (n == 0 ? 1.0f : 0.0f, n == 0 ? -0.5f : 0.0f, 1.0);
                outL.push_back (t.left[head]);
                outR.push_back (t.right[head]);
            }

            std::size_t peak = 0;
            for (std::size_t n = 0; n < outL.size(); ++n)
                if (std::abs (outL[n]) > std::abs (outL[peak]))
                    peak = n;

            const auto label = ::testing::Message() << "fs " << sampleRate << " head " << head + 1;
            EXPECT_EQ (peak, arrival) << label;
            // Stops two samples short of the arrival because the cubic also takes slots ahead of
            // the target, up to two after the one it found, and so can pick up the impulse early.
            for (std::size_t n = 0; n + 2 < arrival; ++n)
                ASSERT_EQ (outL[n], 0.0f) << label << " sample " << n;

            if (onASample)
            {
                EXPECT_NEAR (outL[arrival], 1.0f, 1e-4f) << label;
                EXPECT_NEAR (outR[arrival], -0.5f, 1e-4f) << label;
                EXPECT_NEAR (outL[arrival - 1], 0.0f, 1e-4f) << label;
                EXPECT_NEAR (outL[arrival + 1], 0.0f, 1e-4f) << label;
            }
            else
            {
                // Between slots the peak is lower and its height depends on the fraction, but both
                // channels share slot and fraction, so the ratio of the recorded impulses, -0.5 to
                // 1, must survive.
                EXPECT_NEAR (outR[peak] / outL[peak], -0.5f, 1e-5f) << label;
            }
        }
    }
}

TEST (TapeLoop, HalfSpeedDoublesEveryHeadDelay)
{
    const double fs = 48000.0;
    Transport t (fs);
    std::vector<float> out[3];
    // Long enough to hold the doubled delay of the farthest head plus the two samples checked
    // after it, as out is indexed at arrival + 2.
    for (int n = 0; n < 34000; ++n)
    {
        t.step (n == 0 ? 1.0f : 0.0f, 0.0f, 0.5);
        for (int head = 0; head < 3; ++head)
            out[head].push_back (t.left[head]);
    }

    for (int head = 0; head < 3; ++head)
    {
        // The tape moves half a sample's worth per write, so covering a head's distance takes
        // twice as many writes; head 1 answers at 2 * 5760 + 1 = 11521.
        const auto arrival = (std::size_t) std::llround (2.0 * kHeadDistanceSeconds[head] * fs) + 1;
        EXPECT_NEAR (out[head][arrival], 1.0f, 1e-4f) << "head " << head + 1;
        EXPECT_NEAR (out[head][arrival - 2], 0.0f, 1e-4f) << "head " << head + 1;
        EXPECT_NEAR (out[head][arrival + 2], 0.0f, 1e-4f) << "head " << head + 1;
    }
}

TEST (TapeLoop, SpeedStepShortensTheDelayOfOldAndNewRecordings)
{
    // Speed doubles at sample 3000. The impulse recorded before the step has 2760
    // samples of tape left to travel at 2x after 3000 at 1x; the one recorded after
    // it travels the whole head distance at 2x.
    const double fs = 48000.0;
    Transport t (fs);
    std::vector<float> out;
    for (int n = 0; n < 8000; ++n)
    {
        const bool impulse = n == 0 || n == 3100;
        t.step (impulse ? 1.0f : 0.0f, 0.0f, n < 3000 ? 1.0 : 2.0);
        out.push_back (t.left[0]);
    }

    std::vector<int> peaks;
    // One sample per impulse passes 0.5. After the step the head skips every other slot of the
    // older recording, and the first impulse lies on a slot it does hit; slots recorded at double
    // speed are two samples of tape apart, so there it advances one slot per step.
    for (int n = 1; n + 1 < (int) out.size(); ++n)
        if (out[(size_t) n] > 0.5f)
            peaks.push_back (n);

    // Must stop the test when the count is wrong, since both entries are indexed next.
    ASSERT_EQ (peaks.size(), 2u);
    EXPECT_EQ (peaks[0], 3000 + (5760 - 3000) / 2 + 1);
    EXPECT_EQ (peaks[1], 3100 + 5760 / 2 + 1);
}

TEST (TapeLoop, SineRecordedAtNominalSpeedPlaysAnOctaveUpAtDoubleSpeed)
{
    const double fs = 48000.0, toneHz = 1000.0;
    const int stepAt = 24000;
    Transport t (fs);
    std::vector<float> out;
    // At double speed the 5760 samples of tape between the record head and head 1 pass in 2880
    // steps, so the silence written after the step is not reached within the run.
    for (int n = 0; n < stepAt + 2880; ++n)
    {
        const bool recording = n < stepAt;
        const float x = recording ? (float) std::sin (keloecho::kTwoPi * toneHz * n / fs) : 0.0f;
        t.step (x, x, recording ? 1.0 : 2.0);
        out.push_back (t.left[0]);
    }

    // The window opens at sample 16000, well after the tone first reaches head 1 at about 5761, so
    // the silent start does not enter the count.
    EXPECT_NEAR (measuredFrequency (out, stepAt - 8000, stepAt, fs), toneHz, 1.0);
    // For 2880 samples after the step the head still plays what was recorded before it.
    EXPECT_NEAR (measuredFrequency (out, stepAt + 20, stepAt + 2860, fs), 2.0 * toneHz, 4.0);
}

namespace
{
    // At fs 1024 every stamp is an exact binary fraction, so reads can land exactly on a slot.
    struct TapeAtExactStamps : ::testing::Test
    {
        static constexpr double fs = 1024.0;
        Tape tape;
        std::vector<float> recorded;

        void SetUp() override
        {
            tape.prepare (fs);
            // Neighbouring samples differ clearly, so reading one slot off shows. 7919 leaves 2
            // when divided by 13, so the second term rises by 0.5 per sample or falls by 2.75,
            // while the sine moves by less than 0.37.
            for (int n = 0; n < 3000; ++n)
                record ((float) std::sin (n * 0.37) + 0.25f * (float) ((n * 7919) % 13), 1.0);
        }

        void record (float x, double speed)
        {
            // The right channel carries the negated signal, which lets readLeft check both tracks:
            // the same arithmetic on negated samples must give the exactly negated result.
            tape.write (x, -x, speed);
            recorded.push_back (x);
        }

        float readLeft (double distance, int head = 0)
        {
            float l = 0, r = 0;
            tape.read (head, distance, l, r);
            EXPECT_EQ (r, -l);
            return l;
        }

        // Counts from 1 for the newest sample; k must lie between 1 and the number of recorded
        // samples, or the index falls outside the vector.
        float writesAgo (std::size_t k) const { return recorded[recorded.size() - k]; }
    };
} // namespace

TEST_F (TapeAtExactStamps, ReadOnASlotReturnsThatSample)
{
    // A distance of 2 samples is measured from the newest one and so lands on the third newest,
    // hence samples + 1. Two is also the shortest distance that lands at the start of an
    // interpolation span, because the cubic needs two stored slots after the one it starts from.
    for (const int samples : { 2, 3, 10, 123, 2000 })
        EXPECT_EQ (readLeft (samples / fs), writesAgo ((std::size_t) samples + 1)) << samples;
}

TEST_F (TapeAtExactStamps, ReadBetweenSlotsFollowsASmoothCurveExactly)
{
    // The cubic through four neighbours reproduces any parabola, so half-way reads
    // of a recorded parabola land on it.
    const auto parabola = [] (double n) { return 0.5 - 1.0e-7 * (n - 1800.0) * (n - 1300.0); };
    // SetUp has already recorded 3000 samples. Clearing the list and preparing the tape again
    // makes sample n the value of the parabola at n, with the newest at 2999.
    recorded.clear();
    tape.prepare (fs);
    for (int n = 0; n < 3000; ++n)
        record ((float) parabola (n), 1.0);

    const double newest = 2999.0;
    for (const double samples : { 2.5, 7.5, 100.5, 1234.25, 2000.75 })
        EXPECT_NEAR (readLeft (samples / fs), parabola (newest - samples), 2e-6) << samples;
}

TEST_F (TapeAtExactStamps, DistanceZeroOrAheadOfTheRecordHeadReadsTheSecondNewestSample)
{
    // Lands on the far end of the interpolation span, up to rounding of the cubic.
    for (const double distance : { 0.0, -0.5 / fs, -3.0 })
        EXPECT_NEAR (readLeft (distance), writesAgo (2), 1e-5f) << distance;
}

TEST_F (TapeAtExactStamps, StoppedTapeReadsARecordedSampleWithoutDividingByZero)
{
    // A speed of 0 leaves the tape position where it is, so these eight slots carry the same stamp
    // and a span between two of them has no length.
    for (int n = 0; n < 8; ++n)
        record (0.5f + (float) n, 0.0);

    const float out = readLeft (0.0);
    EXPECT_TRUE (std::isfinite (out));
    // With no length to divide by, the fraction is 0 and the read returns the start of the last
    // usable span, the third newest sample: 0.5 + 5 = 5.5.
    EXPECT_EQ (out, writesAgo (3));
}

TEST_F (TapeAtExactStamps, DistanceBeyondTheStoredSpanReadsTheOldestUsableSlot)
{
    // Overwrite the whole loop so the oldest slots hold recorded material.
    for (int n = 0; n < (int) tape.size; ++n)
        record ((float) std::cos (n * 0.11), 1.0);

    // One slot before the read position is needed as a tap, and the search stays clear of the
    // slots next to be overwritten: its lower limit is writeCount - size + 3, which is size - 3
    // writes ago.
    const auto oldestUsable = (std::size_t) tape.size - 3;
    for (const double distance : { 7.5, 100.0, 1.0e9 })
        EXPECT_EQ (readLeft (distance, 2), writesAgo (oldestUsable)) << distance;
}

TEST (TapeLoop, HeadSwitchedOnAfterALongPauseFindsItsPlace)
{
    // Head 2 is read at the start, then not for longer than the loop holds: its old
    // search start has been overwritten by the time it comes back.
    const double fs = 48000.0;
    // The pause of 399900 samples exceeds the 336016 slots of the loop. The impulse comes 10000
    // samples before the head returns and passes it at 401233, leaving 1233 reads to show that the
    // search has settled.
    const int impulseAt = 390000, resumeAt = 400000;
    Tape tape;
    tape.prepare (fs);

    std::vector<float> out;
    for (int n = 0; n < impulseAt + 12000; ++n)
    {
        float l = 0, r = 0;
        if (n < 100 || n >= resumeAt)
            tape.read (1, kHeadDistanceSeconds[1], l, r);
        out.push_back (l);
        tape.write (n == impulseAt ? 1.0f : 0.0f, 0.0f, 1.0);
    }

    const auto arrival = (std::size_t) impulseAt + 11233;
    EXPECT_NEAR (out[arrival], 1.0f, 1e-4f);
    EXPECT_NEAR (out[arrival - 1], 0.0f, 1e-4f);
    EXPECT_NEAR (out[arrival + 1], 0.0f, 1e-4f);
}

TEST (TapeLoop, WanderingSpeedKeepsEveryHeadInsideTheStoredSpan)
{
    // Includes stretches far below the speed at which head 3 runs off the stored span.
    const double fs = 8000.0;
    Tape tape;
    tape.prepare (fs);

    for (int n = 0; n < 400000; ++n)
    {
        const double t = n / fs;
        // Swings between about 0.01 and 2.99, so the tape slows almost to a halt but keeps moving
        // forward and the stamps keep rising. The 400000 steps last 50 seconds, two and a half of
        // the slow swings.
        const double speed = 1.5 + 1.45 * std::sin (keloecho::kTwoPi * 0.05 * t) + 0.04 * std::sin (keloecho::kTwoPi * 7.0 * t);
        for (int head = 0; head < 3; ++head)
        {
            float l = 0, r = 0;
            tape.read (head, kHeadDistanceSeconds[head], l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << n;
            // These two limits keep the four taps, one slot before the position to two after it,
            // among the slots that are still stored.
            ASSERT_GE (tape.headPos[(size_t) head], tape.writeCount - tape.size + 3) << n;
            ASSERT_LE (tape.headPos[(size_t) head], tape.writeCount - 3) << n;
            // The cubic can overshoot its samples: halfway between slots its weights are -1/16,
            // 9/16, 9/16 and -1/16, so samples within 1 can give up to 1.25.
            ASSERT_LE (std::abs (l), 1.3f) << n;
        }
        const float x = (float) std::sin (keloecho::kTwoPi * 440.0 * t);
        tape.write (x, x, speed);
    }
}

// The engine's head sums against reading every slot on its own, with the taps of slots at and
// next to the ends of the loop wrapping around, among slots whose taps do not.
TEST (TapeReads, SumsOfHeadsMatchReadingEachSlotOnItsOwn)
{
    Tape tape;
    tape.prepare (8000.0);
    const auto size = (int) tape.size;
    for (int i = 0; i < size; ++i)
    {
        tape.leftTrack[(std::size_t) i] = (float) std::sin (0.37 * i) * (float) (1 + i % 5);
        tape.rightTrack[(std::size_t) i] = (float) std::cos (0.23 * i) - 0.25f * (float) (i % 3);
    }

    // Adding size first keeps the remainder from going negative: the tap before slot 0 becomes
    // size - 1, and the tap two after size - 1 becomes 1.
    const auto tap = [size] (const std::vector<float>& track, int slot) { return track[(std::size_t) ((slot + size) % size)]; };
    const auto read = [&] (const std::vector<float>& track, int s, float f) {
        return Tape::catmullRom (tap (track, s - 1), tap (track, s), tap (track, s + 1), tap (track, s + 2), f);
    };
    const auto sameBits = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; };

    // Not a multiple of 4 or 8, so a sum that works in groups of either size also has a remainder
    // to handle.
    constexpr int n = 23;
    const float weights[3] { 1.0f, 0.7f, -0.45f };
    struct Edge
    {
        int slot, sample, head;
    };
    // Slots 0, size - 2 and size - 1 have a tap that wraps; slots 1 and size - 3 are the outermost
    // whose taps do not. They are placed at the first and last sample as well as in between.
    const Edge edges[] { { 1, 0, 0 }, { size - 3, 1, 2 }, { 0, 2, 0 }, { size - 2, 5, 1 }, { size - 1, 9, 2 }, { 0, 22, 1 } };

    // Slots one apart (taps loaded as they lie) and seven apart; the first ones up against the
    // end of the loop.
    struct Spacing
    {
        int first, step;
    };
    // The third row ends exactly at slot size - 3, whose last tap is the last slot of the loop, so
    // its whole run can be read without wrapping.
    const Spacing spacings[] { { 1000, 7 }, { 1000, 1 }, { size - 3 - (n - 1), 1 } };

    for (const Spacing& spacing : spacings)
    for (const Edge& edge : edges)
    {
        int slots[3][n];
        float fractions[3][n], gain[n];
        for (int j = 0; j < n; ++j)
        {
            gain[j] = 1.0f - 0.03f * (float) j;
            for (int k = 0; k < 3; ++k)
            {
                slots[k][j] = k == 0 ? spacing.first + spacing.step * j : 1000 + spacing.step * j + 300 * k;
                fractions[k][j] = (float) ((j * 5 + k * 3) % 11) / 10.0f;
            }
        }
        // Replaces one sample of one head, so a single wrapping read sits among plain ones. When
        // that head is not among those summed, the edge must have no effect.
        slots[edge.head][edge.sample] = edge.slot;
        const int* slotsOf[3] { slots[0], slots[1], slots[2] };
        const float* fractionsOf[3] { fractions[0], fractions[1], fractions[2] };

        for (int heads = 0; heads <= 3; ++heads)
        {
            float sumL[n], sumR[n], leftOnly[n], untouched[n];
            // The left-only form must not write to the right output; the marker value shows
            // whether it did.
            std::fill (untouched, untouched + n, 123.0f);
            tape.sumReads<true> (tape.leftTrack.data(), tape.rightTrack.data(), slotsOf, fractionsOf, weights, heads, gain, sumL, sumR, n);
            tape.sumReads<false> (tape.leftTrack.data(), tape.rightTrack.data(), slotsOf, fractionsOf, weights, heads, gain, leftOnly, untouched, n);

            int bad = 0;
            for (int j = 0; j < n; ++j)
            {
                float expectedL = 0.0f, expectedR = 0.0f;
                for (int k = 0; k < heads; ++k)
                {
                    // The bits are compared, so the order of operations matters: each head is
                    // weighted and added in turn from 0, and the gain is applied once to the
                    // finished sum. With no heads the result must be a positive zero.
                    expectedL += read (tape.leftTrack, slots[k][j], fractions[k][j]) * weights[k];
                    expectedR += read (tape.rightTrack, slots[k][j], fractions[k][j]) * weights[k];
                }
                expectedL *= gain[j];
                expectedR *= gain[j];
                bad += sameBits (sumL[j], expectedL) && sameBits (sumR[j], expectedR) && sameBits (leftOnly[j], expectedL) && untouched[j] == 123.0f ? 0 : 1;
            }
            EXPECT_EQ (bad, 0) << "slots from " << spacing.first << " by " << spacing.step << ", slot " << edge.slot << " at sample "
                               << edge.sample << ", " << heads << " heads";
        }
    }
}

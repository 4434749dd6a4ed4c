// The tape's head search against the plain slot-by-slot walk it replaces, kept here as the
// oracle: heads that a mode leaves out for a long time, the first reads after preparing,
// crawling and racing tape, a span too short for the distance.

#include "engine/Tape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using keloecho::kHeadDistanceSeconds;
using keloecho::Tape;

namespace
{
    // Reads a tape as its heads did before the search: from each head's previous index,
    // forward while the next stamp is at or before the target, else back while the stamp is
    // after it. Absolute indices, slots by modulo.
    struct WalkingHeads
    {
        std::array<std::int64_t, 3> headPos {};

        explicit WalkingHeads (const Tape& tape) { headPos.fill (tape.size - 1); }

        void read (const Tape& tape, int head, double distance, float& outLeft, float& outRight)
        {
            const auto at = [&tape] (const auto& v, std::int64_t k) { return v[(std::size_t) (k % tape.size)]; };
            const std::int64_t w = tape.writeCount;
            const double target = at (tape.stamps, w - 1) - distance;
            const std::int64_t lo = w - tape.size + 3, hi = w - 3;

            std::int64_t s = headPos[(std::size_t) head];
            if (s > w - 4)
                s = w - 4;
            if (s < lo)
                s = lo;
            const std::int64_t start = s;
            while (s + 1 <= hi && at (tape.stamps, s + 1) <= target)
                ++s;
            if (s == start)
                while (s > lo && at (tape.stamps, s) > target)
                    --s;
            headPos[(std::size_t) head] = s;

            const double t0 = at (tape.stamps, s), t1 = at (tape.stamps, s + 1);
            float f = t1 > t0 ? (float) ((target - t0) / (t1 - t0)) : 0.0f;
            f = std::max (std::min (f, 1.0f), 0.0f);
            auto track = [&] (const std::vector<float>& x) {
                return Tape::catmullRom (at (x, s - 1), at (x, s), at (x, s + 1), at (x, s + 2), f);
            };
            outLeft = track (tape.leftTrack);
            outRight = track (tape.rightTrack);
        }
    };

    struct Stretch
    {
        double seconds;
        bool heads[3];
        std::function<double (double t)> speed;   // t in seconds from the start of the run
        std::function<double (int head, long n)> distance = {};   // the head's own when empty
    };

    struct Scene
    {
        const char* name;
        double sampleRate;
        std::vector<Stretch> stretches;
    };

    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

    // Records a signal through every stretch and reads the enabled heads both ways, sample by
    // sample; returns the number of samples whose reads or search positions differ.
    long mismatches (const Scene& scene)
    {
        Tape tape;
        tape.prepare (scene.sampleRate);
        WalkingHeads oracle (tape);

        long bad = 0, n = 0;
        for (const Stretch& stretch : scene.stretches)
        {
            const auto length = (long) (stretch.seconds * scene.sampleRate);
            for (long i = 0; i < length; ++i, ++n)
            {
                const double t = (double) n / scene.sampleRate;
                for (int head = 0; head < 3; ++head)
                {
                    if (! stretch.heads[head])
                        continue;
                    const double distance = stretch.distance ? stretch.distance (head, n) : kHeadDistanceSeconds[head];
                    float l = 0, r = 0, ol = 0, orr = 0;
                    tape.read (head, distance, l, r);
                    oracle.read (tape, head, distance, ol, orr);
                    const bool same = sameBits (l, ol) && sameBits (r, orr)
                                      && tape.headPos[(std::size_t) head] == oracle.headPos[(std::size_t) head];
                    bad += same ? 0 : 1;
                }
                const auto x = (float) std::sin (0.0131 * (double) n) * (float) (1.0 + 0.5 * std::sin (0.00007 * (double) n));
                tape.write (x, -0.5f * x, stretch.speed (t));
            }
        }
        return bad;
    }

    double wobbly (double base, double t) { return base * (1.0 + 0.004 * std::sin (2.0 * 3.14159265358979 * 0.55 * t)); }
    double nominal (double t) { return wobbly (1.0, t); }
    double crawl (double t) { return wobbly (0.06, t); }
    double fastest (double t) { return wobbly (6.0 * 1.41, t); }
    double slow (double t) { return wobbly (0.04, t); }   // head 3 beyond the stored span

    const Scene beyondTheSpan { "a distance the tape cannot hold, then back in range", 44100.0,
                                { { 9.0, { false, false, true }, slow },
                                  { 0.5, { true, false, true }, nominal },
                                  { 0.5, { true, true, true }, fastest } } };

    // Reads as the engine plans them, in runs of up to 64 samples: the reads of a whole run
    // are found before the run's slots are stamped, head by head with seekRun or, `together`,
    // for all the stretch's heads in one seekRuns, and a run ends before the nearest head
    // would reach a slot of its own. A stretch's distances hold for a run. The slots and
    // reads are compared with the walk made sample by sample as the tape is written; returns
    // the number of reads that differ.
    long runMismatches (const Scene& scene, bool together)
    {
        constexpr int kRun = 64;
        const double fs = scene.sampleRate;
        Tape tape;
        tape.prepare (fs);
        WalkingHeads oracle (tape);

        struct Reads
        {
            int slot[kRun];
            float fraction[kRun];
        } reads[3];

        long bad = 0, n = 0;
        for (const Stretch& stretch : scene.stretches)
        {
            const auto length = (long) (stretch.seconds * fs);
            for (long i = 0; i < length;)
            {
                double distance[3] {}, nearest = 1e9;
                for (int head = 0; head < 3; ++head)
                    if (stretch.heads[head])
                        nearest = std::min (nearest, distance[head] = stretch.distance ? stretch.distance (head, n) : kHeadDistanceSeconds[head]);

                const double* const stamp = tape.stamps.data();
                const double edge = stamp[(std::size_t) tape.slotBefore (tape.writeSlot, 2)];
                double newest = stamp[(std::size_t) tape.slotBefore (tape.writeSlot, 1)], position = tape.tapePosition;
                double newestBefore[kRun], speed[kRun];
                int count = 0;
                for (; count < kRun && i + count < length; ++count)
                {
                    if (count > 0 && newest - nearest >= edge)
                        break;
                    speed[count] = stretch.speed ((double) (n + count) / fs);
                    newestBefore[count] = newest;
                    newest = position;
                    position += speed[count] / fs;
                }

                if (together)
                {
                    // Listed farthest first, so that the list's order is not the heads'.
                    int listed[3], listedCount = 0;
                    Reads listedReads[3];
                    for (int head = 2; head >= 0; --head)
                        if (stretch.heads[head])
                            listed[listedCount++] = head;
                    tape.seekRuns (listed, listedCount, distance, newestBefore, count, listedReads);
                    for (int k = 0; k < listedCount; ++k)
                        reads[listed[k]] = listedReads[k];
                }
                else
                {
                    for (int head = 0; head < 3; ++head)
                    {
                        if (! stretch.heads[head])
                            continue;
                        Reads& r = reads[head];
                        Tape::Cursor cursor = tape.cursorOf (head);
                        tape.seekRun (cursor, newestBefore, distance[head], count, r.slot, r.fraction);
                        tape.moveCursor (head, cursor);
                    }
                }

                for (int j = 0; j < count; ++j, ++i, ++n)
                {
                    for (int head = 0; head < 3; ++head)
                    {
                        if (! stretch.heads[head])
                            continue;
                        float ol = 0, orr = 0;
                        oracle.read (tape, head, distance[head], ol, orr);
                        const Reads& r = reads[head];
                        const float l = tape.interpolate (tape.leftTrack.data(), r.slot[j], r.fraction[j]);
                        const float rr = tape.interpolate (tape.rightTrack.data(), r.slot[j], r.fraction[j]);
                        const bool same = sameBits (l, ol) && sameBits (rr, orr)
                                          && r.slot[j] == oracle.headPos[(std::size_t) head] % tape.size;
                        bad += same ? 0 : 1;
                    }
                    const auto x = (float) std::sin (0.0131 * (double) n) * (float) (1.0 + 0.5 * std::sin (0.00007 * (double) n));
                    tape.write (x, -0.5f * x, speed[j]);
                }

                for (int head = 0; head < 3; ++head)
                    if (stretch.heads[head] && tape.headPos[(std::size_t) head] != oracle.headPos[(std::size_t) head])
                        ++bad;
            }
        }
        return bad;
    }
}

TEST (TapeSearch, HeadsComingBackReadExactlyWhatTheWalkRead)
{

    const Scene scenes[] {
        { "first reads after preparing, then one head for longer than the tape holds", 48000.0,
          { { 0.5, { true, true, true }, nominal },
            { 8.0, { true, false, false }, nominal },
            { 1.0, { true, true, true }, nominal },
            { 2.0, { false, false, true }, nominal },
            { 1.0, { true, true, false }, nominal } } },
        { "crawling while heads are off, racing when they are back", 192000.0,
          { { 0.3, { false, true, false }, nominal },
            { 2.0, { false, false, false }, crawl },
            { 0.5, { true, true, true }, fastest },
            { 1.5, { false, false, true }, fastest },
            { 0.5, { true, true, true }, crawl } } },
        beyondTheSpan,
        { "distances jumping back and forth by up to 96 slots, now and then to zero", 48000.0,
          { { 1.0, { true, true, true }, nominal },
            { 0.5, { true, true, true }, nominal, [] (int head, long n) {
                 std::uint32_t hash = (std::uint32_t) n * 3u + (std::uint32_t) head;
                 hash = (hash ^ (hash >> 16)) * 0x7feb352du;
                 hash = (hash ^ (hash >> 15)) * 0x846ca68bu;
                 hash ^= hash >> 16;
                 if ((hash >> 8) % 400 == 0)
                     return 0.0;
                 return kHeadDistanceSeconds[head] + (double) ((hash >> 16) % 97) / 48000.0;
             } } } },
    };

    for (const Scene& scene : scenes)
        EXPECT_EQ (mismatches (scene), 0) << scene.name;
}

TEST (TapeSearch, RunsOfReadsFindWhatTheWalkFinds)
{
    const auto beyondTheMotor = [] (double t) { return wobbly (24.0, t); };   // runs end early
    // At 8 kHz (a loop of 56016 slots) head 1 reads 10.5 slots after the oldest stored slot
    // when the run that starts at the end of the ring begins (sample 112032); the tape, half
    // as fast as when those slots were recorded, lets the oldest slot overtake the reads
    // halfway through that run.
    const auto half = [] (double t) { return t < 7.5 ? 1.0 : 0.5; };
    const auto nearTheOldest = [] (int, long) { return (86016.0 - 56029.5) / 8000.0; };
    const auto longer = [] (int head, long) { return 1.5 * kHeadDistanceSeconds[head]; };
    // The heads move two slots in one sample, none in the next.
    const auto jittery = [] (double t) { return 1.0 + 0.6 * std::sin (2.0 * 3.14159265358979 * 15000.0 * t); };
    const auto atTheRecordHead = [] (int head, long) { return head == 0 ? 0.0 : kHeadDistanceSeconds[head]; };

    // Long enough for every head to pass the end of the ring inside a run.
    const Scene scenes[] {
        { "past the end of the ring, heads left out and back, distances growing and shrinking", 48000.0,
          { { 9.0, { true, true, true }, nominal },
            { 1.0, { true, false, false }, nominal },
            { 0.5, { true, true, true }, nominal },
            { 0.5, { true, true, true }, nominal, longer },
            { 0.5, { true, true, true }, nominal },
            { 0.1, { true, true, true }, nominal, atTheRecordHead },
            { 0.5, { true, true, true }, nominal },
            { 1.0, { true, true, true }, jittery } } },
        { "crawling, then racing from one sample to the next", 192000.0,
          { { 0.5, { true, true, true }, crawl },
            { 2.0, { true, true, true }, fastest },
            { 0.5, { true, true, true }, crawl } } },
        { "racing at 8 kHz, and faster than the motor goes", 8000.0,
          { { 9.0, { true, true, true }, fastest },
            { 2.0, { true, true, true }, beyondTheMotor },
            { 1.0, { false, true, true }, nominal } } },
        { "the oldest slot overtaking a head inside a run", 8000.0,
          { { 7.5, { false, false, false }, half }, { 6.6, { true, false, false }, half, nearTheOldest } } },
        beyondTheSpan,
    };

    for (const Scene& scene : scenes)
        for (const bool together : { false, true })
            EXPECT_EQ (runMismatches (scene, together), 0) << scene.name << (together ? ", all heads in one call" : ", head by head");
}

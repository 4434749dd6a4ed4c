#pragma once

#include "EchoVoice.h"
#include "FloatLanes.h"
#include "Inlining.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE4_1__)
 #include <smmintrin.h>
#elif defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace keloecho
{

#if defined(__GNUC__) || defined(__clang__)
 #define KELO_PIPELINE_LANES 1

inline FloatLanes selectLanes (LaneMask mask, FloatLanes ifSet, FloatLanes otherwise) noexcept
{
 #if defined(__SSE4_1__)
    // Every lane of a mask is all ones or all zeros, so its sign bit decides alike.
    return _mm_blendv_ps (otherwise, ifSet, (__m128) mask);
 #else
    return (FloatLanes) (((LaneMask) ifSet & mask) | ((LaneMask) otherwise & ~mask));
 #endif
}

// Four sections side by side, one a lane: the operations of Biquad::process lane by lane.
struct SectionLanes
{
    FloatLanes b0, b1, b2, a1, a2, z1, z2;

    SectionLanes() = default;
    SectionLanes (const Biquad& s0, const Biquad& s1, const Biquad& s2, const Biquad& s3) noexcept
        : b0 { s0.b0, s1.b0, s2.b0, s3.b0 }, b1 { s0.b1, s1.b1, s2.b1, s3.b1 }, b2 { s0.b2, s1.b2, s2.b2, s3.b2 },
          a1 { s0.a1, s1.a1, s2.a1, s3.a1 }, a2 { s0.a2, s1.a2, s2.a2, s3.a2 }, z1 { s0.z1, s1.z1, s2.z1, s3.z1 },
          z2 { s0.z2, s1.z2, s2.z2, s3.z2 }
    {
    }

    FloatLanes process (FloatLanes x) noexcept
    {
        const FloatLanes y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    void putBack (Biquad& s0, Biquad& s1, Biquad& s2, Biquad& s3) const noexcept
    {
        Biquad* const to[4] { &s0, &s1, &s2, &s3 };
        for (int lane = 0; lane < 4; ++lane)
        {
            to[lane]->z1 = z1[lane];
            to[lane]->z2 = z2[lane];
        }
    }
};

// from[0] and from[1] in lanes 0 and 1, the others zero.
inline FloatLanes loadTwoLanes (const float* from) noexcept
{
 #if defined(__SSE2__)
    return (FloatLanes) _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (from));
 #else
    return FloatLanes { from[0], from[1], 0.0f, 0.0f };
 #endif
}

// Lanes 0 and 1 to to[0] and to[1].
inline void storeTwoLanes (float* to, FloatLanes v) noexcept { std::memcpy (to, &v, 2 * sizeof (float)); }
#endif

// The playback sections of one voice, or of two voices side by side, over a run of
// samples whose inputs are all known. The chain is serial within a sample, so it runs as
// a skewed pipeline: each step runs every section of every voice once, each in a vector
// lane of its own, the later sections on earlier samples, and a section's output reaches
// the next section in the same step or in the next one. Each lane does the operations of
// Biquad::process in their order, so the outputs and states are those of the sections
// run one after the other.
template <int Voices>
class PlaybackPipeline
{
    static_assert (Voices == 1 || Voices == 2, "one voice or a pair");

public:
    static constexpr int kSections = EchoVoice::kNumPlaybackSections;

    // n samples through the playback sections of voices[0 .. Voices), whose states move
    // on; Voices values a sample, interleaved (left, right) for two voices, both ways.
    static void run (EchoVoice* voices, const float* in, float* out, int n) noexcept;

#if KELO_PIPELINE_LANES
    struct Lanes;

    // The sections of voices[0 .. Voices) in the lanes the pipeline runs them in, which
    // can stay there from run to run; handBack writes their states back to the voices.
    static Lanes layOut (const EchoVoice* voices) noexcept;
    static void handBack (const Lanes& lanes, EchoVoice* voices) noexcept;
    static void run (Lanes& lanes, const float* in, float* out, int n) noexcept;
    // One voice whose input is in[t] + plus[t], summed as it enters.
    static void run (Lanes& lanes, const float* in, const float* plus, float* out, int n) noexcept;

private:
    // Section k sits in vector k % kVectors, in lane group k / kVectors (a group is one
    // lane a voice). Vector i takes vector i - 1's output lane for lane (see Timing); the
    // first vector takes the last one's output a group on, and the new sample in group 0.
    // One voice: [s4 s2 s0 -] [s5 s3 s1 -], s5 leaving in lane 0; two voices:
    // [s0 s0 s3 s3] [s1 s1 s4 s4] [s2 s2 s5 s5], s5 leaving in lanes 2 and 3.
    static constexpr int kVectors = Voices == 1 ? 2 : 3;
    static constexpr std::size_t kVectorCount = kVectors;   // as an array size
    static constexpr int kGroups = (kSections + kVectors - 1) / kVectors;
    static constexpr int kOutputLane = Voices == 1 ? 0 : 2;

    static constexpr int groupOf (int lane) noexcept { return Voices == 1 ? (lane < 3 ? 2 - lane : 3) : lane / 2; }
    static constexpr int sectionOf (int vector, int lane) noexcept { return groupOf (lane) * kVectors + vector; }
    static constexpr bool isIdle (int vector, int lane) noexcept { return sectionOf (vector, lane) >= kSections; }

    // Whether vector i takes vector i - 1's output in the same step or (delayed) in the next.
    // Each section chained within a step adds to the dependency chain of every step; each
    // delay adds to the steps a sample takes through, and so to the steps that fill and
    // drain the pipeline with only some lanes on the run.
    template <bool SecondDelayed, bool ThirdDelayed>
    struct Timing
    {
        static constexpr bool kDelayed[3] { false, SecondDelayed, ThirdDelayed };

        // Steps from a sample's entry to its way through vector i, and from group to group.
        static constexpr int delayBefore (int vector) noexcept
        {
            int d = 0;
            for (int i = 1; i <= vector; ++i)
                d += kDelayed[i] ? 1 : 0;
            return d;
        }
        static constexpr int kRound = 1 + delayBefore (kVectors - 1);
        static constexpr int kLag = (kGroups - 1) * kRound + delayBefore (kVectors - 1);   // steps until a sample leaves

        // How many steps behind the newest sample a lane works.
        static constexpr int lagOf (int vector, int lane) noexcept { return groupOf (lane) * kRound + delayBefore (vector); }

        // Which lanes work on a sample of the run while it fills (reached[t], t < kLag) and
        // drains (reached[min (t, kLag)] and pending[t - n], which is draining[t - n] for
        // runs of kLag samples or more); idle lanes never take part.
        struct RunMasks
        {
            alignas (16) int reached[std::size_t (kLag + 1)][kVectorCount][4];
            alignas (16) int pending[std::size_t (kLag)][kVectorCount][4];
            alignas (16) int draining[std::size_t (kLag)][kVectorCount][4];
        };

        static constexpr RunMasks makeRunMasks() noexcept
        {
            RunMasks m {};
            for (int i = 0; i < kVectors; ++i)
                for (int lane = 0; lane < 4; ++lane)
                {
                    for (int t = 0; t <= kLag; ++t)
                        m.reached[t][i][lane] = ! isIdle (i, lane) && lagOf (i, lane) <= t ? -1 : 0;
                    for (int d = 0; d < kLag; ++d)
                    {
                        m.pending[d][i][lane] = lagOf (i, lane) > d ? -1 : 0;
                        m.draining[d][i][lane] = m.pending[d][i][lane] & m.reached[kLag][i][lane];
                    }
                }
            return m;
        }

        static constexpr RunMasks kRunMasks = makeRunMasks();
    };

    // One voice chains two sections a step and lets a sample out after two steps, or one
    // section a step and out after five: the deeper one is faster on long runs. Two voices
    // chain two sections a step and let a sample out after three.
    using Shallow = Timing<false, Voices == 2>;
    using Deep = Timing<Voices == 1, Voices == 2>;
    static constexpr int kDeepFrom = 17;   // samples

    static LaneMask maskOf (const int (&lanes)[4]) noexcept
    {
        LaneMask m;
        std::memcpy (&m, lanes, sizeof (m));
        return m;
    }

    struct Stage
    {
        FloatLanes b0, b1, b2, a1, a2, z1, z2;
    };

public:
    struct Lanes
    {
        Stage stages[kVectorCount];
    };

private:
    template <bool Summed>
    static void runSized (Lanes& lanes, const float* in, const float* plus, float* out, int n) noexcept;
    template <typename Timed, bool Summed>
    static void runTimed (Lanes& lanes, const float* in, const float* plus, float* out, int n) noexcept;

    // Rows to columns.
    static void transpose (FloatLanes (&r)[4]) noexcept
    {
        const FloatLanes t0 = shuffleLanes<0, 4, 1, 5> (r[0], r[1]), t1 = shuffleLanes<0, 4, 1, 5> (r[2], r[3]);
        const FloatLanes t2 = shuffleLanes<2, 6, 3, 7> (r[0], r[1]), t3 = shuffleLanes<2, 6, 3, 7> (r[2], r[3]);
        r[0] = shuffleLanes<0, 1, 4, 5> (t0, t1);
        r[1] = shuffleLanes<2, 3, 6, 7> (t0, t1);
        r[2] = shuffleLanes<0, 1, 4, 5> (t2, t3);
        r[3] = shuffleLanes<2, 3, 6, 7> (t2, t3);
    }

    static const Biquad& sectionIn (const EchoVoice* voices, int vector, int lane) noexcept
    {
        return voices[lane % Voices].biquads[EchoVoice::kPlaybackOrder[sectionOf (vector, lane)]];
    }

    // A biquad is seven floats in a row: b0 b1 b2 a1, then a1 a2 z1 z2, four at a time.
    static Stage load (const EchoVoice* voices, int vector) noexcept
    {
        FloatLanes front[4], back[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            front[lane] = back[lane] = FloatLanes {};   // idle lanes stay all zero
            if (isIdle (vector, lane))
                continue;
            const auto* bytes = reinterpret_cast<const unsigned char*> (&sectionIn (voices, vector, lane));
            std::memcpy (&front[lane], bytes + offsetof (Biquad, b0), sizeof (FloatLanes));
            std::memcpy (&back[lane], bytes + offsetof (Biquad, a1), sizeof (FloatLanes));
        }
        transpose (front);
        transpose (back);
        return { front[0], front[1], front[2], front[3], back[1], back[2], back[3] };
    }

    static void storeStates (EchoVoice* voices, int vector, const Stage& q) noexcept
    {
        static_assert (offsetof (Biquad, z2) == offsetof (Biquad, z1) + sizeof (float), "z1 and z2 side by side");
        const FloatLanes pairs[2] { shuffleLanes<0, 4, 1, 5> (q.z1, q.z2), shuffleLanes<2, 6, 3, 7> (q.z1, q.z2) };
        for (int lane = 0; lane < 4; ++lane)
        {
            if (isIdle (vector, lane))
                continue;
            auto* bytes = reinterpret_cast<unsigned char*> (&voices[lane % Voices].biquads[EchoVoice::kPlaybackOrder[sectionOf (vector, lane)]]);
            storeHalf (bytes + offsetof (Biquad, z1), pairs[lane / 2], lane % 2);
        }
    }

    // Two lanes, 0 and 1 or 2 and 3.
    static void storeHalf (unsigned char* to, FloatLanes v, int half) noexcept
    {
 #if defined(__SSE2__)
        if (half == 0)
            _mm_storel_pi (reinterpret_cast<__m64*> (to), v);
        else
            _mm_storeh_pi (reinterpret_cast<__m64*> (to), v);
 #else
        float lanes[4];
        std::memcpy (lanes, &v, sizeof (lanes));
        std::memcpy (to, lanes + 2 * half, 2 * sizeof (float));
 #endif
    }

    static FloatLanes enter (FloatLanes input, FloatLanes last) noexcept
    {
        if constexpr (Voices == 1)
            return shuffleLanes<1, 2, 4, 4> (last, input);
        else
            return shuffleLanes<0, 1, 4, 5> (input, last);
    }

    // One step; with masks, the lanes outside them keep their states.
    template <typename Timed, bool Masked>
    static void step (Stage (&s)[kVectorCount], FloatLanes (&y)[kVectorCount], FloatLanes input, const LaneMask* masks) noexcept
    {
        FloatLanes next[kVectorCount];
        for (int i = 0; i < kVectors; ++i)
        {
            const FloatLanes x = i == 0 ? enter (input, y[kVectors - 1]) : (Timed::kDelayed[i] ? y[i - 1] : next[i - 1]);
            Stage& q = s[i];
            const FloatLanes out = q.b0 * x + q.z1;
            const FloatLanes z1 = q.b1 * x - q.a1 * out + q.z2;
            const FloatLanes z2 = q.b2 * x - q.a2 * out;
            if constexpr (Masked)
            {
                q.z1 = selectLanes (masks[i], z1, q.z1);
                q.z2 = selectLanes (masks[i], z2, q.z2);
            }
            else
            {
                q.z1 = z1;
                q.z2 = z2;
            }
            next[i] = out;
        }
        for (int i = 0; i < kVectors; ++i)
            y[i] = next[i];
    }

    template <bool Summed>
    static FloatLanes inputAt (const float* in, const float* plus, int t) noexcept
    {
        static_assert (! (Summed && Voices == 2), "a summed input has one voice");
        if constexpr (Summed)
        {
            FloatLanes v {};
            v[0] = in[t] + plus[t];
            return v;
        }
        else if constexpr (Voices == 2)
        {
            return loadTwoLanes (in + 2 * t);
        }
        else
        {
            FloatLanes v {};
            std::memcpy (&v, in + t, sizeof (float));
            return v;
        }
    }

    static void output (float* out, int sample, FloatLanes last) noexcept
    {
        float* const to = out + sample * Voices;
 #if defined(__SSE2__)
        if constexpr (Voices == 2)
        {
            _mm_storeh_pi (reinterpret_cast<__m64*> (to), last);
            return;
        }
 #endif
        for (int v = 0; v < Voices; ++v)
            to[v] = last[kOutputLane + v];
    }
#endif
};

#if KELO_PIPELINE_LANES
template <int Voices>
typename PlaybackPipeline<Voices>::Lanes PlaybackPipeline<Voices>::layOut (const EchoVoice* voices) noexcept
{
    Lanes lanes;
    for (int i = 0; i < kVectors; ++i)
        lanes.stages[i] = load (voices, i);
    return lanes;
}

template <int Voices>
void PlaybackPipeline<Voices>::handBack (const Lanes& lanes, EchoVoice* voices) noexcept
{
    for (int i = 0; i < kVectors; ++i)
        storeStates (voices, i, lanes.stages[i]);
}

template <int Voices>
void PlaybackPipeline<Voices>::run (EchoVoice* voices, const float* in, float* out, int n) noexcept
{
    Lanes lanes = layOut (voices);
    run (lanes, in, out, n);
    handBack (lanes, voices);
}

template <int Voices>
void PlaybackPipeline<Voices>::run (Lanes& lanes, const float* in, float* out, int n) noexcept
{
    runSized<false> (lanes, in, nullptr, out, n);
}

template <int Voices>
void PlaybackPipeline<Voices>::run (Lanes& lanes, const float* in, const float* plus, float* out, int n) noexcept
{
    runSized<true> (lanes, in, plus, out, n);
}

template <int Voices>
template <bool Summed>
void PlaybackPipeline<Voices>::runSized (Lanes& lanes, const float* in, const float* plus, float* out, int n) noexcept
{
    if (n <= 0)
        return;

    if (n >= kDeepFrom)
        runTimed<Deep, Summed> (lanes, in, plus, out, n);
    else
        runTimed<Shallow, Summed> (lanes, in, plus, out, n);
}

template <int Voices>
template <typename Timed, bool Summed>
void PlaybackPipeline<Voices>::runTimed (Lanes& lanes, const float* in, const float* plus, float* out, int n) noexcept
{
    // Worked on in a copy of their own, which the outputs cannot alias, value by value so
    // that it stays in registers; only the states change.
    Stage s[kVectorCount];
#pragma GCC unroll 3
    for (int i = 0; i < kVectors; ++i)
    {
        const Stage& from = lanes.stages[i];
        s[i] = Stage { from.b0, from.b1, from.b2, from.a1, from.a2, from.z1, from.z2 };
    }

    constexpr int kLag = Timed::kLag;
    constexpr const auto& kRunMasks = Timed::kRunMasks;
    FloatLanes y[kVectorCount] {};
    LaneMask masks[kVectorCount];

    int t = 0;
    // Filling: the later sections have no sample yet.
    for (; t < n && t < kLag; ++t)
    {
        for (int i = 0; i < kVectors; ++i)
            masks[i] = maskOf (kRunMasks.reached[t][i]);
        step<Timed, true> (s, y, inputAt<Summed> (in, plus, t), masks);
    }
    for (; t < n; ++t)
    {
        step<Timed, false> (s, y, inputAt<Summed> (in, plus, t), masks);
        output (out, t - kLag, y[kVectors - 1]);
    }
    // Draining: the earlier sections are past the run. A count known here unrolls it,
    // each step with its own masks.
    if (n >= kLag)
    {
#pragma GCC unroll 8
        for (int d = 0; d < kLag; ++d)
        {
            for (int i = 0; i < kVectors; ++i)
                masks[i] = maskOf (kRunMasks.draining[d][i]);
            step<Timed, true> (s, y, FloatLanes {}, masks);
            output (out, n + d - kLag, y[kVectors - 1]);
        }
        t = n + kLag;
    }
    for (; t < n + kLag; ++t)
    {
        for (int i = 0; i < kVectors; ++i)
            masks[i] = maskOf (kRunMasks.reached[t < kLag ? t : kLag][i]) & maskOf (kRunMasks.pending[t - n][i]);
        step<Timed, true> (s, y, FloatLanes {}, masks);
        if (t >= kLag)
            output (out, t - kLag, y[kVectors - 1]);
    }

#pragma GCC unroll 3
    for (int i = 0; i < kVectors; ++i)
    {
        lanes.stages[i].z1 = s[i].z1;
        lanes.stages[i].z2 = s[i].z2;
    }
}
#else
template <int Voices>
void PlaybackPipeline<Voices>::run (EchoVoice* voices, const float* in, float* out, int n) noexcept
{
    for (int j = 0; j < n * Voices; ++j)
    {
        float x = in[j];
        for (int section : EchoVoice::kPlaybackOrder)
            x = voices[j % Voices].biquads[section].process (x);
        out[j] = x;
    }
}
#endif

// The playback sections of one voice or of both, kept in the pipeline's lanes from run to
// run for whichever count ran last; while none are kept, the voices' own sections hold the
// states. A run of the other count hands the kept ones back first, so each voice's states go
// on from where that voice last ran. The output and record high-passes of both voices are
// kept side by side too, whatever the count, from their first run until the next hand-back.
class PlaybackSections
{
public:
    template <int Voices>
    void run (EchoVoice* voices, const float* in, float* out, int n) noexcept
    {
#if KELO_PIPELINE_LANES
        if (keptVoices != Voices)
            keep<Voices> (voices);
        PlaybackPipeline<Voices>::run (lanesOf<Voices>(), in, out, n);
#else
        PlaybackPipeline<Voices>::run (voices, in, out, n);
#endif
    }

    // One voice whose input is in[j] + plus[j], without a run of the sums in between.
    void run (EchoVoice* voices, const float* in, const float* plus, float* out, int n) noexcept
    {
#if KELO_PIPELINE_LANES
        if (keptVoices != 1)
            keep<1> (voices);
        PlaybackPipeline<1>::run (one, in, plus, out, n);
#else
        for (int j = 0; j < n; ++j)
        {
            float x = in[j] + plus[j];
            for (int section : EchoVoice::kPlaybackOrder)
                x = voices[0].biquads[section].process (x);
            out[j] = x;
        }
#endif
    }

    // The output high-passes of both voices on the mix (n pairs, left and right, from mixed to
    // filtered) and the record high-passes of the voices that run (Voices values a sample in
    // recorded), in one set of lanes: output left and right, record left and right, so that
    // their chains run side by side. A mono run leaves the right output's state as it is, one
    // voice the second record high-pass's. recordedOut (k, left, right) takes sample k's
    // recorded values, the same on both sides for one voice.
    template <int Voices, bool Mono, typename RecordedOut>
    void runHighPasses (EchoVoice* voices, const float* mixed, const float* recorded, float* filtered, int n,
                        RecordedOut&& recordedOut) noexcept
    {
        static_assert (! (Mono && Voices == 2), "a mono run has one voice");
#if KELO_PIPELINE_LANES
        if (! highPassesKept)
        {
            highPasses = SectionLanes (voices[0].biquads[kOutputHighPass], voices[1].biquads[kOutputHighPass],
                                       voices[0].biquads[kRecordHighPass], voices[1].biquads[kRecordHighPass]);
            highPassesKept = true;
        }
        SectionLanes q = highPasses;
        for (int k = 0; k < n; ++k)
        {
            FloatLanes record;
            if constexpr (Voices == 2)
                record = loadTwoLanes (recorded + 2 * k);
            else
                record = FloatLanes { recorded[k], 0.0f, 0.0f, 0.0f };
            const FloatLanes y = q.process (shuffleLanes<0, 1, 4, 5> (loadTwoLanes (mixed + 2 * k), record));
            storeTwoLanes (filtered + 2 * k, y);
            recordedOut (k, y[2], y[Voices == 2 ? 3 : 2]);
        }
        if constexpr (Mono || Voices == 1)
        {
            // The lanes that stood still take their states back.
            q.z1 = shuffleLanes<0, Mono ? 5 : 1, 2, Voices == 1 ? 7 : 3> (q.z1, highPasses.z1);
            q.z2 = shuffleLanes<0, Mono ? 5 : 1, 2, Voices == 1 ? 7 : 3> (q.z2, highPasses.z2);
        }
        highPasses.z1 = q.z1;
        highPasses.z2 = q.z2;
#else
        Biquad& outL = voices[0].biquads[kOutputHighPass];
        Biquad& outR = voices[1].biquads[kOutputHighPass];
        Biquad& recordL = voices[0].biquads[kRecordHighPass];
        Biquad& recordR = voices[1].biquads[kRecordHighPass];
        for (int k = 0; k < n; ++k)
        {
            filtered[2 * k] = outL.process (mixed[2 * k]);
            filtered[2 * k + 1] = Mono ? mixed[2 * k + 1] : outR.process (mixed[2 * k + 1]);
            const float l = recordL.process (recorded[k * Voices]);
            recordedOut (k, l, Voices == 2 ? recordR.process (recorded[2 * k + 1]) : l);
        }
#endif
    }

    // The voices' sections take the kept states back, before they are read or redesigned.
    void handBack (EchoVoice* voices) noexcept
    {
#if KELO_PIPELINE_LANES
        if (keptVoices == 1)
            PlaybackPipeline<1>::handBack (one, voices);
        else if (keptVoices == 2)
            PlaybackPipeline<2>::handBack (two, voices);
        if (highPassesKept)
            highPasses.putBack (voices[0].biquads[kOutputHighPass], voices[1].biquads[kOutputHighPass],
                                voices[0].biquads[kRecordHighPass], voices[1].biquads[kRecordHighPass]);
        highPassesKept = false;
#else
        (void) voices;
#endif
        keptVoices = 0;
    }

    // The voices' states were cleared: the kept ones no longer count.
    void forget() noexcept
    {
        keptVoices = 0;
#if KELO_PIPELINE_LANES
        highPassesKept = false;
#endif
    }

private:
    int keptVoices = 0;
#if KELO_PIPELINE_LANES
    PlaybackPipeline<1>::Lanes one;
    PlaybackPipeline<2>::Lanes two;
    SectionLanes highPasses;
    bool highPassesKept = false;

    // Rarely: out of the way of the runs.
    template <int Voices>
    KELO_NEVER_INLINE void keep (EchoVoice* voices) noexcept
    {
        handBack (voices);
        lanesOf<Voices>() = PlaybackPipeline<Voices>::layOut (voices);
        keptVoices = Voices;
    }

    template <int Voices>
    auto& lanesOf() noexcept
    {
        if constexpr (Voices == 1)
            return one;
        else
            return two;
    }
#endif
};

} // namespace keloecho

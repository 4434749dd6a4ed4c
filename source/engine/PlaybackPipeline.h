#pragma once

#include "EchoVoice.h"

#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace keloecho
{

#if defined(__GNUC__) || defined(__clang__)
 #define KELO_PIPELINE_LANES 1

// Four float lanes and their masks, as the engine's vector code uses them.
typedef float FloatLanes __attribute__ ((vector_size (16)));
typedef int LaneMask __attribute__ ((vector_size (16)));

// Lanes picked out of a (0..3) and b (4..7).
template <int I0, int I1, int I2, int I3>
inline FloatLanes shuffleLanes (FloatLanes a, FloatLanes b) noexcept
{
 #if defined(__clang__) || __GNUC__ >= 12
    return __builtin_shufflevector (a, b, I0, I1, I2, I3);
 #else
    return __builtin_shuffle (a, b, LaneMask { I0, I1, I2, I3 });
 #endif
}

inline FloatLanes selectLanes (LaneMask mask, FloatLanes ifSet, FloatLanes otherwise) noexcept
{
    return (FloatLanes) (((LaneMask) ifSet & mask) | ((LaneMask) otherwise & ~mask));
}
#endif

// The playback sections of one voice, or of two voices side by side, over a run of
// samples whose inputs are all known. The chain is serial within a sample, so it runs as
// a skewed pipeline: each step runs every section of every voice once, each in a vector
// lane of its own, the later sections on earlier samples, and a section's output reaches
// the next section in the same step or in the next one. Each lane does the operations of
// Biquad::process in their order, so the outputs and states are those of the sections
// run one after the other.
//
// Voices samples per step, interleaved (left, right) for two voices, both ways.
template <int Voices>
class PlaybackPipeline
{
    static_assert (Voices == 1 || Voices == 2, "one voice or a pair");

public:
    static constexpr int kSections = EchoVoice::kNumPlaybackSections;

    // Takes the sections of voices[0 .. Voices).
    explicit PlaybackPipeline (const EchoVoice* voices) noexcept;

    void run (const float* in, float* out, int n) noexcept;

    // Hands the states back to voices[0 .. Voices).
    void putBack (EchoVoice* voices) const noexcept;

private:
#if KELO_PIPELINE_LANES
    // Section k sits in vector k % kVectors, in lane group k / kVectors (a group is one
    // lane a voice). Vector i takes vector i - 1's output lane for lane, from the same step
    // or (where kDelayed) from the step before, so that no step chains more than two
    // sections; the first vector takes the last one's output a group on, and the new
    // sample in group 0. One voice: [s4 s2 s0 -] [s5 s3 s1 -], s5 leaving in lane 0; two
    // voices: [s0 s0 s3 s3] [s1 s1 s4 s4] [s2 s2 s5 s5], s5 leaving in lanes 2 and 3.
    static constexpr int kVectors = Voices == 1 ? 2 : 3;
    static constexpr bool kDelayed[3] { false, false, Voices == 2 };
    static constexpr int kGroups = (kSections + kVectors - 1) / kVectors;
    static constexpr int kOutputLane = Voices == 1 ? 0 : 2;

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

    static constexpr int groupOf (int lane) noexcept { return Voices == 1 ? (lane < 3 ? 2 - lane : 3) : lane / 2; }
    static constexpr int sectionOf (int vector, int lane) noexcept { return groupOf (lane) * kVectors + vector; }

    // How many steps behind the newest sample a lane works; idle lanes never take part.
    static constexpr int lagOf (int vector, int lane) noexcept
    {
        return sectionOf (vector, lane) < kSections ? groupOf (lane) * kRound + delayBefore (vector) : 1 << 24;
    }

    struct Stage
    {
        FloatLanes b0, b1, b2, a1, a2, z1, z2;
    };

    Stage stage[kVectors];

    static FloatLanes enter (FloatLanes input, FloatLanes last) noexcept
    {
        if constexpr (Voices == 1)
            return shuffleLanes<1, 2, 4, 4> (last, input);
        else
            return shuffleLanes<0, 1, 4, 5> (input, last);
    }

    // One step; lanes outside the run (Masked) keep their states.
    template <bool Masked>
    static void step (Stage (&s)[kVectors], FloatLanes (&y)[kVectors], FloatLanes input, int t, int n) noexcept
    {
        FloatLanes next[kVectors];
        for (int i = 0; i < kVectors; ++i)
        {
            const FloatLanes x = i == 0 ? enter (input, y[kVectors - 1]) : (kDelayed[i] ? y[i - 1] : next[i - 1]);
            Stage& q = s[i];
            const FloatLanes out = q.b0 * x + q.z1;
            const FloatLanes z1 = q.b1 * x - q.a1 * out + q.z2;
            const FloatLanes z2 = q.b2 * x - q.a2 * out;
            if constexpr (Masked)
            {
                const LaneMask sample = t - LaneMask { lagOf (i, 0), lagOf (i, 1), lagOf (i, 2), lagOf (i, 3) };
                const LaneMask inRun = (sample >= 0) & (sample < n);
                q.z1 = selectLanes (inRun, z1, q.z1);
                q.z2 = selectLanes (inRun, z2, q.z2);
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

    static FloatLanes inputAt (const float* in, int t) noexcept
    {
 #if defined(__SSE2__)
        if constexpr (Voices == 2)
            return (FloatLanes) _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (in + 2 * t));
 #endif
        FloatLanes v {};
        std::memcpy (&v, in + t * Voices, sizeof (float) * Voices);
        return v;
    }

    static void output (float* out, int t, FloatLanes last) noexcept
    {
        float* const to = out + (t - kLag) * Voices;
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
#else
    Biquad section[Voices][kSections];
#endif
};

#if KELO_PIPELINE_LANES
template <int Voices>
PlaybackPipeline<Voices>::PlaybackPipeline (const EchoVoice* voices) noexcept
{
    for (int i = 0; i < kVectors; ++i)
    {
        Stage& q = stage[i];
        q = Stage {};
        for (int lane = 0; lane < 4; ++lane)
        {
            const int k = sectionOf (i, lane);
            if (k >= kSections)
                continue;   // idle lanes stay all zero
            const Biquad& b = voices[lane % Voices].biquads[EchoVoice::kPlaybackOrder[k]];
            q.b0[lane] = b.b0;
            q.b1[lane] = b.b1;
            q.b2[lane] = b.b2;
            q.a1[lane] = b.a1;
            q.a2[lane] = b.a2;
            q.z1[lane] = b.z1;
            q.z2[lane] = b.z2;
        }
    }
}

template <int Voices>
void PlaybackPipeline<Voices>::run (const float* in, float* out, int n) noexcept
{
    if (n <= 0)
        return;

    // Copies that the stores to out cannot alias.
    Stage s[kVectors];
    for (int i = 0; i < kVectors; ++i)
        s[i] = stage[i];
    FloatLanes y[kVectors] {};

    int t = 0;
    // Filling: the later sections have no sample yet.
    for (; t < n && t < kLag; ++t)
        step<true> (s, y, inputAt (in, t), t, n);
    for (; t < n; ++t)
    {
        step<false> (s, y, inputAt (in, t), t, n);
        output (out, t, y[kVectors - 1]);
    }
    // Draining: the earlier sections are past the run.
    for (; t < n + kLag; ++t)
    {
        step<true> (s, y, FloatLanes {}, t, n);
        if (t >= kLag)
            output (out, t, y[kVectors - 1]);
    }

    for (int i = 0; i < kVectors; ++i)
    {
        stage[i].z1 = s[i].z1;
        stage[i].z2 = s[i].z2;
    }
}

template <int Voices>
void PlaybackPipeline<Voices>::putBack (EchoVoice* voices) const noexcept
{
    for (int i = 0; i < kVectors; ++i)
        for (int lane = 0; lane < 4; ++lane)
        {
            const int k = sectionOf (i, lane);
            if (k >= kSections)
                continue;
            Biquad& b = voices[lane % Voices].biquads[EchoVoice::kPlaybackOrder[k]];
            b.z1 = stage[i].z1[lane];
            b.z2 = stage[i].z2[lane];
        }
}
#else
template <int Voices>
PlaybackPipeline<Voices>::PlaybackPipeline (const EchoVoice* voices) noexcept
{
    for (int v = 0; v < Voices; ++v)
        for (int k = 0; k < kSections; ++k)
            section[v][k] = voices[v].biquads[EchoVoice::kPlaybackOrder[k]];
}

template <int Voices>
void PlaybackPipeline<Voices>::run (const float* in, float* out, int n) noexcept
{
    for (int j = 0; j < n * Voices; ++j)
    {
        float x = in[j];
        for (auto& b : section[j % Voices])
            x = b.process (x);
        out[j] = x;
    }
}

template <int Voices>
void PlaybackPipeline<Voices>::putBack (EchoVoice* voices) const noexcept
{
    for (int v = 0; v < Voices; ++v)
        for (int k = 0; k < kSections; ++k)
        {
            Biquad& b = voices[v].biquads[EchoVoice::kPlaybackOrder[k]];
            b.z1 = section[v][k].z1;
            b.z2 = section[v][k].z2;
        }
}
#endif

} // namespace keloecho

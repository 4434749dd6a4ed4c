#include "SpringReverb.h"

#include "FloatLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#ifndef KELO_SPRING_LANES
 #if (defined(__GNUC__) || defined(__clang__)) && defined(__SSE2__)
  #define KELO_SPRING_LANES 1
 #else
  #define KELO_SPRING_LANES 0
 #endif
#endif

#if KELO_SPRING_LANES
 #include <emmintrin.h>
 #if defined(__AVX__)
  #include <immintrin.h>
 #endif
#endif

namespace keloecho
{

namespace
{
    inline constexpr double kSpringLengthSeconds[2] { 0.0331, 0.0417 };
    inline constexpr double kSpringDampCornerHz[2] { 3800.0, 3200.0 };
    inline constexpr double kSpringModRateHz = 0.71;
    inline constexpr double kSpringModRateRatio[2] { 1.0, 1.13 };
    inline constexpr double kSpringModStartPhase[2] { 0.0, 0.37 };
    inline constexpr double kSpringModDepthSeconds = 0.0006;
    inline constexpr float kSpringInputGain[2] { 0.7f, -0.7f };   // opposite signs decorrelate the springs
    inline constexpr int kSpringMinLengthSamples = 8;
    inline constexpr int kSpringTapOffsetSamples = 4;

    inline constexpr double kInHighPassHz = 280.0;
    inline constexpr double kInLowPassHz = 4800.0;
    inline constexpr double kOutHighPassHz = 120.0;
    inline constexpr double kOutLowPassHz = 6500.0;
    inline constexpr double kButterworthQ = 0.7071;
    inline constexpr double kMaxCornerOfRate = 0.45;

    inline constexpr float kOutputGain = 0.9f;
    inline constexpr float kAllpassBaseCoefficient = 0.62f;
    inline constexpr float kAllpassSpreadPerSection = 0.012f;

    double cappedCorner (double hz, double sampleRate) noexcept
    {
        return std::min (kMaxCornerOfRate * sampleRate, hz);
    }
} // namespace

void SpringReverb::prepare (double newSampleRate, unsigned newSeed)
{
    sampleRate = newSampleRate;
    seed = newSeed;
    laneSetup.laidOut = false;

    // Reads reach up to L - 4 + depth samples back, plus the interpolation's neighbour.
    const int modulationReachSamples = static_cast<int> (std::ceil (kSpringModDepthSeconds * sampleRate));

    for (std::size_t k = 0; k < lines.size(); ++k)
    {
        auto& line = lines[k];
        line.length = std::max (kSpringMinLengthSamples, static_cast<int> (sampleRate * kSpringLengthSeconds[k]));
        line.ringSize = line.length + modulationReachSamples + 16;
        line.buffer.assign (static_cast<std::size_t> (line.ringSize + 2), 0.0f);
        line.writeIndex = 0;
        line.dampPole = static_cast<float> (std::exp (-kTwoPi * cappedCorner (kSpringDampCornerHz[k], sampleRate) / sampleRate));
        line.dampState = 0.0f;
        line.modPhase = kSpringModStartPhase[k];
        line.modIncrement = kSpringModRateHz / sampleRate * kSpringModRateRatio[k];
        line.modDepthSamples = static_cast<float> (kSpringModDepthSeconds * sampleRate);

        // A tap is at least L - 4 - depth samples old; one sample more for rounding, one
        // for the interpolation.
        line.readableAhead = std::max (1, line.length - kSpringTapOffsetSamples - static_cast<int> (std::ceil (line.modDepthSamples)) - 2);
        line.modSine = PhaseRotor {};
        line.modSyncCountdown = 0;
    }
    for (auto& section : allpass)
        section.fill (0.0f);

    designBiquad (inHighPass, BiquadShape::highPass, cappedCorner (kInHighPassHz, sampleRate), kButterworthQ, 0.0, sampleRate);
    designBiquad (inLowPass, BiquadShape::lowPass, cappedCorner (kInLowPassHz, sampleRate), kButterworthQ, 0.0, sampleRate);
    designBiquad (outHighPass, BiquadShape::highPass, cappedCorner (kOutHighPassHz, sampleRate), kButterworthQ, 0.0, sampleRate);
    designBiquad (outLowPass, BiquadShape::lowPass, cappedCorner (kOutLowPassHz, sampleRate), kButterworthQ, 0.0, sampleRate);

    inHighPass.reset();
    inLowPass.reset();
    outHighPass.reset();
    outLowPass.reset();
}

void SpringReverb::updateAllpassGains() noexcept
{
    for (std::size_t s = 0; s < kNumAllpass; ++s)
        allpassGains[s] = kAllpassBaseCoefficient + dispersion * kAllpassSpreadPerSection * static_cast<float> (s);
    allpassGainsDispersion = dispersion;
}

namespace
{
    // The modulation phase one sample on, and the sine of it: exact every
    // kModSyncInterval samples, rotated in between.
    void advanceModulation (SpringLine& line, double increment) noexcept
    {
        line.modPhase += increment;
        if (line.modPhase >= 1.0)
            line.modPhase -= 1.0;

        if (line.modSyncCountdown == 0)
        {
            line.modSine.sync (line.modPhase, increment);
            line.modSyncCountdown = SpringReverb::kModSyncInterval - 1;
        }
        else
        {
            line.modSine.advance();
            --line.modSyncCountdown;
        }
    }

    // The ring slot a tap at position p (in slots, within [-ringSize, ringSize)) starts
    // at, and how far it lies towards the next. The tap trails the write position by
    // less than one ring, so one wrap suffices; rounding can land it exactly on ringSize.
    struct TapPosition
    {
        int slot;
        float fraction;
    };

    TapPosition tapPosition (float p, int ringSize) noexcept
    {
        if (p < 0.0f)
            p += static_cast<float> (ringSize);
        int i = static_cast<int> (p);
        const float f = p - static_cast<float> (i);
        if (i >= ringSize)
            i -= ringSize;
        return { i, f };
    }

    void writeRing (SpringLine& line, int index, float value) noexcept
    {
        line.buffer[static_cast<std::size_t> (index)] = value;
        if (index < 2)
            line.buffer[static_cast<std::size_t> (line.ringSize + index)] = value;
    }
} // namespace

#if KELO_SPRING_LANES

namespace
{
    // Four lanes in one SSE register; each operation on them does the same rounding
    // lane by lane as the scalar one.
    using Floats = FloatLanes;
    using Ints = LaneMask;
    typedef double Doubles __attribute__ ((vector_size (16)));
    typedef long long Masks __attribute__ ((vector_size (16)));

    inline Floats splat (float v) noexcept { return Floats { v, v, v, v }; }

    // springDrive lane by lane.
    inline Floats springDriveLanes (Floats x) noexcept
    {
        const Floats drive = splat (1.3f), low = splat (-4.0f), high = splat (4.0f);
        Floats v = drive * x;
        v = _mm_max_ps (low, v);    // low > v ? low : v, as std::max (v, low)
        v = _mm_min_ps (high, v);   // high < v ? high : v, as std::min (v, high)
        return v * (27.0f + v * v) / (27.0f + 9.0f * v * v) / drive;
    }

    // Four biquads side by side (lanes without one idle at zero). A biquad's seven
    // values lie in a row, so four rows of four turn into four lanes at a time.
    static_assert (sizeof (Biquad) == 7 * sizeof (float), "a biquad is its seven values");

    inline Floats rowOf (const Biquad* f, std::size_t first) noexcept
    {
        Floats row {};
        if (f != nullptr)
            std::memcpy (&row, reinterpret_cast<const char*> (f) + first * sizeof (float), sizeof (row));
        return row;
    }

    // (z1, z2, 0, 0).
    inline Floats statesOf (const Biquad* f) noexcept;

    struct BiquadLanes
    {
        Floats b0, b1, b2, a1, a2, z1, z2;

        // The coefficients, lane by lane, out of a set laid out by layOutCoefficients.
        BiquadLanes (const float (&coefficients)[5][4], const Biquad* const (&f)[4]) noexcept
        {
            std::memcpy (&b0, coefficients[0], sizeof (b0));
            std::memcpy (&b1, coefficients[1], sizeof (b1));
            std::memcpy (&b2, coefficients[2], sizeof (b2));
            std::memcpy (&a1, coefficients[3], sizeof (a1));
            std::memcpy (&a2, coefficients[4], sizeof (a2));
            const Floats low01 = _mm_unpacklo_ps (statesOf (f[0]), statesOf (f[1]));
            const Floats low23 = _mm_unpacklo_ps (statesOf (f[2]), statesOf (f[3]));
            z1 = _mm_movelh_ps (low01, low23);
            z2 = _mm_movehl_ps (low23, low01);
        }

        static void layOutCoefficients (const Biquad* const (&f)[4], float (&coefficients)[5][4]) noexcept
        {
            Floats r0 = rowOf (f[0], 0), r1 = rowOf (f[1], 0), r2 = rowOf (f[2], 0), r3 = rowOf (f[3], 0);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            std::memcpy (coefficients[0], &r0, sizeof (r0));
            std::memcpy (coefficients[1], &r1, sizeof (r1));
            std::memcpy (coefficients[2], &r2, sizeof (r2));
            r0 = rowOf (f[0], 3); r1 = rowOf (f[1], 3); r2 = rowOf (f[2], 3); r3 = rowOf (f[3], 3);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            std::memcpy (coefficients[3], &r0, sizeof (r0));
            std::memcpy (coefficients[4], &r1, sizeof (r1));
        }

        void keepStates (Biquad* const (&f)[4]) const noexcept
        {
            const Floats low = _mm_unpacklo_ps (z1, z2), high = _mm_unpackhi_ps (z1, z2);
            const Floats rows[4] { low, shuffleLanes<2, 3, 2, 3> (low, low), high, shuffleLanes<2, 3, 2, 3> (high, high) };
            for (std::size_t l = 0; l < 4; ++l)
                if (f[l] != nullptr)
                    std::memcpy (reinterpret_cast<char*> (f[l]) + 5 * sizeof (float), &rows[l], 2 * sizeof (float));
        }

        Floats process (Floats x) noexcept
        {
            const Floats y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    // (a[0], a[1], 0, 0) and (a[0], a[1], b[0], b[1]).
    inline Floats loadPair (const float* a) noexcept
    {
        double low;
        std::memcpy (&low, a, sizeof (low));
        return _mm_castpd_ps (_mm_set_sd (low));
    }

    inline Floats loadTwoPairs (const float* a, const float* b) noexcept
    {
        return _mm_loadh_pi (loadPair (a), reinterpret_cast<const __m64*> (b));
    }

    // Lanes 0 and 1 to a, 2 and 3 to b.
    inline void storePair (float* a, Floats v) noexcept { _mm_storel_pi (reinterpret_cast<__m64*> (a), v); }
    inline void storeHighPair (float* b, Floats v) noexcept { _mm_storeh_pi (reinterpret_cast<__m64*> (b), v); }

    // (a, b) and back.
    inline Doubles bothOf (const double& a, const double& b) noexcept { return _mm_loadh_pd (_mm_load_sd (&a), &b); }

    inline Floats statesOf (const Biquad* f) noexcept { return f != nullptr ? loadPair (&f->z1) : Floats {}; }

    inline void storeBoth (double& a, double& b, Doubles v) noexcept
    {
        _mm_storel_pd (&a, v);
        _mm_storeh_pd (&b, v);
    }

    // The springs' modulation phases and sines over a stretch, held in registers: a pair
    // of lanes per tank (spring k of tank t in lane k of pair t), or with AVX both tanks'
    // in one vector of four. Each step does the same operations lane by lane.
    template <std::size_t NumTanks>
    struct ModulationLanes
    {
        Doubles ph[NumTanks], sn[NumTanks], cs[NumTanks], dsn[NumTanks], dcs[NumTanks], inc[NumTanks];

        ModulationLanes (const Doubles (&phase)[NumTanks], const Doubles (&increment)[NumTanks]) noexcept
        {
            for (std::size_t h = 0; h < NumTanks; ++h)
            {
                ph[h] = phase[h];
                inc[h] = increment[h];
            }
        }

        void takeSines (const Doubles (&s)[NumTanks], const Doubles (&c)[NumTanks], const Doubles (&ds)[NumTanks], const Doubles (&dc)[NumTanks]) noexcept
        {
            for (std::size_t h = 0; h < NumTanks; ++h)
            {
                sn[h] = s[h];
                cs[h] = c[h];
                dsn[h] = ds[h];
                dcs[h] = dc[h];
            }
        }

        void keep (Doubles (&phase)[NumTanks], Doubles (&s)[NumTanks], Doubles (&c)[NumTanks]) const noexcept
        {
            for (std::size_t h = 0; h < NumTanks; ++h)
            {
                phase[h] = ph[h];
                s[h] = sn[h];
                c[h] = cs[h];
            }
        }

        // phase - 1 past a whole turn, else phase - 0, which is phase.
        template <bool MayWrap>
        void stepPhase() noexcept
        {
            for (std::size_t h = 0; h < NumTanks; ++h)
            {
                ph[h] += inc[h];
                if constexpr (MayWrap)
                    ph[h] -= (Doubles) ((Masks) (ph[h] >= 1.0) & (Masks) Doubles { 1.0, 1.0 });
            }
        }

        void rotate() noexcept
        {
            for (std::size_t h = 0; h < NumTanks; ++h)
            {
                const Doubles nextS = sn[h] * dcs[h] + cs[h] * dsn[h];
                cs[h] = cs[h] * dcs[h] - sn[h] * dsn[h];
                sn[h] = nextS;
            }
        }

        Floats sines() const noexcept
        {
            const Floats sine = _mm_cvtpd_ps (sn[0]);
            if constexpr (NumTanks == 2)
                return _mm_movelh_ps (sine, _mm_cvtpd_ps (sn[1]));
            else
                return sine;
        }
    };

#if defined(__AVX__)
    template <>
    struct ModulationLanes<2>
    {
        typedef double Quad __attribute__ ((vector_size (32)));
        typedef long long QuadMask __attribute__ ((vector_size (32)));

        Quad ph, sn, cs, dsn, dcs, inc;

        static Quad quadOf (const Doubles (&pairs)[2]) noexcept
        {
            return _mm256_insertf128_pd (_mm256_castpd128_pd256 (pairs[0]), pairs[1], 1);
        }

        static void split (Quad q, Doubles (&pairs)[2]) noexcept
        {
            pairs[0] = _mm256_castpd256_pd128 (q);
            pairs[1] = _mm256_extractf128_pd (q, 1);
        }

        ModulationLanes (const Doubles (&phase)[2], const Doubles (&increment)[2]) noexcept
            : ph (quadOf (phase)), inc (quadOf (increment))
        {
        }

        void takeSines (const Doubles (&s)[2], const Doubles (&c)[2], const Doubles (&ds)[2], const Doubles (&dc)[2]) noexcept
        {
            sn = quadOf (s);
            cs = quadOf (c);
            dsn = quadOf (ds);
            dcs = quadOf (dc);
        }

        void keep (Doubles (&phase)[2], Doubles (&s)[2], Doubles (&c)[2]) const noexcept
        {
            split (ph, phase);
            split (sn, s);
            split (cs, c);
        }

        template <bool MayWrap>
        void stepPhase() noexcept
        {
            ph += inc;
            if constexpr (MayWrap)
                ph -= (Quad) ((QuadMask) (ph >= 1.0) & (QuadMask) Quad { 1.0, 1.0, 1.0, 1.0 });
        }

        void rotate() noexcept
        {
            const Quad nextS = sn * dcs + cs * dsn;
            cs = cs * dcs - sn * dsn;
            sn = nextS;
        }

        Floats sines() const noexcept { return _mm256_cvtpd_ps (sn); }
    };
#endif

    // Every spring's modulation, tap and loop low-pass, one lane per spring (tank t,
    // spring k in lane 2 t + k; lanes without a spring idle at zero), held in locals
    // for a stretch of samples.
    template <std::size_t NumTanks>
    struct TapLanes
    {
        static constexpr std::size_t numLanes = 2 * NumTanks;

        SpringLine* line[numLanes];
        int countdown[numLanes];
        Doubles phase[NumTanks], increment[NumTanks], wrapFree[NumTanks], s[NumTanks], c[NumTanks], ds[NumTanks], dc[NumTanks];
        Ints written {}, ringSize {}, tapBack {};
        Floats ringSizeF {}, depth {}, pole {}, state {}, feedback {}, inputGain {};
        bool narrowSlots = false;

        // The lanes with a spring.
        static constexpr Ints live = NumTanks == 2 ? Ints { -1, -1, -1, -1 } : Ints { -1, -1, 0, 0 };

        // The springs' constants out of their laid-out lanes; their states from the springs.
        template <typename LaneSetup>
        TapLanes (SpringLine* const (&lines)[numLanes], const LaneSetup& setup) noexcept
        {
            std::memcpy (&ringSize, setup.ringSize, sizeof (ringSize));
            std::memcpy (&tapBack, setup.tapBack, sizeof (tapBack));
            std::memcpy (&ringSizeF, setup.ringSizeF, sizeof (ringSizeF));
            std::memcpy (&depth, setup.depth, sizeof (depth));
            std::memcpy (&pole, setup.pole, sizeof (pole));
            std::memcpy (&feedback, setup.feedback, sizeof (feedback));
            std::memcpy (&inputGain, setup.inputGain, sizeof (inputGain));
            narrowSlots = setup.narrowSlots;
            for (std::size_t l = 0; l < numLanes; ++l)
            {
                SpringLine& sl = *lines[l];
                line[l] = &sl;
                countdown[l] = sl.modSyncCountdown;
                written[l] = sl.writeIndex;
                state[l] = sl.dampState;
            }
            for (std::size_t h = 0; h < NumTanks; ++h)
            {
                const SpringLine& a = *lines[2 * h];
                const SpringLine& b = *lines[2 * h + 1];
                phase[h] = bothOf (a.modPhase, b.modPhase);
                std::memcpy (&increment[h], setup.increment[h], sizeof (increment[h]));
                std::memcpy (&wrapFree[h], setup.wrapFree[h], sizeof (wrapFree[h]));
                s[h] = bothOf (a.modSine.s, b.modSine.s);
                c[h] = bothOf (a.modSine.c, b.modSine.c);
                ds[h] = bothOf (a.modSine.ds, b.modSine.ds);
                dc[h] = bothOf (a.modSine.dc, b.modSine.dc);
            }
        }

        void putBack() const noexcept
        {
            for (std::size_t h = 0; h < NumTanks; ++h)
            {
                SpringLine& a = *line[2 * h];
                SpringLine& b = *line[2 * h + 1];
                storeBoth (a.modPhase, b.modPhase, phase[h]);
                storeBoth (a.modSine.s, b.modSine.s, s[h]);
                storeBoth (a.modSine.c, b.modSine.c, c[h]);
            }
            for (std::size_t l = 0; l < numLanes; ++l)
            {
                line[l]->modSyncCountdown = countdown[l];
                line[l]->dampState = state[l];
            }
        }

        // The sample on which some spring resynchronises its sine: one spring at a time.
        // elapsed samples went by since the countdowns were last brought up to date.
        __attribute__ ((noinline)) int syncOrAdvance (int elapsed) noexcept
        {
            int untilSync = std::numeric_limits<int>::max();
            for (std::size_t l = 0; l < numLanes; ++l)
            {
                const std::size_t h = l / 2, e = l % 2;
                PhaseRotor& sine = line[l]->modSine;
                sine.s = s[h][e];
                sine.c = c[h][e];
                countdown[l] -= elapsed;
                if (countdown[l] == 0)
                {
                    sine.sync (phase[h][e], increment[h][e]);
                    countdown[l] = SpringReverb::kModSyncInterval - 1;
                }
                else
                {
                    sine.advance();
                    --countdown[l];
                }
                s[h][e] = sine.s;
                c[h][e] = sine.c;
                ds[h][e] = sine.ds;
                dc[h][e] = sine.dc;
                untilSync = std::min (untilSync, countdown[l]);
            }
            return untilSync;
        }

        // n samples of every spring's tap: the rings' output through the loop low-passes
        // into delivered, one vector a sample. A phase below wrapFree cannot reach a whole
        // turn in them (see layOutLanes) and needs no test for one. Where no ring wraps
        // and every tap stays on one side of the ring's start all stretch, the taps'
        // positions need neither a wrap nor a test for one (see plainAddend).
        void read (Floats* delivered, int n) noexcept
        {
            int mayWrap = 0;
            for (std::size_t h = 0; h < NumTanks; ++h)
                mayWrap |= _mm_movemask_pd ((__m128d) (phase[h] >= wrapFree[h]));
            Floats addend;
            if (mayWrap)
                readStretch<true, false> (delivered, n, Floats {});
            else if (plainAddend (n, addend))
                readStretch<false, true> (delivered, n, addend);
            else
                readStretch<false, false> (delivered, n, Floats {});
        }

        // Whether, over the next n samples, no ring wraps and each tap's position
        // p = (written - tapBack) + sine depth lies on one side of zero all the time: for
        // |sine depth| <= depth, below zero where written - tapBack stays below -depth,
        // at or above it where it starts at or above depth (p is never -0). addend is
        // then what the test p < 0 would add: ringSize below zero, 0 above. The slots
        // must also fit in 16 bits.
        bool plainAddend (int n, Floats& addend) const noexcept
        {
            if (! narrowSlots)
                return false;
            const Ints back = written - tapBack;
            const Ints ahead = written + (Ints { n, n, n, n } & live);
            const Floats first = __builtin_convertvector (back, Floats);
            const Floats last = __builtin_convertvector (back + (n - 1), Floats);
            const Ints below = (Ints) (last < -depth), above = (Ints) (first >= depth);
            const Ints fits = (below | above) & (ahead < ringSize);
            if (_mm_movemask_ps ((__m128) fits) != 0xf)
                return false;
            addend = (Floats) (below & (Ints) ringSizeF);
            return true;
        }

        template <bool MayWrap, bool Plain>
        __attribute__ ((noinline)) void readStretch (Floats* delivered, int n, Floats addend) noexcept
        {
            const Ints one = { 1, 1, 1, 1 };
            const float* ring[numLanes];
            for (std::size_t l = 0; l < numLanes; ++l)
                ring[l] = line[l]->buffer.data();

            // In locals, so that they stay in registers; the rare resynchronisation goes
            // through the members.
            ModulationLanes<NumTanks> modulation (phase, increment);
            modulation.takeSines (s, c, ds, dc);
            Ints at = written;
            const Ints size = ringSize, back = tapBack;
            // On a plain stretch, written - tapBack counted on in floats (exact: far below 2^24).
            Floats behind = __builtin_convertvector (at - back, Floats);
            const Floats step = (Floats) (live & (Ints) Floats { 1.0f, 1.0f, 1.0f, 1.0f });
            const Floats sizeF = ringSizeF, depthF = depth, poleF = pole;
            Floats damped = state;

            int untilSync = countdown[0];
            for (std::size_t l = 1; l < numLanes; ++l)
                untilSync = std::min (untilSync, countdown[l]);
            int sinceSync = 0;

            const auto tap = [&] (int j) noexcept
            {
                const Floats sine = modulation.sines();

                // p + ringSize behind the ring's start, else p + 0, which is p (p is never -0).
                Floats p;
                if constexpr (Plain)
                {
                    p = behind + sine * depthF;
                    p += addend;
                    behind += step;
                }
                else
                {
                    p = __builtin_convertvector (at - back, Floats) + sine * depthF;
                    p += (Floats) ((Ints) (p < 0.0f) & (Ints) sizeF);
                }
                const Ints i = __builtin_convertvector (p, Ints);
                const Floats f = p - __builtin_convertvector (i, Floats);

                // A tap and its neighbour lie side by side; the two slots past the ring
                // mirror its first two, for a tap rounded onto ringSize or just below.
                int slot[4];
                if constexpr (Plain)
                {
                    slot[0] = _mm_extract_epi16 ((__m128i) i, 0);
                    slot[1] = _mm_extract_epi16 ((__m128i) i, 2);
                    slot[2] = _mm_extract_epi16 ((__m128i) i, 4);
                    slot[3] = _mm_extract_epi16 ((__m128i) i, 6);
                }
                else
                {
#if defined(__x86_64__)
                // Two lanes at a time through a 64-bit register: cheaper than GCC's
                // extraction of each lane on its own.
                const long long low = _mm_cvtsi128_si64 ((__m128i) i), high = _mm_cvtsi128_si64 (_mm_unpackhi_epi64 ((__m128i) i, (__m128i) i));
                slot[0] = static_cast<int> (low);
                slot[1] = static_cast<int> (low >> 32);
                slot[2] = static_cast<int> (high);
                slot[3] = static_cast<int> (high >> 32);
#else
                std::memcpy (slot, &i, sizeof (slot));
#endif
                }
                const Floats pairs01 = loadTwoPairs (ring[0] + slot[0], ring[1] + slot[1]);
                Floats pairs23 {};
                if constexpr (NumTanks == 2)
                    pairs23 = loadTwoPairs (ring[2] + slot[2], ring[3] + slot[3]);
                const Floats here = shuffleLanes<0, 2, 4, 6> (pairs01, pairs23);
                const Floats next = shuffleLanes<1, 3, 5, 7> (pairs01, pairs23);

                const Floats w = (1.0f - f) * here + f * next;
                damped = (damped - w) * poleF + w;
                delivered[j] = damped;

                if constexpr (! Plain)
                {
                    const Ints ahead = at + one;
                    at = (Ints) (~(ahead == size) & ahead);
                }
            };

            // Runs of samples on which every sine only rotates, each up to the next
            // sample on which some spring resynchronises.
            for (int j = 0; j < n;)
            {
                const int rotating = std::min (untilSync, n - j);
                for (const int end = j + rotating; j < end; ++j)
                {
                    modulation.template stepPhase<MayWrap>();
                    modulation.rotate();
                    tap (j);
                }
                untilSync -= rotating;
                sinceSync += rotating;

                if (j < n)
                {
                    modulation.template stepPhase<MayWrap>();
                    modulation.keep (phase, s, c);
                    untilSync = syncOrAdvance (sinceSync);
                    sinceSync = 0;
                    modulation.takeSines (s, c, ds, dc);
                    tap (j);
                    ++j;
                }
            }

            modulation.keep (phase, s, c);
            if constexpr (Plain)
                written = at + (Ints { n, n, n, n } & live);
            else
                written = at;
            state = damped;
            for (std::size_t l = 0; l < numLanes; ++l)
                countdown[l] -= sinceSync;
        }
    };

    constexpr std::size_t kNumAllpass = SpringReverb::kNumAllpass;

    // Rows of four lanes laid out in memory, 16-byte aligned, read where they lie.
    typedef float FloatRow __attribute__ ((vector_size (16), may_alias));

    template <std::size_t NumRows>
    inline const FloatRow* rowsOf (const float (&rows)[NumRows][4]) noexcept { return reinterpret_cast<const FloatRow*> (rows); }

    // One section of the chain on the lanes' input u, as process does it.
    inline Floats allpassSection (Floats& state, Floats g, Floats u) noexcept
    {
        const Floats y = state - g * u;
        state = u + g * y;
        return y;
    }

    constexpr std::size_t kChainRegisters = kNumAllpass + 1;

    // A sample through the chain with section k's state in r[1 + k].
    template <std::size_t... Section>
    __attribute__ ((always_inline)) inline Floats chainSample (Floats (&r)[kChainRegisters], const FloatRow* gain, Floats u, std::index_sequence<Section...>) noexcept
    {
        ((u = allpassSection (r[1 + Section], gain[Section], u)), ...);
        return u;
    }

#if ! defined(__AVX__)
    // With two-operand instructions a section costs a copy more unless its output takes
    // its state's register and its new state its input's: the registers then turn by one
    // place a sample and come round after 13 samples. The compilers do not find this
    // on their own, hence the instructions are written out: the operations of
    // allpassSection, y = state - g u into state, then u + g y into in.
    __attribute__ ((always_inline)) inline void allpassTurning (Floats& in, Floats& state, const FloatRow& g) noexcept
    {
        Floats t;
        asm ("movaps %[in], %[t]\n\t"
             "mulps %[g], %[t]\n\t"
             "subps %[t], %[state]\n\t"
             "movaps %[state], %[t]\n\t"
             "mulps %[g], %[t]\n\t"
             "addps %[t], %[in]"
             : [in] "+x" (in), [state] "+x" (state), [t] "=&x" (t)
             : [g] "m" (g));
    }

    // One sample through the chain with its input in r[Free] and section k's state in
    // r[(Free + 1 + k) % 13]; its output is left in r[(Free + 12) % 13], the next
    // sample's Free.
    template <std::size_t Free, std::size_t... Section>
    __attribute__ ((always_inline)) inline void turnedSample (Floats (&r)[kChainRegisters], const FloatRow* gain, Floats* chain, std::index_sequence<Section...>) noexcept
    {
        r[Free] = *chain;
        (allpassTurning (r[(Free + Section) % kChainRegisters], r[(Free + 1 + Section) % kChainRegisters], gain[Section]), ...);
        *chain = r[(Free + kNumAllpass) % kChainRegisters];
    }

    // 13 samples, the registers turning all the way round.
    template <std::size_t... Step>
    __attribute__ ((always_inline)) inline void turnedSamples (Floats (&r)[kChainRegisters], const FloatRow* gain, Floats* chain, std::index_sequence<Step...>) noexcept
    {
        (turnedSample<(kChainRegisters - Step) % kChainRegisters> (r, gain, chain + Step, std::make_index_sequence<kNumAllpass>()), ...);
    }
#endif

    using AllpassStates = std::array<std::array<float, 2>, kNumAllpass>;

#if defined(__AVX__)
    // Eight float lanes, each rounding as the scalar operations do.
    typedef float Octs __attribute__ ((vector_size (32)));

    inline Octs octsOf (Floats low, Floats high) noexcept { return _mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1); }
    inline Floats lowOf (Octs v) noexcept { return _mm256_castps256_ps128 (v); }
    inline Floats highOf (Octs v) noexcept { return _mm256_extractf128_ps (v, 1); }
#endif

    // Every lane of one or two tanks through the whole chain, sample by sample, in place;
    // the states in and out of the tanks' fields (tank A's springs in lanes 0 and 1, B's
    // in 2 and 3; for one tank lanes 2 and 3 idle). Without three-operand instructions 13
    // samples at a time, turning. (With AVX, eight lanes with the chain's second half a
    // sample behind its first took fewer instructions but longer: each sample then waits
    // for the whole first half of the one before; so did one tank's chain with its second
    // half in lanes 2 and 3.) Out of line, as inlined the states' addresses were worked out
    // ahead of the stretches and kept on the stack.
    template <std::size_t NumTanks>
    __attribute__ ((noinline)) void runAllpassChain (AllpassStates* const (&states)[NumTanks], const FloatRow* gain, Floats* chain, int n) noexcept
    {
        Floats r[kChainRegisters];
        for (std::size_t k = 0; k < kNumAllpass; ++k)
        {
            if constexpr (NumTanks == 2)
                r[1 + k] = loadTwoPairs ((*states[0])[k].data(), (*states[1])[k].data());
            else
                r[1 + k] = loadPair ((*states[0])[k].data());
        }
        int j = 0;
#if ! defined(__AVX__)
        for (constexpr int round = static_cast<int> (kChainRegisters); j + round <= n; j += round)
            turnedSamples (r, gain, chain + j, std::make_index_sequence<kChainRegisters>());
#endif
        for (; j < n; ++j)
            chain[j] = chainSample (r, gain, chain[j], std::make_index_sequence<kNumAllpass>());
        for (std::size_t k = 0; k < kNumAllpass; ++k)
        {
            storePair ((*states[0])[k].data(), r[1 + k]);
            if constexpr (NumTanks == 2)
                storeHighPair ((*states[1])[k].data(), r[1 + k]);
        }
    }

    // What two tanks' filters take and give over a stretch: in, a sample's inputs and
    // springs' sums as (input A, input B, sum A, sum B); out of the filtered lanes (the
    // inputs low-passed, the outputs), the outputs and the chain's input: the taps fed
    // back and the driven inputs, a tank's to both its springs.
    struct FilterEnds
    {
        const float* inA;
        const float* inB;
        float* outA;
        float* outB;
        const Floats* delivered;
        Floats feedback, inputGain;
        Floats* chain;

        FilterEnds (const float* const (&inputs)[2], float* const (&outputs)[2], int first, const Floats* taps,
                    Floats feedbacks, Floats inputGains, Floats* chainInputs) noexcept
            : inA (inputs[0] + first), inB (inputs[1] + first), outA (outputs[0] + first), outB (outputs[1] + first),
              delivered (taps), feedback (feedbacks), inputGain (inputGains), chain (chainInputs)
        {
        }

        // Samples j and j + 1, their inputs and sums gathered in pairs.
        void take (int j, Floats& x0, Floats& x1) const noexcept
        {
            const Floats t0 = delivered[j], t1 = delivered[j + 1];
            const Floats even = shuffleLanes<0, 2, 4, 6> (t0, t1), odd = shuffleLanes<1, 3, 5, 7> (t0, t1);
            const Floats sums = kOutputGain * ((Floats {} + even) + odd);
            const Floats in = _mm_unpacklo_ps (loadPair (inA + j), loadPair (inB + j));
            x0 = shuffleLanes<4, 5, 0, 1> (sums, in);
            x1 = shuffleLanes<6, 7, 2, 3> (sums, in);
        }

        Floats take (int j) const noexcept
        {
            const Floats tap = delivered[j];
            const Floats even = shuffleLanes<0, 1, 0, 2> (tap, tap), odd = shuffleLanes<0, 1, 1, 3> (tap, tap);
            const Floats sum = kOutputGain * ((Floats {} + even) + odd);
            return shuffleLanes<4, 5, 2, 3> (sum, Floats { inA[j], inB[j], 0.0f, 0.0f });
        }

        // Samples j and j + 1: the outputs stored in pairs, (A j, B j, A j + 1, B j + 1),
        // the drive on both samples at once.
        void give (int j, Floats f0, Floats f1) const noexcept
        {
            const Floats out = shuffleLanes<2, 6, 3, 7> (f0, f1);
            storePair (outA + j, out);
            storeHighPair (outB + j, out);
            const Floats driven = springDriveLanes (shuffleLanes<0, 1, 4, 5> (f0, f1));
            feed (j, shuffleLanes<0, 0, 1, 1> (driven, driven));
            feed (j + 1, shuffleLanes<2, 2, 3, 3> (driven, driven));
        }

        void give (int j, Floats f) const noexcept
        {
            outA[j] = f[2];
            outB[j] = f[3];
            const Floats driven = springDriveLanes (f);
            feed (j, shuffleLanes<0, 0, 1, 1> (driven, driven));
        }

        void feed (int j, Floats driven) const noexcept { chain[j] = feedback * delivered[j] + inputGain * driven; }
    };

#if defined(__AVX__)
    // Two tanks' filters as eight lanes: the high-passes (lanes 0..3, as BiquadLanes
    // lanes 0..3) on a sample while the low-passes (lanes 4..7) take the sample before.
    struct SkewedBiquads
    {
        Octs b0, b1, b2, a1, a2, z1, z2;

        SkewedBiquads (const BiquadLanes& first, const BiquadLanes& second) noexcept
            : b0 (octsOf (first.b0, second.b0)), b1 (octsOf (first.b1, second.b1)), b2 (octsOf (first.b2, second.b2)),
              a1 (octsOf (first.a1, second.a1)), a2 (octsOf (first.a2, second.a2)), z1 (octsOf (first.z1, second.z1)),
              z2 (octsOf (first.z2, second.z2))
        {
        }

        void keepStates (BiquadLanes& first, BiquadLanes& second) const noexcept
        {
            first.z1 = lowOf (z1);
            first.z2 = lowOf (z2);
            second.z1 = highOf (z1);
            second.z2 = highOf (z2);
        }

        Octs process (Octs x) noexcept
        {
            const Octs y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    // Two tanks' filters and drive over a stretch, as the version below does them, the
    // filters skewed: first the high-passes' inputs, then both filters a sample apart (the
    // first sample has no low-pass to run beside it, the last one no high-pass: those
    // lanes' states stay as they were), then the outputs, the drive and the chain's input
    // two samples at a time.
    void runFilters (const float (&coefficients)[2][5][4], Biquad* const (&highPasses)[4], Biquad* const (&lowPasses)[4],
                     const FilterEnds& ends, int n) noexcept
    {
        if (n <= 0)
            return;
        BiquadLanes hp (coefficients[0], highPasses), lp (coefficients[1], lowPasses);

        alignas (32) Floats filtered[SpringReverb::kBlockSamples + 1];
        int j = 0;
        for (; j + 2 <= n; j += 2)
            ends.take (j, filtered[j], filtered[j + 1]);
        if (j < n)
            filtered[j] = ends.take (j);

        // In place: filtered[j] becomes the low-passes' output of sample j.
        SkewedBiquads filters (hp, lp);
        const Floats idle {};
        Octs z1 = filters.z1, z2 = filters.z2;
        Octs y = filters.process (octsOf (filtered[0], idle));
        filters.z1 = octsOf (lowOf (filters.z1), highOf (z1));
        filters.z2 = octsOf (lowOf (filters.z2), highOf (z2));
        for (j = 1; j < n; ++j)
        {
            y = filters.process (octsOf (filtered[j], lowOf (y)));
            filtered[j - 1] = highOf (y);
        }
        z1 = filters.z1;
        z2 = filters.z2;
        y = filters.process (octsOf (idle, lowOf (y)));
        filters.z1 = octsOf (lowOf (z1), highOf (filters.z1));
        filters.z2 = octsOf (lowOf (z2), highOf (filters.z2));
        filtered[n - 1] = highOf (y);
        filters.keepStates (hp, lp);
        hp.keepStates (highPasses);
        lp.keepStates (lowPasses);

        for (j = 0; j + 2 <= n; j += 2)
            ends.give (j, filtered[j], filtered[j + 1]);
        if (j < n)
            ends.give (j, filtered[j]);
    }
#else
    // Two tanks' filters and drive over a stretch: in lanes 0 and 1 the inputs through the
    // input filters, in lanes 2 and 3 the sum of each tank's springs through the output
    // filters; then the chain's input. Two samples at a time.
    void runFilters (const float (&coefficients)[2][5][4], Biquad* const (&highPasses)[4], Biquad* const (&lowPasses)[4],
                     const FilterEnds& ends, int n) noexcept
    {
        BiquadLanes hp (coefficients[0], highPasses), lp (coefficients[1], lowPasses);
        int j = 0;
        for (; j + 2 <= n; j += 2)
        {
            Floats x0, x1;
            ends.take (j, x0, x1);
            const Floats f0 = lp.process (hp.process (x0));
            const Floats f1 = lp.process (hp.process (x1));
            ends.give (j, f0, f1);
        }
        if (j < n)
            ends.give (j, lp.process (hp.process (ends.take (j))));
        hp.keepStates (highPasses);
        lp.keepStates (lowPasses);
    }
#endif

    // One tank's four filters in one vector: its input and output high-passes in lanes 0
    // and 1 on a sample while its low-passes in lanes 2 and 3 take the sample before. The
    // first sample of a stretch has no low-pass to run beside it, the last one no
    // high-pass: those lanes' states stay as they were. Then the drive, four samples at a
    // time, and the chain's input as for two tanks.
    void runSkewedFilters (BiquadLanes& filters, const float* input, float* output, const Floats* delivered,
                           Floats feedback, Floats inputGain, Floats* chain, int n) noexcept
    {
        // (input, the springs' sum, 0, 0).
        const auto highPassInput = [&] (int j) noexcept
        {
            const Floats tap = delivered[j];
            const Floats sum = kOutputGain * ((Floats {} + tap) + shuffleLanes<1, 1, 1, 1> (tap, tap));
            return shuffleLanes<0, 4, 2, 3> (_mm_load_ss (input + j), sum);
        };

        alignas (16) float toDrive[SpringReverb::kBlockSamples + 3];
        const Floats idle {};

        Floats z1 = filters.z1, z2 = filters.z2;
        Floats y = filters.process (highPassInput (0));
        filters.z1 = shuffleLanes<0, 1, 6, 7> (filters.z1, z1);
        filters.z2 = shuffleLanes<0, 1, 6, 7> (filters.z2, z2);

        for (int j = 1; j < n; ++j)
        {
            y = filters.process (shuffleLanes<0, 1, 4, 5> (highPassInput (j), y));
            output[j - 1] = y[3];
            toDrive[j - 1] = y[2];
        }

        z1 = filters.z1;
        z2 = filters.z2;
        y = filters.process (shuffleLanes<4, 5, 0, 1> (y, idle));
        filters.z1 = shuffleLanes<0, 1, 6, 7> (z1, filters.z1);
        filters.z2 = shuffleLanes<0, 1, 6, 7> (z2, filters.z2);
        output[n - 1] = y[3];
        toDrive[n - 1] = y[2];

        for (int k = n; k < n + 3; ++k)
            toDrive[k] = 0.0f;
        for (int j = 0; j < n; j += 4)
        {
            Floats driven;
            std::memcpy (&driven, toDrive + j, sizeof (driven));
            driven = springDriveLanes (driven);
            const Floats each[4] { shuffleLanes<0, 0, 4, 4> (driven, idle), shuffleLanes<1, 1, 4, 4> (driven, idle),
                                   shuffleLanes<2, 2, 4, 4> (driven, idle), shuffleLanes<3, 3, 4, 4> (driven, idle) };
            for (int k = 0; k < 4 && j + k < n; ++k)
                chain[j + k] = feedback * delivered[j + k] + inputGain * each[k];
        }
    }

    // The chain's lanes into the rings: four samples at a time, the lanes turned into
    // rows, while no ring wraps; the rest sample by sample, or where a ring wraps each
    // ring on its own in at most two runs, before and after its wrap; then the mirror
    // slots, where the first two slots were written.
    template <std::size_t NumLanes>
    void writeRings (SpringLine* const (&line)[NumLanes], const Floats* chain, int n) noexcept
    {
        float* ring[NumLanes];
        int room = std::numeric_limits<int>::max();   // slots before the first ring's end
        for (std::size_t l = 0; l < NumLanes; ++l)
        {
            ring[l] = line[l]->buffer.data() + line[l]->writeIndex;
            room = std::min (room, line[l]->ringSize - line[l]->writeIndex);
        }
        const int straight = std::min (n, room);

        int j = 0;
        for (; j + 4 <= straight; j += 4)
        {
            const Floats low01 = _mm_unpacklo_ps (chain[j], chain[j + 1]);
            const Floats low23 = _mm_unpacklo_ps (chain[j + 2], chain[j + 3]);
            _mm_storeu_ps (ring[0] + j, _mm_movelh_ps (low01, low23));
            _mm_storeu_ps (ring[1] + j, _mm_movehl_ps (low23, low01));
            if constexpr (NumLanes == 4)
            {
                const Floats high01 = _mm_unpackhi_ps (chain[j], chain[j + 1]);
                const Floats high23 = _mm_unpackhi_ps (chain[j + 2], chain[j + 3]);
                _mm_storeu_ps (ring[2] + j, _mm_movelh_ps (high01, high23));
                _mm_storeu_ps (ring[3] + j, _mm_movehl_ps (high23, high01));
            }
        }

        if (n < room)
        {
            for (; j < n; ++j)
                for (std::size_t l = 0; l < NumLanes; ++l)
                    ring[l][j] = chain[j][l];
            for (std::size_t l = 0; l < NumLanes; ++l)
            {
                SpringLine& sl = *line[l];
                if (sl.writeIndex < 2)
                {
                    float* const start = sl.buffer.data();
                    start[sl.ringSize] = start[0];
                    start[sl.ringSize + 1] = start[1];
                }
                sl.writeIndex += n;
            }
            return;
        }

        for (std::size_t l = 0; l < NumLanes; ++l)
        {
            SpringLine& sl = *line[l];
            float* const start = sl.buffer.data();
            const int ringSize = sl.ringSize;
            int w = sl.writeIndex + j;
            if (w == ringSize)
                w = 0;
            for (int i = j; i < n;)
            {
                const int run = std::min (n - i, ringSize - w);
                for (int k = 0; k < run; ++k)
                    start[w + k] = chain[i + k][l];
                i += run;
                w += run;
                if (w == ringSize)
                    w = 0;
            }
            start[ringSize] = start[0];
            start[ringSize + 1] = start[1];
            sl.writeIndex = w;
        }
    }

} // namespace

namespace
{
    // Two tanks: lanes 0 and 1 filter their inputs, lanes 2 and 3 their outputs. One
    // tank: its high-passes, then its low-passes.
    template <std::size_t NumTanks, typename Tank>
    void filterLanes (Tank* const (&tank)[NumTanks], Biquad* (&highPasses)[4], Biquad* (&lowPasses)[4]) noexcept
    {
        if constexpr (NumTanks == 2)
        {
            for (std::size_t t = 0; t < NumTanks; ++t)
            {
                highPasses[t] = &tank[t]->inHighPass;
                lowPasses[t] = &tank[t]->inLowPass;
                highPasses[2 + t] = &tank[t]->outHighPass;
                lowPasses[2 + t] = &tank[t]->outLowPass;
            }
        }
        else
        {
            highPasses[0] = &tank[0]->inHighPass;
            highPasses[1] = &tank[0]->outHighPass;
            highPasses[2] = &tank[0]->inLowPass;
            highPasses[3] = &tank[0]->outLowPass;
            lowPasses[0] = lowPasses[1] = lowPasses[2] = lowPasses[3] = nullptr;
        }
    }
} // namespace

template <std::size_t NumTanks>
bool SpringReverb::lanesFit (SpringReverb* const (&tank)[NumTanks]) noexcept
{
    const LaneSetup& setup = tank[0]->laneSetup;
    if (! setup.laidOut || setup.partner != (NumTanks == 2 ? tank[NumTanks - 1] : nullptr))
        return false;
    for (std::size_t t = 0; t < NumTanks; ++t)
        if (! (sameBits (setup.rate[t], tank[t]->sampleRate) && sameBits (setup.loopSettings[t][0], tank[t]->feedback)
               && sameBits (setup.loopSettings[t][1], tank[t]->dispersion)))
            return false;
    return true;
}

template <std::size_t NumTanks>
void SpringReverb::layOutLanes (SpringReverb* const (&tank)[NumTanks]) noexcept
{
    LaneSetup& setup = tank[0]->laneSetup;
    setup = LaneSetup {};

    for (std::size_t t = 0; t < NumTanks; ++t)
    {
        if (! (tank[t]->dispersion == tank[t]->allpassGainsDispersion))
            tank[t]->updateAllpassGains();
        setup.rate[t] = tank[t]->sampleRate;
        setup.loopSettings[t][0] = tank[t]->feedback;
        setup.loopSettings[t][1] = tank[t]->dispersion;
    }
    setup.partner = NumTanks == 2 ? tank[NumTanks - 1] : nullptr;

    for (std::size_t s = 0; s < kNumAllpass; ++s)
    {
        float* const lanes = setup.gains[s];
        lanes[0] = lanes[1] = tank[0]->allpassGains[s];
        if constexpr (NumTanks == 2)
            lanes[2] = lanes[3] = tank[1]->allpassGains[s];
    }

    // Lanes without a spring idle at zero in a ring of one slot.
    setup.readable = kBlockSamples;
    setup.narrowSlots = true;
    for (std::size_t l = 0; l < 4; ++l)
    {
        setup.ringSize[l] = 1;
        setup.ringSizeF[l] = 1.0f;
    }
    for (std::size_t t = 0; t < NumTanks; ++t)
    {
        for (std::size_t k = 0; k < tank[t]->lines.size(); ++k)
        {
            const SpringLine& sl = tank[t]->lines[k];
            const std::size_t l = 2 * t + k;
            setup.ringSize[l] = sl.ringSize;
            setup.ringSizeF[l] = static_cast<float> (sl.ringSize);
            setup.tapBack[l] = sl.length - kSpringTapOffsetSamples;
            setup.depth[l] = sl.modDepthSamples;
            setup.pole[l] = sl.dampPole;
            setup.feedback[l] = tank[t]->feedback;
            setup.inputGain[l] = kSpringInputGain[k];
            setup.increment[t][k] = sl.modIncrement;
            // A block's kBlockSamples sums, each rounded by less than 1e-16, keep a phase
            // below this short of a whole turn.
            setup.wrapFree[t][k] = 1.0 - kBlockSamples * sl.modIncrement - 2e-9;
            setup.readable = std::min (setup.readable, sl.readableAhead);
            setup.narrowSlots = setup.narrowSlots && sl.ringSize + 2 <= 0x10000;
        }
    }

    Biquad* highPasses[4] {}, * lowPasses[4] {};
    filterLanes (tank, highPasses, lowPasses);
    BiquadLanes::layOutCoefficients (highPasses, setup.filters[0]);
    BiquadLanes::layOutCoefficients (lowPasses, setup.filters[1]);
    setup.laidOut = true;
}

// numSamples samples through one or two tanks, a stretch at a time, each stage over the
// whole stretch in turn: every spring's tap (all older than the stretch), the tanks'
// input and output filters side by side with the drive, the allpass chain, the rings.
// Every spring of every tank steps through the long serial allpass chain at once, one
// lane each, with the states held in lanes for the whole block.
template <std::size_t NumTanks>
void SpringReverb::runTanks (SpringReverb* const (&tanks)[NumTanks], const float* const (&inputs)[NumTanks],
                             float* const (&outputs)[NumTanks], int numSamples) noexcept
{
    constexpr std::size_t linesPerTank = 2;
    constexpr std::size_t numLanes = NumTanks * linesPerTank;
    static_assert (std::tuple_size<decltype (lines)>::value == linesPerTank, "one lane per spring");

    SpringReverb* tank[NumTanks];   // local, so that stores through the rings cannot alias it
    for (std::size_t t = 0; t < NumTanks; ++t)
        tank[t] = tanks[t];

    if (! lanesFit (tank))
        layOutLanes (tank);
    const LaneSetup& setup = tank[0]->laneSetup;

    // The allpass chain takes its states from the tanks and its gains where they were laid out.
    AllpassStates* allpassStates[NumTanks];
    for (std::size_t t = 0; t < NumTanks; ++t)
        allpassStates[t] = &tank[t]->allpass;

    SpringLine* line[numLanes];
    for (std::size_t t = 0; t < NumTanks; ++t)
        for (std::size_t k = 0; k < linesPerTank; ++k)
            line[t * linesPerTank + k] = &tank[t]->lines[k];
    const int readable = setup.readable;
    TapLanes<NumTanks> taps (line, setup);

    Biquad* highPasses[4] {}, * lowPasses[4] {};
    filterLanes (tank, highPasses, lowPasses);
    // One tank's filters in lanes for the whole call; two tanks' for each stretch.
    BiquadLanes filters (setup.filters[0], highPasses);

    alignas (16) Floats delivered[kBlockSamples], chain[kBlockSamples];

    for (int first = 0; first < numSamples; first += readable)
    {
        const int n = std::min (readable, numSamples - first);

        taps.read (delivered, n);

        if constexpr (NumTanks == 1)
            runSkewedFilters (filters, inputs[0] + first, outputs[0] + first, delivered, taps.feedback, taps.inputGain, chain, n);
        else
            runFilters (setup.filters, highPasses, lowPasses, FilterEnds (inputs, outputs, first, delivered, taps.feedback, taps.inputGain, chain), n);

        runAllpassChain (allpassStates, rowsOf (setup.gains), chain, n);

        writeRings (line, chain, n);
    }

    taps.putBack();
    if constexpr (NumTanks == 1)
        filters.keepStates (highPasses);
}

#endif

// One sample at a time, spring after spring: the plain form of what runTanks does.
float SpringReverb::process (float input) noexcept
{
    if (! (dispersion == allpassGainsDispersion))
        updateAllpassGains();

    const float driven = springDrive (inLowPass.process (inHighPass.process (input)));
    float sum = 0.0f;
    for (std::size_t k = 0; k < lines.size(); ++k)
    {
        SpringLine& line = lines[k];
        advanceModulation (line, line.modIncrement);

        const float offset = static_cast<float> (line.modSine.s) * line.modDepthSamples;
        const TapPosition at = tapPosition (static_cast<float> (line.writeIndex - (line.length - kSpringTapOffsetSamples)) + offset, line.ringSize);
        const float* const tap = line.buffer.data() + at.slot;
        const float w = (1.0f - at.fraction) * tap[0] + at.fraction * tap[1];
        line.dampState = (line.dampState - w) * line.dampPole + w;
        sum += line.dampState;

        float u = feedback * line.dampState + kSpringInputGain[k] * driven;
        for (std::size_t s = 0; s < kNumAllpass; ++s)
        {
            const float y = allpass[s][k] - allpassGains[s] * u;
            allpass[s][k] = u + allpassGains[s] * y;
            u = y;
        }
        writeRing (line, line.writeIndex, u);
        line.writeIndex = line.writeIndex + 1 == line.ringSize ? 0 : line.writeIndex + 1;
    }
    return outLowPass.process (outHighPass.process (kOutputGain * sum));
}

void SpringReverb::processPair (SpringReverb& a, SpringReverb& b, float inputA, float inputB, float& outputA, float& outputB) noexcept
{
    outputA = a.process (inputA);
    outputB = b.process (inputB);
}

void SpringReverb::processBlock (const float* input, float* output, int numSamples) noexcept
{
#if KELO_SPRING_LANES
    SpringReverb* const tanks[1] { this };
    const float* const inputs[1] { input };
    float* const outputs[1] { output };
    runTanks (tanks, inputs, outputs, numSamples);
#else
    for (int j = 0; j < numSamples; ++j)
        output[j] = process (input[j]);
#endif
}

void SpringReverb::processPairBlock (SpringReverb& a, SpringReverb& b, const float* inputA, const float* inputB,
                                     float* outputA, float* outputB, int numSamples) noexcept
{
#if KELO_SPRING_LANES
    SpringReverb* const tanks[2] { &a, &b };
    const float* const inputs[2] { inputA, inputB };
    float* const outputs[2] { outputA, outputB };
    runTanks (tanks, inputs, outputs, numSamples);
#else
    for (int j = 0; j < numSamples; ++j)
        processPair (a, b, inputA[j], inputB[j], outputA[j], outputB[j]);
#endif
}

} // namespace keloecho

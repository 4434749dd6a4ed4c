#include "SpringReverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

    // Reads reach up to L - 4 + depth samples back, plus the interpolation's neighbour.
    const int modulationReachSamples = static_cast<int> (std::ceil (kSpringModDepthSeconds * sampleRate));

    for (std::size_t k = 0; k < lines.size(); ++k)
    {
        auto& line = lines[k];
        line.length = std::max (kSpringMinLengthSamples, static_cast<int> (sampleRate * kSpringLengthSeconds[k]));
        line.buffer.assign (static_cast<std::size_t> (line.length + modulationReachSamples + 16), 0.0f);
        line.writeIndex = 0;
        line.dampPole = static_cast<float> (std::exp (-kTwoPi * cappedCorner (kSpringDampCornerHz[k], sampleRate) / sampleRate));
        line.dampState = 0.0f;
        line.modPhase = kSpringModStartPhase[k];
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
    // One spring's modulation, tap and loop low-pass, worked on in locals for a stretch
    // of samples and put back afterwards.
    struct SpringTap
    {
        SpringLine* line = nullptr;
        const float* ring = nullptr;
        int ringSize = 0, length = 0;
        double phase = 0.0, increment = 0.0;
        PhaseRotor sine;
        int syncCountdown = 0;
        float depthSamples = 0.0f, dampPole = 0.0f, dampState = 0.0f;

        SpringTap() = default;
        SpringTap (SpringLine& l, std::size_t k, double modStep, float depth) noexcept
            : line (&l), ring (l.buffer.data()), ringSize (static_cast<int> (l.buffer.size())), length (l.length),
              phase (l.modPhase), increment (modStep * kSpringModRateRatio[k]), sine (l.modSine),
              syncCountdown (l.modSyncCountdown), depthSamples (depth), dampPole (l.dampPole), dampState (l.dampState)
        {
        }

        void putBack() const noexcept
        {
            line->modPhase = phase;
            line->modSine = sine;
            line->modSyncCountdown = syncCountdown;
            line->dampState = dampState;
        }

        // How many samples may be read ahead of the ring being written: every tap of
        // them lies in what the ring held before. A tap is at least L - 4 - depth
        // samples old; one sample more for rounding, one for the interpolation.
        int readableAhead() const noexcept
        {
            return length - kSpringTapOffsetSamples - static_cast<int> (std::ceil (depthSamples)) - 2;
        }

        // Advances the length modulation by one sample, reads the ring at the modulated
        // tap behind the slot `written` (the one written for this sample), linearly
        // interpolated, and returns it through the loop low-pass.
        float next (int written) noexcept
        {
            phase += increment;
            if (phase >= 1.0)
                phase -= 1.0;

            if (syncCountdown == 0)
            {
                sine.sync (phase, increment);
                syncCountdown = SpringReverb::kModSyncInterval - 1;
            }
            else
            {
                sine.advance();
                --syncCountdown;
            }

            const float offset = static_cast<float> (sine.s) * depthSamples;

            // The tap trails the write position by less than one ring, so one wrap suffices;
            // rounding can land it exactly on ringSize.
            float p = static_cast<float> (written - length + kSpringTapOffsetSamples) + offset;
            if (p < 0.0f)
                p += static_cast<float> (ringSize);

            int i = static_cast<int> (p);
            const float f = p - static_cast<float> (i);
            if (i >= ringSize)
                i -= ringSize;
            const int iNext = i + 1 == ringSize ? 0 : i + 1;
            const float w = (1.0f - f) * ring[i] + f * ring[iNext];

            dampState = (dampState - w) * dampPole + w;
            return dampState;
        }
    };

    // Filters run over a stretch from local copies, so that nothing the loop stores can
    // alias their coefficients; the states go back afterwards.
    void keepStates (Biquad& filter, const Biquad& local) noexcept
    {
        filter.z1 = local.z1;
        filter.z2 = local.z2;
    }

    // One lane per spring of every tank that runs. Where the compiler has vector types
    // each operation on all lanes is one instruction; elsewhere a plain array.
#if defined(__GNUC__) || defined(__clang__)
    typedef float SpringLanes2 __attribute__ ((vector_size (8)));
    typedef float SpringLanes4 __attribute__ ((vector_size (16)));
    template <std::size_t NumLanes> struct SpringLanesOf;
    template <> struct SpringLanesOf<2> { using Type = SpringLanes2; };
    template <> struct SpringLanesOf<4> { using Type = SpringLanes4; };
    template <std::size_t NumLanes> using SpringLanes = typename SpringLanesOf<NumLanes>::Type;
#else
    template <std::size_t NumLanes>
    struct SpringLanes
    {
        float lane[NumLanes];
        float& operator[] (std::size_t i) noexcept { return lane[i]; }
        float operator[] (std::size_t i) const noexcept { return lane[i]; }
    };
    template <std::size_t N, typename Op>
    SpringLanes<N> laneWise (SpringLanes<N> a, SpringLanes<N> b, Op op) noexcept
    {
        for (std::size_t i = 0; i < N; ++i)
            a[i] = op (a[i], b[i]);
        return a;
    }
    template <std::size_t N> SpringLanes<N> operator+ (SpringLanes<N> a, SpringLanes<N> b) noexcept { return laneWise (a, b, [] (float x, float y) { return x + y; }); }
    template <std::size_t N> SpringLanes<N> operator- (SpringLanes<N> a, SpringLanes<N> b) noexcept { return laneWise (a, b, [] (float x, float y) { return x - y; }); }
    template <std::size_t N> SpringLanes<N> operator* (SpringLanes<N> a, SpringLanes<N> b) noexcept { return laneWise (a, b, [] (float x, float y) { return x * y; }); }
#endif

} // namespace

namespace
{
    // Every spring's tap for a stretch of n samples: the rings' output through the loop
    // low-passes into fromRing, and the loop inputs (feedback and driven input) into
    // chainIn, one lane per spring.
    template <std::size_t NumTanks, std::size_t NumLanes, typename Lanes>
    void readTapsOneByOne (SpringTap (&taps)[NumLanes], SpringReverb* const (&tank)[NumTanks],
                           const float (&driven)[NumTanks][SpringReverb::kBlockSamples],
                           float (&fromRing)[NumLanes][SpringReverb::kBlockSamples], Lanes* chainIn, int n) noexcept
    {
        constexpr std::size_t linesPerTank = NumLanes / NumTanks;
        for (std::size_t l = 0; l < NumLanes; ++l)
        {
            const std::size_t t = l / linesPerTank, k = l % linesPerTank;
            SpringTap tap = taps[l];
            const float feedback = tank[t]->feedback;
            int written = tap.line->writeIndex;
            for (int j = 0; j < n; ++j)
            {
                const float delivered = tap.next (written);
                fromRing[l][j] = delivered;
                chainIn[j][l] = feedback * delivered + kSpringInputGain[k] * driven[t][j];
                written = written + 1 == tap.ringSize ? 0 : written + 1;
            }
            taps[l] = tap;
        }
    }

#if defined(__GNUC__) || defined(__clang__)
    template <std::size_t NumLanes> struct TapLanesOf;
    template <> struct TapLanesOf<2>
    {
        typedef double Doubles __attribute__ ((vector_size (16)));
        typedef long long Masks __attribute__ ((vector_size (16)));
        typedef int Ints __attribute__ ((vector_size (8)));
    };
    template <> struct TapLanesOf<4>
    {
        typedef double Doubles __attribute__ ((vector_size (32)));
        typedef long long Masks __attribute__ ((vector_size (32)));
        typedef int Ints __attribute__ ((vector_size (16)));
    };

    // The same with all springs side by side, one lane each: the same operations lane by
    // lane. A sample on which a spring resynchronises its modulation sine goes one spring
    // at a time.
    template <std::size_t NumTanks, std::size_t NumLanes, typename Lanes>
    void readTaps (SpringTap (&taps)[NumLanes], SpringReverb* const (&tank)[NumTanks],
                   const float (&driven)[NumTanks][SpringReverb::kBlockSamples],
                   float (&fromRing)[NumLanes][SpringReverb::kBlockSamples], Lanes* chainIn, int n) noexcept
    {
        using Doubles = typename TapLanesOf<NumLanes>::Doubles;
        using Ints = typename TapLanesOf<NumLanes>::Ints;
        using Masks = typename TapLanesOf<NumLanes>::Masks;
        constexpr std::size_t linesPerTank = NumLanes / NumTanks;

        Doubles phase, increment, s, c, ds, dc;
        PhaseRotor sines[NumLanes];
        Ints written, ringSize, tapBack, countdown;
        Lanes ringSizeF, depth, pole, state, feedback, inputGain;
        const float* ring[NumLanes];
        for (std::size_t l = 0; l < NumLanes; ++l)
        {
            const SpringTap& tap = taps[l];
            phase[l] = tap.phase;
            increment[l] = tap.increment;
            sines[l] = tap.sine;
            s[l] = tap.sine.s;
            c[l] = tap.sine.c;
            ds[l] = tap.sine.ds;
            dc[l] = tap.sine.dc;
            written[l] = tap.line->writeIndex;
            ringSize[l] = tap.ringSize;
            ringSizeF[l] = static_cast<float> (tap.ringSize);
            tapBack[l] = tap.length - kSpringTapOffsetSamples;
            countdown[l] = tap.syncCountdown;
            depth[l] = tap.depthSamples;
            pole[l] = tap.dampPole;
            state[l] = tap.dampState;
            feedback[l] = tank[l / linesPerTank]->feedback;
            inputGain[l] = kSpringInputGain[l % linesPerTank];
            ring[l] = tap.ring;
        }

        const Ints one = written - written + 1, zero = written - written;
        const Doubles wholeTurn = phase - phase + 1.0;

        // Samples until the first spring resynchronises its sine.
        int untilSync = countdown[0];
        for (std::size_t l = 1; l < NumLanes; ++l)
            untilSync = std::min (untilSync, countdown[l]);

        for (int j = 0; j < n; ++j)
        {
            // phase - 1 past a whole turn, else phase - 0, which is phase.
            phase += increment;
            phase -= (Doubles) ((Masks) (phase >= 1.0) & (Masks) wholeTurn);

            if (untilSync == 0)
            {
                for (std::size_t l = 0; l < NumLanes; ++l)
                {
                    PhaseRotor& sine = sines[l];
                    sine.s = s[l];
                    sine.c = c[l];
                    if (countdown[l] == 0)
                    {
                        sine.sync (phase[l], increment[l]);
                        countdown[l] = SpringReverb::kModSyncInterval - 1;
                    }
                    else
                    {
                        sine.advance();
                        --countdown[l];
                    }
                    s[l] = sine.s;
                    c[l] = sine.c;
                    ds[l] = sine.ds;
                    dc[l] = sine.dc;
                }
                untilSync = countdown[0];
                for (std::size_t l = 1; l < NumLanes; ++l)
                    untilSync = std::min (untilSync, countdown[l]);
            }
            else
            {
                const Doubles nextS = s * dc + c * ds;
                c = c * dc - s * ds;
                s = nextS;
                countdown -= one;
                --untilSync;
            }

            // The tap trails the write position by less than one ring, so one wrap suffices;
            // rounding can land it exactly on ringSize.
            const Lanes offset = __builtin_convertvector (s, Lanes) * depth;
            Lanes p = __builtin_convertvector (written - tapBack, Lanes) + offset;
            p = p < 0.0f ? p + ringSizeF : p;
            Ints i = __builtin_convertvector (p, Ints);
            const Lanes f = p - __builtin_convertvector (i, Lanes);
            i = i >= ringSize ? i - ringSize : i;
            const Ints iNext = i + one == ringSize ? zero : i + one;

            int at[NumLanes], atNext[NumLanes];
            std::memcpy (at, &i, sizeof (at));
            std::memcpy (atNext, &iNext, sizeof (atNext));
            Lanes here, next;
            for (std::size_t l = 0; l < NumLanes; ++l)
            {
                here[l] = ring[l][at[l]];
                next[l] = ring[l][atNext[l]];
            }
            const Lanes w = (1.0f - f) * here + f * next;
            state = (state - w) * pole + w;

            Lanes in;
            for (std::size_t l = 0; l < NumLanes; ++l)
            {
                fromRing[l][j] = state[l];
                in[l] = driven[l / linesPerTank][j];
            }
            chainIn[j] = feedback * state + inputGain * in;
            written = written + one == ringSize ? zero : written + one;
        }

        for (std::size_t l = 0; l < NumLanes; ++l)
        {
            SpringTap& tap = taps[l];
            tap.phase = phase[l];
            tap.sine = sines[l];
            tap.sine.s = s[l];
            tap.sine.c = c[l];
            tap.syncCountdown = countdown[l];
            tap.dampState = state[l];
        }
    }
#else
    template <std::size_t NumTanks, std::size_t NumLanes, typename Lanes>
    void readTaps (SpringTap (&taps)[NumLanes], SpringReverb* const (&tank)[NumTanks],
                   const float (&driven)[NumTanks][SpringReverb::kBlockSamples],
                   float (&fromRing)[NumLanes][SpringReverb::kBlockSamples], Lanes* chainIn, int n) noexcept
    {
        readTapsOneByOne (taps, tank, driven, fromRing, chainIn, n);
    }
#endif
} // namespace

// numSamples samples through one or two tanks. The allpass chain is long and serial:
// every spring of every tank steps through it at once, one lane each, with the states
// held in lanes for the whole block.
template <std::size_t NumTanks>
void SpringReverb::runTanks (SpringReverb* const (&tanks)[NumTanks], const float* const (&inputs)[NumTanks],
                             float* const (&outputs)[NumTanks], int numSamples) noexcept
{
    constexpr std::size_t linesPerTank = 2;
    constexpr std::size_t numLanes = NumTanks * linesPerTank;
    static_assert (std::tuple_size<decltype (lines)>::value == linesPerTank, "one lane per spring");
    using Lanes = SpringLanes<numLanes>;

    SpringReverb* tank[NumTanks];   // local, so that stores through the rings cannot alias it
    Lanes state[kNumAllpass], gain[kNumAllpass];

    for (std::size_t t = 0; t < NumTanks; ++t)
    {
        tank[t] = tanks[t];
        if (! (tank[t]->dispersion == tank[t]->allpassGainsDispersion))
            tank[t]->updateAllpassGains();

        for (std::size_t s = 0; s < kNumAllpass; ++s)
            for (std::size_t k = 0; k < linesPerTank; ++k)
            {
                state[s][t * linesPerTank + k] = tank[t]->allpass[s][k];
                gain[s][t * linesPerTank + k] = tank[t]->allpassGains[s];
            }
    }

    SpringTap taps[numLanes];
    int readable = kBlockSamples;
    for (std::size_t l = 0; l < numLanes; ++l)
    {
        SpringReverb& r = *tank[l / linesPerTank];
        taps[l] = SpringTap (r.lines[l % linesPerTank], l % linesPerTank, kSpringModRateHz / r.sampleRate,
                             static_cast<float> (kSpringModDepthSeconds * r.sampleRate));
        readable = std::min (readable, taps[l].readableAhead());
    }
    readable = std::max (readable, 1);

    // A stretch at a time, each stage over the whole stretch in turn: the input and the
    // drive, every spring's tap (all older than the stretch), the allpass chain, the
    // rings and the output. Each stage's loop is short, and consecutive samples overlap.
    alignas (16) Lanes chainIn[kBlockSamples], chainOut[kBlockSamples];
    float driven[NumTanks][kBlockSamples], fromRing[numLanes][kBlockSamples];

    for (int first = 0; first < numSamples; first += readable)
    {
        const int n = std::min (readable, numSamples - first);

        {
            // The tanks' filters side by side in one loop, so that their chains overlap.
            Biquad highPass[NumTanks], lowPass[NumTanks];
            for (std::size_t t = 0; t < NumTanks; ++t)
            {
                highPass[t] = tank[t]->inHighPass;
                lowPass[t] = tank[t]->inLowPass;
            }
            for (int j = 0; j < n; ++j)
                for (std::size_t t = 0; t < NumTanks; ++t)
                    driven[t][j] = lowPass[t].process (highPass[t].process (inputs[t][first + j]));
            for (std::size_t t = 0; t < NumTanks; ++t)
            {
                keepStates (tank[t]->inHighPass, highPass[t]);
                keepStates (tank[t]->inLowPass, lowPass[t]);
                for (int j = 0; j < n; ++j)
                    driven[t][j] = springDrive (driven[t][j]);
            }
        }

        readTaps (taps, tank, driven, fromRing, chainIn, n);

        for (int j = 0; j < n; ++j)
        {
            Lanes u = chainIn[j];
            for (std::size_t s = 0; s < kNumAllpass; ++s)
            {
                const Lanes y = state[s] - gain[s] * u;
                state[s] = u + gain[s] * y;
                u = y;
            }
            chainOut[j] = u;
        }

        for (std::size_t l = 0; l < numLanes; ++l)
        {
            SpringLine& line = *taps[l].line;
            float* const ring = line.buffer.data();
            const int ringSize = taps[l].ringSize;
            int w = line.writeIndex;
            for (int j = 0; j < n; ++j)
            {
                ring[w] = chainOut[j][l];
                w = w + 1 == ringSize ? 0 : w + 1;
            }
            line.writeIndex = w;
        }

        {
            Biquad highPass[NumTanks], lowPass[NumTanks];
            for (std::size_t t = 0; t < NumTanks; ++t)
            {
                highPass[t] = tank[t]->outHighPass;
                lowPass[t] = tank[t]->outLowPass;
            }
            for (int j = 0; j < n; ++j)
            {
                for (std::size_t t = 0; t < NumTanks; ++t)
                {
                    float sum = 0.0f;
                    for (std::size_t k = 0; k < linesPerTank; ++k)
                        sum += fromRing[t * linesPerTank + k][j];
                    outputs[t][first + j] = lowPass[t].process (highPass[t].process (kOutputGain * sum));
                }
            }
            for (std::size_t t = 0; t < NumTanks; ++t)
            {
                keepStates (tank[t]->outHighPass, highPass[t]);
                keepStates (tank[t]->outLowPass, lowPass[t]);
            }
        }
    }

    for (std::size_t l = 0; l < numLanes; ++l)
        taps[l].putBack();
    for (std::size_t t = 0; t < NumTanks; ++t)
        for (std::size_t s = 0; s < kNumAllpass; ++s)
            for (std::size_t k = 0; k < linesPerTank; ++k)
                tank[t]->allpass[s][k] = state[s][t * linesPerTank + k];
}

float SpringReverb::process (float input) noexcept
{
    float output = 0.0f;
    processBlock (&input, &output, 1);
    return output;
}

void SpringReverb::processPair (SpringReverb& a, SpringReverb& b, float inputA, float inputB, float& outputA, float& outputB) noexcept
{
    processPairBlock (a, b, &inputA, &inputB, &outputA, &outputB, 1);
}

void SpringReverb::processBlock (const float* input, float* output, int numSamples) noexcept
{
    SpringReverb* const tanks[1] { this };
    const float* const inputs[1] { input };
    float* const outputs[1] { output };
    runTanks (tanks, inputs, outputs, numSamples);
}

void SpringReverb::processPairBlock (SpringReverb& a, SpringReverb& b, const float* inputA, const float* inputB,
                                     float* outputA, float* outputB, int numSamples) noexcept
{
    SpringReverb* const tanks[2] { &a, &b };
    const float* const inputs[2] { inputA, inputB };
    float* const outputs[2] { outputA, outputB };
    runTanks (tanks, inputs, outputs, numSamples);
}

} // namespace keloecho

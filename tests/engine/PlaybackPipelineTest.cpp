#include "engine/PlaybackPipeline.h"
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace keloecho;

namespace
{
    std::uint32_t bitsOf (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    // Every section of its own shape and corner, unlike the other voice's, with states
    // already moving, so that a lane mixed up or run once too often shows.
    EchoVoice makeVoice (int which)
    {
        EchoVoice v;
        const BiquadShape shapes[] { BiquadShape::lowPass, BiquadShape::highPass, BiquadShape::peaking, BiquadShape::lowShelf,
                                     BiquadShape::highShelf };
        for (int k = 0; k < kNumVoiceSections; ++k)
        {
            Biquad& b = v.biquads[k];
            designBiquad (b, shapes[(k + which) % 5], 120.0 * (k + 1) + 700.0 * which, 0.6 + 0.1 * k, 3.0 * (k - 3), 48000.0);
            b.z1 = 0.01f * (float) (k + 1) * (which == 0 ? 1.0f : -1.0f);
            b.z2 = -0.004f * (float) (k + 2);
        }
        return v;
    }

    // The sections one after the other, as the engine ran them before the pipeline.
    float playPlain (EchoVoice& v, float x)
    {
        for (int section : EchoVoice::kPlaybackOrder)
            x = v.biquads[section].process (x);
        return x;
    }

    // Runs of n samples, one after another, through the pipeline and through the plain
    // sections: the same bits out, and the same states after each run.
    template <int Voices>
    void expectPlainResults (int n)
    {
        EchoVoice piped[2] { makeVoice (0), makeVoice (1) };
        EchoVoice plain[2] { piped[0], piped[1] };
        XorShift32 rng;
        rng.seed (XorShift32::kDefaultSeed + (std::uint32_t) n);

        for (int run = 0; run < 3; ++run)
        {
            std::vector<float> in ((std::size_t) (n * Voices)), out (in.size(), -99.0f);
            for (auto& x : in)
                x = 0.5f * (float) rng.next();

            PlaybackPipeline<Voices>::run (piped, in.data(), out.data(), n);

            for (int j = 0; j < n * Voices; ++j)
            {
                const float expected = playPlain (plain[j % Voices], in[(std::size_t) j]);
                ASSERT_EQ (bitsOf (out[(std::size_t) j]), bitsOf (expected))
                    << Voices << " voice(s), runs of " << n << ", run " << run << ", sample " << j / Voices << ", voice " << j % Voices;
            }
            for (int v = 0; v < 2; ++v)
                for (int k = 0; k < kNumVoiceSections; ++k)
                {
                    ASSERT_EQ (bitsOf (piped[v].biquads[k].z1), bitsOf (plain[v].biquads[k].z1))
                        << Voices << " voice(s), runs of " << n << ", run " << run << ", voice " << v << ", section " << k;
                    ASSERT_EQ (bitsOf (piped[v].biquads[k].z2), bitsOf (plain[v].biquads[k].z2))
                        << Voices << " voice(s), runs of " << n << ", run " << run << ", voice " << v << ", section " << k;
                }
        }
    }
}

// Lengths shorter than the pipeline is deep, odd ones, and the longest chunk.
TEST (PlaybackPipeline, MatchesTheSectionsRunOneAfterTheOtherForEveryRunLength)
{
    for (int n = 1; n <= 64; ++n)
    {
        expectPlainResults<1> (n);
        expectPlainResults<2> (n);
        if (HasFatalFailure())
            return;
    }
}

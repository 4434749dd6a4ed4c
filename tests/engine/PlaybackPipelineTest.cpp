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

// The sections kept in the pipeline's lanes from run to run: each voice's states go on
// where that voice last ran through one voice's runs, two voices' runs, a redesign and a
// reset, and come back to the voices bit for bit. After the playback sections, the output
// high-passes on a mix and the record high-passes on the playback run side by side as the
// engine runs them: a mono run leaves the right output's state, one voice the second record
// high-pass's. Some one-voice runs take their input as two runs to be summed, as the engine's
// hiss and head sum.
TEST (PlaybackPipeline, KeptSectionsGoOnLikeTheVoicesOwnThroughSwitchesRedesignsAndResets)
{
    enum Between { nothing, redesign, reset };
    struct Run
    {
        int voices, n;
        Between before;
        bool mono = false, summed = false;
    };
    const Run runs[] { { 1, 16, nothing, false, true }, { 1, 64, nothing, true }, { 2, 16, nothing }, { 2, 5, nothing },
                       { 1, 3, nothing },           { 1, 40, redesign, false, true }, { 2, 64, nothing }, { 2, 16, redesign },
                       { 1, 16, reset, true },      { 1, 1, nothing, false, true }, { 2, 7, nothing }, { 1, 9, nothing, true, true },
                       { 2, 64, reset },            { 1, 64, nothing, false, true }, { 1, 64, nothing } };

    EchoVoice piped[2] { makeVoice (0), makeVoice (1) };
    EchoVoice plain[2] { piped[0], piped[1] };
    PlaybackSections kept;
    XorShift32 rng;
    rng.seed (XorShift32::kDefaultSeed);

    int index = 0;
    for (const Run& r : runs)
    {
        SCOPED_TRACE (testing::Message() << "run " << index++ << ": " << r.voices << " voice(s), " << r.n << " samples"
                                         << (r.mono ? ", mono" : "") << (r.summed ? ", summed" : ""));
        if (r.before == redesign)
        {
            // The engine hands the states back before it designs the voices anew.
            kept.handBack (piped);
            for (EchoVoice* v : { &piped[0], &piped[1], &plain[0], &plain[1] })
            {
                designBiquad (v->biquads[kBass], BiquadShape::lowShelf, 180.0 + 40.0 * index, 1.0, 4.5, 48000.0);
                designBiquad (v->biquads[kOutputHighPass], BiquadShape::highPass, 10.0 + index, 0.7, 0.0, 48000.0);
            }
        }
        if (r.before == reset)
        {
            for (int v = 0; v < 2; ++v)
            {
                piped[v].reset();
                plain[v].reset();
            }
            kept.forget();
        }

        std::vector<float> in ((std::size_t) (r.n * r.voices)), plus (in.size(), 0.0f), out (in.size(), -99.0f);
        for (auto& x : in)
            x = 0.5f * (float) rng.next();
        if (r.summed)
            for (auto& x : plus)
                x = 0.01f * (float) rng.next();
        if (r.summed)
            kept.run (piped, in.data(), plus.data(), out.data(), r.n);
        else if (r.voices == 1)
            kept.run<1> (piped, in.data(), out.data(), r.n);
        else
            kept.run<2> (piped, in.data(), out.data(), r.n);

        for (int j = 0; j < r.n * r.voices; ++j)
        {
            const float x = r.summed ? in[(std::size_t) j] + plus[(std::size_t) j] : in[(std::size_t) j];
            ASSERT_EQ (bitsOf (out[(std::size_t) j]), bitsOf (playPlain (plain[j % r.voices], x))) << "sample " << j;
        }

        std::vector<float> mixed ((std::size_t) (2 * r.n)), filtered (mixed.size(), -99.0f), recorded (mixed.size(), -99.0f);
        for (auto& x : mixed)
            x = 0.3f * (float) rng.next() + 0.1f;
        auto recordedOut = [&] (int k, float left, float right) {
            recorded[(std::size_t) (2 * k)] = left;
            recorded[(std::size_t) (2 * k + 1)] = right;
        };
        if (r.voices == 2)
            kept.runHighPasses<2, false> (piped, mixed.data(), out.data(), filtered.data(), r.n, recordedOut);
        else if (r.mono)
            kept.runHighPasses<1, true> (piped, mixed.data(), out.data(), filtered.data(), r.n, recordedOut);
        else
            kept.runHighPasses<1, false> (piped, mixed.data(), out.data(), filtered.data(), r.n, recordedOut);

        for (int j = 0; j < r.n; ++j)
        {
            for (int side = 0; side < (r.mono ? 1 : 2); ++side)
            {
                const auto at = (std::size_t) (2 * j + side);
                ASSERT_EQ (bitsOf (filtered[at]), bitsOf (plain[side].biquads[kOutputHighPass].process (mixed[at])))
                    << "output sample " << j << ", side " << side;
            }
            const float left = plain[0].biquads[kRecordHighPass].process (out[(std::size_t) (j * r.voices)]);
            const float right = r.voices == 2 ? plain[1].biquads[kRecordHighPass].process (out[(std::size_t) (2 * j + 1)]) : left;
            ASSERT_EQ (bitsOf (recorded[(std::size_t) (2 * j)]), bitsOf (left)) << "recorded sample " << j << ", left";
            ASSERT_EQ (bitsOf (recorded[(std::size_t) (2 * j + 1)]), bitsOf (right)) << "recorded sample " << j << ", right";
        }
    }

    kept.handBack (piped);
    for (int v = 0; v < 2; ++v)
        for (int k = 0; k < kNumVoiceSections; ++k)
        {
            EXPECT_EQ (bitsOf (piped[v].biquads[k].z1), bitsOf (plain[v].biquads[k].z1)) << "voice " << v << ", section " << k;
            EXPECT_EQ (bitsOf (piped[v].biquads[k].z2), bitsOf (plain[v].biquads[k].z2)) << "voice " << v << ", section " << k;
        }
}

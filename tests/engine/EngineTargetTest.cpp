// The engine's builds: which one runs, and that they render the same bits, also where one
// takes over an engine from the other between blocks.

#include "EngineTestSupport.h"
#include "engine/EngineTarget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace keloecho;
using namespace kelotest;

namespace
{
    // Asks the processor directly, independently of the engine's own detection, so that the two
    // can be compared. With other compilers or processors the answer is false, and the tests then
    // expect the AVX2 build to be unavailable.
    bool processorHasAvx2()
    {
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2");
#else
        return false;
#endif
    }

    // Puts back the build that was chosen before.
    struct ChosenTargetScope
    {
        // The choice is made without naming an engine, so it outlives the test that makes it. It
        // is read here on construction and restored by the destructor, also when a failed ASSERT
        // leaves the test early; otherwise the test of the default choice could see a leftover.
        EngineTarget before = engineTarget();
        ~ChosenTargetScope() { useEngineTarget (before); }
    };

    // Which build runs each block.
    enum class Runs
    {
        baselineOnly,
        avx2Only,
        takingTurns   // AVX2 on even blocks, the baseline on odd ones
    };

    struct Render
    {
        Stereo out;
        Readouts readouts;
    };

    struct Case
    {
        std::string name;
        std::function<void (EngineParams&)> setUp;
        double sampleRate;
        int blockSize;
        // When false, the engine gets one channel and a null right pointer, so the right signal
        // keeps its input samples.
        bool stereo;
    };

    // Plucked tones with a little noise, and a new mode, repeat rate and reverb now and then,
    // so that the block set-up and the filter design run in both builds.
    Render renderWith (const Case& c, Runs runs)
    {
        const std::size_t length = (std::size_t) (2.5 * c.sampleRate);
        Stereo signal (length);
        std::uint32_t noise = 12345;
        for (std::size_t i = 0; i < length; ++i)
        {
            // Unsigned arithmetic wraps at 2^32, so the noise is the same sequence in each render.
            // Scaled by about 2^-32 and centred, it stays within +-0.005.
            noise = noise * 1664525u + 1013904223u;
            const double t = (double) i / c.sampleRate;
            // The envelope restarts at 0.3 every 0.4 s and has decayed to about 0.027 by the next
            // pluck.
            const double pluck = 0.3 * std::exp (-6.0 * std::fmod (t, 0.4));
            const float white = 0.01f * ((float) noise * 2.3283064e-10f - 0.5f);
            signal.left[i] = (float) (pluck * std::sin (2.0 * kPi * 220.0 * t)) + white;
            signal.right[i] = (float) (pluck * std::sin (2.0 * kPi * 330.0 * t)) - white;
        }

        auto engine = makeEngine (c.sampleRate, c.setUp);
        const std::size_t changeEvery = (std::size_t) (0.6 * c.sampleRate);
        int block = 0;
        render (*engine, signal, c.blockSize, c.stereo, [&] (std::size_t start) {
            // True for the one block that reaches or crosses a multiple of changeEvery. At 48 kHz
            // that is every 28800 samples: with blocks of 256, the block from 28672 to 28928 makes
            // the first change. Both builds see the changes at the same blocks, as the comparison
            // needs.
            if (start / changeEvery != (start + (std::size_t) c.blockSize) / changeEvery)
            {
                EngineParams& p = engine->params;
                // Steps through modes 1 to 12 and wraps, so 11 is followed by 12 and then 1.
                p.mode = p.mode % 12 + 1;
                p.repeatRate = 10.0f - p.repeatRate;
                p.reverbVol = p.reverbVol > 5.0f ? 2.0f : 9.0f;
            }
            const bool avx2 = runs == Runs::avx2Only || (runs == Runs::takingTurns && block % 2 == 0);
            // Chosen before the block is processed, while the engine keeps its state, so taking
            // turns hands delay line and filters from one build to the other. The last choice
            // stays in force on return; the caller's ChosenTargetScope undoes it.
            useEngineTarget (avx2 ? EngineTarget::avx2 : EngineTarget::baseline);
            ++block;
        });
        // The signal was processed in place and now holds the output; the readouts are those left
        // by the last block.
        return { signal, engine->readouts };
    }

    bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {
        // Comparing bytes tells 0.0 from -0.0 and accepts equal NaNs, unlike ==. The size check
        // comes first so that memcmp stays inside both buffers.
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }

    void expectSameReadouts (const Readouts& a, const Readouts& b)
    {
        // Fields are compared one by one, without tolerance, so padding in Readouts has no say. A
        // new readout has to be added here to be covered.
        EXPECT_EQ (0, std::memcmp (a.meterLevels, b.meterLevels, sizeof (a.meterLevels)));
        EXPECT_EQ (a.recordLevel, b.recordLevel);
        EXPECT_EQ (a.peakFlag, b.peakFlag);
        EXPECT_EQ (a.tapeSpeed, b.tapeSpeed);
        EXPECT_EQ (a.repeatMs, b.repeatMs);
        EXPECT_EQ (a.syncNoteIndex, b.syncNoteIndex);
    }
}

TEST (EngineTargets, theBestAvailableBuildRunsUnlessTheEnvironmentAsksForTheBaseline)
{
    const char* const asked = std::getenv ("KELO_ENGINE_TARGET");
    // Only the exact word counts; another value, or none, leaves AVX2 as the first choice.
    const bool baselineAsked = asked != nullptr && std::strcmp (asked, "baseline") == 0;
    const bool avx2Built = engineBuildFacts (EngineTarget::avx2).built;

    EXPECT_EQ (engineTargetAvailable (EngineTarget::avx2), avx2Built && processorHasAvx2());
    EXPECT_TRUE (engineTargetAvailable (EngineTarget::baseline));
    const bool avx2Expected = avx2Built && processorHasAvx2() && ! baselineAsked;
    EXPECT_EQ (engineTarget(), avx2Expected ? EngineTarget::avx2 : EngineTarget::baseline);
}

TEST (EngineTargets, aBuildThatCannotRunGivesTheBaseline)
{
    const ChosenTargetScope scope;
    // AVX2 comes twice so that it is also requested after the baseline has been selected.
    for (const EngineTarget target : { EngineTarget::avx2, EngineTarget::baseline, EngineTarget::avx2 })
    {
        useEngineTarget (target);
        EXPECT_EQ (engineTarget(), engineTargetAvailable (target) ? target : EngineTarget::baseline);
    }
}

TEST (EngineTargets, theAvx2BuildUsesAvx2WithoutFusedMultiplyAddAndLaysTheEngineOutAlike)
{
    const EngineBuildFacts baseline = engineBuildFacts (EngineTarget::baseline);
    const EngineBuildFacts avx2 = engineBuildFacts (EngineTarget::avx2);
    ASSERT_TRUE (baseline.built);
    EXPECT_FALSE (baseline.fusedMultiplyAdd);
    if (! avx2.built)
        GTEST_SKIP() << "this build has no AVX2 copy of the engine";

    EXPECT_TRUE (avx2.avx2);
    // A fused multiply-add rounds once where separate operations round twice, which would change
    // the output bits.
    EXPECT_FALSE (avx2.fusedMultiplyAdd);
    // Both builds work on the same engine object, so its types must have the same sizes in each.
    for (int i = 0; i < EngineBuildFacts::kSizes; ++i)
        EXPECT_EQ (avx2.sizes[i], baseline.sizes[i]) << "size " << i;
}

TEST (EngineTargets, bothBuildsRenderTheSameBitsAndTakeOverEachOthersEngines)
{
    if (! engineTargetAvailable (EngineTarget::avx2))
        GTEST_SKIP() << "no AVX2 build, or a processor without AVX2";

    const ChosenTargetScope scope;
    const Case cases[] {
        { "defaults, blocks of 256", {}, 48000.0, 256, true },
        { "heavy DUAL, blocks of 16", heavy, 48000.0, 16, true },
        { "heavy at 96 kHz, mono blocks of 1000", heavy, 96000.0, 1000, false },
        { "MIC input, worn tape, blocks of 77 at 44.1 kHz",
          [] (EngineParams& p) {
              p.input = 0;
              p.micVol = 8.0f;
              p.condition = 7.0f;
              p.lfoDepth = 6.0f;
              p.lfoWave = 2;
          },
          44100.0, 77, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        const Render baseline = renderWith (c, Runs::baselineOnly);
        // Two silent renders, or two full of the same NaNs, would also match bit for bit; these
        // checks rule that out before the comparison.
        ASSERT_GT (peakOf (baseline.out.left), 0.01f);
        ASSERT_TRUE (allFinite (baseline.out.left) && allFinite (baseline.out.right));
        for (const Runs runs : { Runs::avx2Only, Runs::takingTurns })
        {
            SCOPED_TRACE (runs == Runs::avx2Only ? "AVX2 only" : "taking turns");
            const Render other = renderWith (c, runs);
            EXPECT_TRUE (sameBits (other.out.left, baseline.out.left));
            EXPECT_TRUE (sameBits (other.out.right, baseline.out.right));
            expectSameReadouts (other.readouts, baseline.readouts);
        }
    }
}

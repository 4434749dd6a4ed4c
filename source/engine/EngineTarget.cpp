#include "EngineTarget.h"

#include "EchoEngine.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

// With KELO_ENGINE_AVX2 the build compiles every source of the engine a second time, with
// AVX2 but without FMA or contraction, so that each operation rounds exactly as in the
// baseline build, and with the namespace renamed to keloecho_avx2 on the command line: no
// inline function or template of one build can then stand in for the other's at link time
// (cmake/PrivateEngineCopy.cmake renames the standard library's that the copy instantiates,
// and refuses any other symbol it shares). The baseline EchoEngine::process hands its engine
// to the copy's runBlock as a plain address. Both classes come from the same tokens with the
// same ABI and no member depends on the instruction set, so they have the same layout
// (engineBuildFacts lets a test compare it); the copy is compiled without LTO and is only
// reached through that out-of-line call, so no optimiser ever sees both types at once.

namespace keloecho
{

namespace
{
    void describeThisBuild (EngineBuildFacts& facts) noexcept
    {
        facts.built = true;
#if defined(__AVX2__)
        facts.avx2 = true;
#endif
#if defined(__FMA__) || defined(__FMA4__)
        facts.fusedMultiplyAdd = true;
#endif
        const std::size_t sizes[EngineBuildFacts::kSizes] { sizeof (EchoEngine), alignof (EchoEngine),
            sizeof (EngineParams), sizeof (Readouts), sizeof (Tape), sizeof (SpringReverb), sizeof (EchoVoice),
            sizeof (PlaybackSections), sizeof (TapeTransport), sizeof (SmoothedGains), sizeof (TapeDropouts),
            sizeof (XorShift32) };
        std::memcpy (facts.sizes, sizes, sizeof (sizes));
    }
}

#if KELO_ENGINE_AVX2_COPY

// The copy's entries, in namespace keloecho_avx2, with plain types only.
void runBlockOnAvx2 (void* engine, float* samplesL, float* samplesR, int numSamples, int numChannels) noexcept
{
    static_cast<EchoEngine*> (engine)->runBlock (samplesL, samplesR, numSamples, numChannels);
}

void describeAvx2Build (bool& avx2, bool& fusedMultiplyAdd, std::size_t* sizes) noexcept
{
    EngineBuildFacts facts;
    describeThisBuild (facts);
    avx2 = facts.avx2;
    fusedMultiplyAdd = facts.fusedMultiplyAdd;
    std::memcpy (sizes, facts.sizes, sizeof (facts.sizes));
}

} // namespace keloecho

#else

} // namespace keloecho

 #if KELO_ENGINE_AVX2
namespace keloecho_avx2
{
void runBlockOnAvx2 (void* engine, float* samplesL, float* samplesR, int numSamples, int numChannels) noexcept;
void describeAvx2Build (bool& avx2, bool& fusedMultiplyAdd, std::size_t* sizes) noexcept;
} // namespace keloecho_avx2
 #endif

namespace keloecho
{

namespace
{
    constexpr int kNotChosen = -1;
    std::atomic<int> chosenTarget { kNotChosen };

    EngineTarget bestTarget() noexcept
    {
        const char* const asked = std::getenv ("KELO_ENGINE_TARGET");
        if (asked != nullptr && std::strcmp (asked, "baseline") == 0)
            return EngineTarget::baseline;
        return engineTargetAvailable (EngineTarget::avx2) ? EngineTarget::avx2 : EngineTarget::baseline;
    }
}

bool engineTargetAvailable (EngineTarget target) noexcept
{
    if (target == EngineTarget::baseline)
        return true;
 #if KELO_ENGINE_AVX2
    // Also false where the system does not save the AVX registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
 #else
    return false;
 #endif
}

EngineTarget engineTarget() noexcept
{
    int target = chosenTarget.load (std::memory_order_relaxed);
    if (target == kNotChosen)
    {
        const int best = (int) bestTarget();
        // A choice made meanwhile by useEngineTarget stands.
        target = chosenTarget.compare_exchange_strong (target, best, std::memory_order_relaxed) ? best : target;
    }
    return (EngineTarget) target;
}

void useEngineTarget (EngineTarget target) noexcept
{
    chosenTarget.store ((int) (engineTargetAvailable (target) ? target : EngineTarget::baseline), std::memory_order_relaxed);
}

EngineBuildFacts engineBuildFacts (EngineTarget target) noexcept
{
    EngineBuildFacts facts;
    if (target == EngineTarget::baseline)
    {
        describeThisBuild (facts);
        return facts;
    }
 #if KELO_ENGINE_AVX2
    facts.built = true;
    keloecho_avx2::describeAvx2Build (facts.avx2, facts.fusedMultiplyAdd, facts.sizes);
 #endif
    return facts;
}

void EchoEngine::process (float* samplesL, float* samplesR, int numSamples, int numChannels) noexcept
{
 #if KELO_ENGINE_AVX2
    // The choice made, a load and a jump: nothing of the call is kept on the stack.
    const int chosen = chosenTarget.load (std::memory_order_relaxed);
    if ((chosen == kNotChosen ? engineTarget() : (EngineTarget) chosen) == EngineTarget::avx2)
    {
        keloecho_avx2::runBlockOnAvx2 (this, samplesL, samplesR, numSamples, numChannels);
        return;
    }
 #endif
    runBlock (samplesL, samplesR, numSamples, numChannels);
}

} // namespace keloecho

#endif

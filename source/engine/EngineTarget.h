#pragma once

#include <cstddef>

// Set by the build where it compiles the engine a second time for processors with AVX2.
#ifndef KELO_ENGINE_AVX2
 #define KELO_ENGINE_AVX2 0
#endif

namespace keloecho
{

// The builds of the engine that EchoEngine::process can run: the baseline one, for every
// processor the plug-in runs on, and on x86-64 with GCC or Clang a second one compiled for
// AVX2. Both round every operation alike, so they give the same output bit for bit.
enum class EngineTarget
{
    baseline,
    avx2
};

// Whether the build is in the library and the processor can run it.
bool engineTargetAvailable (EngineTarget target) noexcept;

// The build EchoEngine::process runs: AVX2 where it is available, unless the environment
// variable KELO_ENGINE_TARGET was "baseline" when this was first asked, or useEngineTarget
// chose otherwise.
EngineTarget engineTarget() noexcept;

// Chooses the build for every engine from the next block on (tests and measurements);
// one that is not available gives the baseline.
void useEngineTarget (EngineTarget target) noexcept;

// What a build was compiled for, and the sizes it gives the engine and its parts, which
// must be the same in every build, as one build may take over an engine from the other.
struct EngineBuildFacts
{
    static constexpr int kSizes = 12;

    bool built = false;
    bool avx2 = false;
    bool fusedMultiplyAdd = false;
    std::size_t sizes[kSizes] {};
};

EngineBuildFacts engineBuildFacts (EngineTarget target) noexcept;

} // namespace keloecho

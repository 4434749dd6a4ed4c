// The AVX2 build of the engine has no process of its own: the baseline build's hands it
// its blocks. For the unit tests that run on this build alone, process goes straight there.

#include "engine/EchoEngine.h"

namespace keloecho   // keloecho_avx2 on this binary's command line
{

void runBlockOnAvx2 (void* engine, float* samplesL, float* samplesR, int numSamples, int numChannels) noexcept;

void EchoEngine::process (float* samplesL, float* samplesR, int numSamples, int numChannels) noexcept
{
    runBlockOnAvx2 (this, samplesL, samplesR, numSamples, numChannels);
}

} // namespace keloecho

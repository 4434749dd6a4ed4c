#include "EchoEngine.h"

namespace keloecho
{

// Placeholder until the engine lands: passes audio through unchanged.
void EchoEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

void EchoEngine::process (float*, float*, int, int) noexcept {}

} // namespace keloecho

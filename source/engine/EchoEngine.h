#pragma once

#include "EngineParams.h"

namespace keloecho
{

// The whole tape echo: input stage, tape loop with three heads, echo voices,
// feedback, spring reverb and output stage. Processes blocks in place.
class EchoEngine
{
public:
    // Sizes the tape and the springs for the sample rate and resets every state.
    void prepare (double newSampleRate);

    // samplesR may be null; with numChannels < 2 the block is treated as mono.
    void process (float* samplesL, float* samplesR, int numSamples, int numChannels) noexcept;

    EngineParams params;
    Readouts readouts;

    double sampleRate = 48000.0;
};

} // namespace keloecho

#pragma once

#include "EchoVoice.h"
#include "EngineParams.h"
#include "Gains.h"
#include "Modes.h"
#include "Random.h"
#include "SpringReverb.h"
#include "Tape.h"
#include "ToneDesign.h"
#include "Transport.h"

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

private:
    // Everything that stays constant over one block.
    struct BlockSetup
    {
        ModeInfo mode;
        float headWeights[3];
        float wear, inputGain, drive, feedback, hiss;
        bool isMic, hasDirect, reverbOn;
        MixGains targets;
    };

    struct BlockMeasures
    {
        float inPeak[2] {}, outPeak[2] {};
        bool overload = false;
    };

    Tape tape;
    SpringReverb springA, springB;
    EchoVoice voices[2];
    XorShift32 rng;
    TapeTransport transport;
    SmoothedGains gains;
    float recordMeanSquare = 0.0f, recordCoef = 0.0f;
    int peakHold = 0;
    TapeDropouts dropouts;
    double filterKey = kNoToneKey;
    bool firstBlock = true;

    BlockSetup beginBlock() noexcept;
    void updateFilters (float wear) noexcept;
    float playChain (EchoVoice& voice, float input, float hissLevel) noexcept;
    void measureRecordLevel (float level, BlockMeasures& m) noexcept;
    void finishBlock (const BlockMeasures& m, int numSamples) noexcept;
};

} // namespace keloecho

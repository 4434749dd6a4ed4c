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

    struct BlockShape
    {
        bool mono;   // only the left side is read and written
        bool dual;   // two independent echo channels
    };

    // What the passes over one chunk of a block hand on to each other, per sample.
    static constexpr int kChunkSamples = 64;
    struct ChunkScratch
    {
        MixGains gains[kChunkSamples];
        float inL[kChunkSamples], inR[kChunkSamples];
        float yL[kChunkSamples], yR[kChunkSamples];
        float revL[kChunkSamples], revR[kChunkSamples];
        float springIn[kChunkSamples];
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
    ChunkScratch chunk;

    BlockSetup beginBlock() noexcept;
    void updateFilters (float wear) noexcept;
    template <bool MixHere>
    void runEchoLoop (float* samplesL, float* samplesR, int first, int n, const BlockSetup& b,
                      BlockShape shape, BlockMeasures& m) noexcept;
    void runSprings (int n, const BlockSetup& b, BlockShape shape) noexcept;
    float playChain (EchoVoice& voice, float input, float hissLevel) noexcept;
    void mixOutput (float* samplesL, float* samplesR, int n, const BlockSetup& b, BlockShape shape, BlockMeasures& m) noexcept;
    void mixSample (float* samplesL, float* samplesR, int j, const MixGains& g, float inL, float inR, float yL, float yR,
                    float revL, float revR, const BlockSetup& b, BlockShape shape, BlockMeasures& m) noexcept;
    void measureRecordLevel (float level, BlockMeasures& m) noexcept;
    void finishBlock (const BlockMeasures& m, int numSamples) noexcept;
};

} // namespace keloecho

#pragma once

#include "EchoVoice.h"
#include "EngineParams.h"
#include "Gains.h"
#include "LastResult.h"
#include "Modes.h"
#include "PlaybackPipeline.h"
#include "Random.h"
#include "SpringReverb.h"
#include "Tape.h"
#include "ToneDesign.h"
#include "Transport.h"

#include <cstddef>
#include <cstring>
#include <optional>

namespace keloecho
{

// The whole tape echo: input stage, tape loop with three heads, echo voices,
// feedback, spring reverb and output stage. Processes blocks in place.
class EchoEngine
{
public:
    // Sizes the tape and the springs for the sample rate and resets every state.
    void prepare (double newSampleRate);

    // samplesR may be null; with numChannels < 2 the block is treated as mono. Runs the
    // build of the engine that engineTarget() names (EngineTarget.h).
    void process (float* samplesL, float* samplesR, int numSamples, int numChannels) noexcept;

    EngineParams params;
    Readouts readouts;

    double sampleRate = 48000.0;

private:
    // The heads a block reads, in order.
    struct HeadList
    {
        int index[3] {};
        int count = 0;
        double nearest = 0.0;   // the shortest distance among them
    };

    // The list for each set of heads, bit k for head k.
    static constexpr int kHeadSets = 8;
    static constexpr HeadList headListOf (int set) noexcept;
    static const HeadList kHeadLists[kHeadSets];
    static const HeadList& headsOf (const ModeInfo& mode) noexcept
    {
        return kHeadLists[int (mode.head1) | int (mode.head2) << 1 | int (mode.head3) << 2];
    }

    // Everything that stays constant over one block.
    struct BlockSetup
    {
        ModeInfo mode;
        const HeadList* heads;   // of the mode
        float headWeights[3];
        float wear, inputGain, drive, feedback, hiss;
        bool isMic, hasDirect, reverbOn;
        MixGains targets;
    };

    struct BlockMeasures
    {
        bool overload = false;
#if KELO_PIPELINE_LANES
        // Peaks taken four samples at a time, lane by lane over the whole block, a chunk's
        // last few samples folded into the first lane, and only at the end of the block
        // folded into one value each (peaks): every value is a magnitude or zero, so the
        // largest comes out the same whatever the order. No peak is stored as a single
        // float: the block's end would then load one vector from four stores.
        FloatLanes inLanes[2], outLanes[2];

        // Cleared lane by lane: with the rest as one memset a block would start on a string store.
        BlockMeasures() noexcept { inLanes[0] = inLanes[1] = outLanes[0] = outLanes[1] = FloatLanes {}; }

        // A side's peak of a chunk's last few samples, into its lanes.
        static void fold (FloatLanes& lanes, float peak) noexcept
        {
            const FloatLanes first { peak, 0.0f, 0.0f, 0.0f };
            lanes = lanes < first ? first : lanes;
        }

        // The block's peaks: in left, in right, out left, out right.
        FloatLanes peaks() const noexcept
        {
            const auto larger = [] (FloatLanes a, FloatLanes b) noexcept { return a < b ? b : a; };
            // Left and right side by side, then inputs and outputs: lanes inL inR outL outR.
            const FloatLanes in = larger (shuffleLanes<0, 4, 1, 5> (inLanes[0], inLanes[1]), shuffleLanes<2, 6, 3, 7> (inLanes[0], inLanes[1]));
            const FloatLanes out = larger (shuffleLanes<0, 4, 1, 5> (outLanes[0], outLanes[1]), shuffleLanes<2, 6, 3, 7> (outLanes[0], outLanes[1]));
            return larger (shuffleLanes<0, 1, 4, 5> (in, out), shuffleLanes<2, 3, 6, 7> (in, out));
        }
#else
        float inPeak[2] {}, outPeak[2] {};
#endif
    };

    struct BlockShape
    {
        bool mono;   // only the left side is read and written
        bool dual;   // two independent echo channels
    };

    // A block is worked through in chunks, stage by stage over each chunk: first all that
    // does not depend on the audio (speeds, stamps, where the heads read, the random
    // draws, the gains), then the input, the head reads, the echo voices and the record
    // head, the springs and the mix. A chunk ends before any head would read what the
    // chunk itself records.
    static constexpr int kChunkSamples = 128;

    // The mix gains of a chunk's samples, one array per gain, so that the mix takes
    // four samples at a time.
    struct ChunkGains
    {
        float power[kChunkSamples], echo[kChunkSamples], reverb[kChunkSamples], output[kChunkSamples],
            send[kChunkSamples], dry[kChunkSamples];

        void store (int j, const MixGains& g) noexcept
        {
            power[j] = g.power;
            echo[j] = g.echo;
            reverb[j] = g.reverb;
            output[j] = g.output;
            send[j] = g.send;
            dry[j] = g.dry;
        }

        void fill (int n, const MixGains& g) noexcept
        {
            for (int j = 0; j < n; ++j)
                store (j, g);
        }
    };

    // Where the heads read, per head read (in order) and sample: the slot found and the
    // fraction of the way to the next.
    struct HeadReads
    {
        int slot[kChunkSamples];   // narrower than the tape's counters, which it cannot alias
        float fraction[kChunkSamples];
    };

    struct ChunkScratch
    {
        // What each sample needs that does not depend on the audio.
        ChunkGains gains;
        const ChunkGains* mix;   // the chunk's gains: `gains` while they glide
        float dropout[kChunkSamples], hissL[kChunkSamples], hissR[kChunkSamples];
        std::int64_t writeSlot[kChunkSamples];

        HeadReads heads[3];
        double newestStamp[kChunkSamples];   // of the slot written last before each sample
        double stamps[kChunkSamples];        // of the slots the chunk writes
        float inL[kChunkSamples], inR[kChunkSamples];
        float sumL[kChunkSamples], sumR[kChunkSamples];
        float yL[kChunkSamples], yR[kChunkSamples];   // yR only with two voices
        float recorded[2 * kChunkSamples];            // before the record high-pass, left and right interleaved with two voices
        float levelsSquared[kChunkSamples];           // of the record send
        float revL[kChunkSamples], revR[kChunkSamples];   // revR only with two voices
        bool springsSilent;                                 // neither is written then
        float springIn[kChunkSamples];
    };

    static constexpr float kSilence[kChunkSamples] {};

    Tape tape;
    SpringReverb springA, springB;
    EchoVoice voices[2];
    PlaybackSections playback;   // holds the playback sections' states between chunks
    XorShift32 rng;
    TapeTransport transport;
    SmoothedGains gains;
    float recordMeanSquare = 0.0f, recordCoef = 0.0f;
    int peakHold = 0;
    TapeDropouts dropouts;
    std::optional<ToneKey> filterKey;   // empty until the first design after preparing
    LastResult<ToneKey, ToneSettings> toneKeyOf;
    float filterSpeed = 0.0f;   // the speed of the last filter update
    double filterLog2Speed = 0.0;   // the transport's log2Speed filterSpeed was last checked for

    // The block set-up's library calls, for the settings they were last made for.
    LastResult<float, float, int> feedbackFor;
    LastResult<std::pair<float, float>, float> driveAndHissFor;
    LastResult<float, float, int> outputGainOf;
    LastResult<float, int, double> meterDecayFor;
    double speedReadoutsLog2Speed = 0.0;   // the transport's log2Speed the speed's readouts are for
    bool speedReadoutsMade = false;
    bool firstBlock = true;

    // The part of the block set-up that comes from the settings alone, and the settings
    // and rate it was made for.
    BlockSetup settingsSetup {};
    EngineParams settingsMadeFor;
    double settingsRate = 0.0;
    bool settingsMade = false;

    int unfollowedSamples = 0;   // written since the idle heads last followed the tape
    ChunkScratch chunk;
    // The block's measures. The stages take them and the block's set-up (settingsSetup) from
    // the engine rather than as arguments: their calls then pass everything in registers.
    BlockMeasures measures;
    // A good tape's dropout gains of 1 that the chunk's first steadyDropouts already hold
    // from earlier chunks, which need no writing again.
    int steadyDropouts = 0;

    // The gains of a chunk's samples while they sit still, and the values they were filled with.
    ChunkGains settledGains;
    MixGains settledGainsFor;
    bool settledGainsFilled = false;
    // The gains sat still in the last chunk, and settledGains holds them: with the same
    // targets and coefficients (the same settings and rate) they still do.
    bool gainsSitStill = false;

    // process in the build compiled here.
    void runBlock (float* samplesL, float* samplesR, int numSamples, int numChannels) noexcept;
    // The AVX2 build's entry (EngineTarget.cpp).
    friend void runBlockOnAvx2 (void* engine, float* samplesL, float* samplesR, int numSamples, int numChannels) noexcept;

    const BlockSetup& beginBlock() noexcept;   // the set-up stands until the next block
    BlockSetup fromSettings() noexcept;
    bool sameSettingsAsMade() const noexcept;
    void updateFilters (float wear, float speed) noexcept;
    template <bool Dual>
    void processShape (float* samplesL, float* samplesR, int numSamples, BlockShape shape) noexcept;
    template <bool Dual>
    int planChunk (ChunkScratch& __restrict c, int first, int limit, const HeadList& heads) noexcept;
    void readInput (ChunkScratch& __restrict c, const float* samplesL, const float* samplesR, int n, BlockShape shape) noexcept;
    template <bool Dual>
    void readHeads (ChunkScratch& __restrict c, int n, const HeadList& heads) noexcept;
    template <bool Dual>
    void runVoices (ChunkScratch& __restrict c, int n) noexcept;
    void runSprings (ChunkScratch& __restrict c, int n, BlockShape shape) noexcept;
    void mixOutput (const ChunkScratch& __restrict c, float* samplesL, float* samplesR, int n, BlockShape shape) noexcept;
    void followIdleHeads (const ModeInfo& mode, int numSamples) noexcept;
    void finishBlock (const BlockMeasures& m, int numSamples) noexcept;
};

} // namespace keloecho

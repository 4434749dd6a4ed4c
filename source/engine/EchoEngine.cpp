#include "EchoEngine.h"

#include "EchoLoop.h"
#include "InputStage.h"
#include "PanelLaws.h"
#include "PlaybackPipeline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <type_traits>

namespace keloecho
{

namespace
{
    constexpr std::uint32_t kSpringSeedA = 0x1234567;
    constexpr std::uint32_t kSpringSeedB = 0x7654321;

    constexpr float kRecordLevelSeconds = 0.3f;
    constexpr float kMeterReleaseSeconds = 0.25f;
    constexpr float kOverloadLevel = 0.9f;
    constexpr double kPeakHoldSeconds = 0.15;
    constexpr float kReverbTailGain = 1e-4f;

    float largerMagnitude (float peak, float x) noexcept { return std::max (peak, std::abs (x)); }

    // Whether n bytes at a and b are the same, eight at a time, without a library call.
    template <std::size_t n>
    bool sameBytes (const unsigned char* a, const unsigned char* b) noexcept
    {
        std::uint64_t differ = 0;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8)
        {
            std::uint64_t x, y;
            std::memcpy (&x, a + i, 8);
            std::memcpy (&y, b + i, 8);
            differ |= x ^ y;
        }
        return differ == 0 && std::memcmp (a + i, b + i, n - i) == 0;
    }
}

void EchoEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    tape.prepare (sampleRate);
    springA.prepare (sampleRate, kSpringSeedA);
    springB.prepare (sampleRate, kSpringSeedB);
    for (auto& v : voices)
        v.reset();
    playback.forget();
    rng.seed (XorShift32::kDefaultSeed);
    transport.reset();
    gains.reset();
    gainsSitStill = false;

    recordMeanSquare = 0.0f;
    recordCoef = onePoleCoefficient (kRecordLevelSeconds, sampleRate);
    peakHold = 0;
    dropouts.reset();

    filterKey.reset();
    firstBlock = true;
    settingsMade = false;
    speedReadoutsMade = false;
    unfollowedSamples = 0;
    steadyDropouts = 0;
}

// The block's own steps are inlined into runBlock: a short block pays no calls for them.
KELO_ALWAYS_INLINE const EchoEngine::BlockSetup& EchoEngine::beginBlock() noexcept
{
    // With the settings of the last block (the host's play position aside) and the same
    // rate, all that comes from them alone comes out as it did.
    const bool sameSettings = settingsMade && sameBits (settingsRate, sampleRate) && sameSettingsAsMade();
    if (! sameSettings)
    {
        settingsSetup = fromSettings();
        std::memcpy (&settingsMadeFor, &params, sizeof (EngineParams));
        settingsRate = sampleRate;
        settingsMade = true;
        gainsSitStill = false;
    }
    const BlockSetup& b = settingsSetup;

    transport.beginBlock (params, b.wear, sampleRate, sameSettings);
    // The filters follow the settings and the speed: with both as they were, they stand.
    // The speed is a function of log2Speed alone: with that as it was, so is the speed.
    if (! (sameSettings && sameBits (transport.log2Speed, filterLog2Speed)))
    {
        const float speed = (float) transport.smoothedSpeed();
        if (! (sameSettings && sameBits (speed, filterSpeed)))
            updateFilters (b.wear, speed);
        filterLog2Speed = transport.log2Speed;
    }
    transport.updateSpinUp (params.power);

    if (firstBlock)
    {
        transport.snapToTarget();
        gains.value = b.targets;
        gainsSitStill = false;
        firstBlock = false;
    }

    gains.setSampleRate (sampleRate);
    return b;
}

KELO_ALWAYS_INLINE bool EchoEngine::sameSettingsAsMade() const noexcept
{
    // Byte for byte: a value that compares equal with other bits (0 and -0) only costs a new set-up.
    const auto* now = reinterpret_cast<const unsigned char*> (&params);
    const auto* then = reinterpret_cast<const unsigned char*> (&settingsMadeFor);
    constexpr std::size_t position = offsetof (EngineParams, ppqPosition), afterPosition = position + sizeof (double);
    return sameBytes<position> (now, then) && sameBytes<sizeof (EngineParams) - afterPosition> (now + afterPosition, then + afterPosition);
}

EchoEngine::BlockSetup EchoEngine::fromSettings() noexcept
{
    BlockSetup b {};
    b.mode = modeInfo (params.mode);
    b.heads = &headsOf (b.mode);
    b.wear = wearFromCondition (params.condition);
    b.inputGain = inputGain (params);
    b.isMic = inputSelect (params) == kInputMic;
    b.hasDirect = inputSelect (params) != kInputPa;
    b.targets = gainTargets (params, b.mode, outputGainOf (outputGainFor, params.master, params.hml));
    b.reverbOn = b.mode.reverb;

    std::tie (b.drive, b.hiss) = driveAndHissFor (
        [] (float wear) { return std::pair<float, float> { recordDrive (wear), hissLevel (wear) }; }, b.wear);
    b.feedback = feedbackFor (feedbackGain, params.intensity, b.mode.headCount());
    b.headWeights[0] = 1.0f;
    b.headWeights[1] = head2Weight (b.wear);
    b.headWeights[2] = head3Weight (b.wear);
    return b;
}

void EchoEngine::updateFilters (float wear, float speed) noexcept
{
    filterSpeed = speed;
    const ToneSettings settings = toneSettings (params, wear, speed);
    const ToneKey key = toneKeyOf (toneKey, settings);
    if (filterKey == key)
        return;

    filterKey = key;
    playback.handBack (voices);
    designVoice (voices[0], settings, sampleRate);
    voices[1].copyDesignFrom (voices[0]);

    springA.feedback = springB.feedback = springFeedbackFor (wear);
    springA.dispersion = springB.dispersion = springDispersionFor (wear);
}

namespace
{
#if defined(__GNUC__) || defined(__clang__)
 #define KELO_VOICE_LANES 1
    // Four samples, or the two voices of DUAL side by side (SectionPair).
    typedef FloatLanes VoiceLanes;

    VoiceLanes loadLanes (const float* from) noexcept
    {
        VoiceLanes v;
        std::memcpy (&v, from, sizeof (v));
        return v;
    }

    void storeLanes (float* to, VoiceLanes v) noexcept { std::memcpy (to, &v, sizeof (v)); }

    typedef int LaneBits __attribute__ ((vector_size (16)));

    VoiceLanes magnitude (VoiceLanes x) noexcept { return (VoiceLanes) ((LaneBits) x & 0x7fffffff); }

    // Whether any lane of a mask is set.
    bool anyLane (LaneBits mask) noexcept
    {
 #if defined(__SSE2__)
        return _mm_movemask_ps ((__m128) mask) != 0;
 #else
        return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
 #endif
    }

    // std::max (peak, |x|) lane by lane.
    VoiceLanes largerMagnitudes (VoiceLanes peak, VoiceLanes x) noexcept
    {
        const VoiceLanes m = magnitude (x);
        return peak < m ? m : peak;
    }

    // finiteOrSilence lane by lane.
    VoiceLanes finiteOrSilenceLanes (VoiceLanes x) noexcept
    {
        const LaneBits exponent = (LaneBits) x & 0x7f800000;
        return (VoiceLanes) ((LaneBits) x & ~(exponent == 0x7f800000));
    }

    // x < -limit ? -limit : (x > limit ? limit : x), lane by lane.
    VoiceLanes clampLanes (VoiceLanes x, float limit) noexcept
    {
 #if defined(__SSE2__)
        // maxps and minps give their second operand where either is NaN, as the
        // comparisons do.
        return _mm_min_ps (_mm_set1_ps (limit), _mm_max_ps (_mm_set1_ps (-limit), x));
 #else
        return x < -limit ? -limit : (x > limit ? limit : x);
 #endif
    }

    // inputStage lane by lane, for finite samples.
    template <bool IsMic>
    VoiceLanes inputStageLanes (VoiceLanes x, float gain) noexcept
    {
        const VoiceLanes in = x * gain;
        if constexpr (! IsMic)
            return in;
        const VoiceLanes v = clampLanes (1.5f * in, 4.0f);
        return v * (27.0f + v * v) / (27.0f + 9.0f * v * v) / 1.2f;
    }

    // recordStage lane by lane.
    VoiceLanes recordStagePair (VoiceLanes head, VoiceLanes send, float feedback, float drive) noexcept
    {
        VoiceLanes x = head * feedback + send;
        if (drive != 1.0f)
            x = x * drive;
        x = clampLanes (x, 6.0f);
        const VoiceLanes t = x * (27.0f + x * x) / (27.0f + 9.0f * x * x);
        const VoiceLanes sat = t + 0.04f * t * t;
        return drive != 1.0f ? sat / drive : sat;
    }
#endif
}

// Everything of the chunk's samples that does not depend on the audio: sample by sample
// with every random draw in the order of the signal flow, the speed, the gains, the
// dropout gain, the hiss and the stamps of the slots the record head will fill; then,
// head by head, where each sample's read lies. Returns how many samples the chunk has:
// it ends before the first sample whose nearest head would reach a slot it records.
template <bool Dual>
int EchoEngine::planChunk (ChunkScratch& __restrict c, int first, int limit, const HeadList& heads) noexcept
{
    const BlockSetup& b = settingsSetup;
    const double* const stamp = tape.stamps.data();
    const std::int64_t firstSlot = tape.writeSlot;

    // A read whose target reaches the stamp two slots before the chunk needs a tap in it.
    const double edge = stamp[static_cast<std::size_t> (tape.slotBefore (firstSlot, 2))];
    double newest = stamp[static_cast<std::size_t> (tape.slotBefore (firstSlot, 1))];
    double position = tape.tapePosition;

    // Copies that the loop's stores cannot alias, so that they stay in registers.
    EchoVoice::Hiss hissL = voices[0].hissState(), hissR = voices[1].hissState();
    const double rate = tape.sampleRate;

    const bool anyHead = heads.count > 0;
    const double nearest = heads.nearest;
    const bool dropping = dropouts.dropsOut (b.wear);
    if (! dropping)
        dropouts.gain = 1.0f;   // as next leaves it for a good tape, sample after sample

    // Run by run: the transport's draws come first in a sample and only at the start of
    // a run, so the others' draws for the run's samples can follow it.
    auto drawHiss = [&] (int j) noexcept {
        c.hissL[j] = hissL.next (b.hiss, (float) rng.next());
        c.hissR[j] = Dual ? hissR.next (b.hiss, (float) rng.next()) : c.hissL[j];
    };

    int n = 0;
    bool more = true;   // whether the next sample can be in the chunk
    while (more && n < limit)
    {
        const int runStart = n;
        transport.run (first + n, limit - n, rng, [&] (double speed) noexcept {
            c.newestStamp[n] = newest;
            c.stamps[n] = position;
            newest = position;
            position += speed / rate;
            ++n;
            more = ! (anyHead && newest - nearest >= edge);
            return more;
        });

        if (dropping)
        {
            // A worn tape: up to a dropout decision only the hiss draws; a decision draws first.
            for (int j = runStart; j < n;)
            {
                const int quiet = dropouts.undecided (n - j);
                dropouts.glide (c.dropout + j, quiet);
                for (const int end = j + quiet; j < end; ++j)
                    drawHiss (j);
                if (j < n)
                {
                    c.dropout[j] = dropouts.next (b.wear, sampleRate, rng);
                    drawHiss (j++);
                }
            }
        }
        else
        {
            for (int j = runStart; j < n; ++j)
                drawHiss (j);
        }
    }
    if (dropping)
        steadyDropouts = 0;
    else if (n > steadyDropouts)
    {
        std::fill (c.dropout + steadyDropouts, c.dropout + n, 1.0f);
        steadyDropouts = n;
    }
    voices[0].noiseState = hissL.state;
    voices[1].noiseState = hissR.state;

    // The gains draw nothing: they glide apart from the loop, unless they sit still.
    SmoothedGains mix = gains;
    if (gainsSitStill)
        c.mix = &settledGains;
    else if (mix.settled (b.targets))
    {
        // Filled once for as long as they sit at the same values, to the bit.
        if (! (settledGainsFilled && std::memcmp (&settledGainsFor, &mix.value, sizeof (MixGains)) == 0))
        {
            settledGains.fill (kChunkSamples, mix.value);
            settledGainsFor = mix.value;
            settledGainsFilled = true;
        }
        gainsSitStill = true;
        c.mix = &settledGains;
    }
    else
    {
        for (int j = 0; j < n; ++j)
        {
            mix.step (b.targets);
            c.gains.store (j, mix.value);
        }
        gains = mix;
        c.mix = &c.gains;
    }

    // The reads see only stamps from before the chunk, which are all in place.
    tape.seekRuns (heads.index, heads.count, kHeadDistanceSeconds, c.newestStamp, n, c.heads);

    tape.nextWriteSlots (c.writeSlot, n);
    tape.stampRun (c.stamps, n, position);
    return n;
}

void EchoEngine::readInput (ChunkScratch& __restrict c, const float* samplesL, const float* samplesR, int n, BlockShape shape) noexcept
{
    const BlockSetup& b = settingsSetup;
    BlockMeasures& m = measures;
    int j = 0;
#if KELO_VOICE_LANES
    // Four samples at a time, the same operations lane by lane; the peaks stay in lanes
    // for the block. Mono and the mic are set for the block: a loop for each.
    auto lanes = [&] (auto mono, auto isMic) noexcept {
        VoiceLanes lanePeakL = m.inLanes[0], lanePeakR = m.inLanes[1];
        for (; j + 4 <= n; j += 4)
        {
            const VoiceLanes xL = finiteOrSilenceLanes (loadLanes (samplesL + j));
            const VoiceLanes xR = decltype (mono)::value ? xL : finiteOrSilenceLanes (loadLanes (samplesR + j));
            lanePeakL = largerMagnitudes (lanePeakL, xL);
            lanePeakR = largerMagnitudes (lanePeakR, xR);
            storeLanes (c.inL + j, inputStageLanes<decltype (isMic)::value> (xL, b.inputGain));
            storeLanes (c.inR + j, inputStageLanes<decltype (isMic)::value> (xR, b.inputGain));
        }
        m.inLanes[0] = lanePeakL;
        m.inLanes[1] = lanePeakR;
    };
    if (shape.mono)
        b.isMic ? lanes (std::true_type {}, std::true_type {}) : lanes (std::true_type {}, std::false_type {});
    else
        b.isMic ? lanes (std::false_type {}, std::true_type {}) : lanes (std::false_type {}, std::false_type {});
    if (j == n)
        return;
    float peakL = 0.0f, peakR = 0.0f;
#else
    float peakL = m.inPeak[0], peakR = m.inPeak[1];
#endif
    for (; j < n; ++j)
    {
        const float xL = finiteOrSilence (samplesL[j]);
        const float xR = shape.mono ? xL : finiteOrSilence (samplesR[j]);
        peakL = largerMagnitude (peakL, xL);
        peakR = largerMagnitude (peakR, xR);
        c.inL[j] = inputStage (xL, b.inputGain, b.isMic);
        c.inR[j] = inputStage (xR, b.inputGain, b.isMic);
    }
#if KELO_VOICE_LANES
    BlockMeasures::fold (m.inLanes[0], peakL);
    BlockMeasures::fold (m.inLanes[1], peakR);
#else
    m.inPeak[0] = peakL;
    m.inPeak[1] = peakR;
#endif
}

// The head sums times the dropout gain, all heads in one pass. In SINGLE only the left track
// is heard: both tracks hold the same.
template <bool Dual>
void EchoEngine::readHeads (ChunkScratch& __restrict c, int n, const HeadList& heads) noexcept
{
    const BlockSetup& b = settingsSetup;
    // A pass for each number of heads, whose loops over them unroll: their reads' places
    // and weights then stay in registers.
    auto sum = [&] (auto count) noexcept {
        constexpr int kHeads = decltype (count)::value;
        const int* slots[3] {};
        const float* fractions[3] {};
        float weights[3] {};
        for (int k = 0; k < kHeads; ++k)
        {
            slots[k] = c.heads[k].slot;
            fractions[k] = c.heads[k].fraction;
            weights[k] = b.headWeights[heads.index[k]];
        }
        tape.sumReads<Dual> (tape.leftTrack.data(), tape.rightTrack.data(), slots, fractions, weights, kHeads, c.dropout,
                             c.sumL, c.sumR, n);
    };
    switch (heads.count)
    {
        case 1: sum (std::integral_constant<int, 1> {}); break;
        case 2: sum (std::integral_constant<int, 2> {}); break;
        case 3: sum (std::integral_constant<int, 3> {}); break;
        default: sum (std::integral_constant<int, 0> {}); break;
    }
}

// The echo voices and the record head: hiss and playback filters on the head sums, the
// record send with its level and the record curve; the record high-pass, the level follower
// and the tape's new slots follow in mixOutput. The playback sections run as a pipeline
// over the chunk, the record curve four samples at a time.
template <bool Dual>
void EchoEngine::runVoices (ChunkScratch& __restrict c, int n) noexcept
{
    const BlockSetup& b = settingsSetup;
    BlockMeasures& m = measures;
    if (n <= 0)
        return;

    constexpr int voiceCount = Dual ? 2 : 1;
    // Per sample, left and right interleaved in DUAL.
    float played[kChunkSamples * voiceCount], echoes[kChunkSamples * voiceCount];
    float* const recorded = c.recorded;
    float* const levelsSquared = c.levelsSquared;

    if constexpr (Dual)
    {
        for (int j = 0; j < n; ++j)
        {
            played[j * 2] = c.hissL[j] + c.sumL[j];
            played[j * 2 + 1] = c.hissR[j] + c.sumR[j];
        }
        playback.run<2> (voices, played, echoes, n);
    }
    else
    {
        // One voice sums its hiss and head sum as they enter the sections.
        playback.run (voices, c.hissL, c.sumL, c.yL, n);
    }

    bool overload = m.overload;
    int j = 0;
#if KELO_VOICE_LANES
    LaneBits over {};
    for (; j + 4 <= n; j += 4)
    {
        const VoiceLanes send = loadLanes (c.mix->send + j);
        const VoiceLanes inL = loadLanes (c.inL + j), inR = loadLanes (c.inR + j);
        VoiceLanes level;
        if (Dual)
        {
            const VoiceLanes first = loadLanes (echoes + 2 * j), second = loadLanes (echoes + 2 * j + 4);
            const VoiceLanes yL = shuffleLanes<0, 2, 4, 6> (first, second);
            const VoiceLanes yR = shuffleLanes<1, 3, 5, 7> (first, second);
            storeLanes (c.yL + j, yL);
            storeLanes (c.yR + j, yR);
            const VoiceLanes sendL = send * inL, sendR = send * inR;
            level = largerMagnitudes (magnitude (sendL), sendR);
            const VoiceLanes rL = recordStagePair (yL, sendL, b.feedback, b.drive);
            const VoiceLanes rR = recordStagePair (yR, sendR, b.feedback, b.drive);
            storeLanes (recorded + 2 * j, shuffleLanes<0, 4, 1, 5> (rL, rR));
            storeLanes (recorded + 2 * j + 4, shuffleLanes<2, 6, 3, 7> (rL, rR));
        }
        else
        {
            const VoiceLanes y = loadLanes (c.yL + j);
            const VoiceLanes sendMono = send * ((inL + inR) * 0.5f);
            level = magnitude (sendMono);
            storeLanes (recorded + j, recordStagePair (y, sendMono, b.feedback, b.drive));
        }
        storeLanes (levelsSquared + j, level * level);
        over |= level > kOverloadLevel;
    }
    overload = overload || anyLane (over);
#endif
    for (; j < n; ++j)
    {
        const float send = c.mix->send[j];
        float level;
        if (Dual)
        {
            const float yL = echoes[2 * j], yR = echoes[2 * j + 1];
            c.yL[j] = yL;
            c.yR[j] = yR;
            const float sendL = send * c.inL[j];
            const float sendR = send * c.inR[j];
            level = std::max (std::abs (sendL), std::abs (sendR));
            recorded[2 * j] = recordStage (yL, sendL, b.feedback, b.drive);
            recorded[2 * j + 1] = recordStage (yR, sendR, b.feedback, b.drive);
        }
        else
        {
            const float y = c.yL[j];
            const float sendMono = send * ((c.inL[j] + c.inR[j]) * 0.5f);
            level = std::abs (sendMono);
            recorded[j] = recordStage (y, sendMono, b.feedback, b.drive);
        }
        levelsSquared[j] = level * level;
        overload = overload || level > kOverloadLevel;
    }
    m.overload = overload;
}

// The springs run while the mode has the reverb or its gain is still fading out; the caller
// skips a chunk they rest all through (springsSilent).
void EchoEngine::runSprings (ChunkScratch& __restrict c, int n, BlockShape shape) noexcept
{
    const BlockSetup& b = settingsSetup;
    int j = 0;
    while (j < n)
    {
        int end = j;
        while (end < n && (b.reverbOn || c.mix->reverb[end] > kReverbTailGain))
            ++end;

        if (end > j)
        {
            if (shape.dual)
            {
                SpringReverb::processPairBlock (springA, springB, c.inL + j, c.inR + j, c.revL + j, c.revR + j, end - j);
            }
            else
            {
                for (int k = j; k < end; ++k)
                    c.springIn[k] = (c.inL[k] + c.inR[k]) * 0.5f;
                springA.processBlock (c.springIn + j, c.revL + j, end - j);
            }
            j = end;
        }
        else
        {
            c.revL[j] = c.revR[j] = 0.0f;
            ++j;
        }
    }
}

namespace
{
    // One side's mix of sample j; d is the direct signal, or silence without it.
    template <typename Gains>
    float mixOne (const Gains& g, int j, float d, float y, float rev) noexcept
    {
        return ((d * g.dry[j] + y * g.echo[j]) + rev * g.reverb[j]) * g.output[j] * g.power[j];
    }
}

// The mix, then the output high-passes beside the record high-passes, whose samples go to
// the tape with the record level, then the outputs and their peaks.
void EchoEngine::mixOutput (const ChunkScratch& __restrict c, float* samplesL, float* samplesR, int n, BlockShape shape) noexcept
{
    const BlockSetup& b = settingsSetup;
    BlockMeasures& m = measures;
    const ChunkGains& g = *c.mix;
    // One voice: the same echo and reverb on both sides.
    const float* const echoR = shape.dual ? c.yR : c.yL;
    const float* const revL = c.springsSilent ? kSilence : c.revL;
    const float* const revR = c.springsSilent ? kSilence : (shape.dual ? c.revR : c.revL);

    // Left and right pairs of each sample.
    float mixed[2 * kChunkSamples], filtered[2 * kChunkSamples];
    int j = 0;
#if KELO_VOICE_LANES
    // Four samples of each side at a time, the same operations lane by lane.
    for (; j + 4 <= n; j += 4)
    {
        const VoiceLanes dry = loadLanes (g.dry + j), echo = loadLanes (g.echo + j), reverb = loadLanes (g.reverb + j);
        const VoiceLanes output = loadLanes (g.output + j), power = loadLanes (g.power + j);
        const VoiceLanes dL = b.hasDirect ? loadLanes (c.inL + j) : VoiceLanes {};
        const VoiceLanes dR = b.hasDirect ? loadLanes (c.inR + j) : VoiceLanes {};
        const VoiceLanes oL = ((dL * dry + loadLanes (c.yL + j) * echo) + loadLanes (revL + j) * reverb) * output * power;
        const VoiceLanes oR = ((dR * dry + loadLanes (echoR + j) * echo) + loadLanes (revR + j) * reverb) * output * power;
        storeLanes (mixed + 2 * j, shuffleLanes<0, 4, 1, 5> (oL, oR));
        storeLanes (mixed + 2 * j + 4, shuffleLanes<2, 6, 3, 7> (oL, oR));
    }
#endif
    for (; j < n; ++j)
    {
        mixed[2 * j] = mixOne (g, j, b.hasDirect ? c.inL[j] : 0.0f, c.yL[j], revL[j]);
        mixed[2 * j + 1] = mixOne (g, j, b.hasDirect ? c.inR[j] : 0.0f, echoR[j], revR[j]);
    }

    float meanSquare = recordMeanSquare;
    const float coef = recordCoef;
    float* const left = tape.leftTrack.data();
    float* const right = tape.rightTrack.data();
    auto record = [&] (int k, float l, float r) noexcept {
        const auto slot = static_cast<std::size_t> (c.writeSlot[k]);
        left[slot] = l;
        right[slot] = r;
        meanSquare += (c.levelsSquared[k] - meanSquare) * coef;
    };
    if (shape.dual)
        playback.runHighPasses<2, false> (voices, mixed, c.recorded, filtered, n, record);
    else if (shape.mono)
        playback.runHighPasses<1, true> (voices, mixed, c.recorded, filtered, n, record);
    else
        playback.runHighPasses<1, false> (voices, mixed, c.recorded, filtered, n, record);
    recordMeanSquare = meanSquare;

    // A mono block's right peak is that of its mix, before the high-pass.
    const float* const rightPeakOf = shape.mono ? mixed : filtered;
    j = 0;
#if KELO_VOICE_LANES
    VoiceLanes peakL = m.outLanes[0], peakR = m.outLanes[1];
    for (; j + 4 <= n; j += 4)
    {
        const VoiceLanes a = loadLanes (filtered + 2 * j), z = loadLanes (filtered + 2 * j + 4);
        const VoiceLanes outL = shuffleLanes<0, 2, 4, 6> (a, z);
        storeLanes (samplesL + j, outL);
        peakL = largerMagnitudes (peakL, outL);
        if (! shape.mono)
            storeLanes (samplesR + j, shuffleLanes<1, 3, 5, 7> (a, z));
        const VoiceLanes r = shuffleLanes<1, 3, 5, 7> (loadLanes (rightPeakOf + 2 * j), loadLanes (rightPeakOf + 2 * j + 4));
        peakR = largerMagnitudes (peakR, r);
    }
    m.outLanes[0] = peakL;
    m.outLanes[1] = peakR;
    if (j == n)
        return;
    float outPeakL = 0.0f, outPeakR = 0.0f;
#else
    float outPeakL = m.outPeak[0], outPeakR = m.outPeak[1];
#endif
    for (; j < n; ++j)
    {
        samplesL[j] = filtered[2 * j];
        outPeakL = largerMagnitude (outPeakL, filtered[2 * j]);
        if (! shape.mono)
            samplesR[j] = filtered[2 * j + 1];
        outPeakR = largerMagnitude (outPeakR, rightPeakOf[2 * j + 1]);
    }
#if KELO_VOICE_LANES
    BlockMeasures::fold (m.outLanes[0], outPeakL);
    BlockMeasures::fold (m.outLanes[1], outPeakR);
#else
    m.outPeak[0] = outPeakL;
    m.outPeak[1] = outPeakR;
#endif
}

constexpr EchoEngine::HeadList EchoEngine::headListOf (int set) noexcept
{
    HeadList heads;
    for (int head = 2; head >= 0; --head)
        if ((set >> head) & 1)
            heads.nearest = kHeadDistanceSeconds[head];
    for (int head = 0; head < 3; ++head)
        if ((set >> head) & 1)
            heads.index[heads.count++] = head;
    return heads;
}

const EchoEngine::HeadList EchoEngine::kHeadLists[kHeadSets] { headListOf (0), headListOf (1), headListOf (2), headListOf (3),
                                                             headListOf (4), headListOf (5), headListOf (6), headListOf (7) };

template <bool Dual>
void EchoEngine::processShape (float* samplesL, float* samplesR, int numSamples, BlockShape shape) noexcept
{
    const BlockSetup& b = settingsSetup;
    const HeadList& heads = *b.heads;

    for (int first = 0; first < numSamples;)
    {
        const int limit = std::min (kChunkSamples, numSamples - first);
        // The scratch is handed on as a reference of its own, which nothing else aliases.
        const int n = planChunk<Dual> (chunk, first, limit, heads);

        float* const left = samplesL + first;
        float* const right = shape.mono ? nullptr : samplesR + first;
        readInput (chunk, left, right, n, shape);
        readHeads<Dual> (chunk, n, heads);
        runVoices<Dual> (chunk, n);
        // Without the reverb its gain only falls: at rest now, the springs rest all chunk.
        chunk.springsSilent = ! b.reverbOn && ! (chunk.mix->reverb[0] > kReverbTailGain);
        if (! chunk.springsSilent)
            runSprings (chunk, n, shape);
        mixOutput (chunk, left, right, n, shape);
        first += n;
    }
}

void EchoEngine::runBlock (float* samplesL, float* samplesR, int numSamples, int numChannels) noexcept
{
    if (samplesL == nullptr || numSamples < 0)
        numSamples = 0;

    const bool mono = samplesR == nullptr || numChannels < 2;
    const BlockSetup& b = beginBlock();
    measures = BlockMeasures {};
    const BlockShape shape { mono, ! mono && params.stereoMode };

    if (shape.dual)
        processShape<true> (samplesL, samplesR, numSamples, shape);
    else
        processShape<false> (samplesL, samplesR, numSamples, shape);

    followIdleHeads (b.mode, numSamples);
    finishBlock (measures, numSamples);
}

// A head the mode leaves out still follows the tape, a few hundred slots at a time, so
// that it comes back without a search over everything recorded meanwhile. Where a search
// starts does not change the slot it finds.
KELO_ALWAYS_INLINE void EchoEngine::followIdleHeads (const ModeInfo& mode, int numSamples) noexcept
{
    constexpr int kFollowSamples = 256;   // short blocks follow together
    unfollowedSamples += std::min (numSamples, kFollowSamples);
    if (unfollowedSamples < kFollowSamples)
        return;

    unfollowedSamples = 0;
    for (int head = 0; head < 3; ++head)
        if (! mode.head (head))
            tape.follow (head, kHeadDistanceSeconds[head]);
}

KELO_ALWAYS_INLINE void EchoEngine::finishBlock (const BlockMeasures& m, int numSamples) noexcept
{
    const float decay = meterDecayFor (
        [] (int n, double rate) { return std::exp (-(float) n / (kMeterReleaseSeconds * (float) rate)); }, numSamples,
        sampleRate);
#if KELO_PIPELINE_LANES
    // std::max (level * decay, peak) lane by lane.
    const FloatLanes peaks = m.peaks();
    FloatLanes levels;
    std::memcpy (&levels, readouts.meterLevels, sizeof (levels));
    levels = levels * decay;
    levels = levels < peaks ? peaks : levels;
    std::memcpy (readouts.meterLevels, &levels, sizeof (levels));
#else
    const float peaks[4] { m.inPeak[0], m.inPeak[1], m.outPeak[0], m.outPeak[1] };
    for (int c = 0; c < 4; ++c)
        readouts.meterLevels[c] = std::max (readouts.meterLevels[c] * decay, peaks[c]);
#endif

    readouts.recordLevel = std::sqrt (std::max (recordMeanSquare, 0.0f));

    if (m.overload)
        peakHold = (int) (sampleRate * kPeakHoldSeconds);
    else
        peakHold = std::max (peakHold - numSamples, 0);
    readouts.peakFlag = peakHold > 0;

    // The speed's readouts follow log2Speed alone, which a steady tape keeps to the bit.
    if (! (speedReadoutsMade && sameBits (transport.log2Speed, speedReadoutsLog2Speed)))
    {
        const double speed = transport.smoothedSpeed();
        readouts.tapeSpeed = (float) speed;
        readouts.repeatMs = (float) head1DelayMs (speed);
        speedReadoutsLog2Speed = transport.log2Speed;
        speedReadoutsMade = true;
    }
    readouts.syncNoteIndex = transport.noteIndex;
}

} // namespace keloecho

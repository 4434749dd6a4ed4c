#include "EchoEngine.h"

#include "EchoLoop.h"
#include "InputStage.h"

#include <algorithm>
#include <cmath>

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
    constexpr float kVuOffsetDb = 12.0f;
    constexpr float kSilentVuDb = -168.0f;
    constexpr float kReverbTailGain = 1e-4f;

    float largerMagnitude (float peak, float x) noexcept { return std::max (peak, std::abs (x)); }
}

void EchoEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    tape.prepare (sampleRate);
    springA.prepare (sampleRate, kSpringSeedA);
    springB.prepare (sampleRate, kSpringSeedB);
    for (auto& v : voices)
        v.reset();
    rng.seed (XorShift32::kDefaultSeed);
    transport.reset();
    gains.reset();

    recordMeanSquare = 0.0f;
    recordCoef = onePoleCoefficient (kRecordLevelSeconds, sampleRate);
    peakHold = 0;
    dropouts.reset();

    filterKey = kNoToneKey;
    firstBlock = true;
}

EchoEngine::BlockSetup EchoEngine::beginBlock() noexcept
{
    BlockSetup b {};
    b.mode = modeInfo (params.mode);
    b.wear = wearFromCondition (params.condition);

    transport.beginBlock (params, b.wear, sampleRate);
    updateFilters (b.wear);

    b.inputGain = inputGain (params);
    b.isMic = inputSelect (params) == kInputMic;
    b.hasDirect = inputSelect (params) != kInputPa;
    b.targets = gainTargets (params, b.mode);
    b.reverbOn = b.mode.reverb;

    b.drive = recordDrive (b.wear);
    b.feedback = feedbackGain (params.intensity, b.mode.headCount());
    b.headWeights[0] = 1.0f;
    b.headWeights[1] = head2Weight (b.wear);
    b.headWeights[2] = head3Weight (b.wear);

    b.hiss = hissLevel (b.wear);

    transport.updateSpinUp (params.power);

    if (firstBlock)
    {
        transport.snapToTarget();
        gains.value = b.targets;
        firstBlock = false;
    }

    gains.setSampleRate (sampleRate);
    return b;
}

void EchoEngine::updateFilters (float wear) noexcept
{
    const ToneSettings settings = toneSettings (params, wear, (float) transport.smoothedSpeed());
    const double key = toneKey (settings);
    if (key == filterKey)
        return;

    filterKey = key;
    designVoice (voices[0], settings, sampleRate);
    voices[1].copyDesignFrom (voices[0]);

    springA.feedback = springB.feedback = springFeedbackFor (wear);
    springA.dispersion = springB.dispersion = springDispersionFor (wear);
}

inline float EchoEngine::playChain (EchoVoice& voice, float input, float hiss) noexcept
{
    return voice.play (input, hiss, (float) rng.next());
}

inline void EchoEngine::measureRecordLevel (float level, BlockMeasures& m) noexcept
{
    recordMeanSquare += (level * level - recordMeanSquare) * recordCoef;
    if (level > kOverloadLevel)
        m.overload = true;
}

inline void EchoEngine::mixSample (float* samplesL, float* samplesR, int j, const MixGains& g, float inL, float inR,
                                   float yL, float yR, float revL, float revR, const BlockSetup& b, BlockShape shape,
                                   BlockMeasures& m) noexcept
{
    const float dL = b.hasDirect ? inL : 0.0f;
    const float dR = b.hasDirect ? inR : 0.0f;
    const float oL = ((dL * g.dry + yL * g.echo) + revL * g.reverb) * g.output * g.power;
    const float oR = ((dR * g.dry + yR * g.echo) + revR * g.reverb) * g.output * g.power;

    samplesL[j] = voices[0].biquads[kOutputHighPass].process (oL);
    m.outPeak[0] = largerMagnitude (m.outPeak[0], samplesL[j]);
    if (shape.mono)
    {
        m.outPeak[1] = largerMagnitude (m.outPeak[1], oR);
    }
    else
    {
        samplesR[j] = voices[1].biquads[kOutputHighPass].process (oR);
        m.outPeak[1] = largerMagnitude (m.outPeak[1], samplesR[j]);
    }
}

// The input stage, the tape transport, the heads, the echo voices and the record head:
// the tape's feedback loop, with every random draw in the order of the signal flow.
// With the springs at rest the output is mixed here too, else after the springs.
template <bool MixHere>
void EchoEngine::runEchoLoop (float* samplesL, float* samplesR, int first, int n, const BlockSetup& b,
                              BlockShape shape, BlockMeasures& m) noexcept
{
    ChunkScratch& c = chunk;
    for (int j = 0; j < n; ++j)
    {
        const double speed = transport.nextSpeed (first + j, rng);
        gains.step (b.targets);

        const float xL = finiteOrSilence (samplesL[j]);
        const float xR = shape.mono ? xL : finiteOrSilence (samplesR[j]);
        m.inPeak[0] = largerMagnitude (m.inPeak[0], xL);
        m.inPeak[1] = largerMagnitude (m.inPeak[1], xR);
        const float inL = inputStage (xL, b.inputGain, b.isMic);
        const float inR = inputStage (xR, b.inputGain, b.isMic);

        float sumL = 0.0f, sumR = 0.0f;
        for (int head = 0; head < 3; ++head)
        {
            if (! b.mode.head (head))
                continue;
            float hL = 0.0f, hR = 0.0f;
            tape.read (head, kHeadDistanceSeconds[head], hL, hR);
            sumL += hL * b.headWeights[head];
            sumR += hR * b.headWeights[head];
        }

        const float dropout = dropouts.next (b.wear, sampleRate, rng);
        const float send = gains.value.send;
        float yL, yR, rL, rR;
        if (shape.dual)
        {
            // Both voices at once, each with its hiss drawn in turn, left first.
            const float noiseL = (float) rng.next();
            const float noiseR = (float) rng.next();
            EchoVoice::playPair (voices[0], voices[1], sumL * dropout, sumR * dropout, b.hiss, noiseL, noiseR, yL, yR);

            const float sendL = send * inL;
            const float sendR = send * inR;
            measureRecordLevel (std::max (std::abs (sendL), std::abs (sendR)), m);
            rL = voices[0].biquads[kRecordHighPass].process (recordStage (yL, sendL, b.feedback, b.drive));
            rR = voices[1].biquads[kRecordHighPass].process (recordStage (yR, sendR, b.feedback, b.drive));
        }
        else
        {
            yL = yR = playChain (voices[0], sumL * dropout, b.hiss);

            const float sendMono = send * ((inL + inR) * 0.5f);
            measureRecordLevel (std::abs (sendMono), m);
            rL = rR = voices[0].biquads[kRecordHighPass].process (recordStage (yL, sendMono, b.feedback, b.drive));
        }
        tape.write (rL, rR, speed);

        if (MixHere)
        {
            mixSample (samplesL, samplesR, j, gains.value, inL, inR, yL, yR, 0.0f, 0.0f, b, shape, m);
        }
        else
        {
            c.gains[j] = gains.value;
            c.inL[j] = inL;
            c.inR[j] = inR;
            c.yL[j] = yL;
            c.yR[j] = yR;
        }
    }
}

// The springs run while the mode has the reverb or its gain is still fading out.
void EchoEngine::runSprings (int n, const BlockSetup& b, BlockShape shape) noexcept
{
    ChunkScratch& c = chunk;
    int j = 0;
    while (j < n)
    {
        int end = j;
        while (end < n && (b.reverbOn || c.gains[end].reverb > kReverbTailGain))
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
                std::copy (c.revL + j, c.revL + end, c.revR + j);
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

void EchoEngine::mixOutput (float* samplesL, float* samplesR, int n, const BlockSetup& b, BlockShape shape, BlockMeasures& m) noexcept
{
    const ChunkScratch& c = chunk;
    for (int j = 0; j < n; ++j)
        mixSample (samplesL, samplesR, j, c.gains[j], c.inL[j], c.inR[j], c.yL[j], c.yR[j], c.revL[j], c.revR[j], b, shape, m);
}

void EchoEngine::process (float* samplesL, float* samplesR, int numSamples, int numChannels) noexcept
{
    if (samplesL == nullptr || numSamples < 0)
        numSamples = 0;

    const bool mono = samplesR == nullptr || numChannels < 2;
    const BlockSetup b = beginBlock();
    BlockMeasures m;
    const BlockShape shape { mono, ! mono && params.stereoMode };

    // Sample by sample, a short chunk at a time: while the springs run they take their
    // share of a chunk in one go, after the echo loop and before the mix, which lets
    // their long chains overlap; nothing in the echo loop depends on them.
    for (int first = 0; first < numSamples; first += kChunkSamples)
    {
        const int n = std::min (kChunkSamples, numSamples - first);
        float* const left = samplesL + first;
        float* const right = mono ? nullptr : samplesR + first;

        // Without the reverb its gain only falls: at rest now, the springs rest all chunk.
        if (! b.reverbOn && ! (gains.value.reverb > kReverbTailGain))
        {
            runEchoLoop<true> (left, right, first, n, b, shape, m);
        }
        else
        {
            runEchoLoop<false> (left, right, first, n, b, shape, m);
            runSprings (n, b, shape);
            mixOutput (left, right, n, b, shape, m);
        }
    }

    finishBlock (m, numSamples);
}

void EchoEngine::finishBlock (const BlockMeasures& m, int numSamples) noexcept
{
    const float decay = std::exp (-(float) numSamples / (kMeterReleaseSeconds * (float) sampleRate));
    const float peaks[4] { m.inPeak[0], m.inPeak[1], m.outPeak[0], m.outPeak[1] };
    for (int c = 0; c < 4; ++c)
        readouts.meterLevels[c] = std::max (readouts.meterLevels[c] * decay, peaks[c]);

    const float rms = std::sqrt (std::max (recordMeanSquare, 0.0f));
    readouts.vuLevelDb = rms > 1e-9f ? 20.0f * std::log10 (rms) + kVuOffsetDb : kSilentVuDb;

    if (m.overload)
        peakHold = (int) (sampleRate * kPeakHoldSeconds);
    else
        peakHold = std::max (peakHold - numSamples, 0);
    readouts.peakFlag = peakHold > 0;

    const double speed = transport.smoothedSpeed();
    readouts.tapeSpeed = (float) speed;
    readouts.repeatMs = (float) (1000.0 * kHeadDistanceSeconds[0] / std::max (speed, kMinTapeSpeed));
    readouts.syncNoteIndex = transport.noteIndex;
}

} // namespace keloecho

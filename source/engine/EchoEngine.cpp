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

float EchoEngine::playChain (EchoVoice& voice, float input, float hiss) noexcept
{
    return voice.play (input, hiss, (float) rng.next());
}

void EchoEngine::measureRecordLevel (float level, BlockMeasures& m) noexcept
{
    recordMeanSquare += (level * level - recordMeanSquare) * recordCoef;
    if (level > kOverloadLevel)
        m.overload = true;
}

void EchoEngine::process (float* samplesL, float* samplesR, int numSamples, int numChannels) noexcept
{
    if (samplesL == nullptr || numSamples < 0)
        numSamples = 0;

    const bool mono = samplesR == nullptr || numChannels < 2;
    const bool dual = ! mono && params.stereoMode;
    const BlockSetup b = beginBlock();
    const double fs = sampleRate;
    BlockMeasures m;

    for (int i = 0; i < numSamples; ++i)
    {
        const double speed = transport.nextSpeed (i, rng);
        gains.step (b.targets);
        const MixGains& g = gains.value;

        const float xL = finiteOrSilence (samplesL[i]);
        const float xR = mono ? xL : finiteOrSilence (samplesR[i]);
        m.inPeak[0] = largerMagnitude (m.inPeak[0], xL);
        m.inPeak[1] = largerMagnitude (m.inPeak[1], xR);

        const float inL = inputStage (xL, b.inputGain, b.isMic);
        const float inR = inputStage (xR, b.inputGain, b.isMic);
        const float inMono = (inL + inR) * 0.5f;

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

        const float dropout = dropouts.next (b.wear, fs, rng);
        const float yL = playChain (voices[0], sumL * dropout, b.hiss);
        const float yR = dual ? playChain (voices[1], sumR * dropout, b.hiss) : yL;

        const float sendL = g.send * (dual ? inL : inMono);
        const float sendR = g.send * (dual ? inR : inMono);
        measureRecordLevel (dual ? std::max (std::abs (sendL), std::abs (sendR)) : std::abs (sendL), m);

        const float rL = voices[0].biquads[kRecordHighPass].process (recordStage (yL, sendL, b.feedback, b.drive));
        const float rR = dual ? voices[1].biquads[kRecordHighPass].process (recordStage (yR, sendR, b.feedback, b.drive))
                              : rL;
        tape.write (rL, rR, speed);

        float revL = 0.0f, revR = 0.0f;
        if (b.reverbOn || g.reverb > kReverbTailGain)
        {
            revL = springA.process (dual ? inL : inMono);
            revR = dual ? springB.process (inR) : revL;
        }

        const float dL = b.hasDirect ? inL : 0.0f;
        const float dR = b.hasDirect ? inR : 0.0f;
        const float oL = ((dL * g.dry + yL * g.echo) + revL * g.reverb) * g.output * g.power;
        const float oR = ((dR * g.dry + yR * g.echo) + revR * g.reverb) * g.output * g.power;

        samplesL[i] = voices[0].biquads[kOutputHighPass].process (oL);
        m.outPeak[0] = largerMagnitude (m.outPeak[0], samplesL[i]);
        if (mono)
        {
            m.outPeak[1] = largerMagnitude (m.outPeak[1], oR);
        }
        else
        {
            samplesR[i] = voices[1].biquads[kOutputHighPass].process (oR);
            m.outPeak[1] = largerMagnitude (m.outPeak[1], samplesR[i]);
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

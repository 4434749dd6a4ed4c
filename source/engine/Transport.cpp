#include "Transport.h"

#include "EngineParams.h"
#include "FastSine.h"
#include "TempoTables.h"

#include <algorithm>
#include <cmath>

namespace keloecho
{

namespace
{
    constexpr float kTorqueOff = -9.95f;
    constexpr double kTorqueOffSeconds = 0.004;
    constexpr double kTorqueCentreSeconds = 0.25;

    constexpr double kWowHz = 0.55, kWowDriftHz = 0.05;
    constexpr double kFlutterHz = 7.3;
    // cos and sin of 1.1 rad, the phase of the flutter's second harmonic.
    constexpr double kCosFlutterOffset = 0.45359612142557738777;
    constexpr double kSinFlutterOffset = 0.89120736006143533995;
    constexpr double kRippleHz = 31.0;
    constexpr double kWowDepth = 0.0016, kFlutterDepth = 0.0007, kRippleDepth = 0.00025;
    constexpr int kDriftInterval = 64;   // samples between drift updates

    constexpr double kDropoutWear = 0.25;
    constexpr float kDropoutGlide = 0.0015f;

    double wrapPhase (double phase) noexcept { return phase > 1.0 ? phase - 1.0 : phase; }
}

SpeedTarget targetSpeed (const EngineParams& p) noexcept
{
    SpeedTarget t { 1.0, -1 };

    if (p.tempoSync)
    {
        t.noteIndex = tempoNoteIndex (p.repeatRate);
        const double noteSeconds = kRepeatBeats[t.noteIndex] * 60.0 / std::max (p.bpm, kMinSyncBpm);
        t.speed = kSyncHeadSeconds / noteSeconds;
    }
    else
    {
        const int range = std::clamp (p.rateRange, 0, kNumRateRanges - 1);
        t.speed = std::exp2 ((p.repeatRate - 5.0) / 5.0) * kRateRangeMultipliers[range];
    }

    if (! p.power)
        t.speed = kMinTapeSpeed;

    t.speed = std::clamp (t.speed, kMinTapeSpeed, kMaxTapeSpeed);
    return t;
}

double motorTimeConstantSeconds (float torque, bool slowGlide) noexcept
{
    double tau = torque <= kTorqueOff ? kTorqueOffSeconds : kTorqueCentreSeconds * std::exp2 (torque / 4.0);
    if (slowGlide)
        tau = std::max (tau, kSpinUpSeconds);
    return tau;
}

double lfoRateHz (const EngineParams& p) noexcept
{
    if (p.tempoSync)
    {
        const double period = kLfoBeats[tempoNoteIndex (p.lfoRate)] * 60.0 / std::max (p.bpm, kMinSyncBpm);
        return 1.0 / period;
    }
    return 0.05 * std::exp2 (0.8 * p.lfoRate);
}

double lfoDepthOctaves (float lfoDepth) noexcept
{
    const double d = lfoDepth / 10.0;
    return d * d * 0.5;
}

float lfoShape (int wave, double p, float randomPrev, float randomNext) noexcept
{
    constexpr double edge = 0.02;   // square edges, as a fraction of the period

    switch (wave)
    {
        case kLfoTriangle: return (float) (p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
        case kLfoSawUp:    return (float) (2.0 * p - 1.0);
        case kLfoSawDown:  return (float) (1.0 - 2.0 * p);
        case kLfoSquare:
            if (p < edge)        return (float) (2.0 * (p / edge) - 1.0);
            if (p < 0.5)         return 1.0f;
            if (p < 0.5 + edge)  return (float) (1.0 - 2.0 * ((p - 0.5) / edge));
            return -1.0f;
        case kLfoRandom:
            return randomPrev + (randomNext - randomPrev) * (float) (0.5 - 0.5 * sinTwoPi (0.25 - 0.5 * p));   // cos (pi p)
        case kLfoSine:
        default:
            return (float) sinTwoPi (p);
    }
}

void TapeTransport::reset() noexcept
{
    lastExponent = 0.0;
    lastPower = 1.0;
    wowSine = flutterSine = rippleSine = PhaseRotor {};
    log2Speed = targetLog2Speed = 0.0;
    wowPhase = flutterPhase = ripplePhase = lfoPhase = 0.0;
    wowDrift = flutterNoise = lfoRandPrev = lfoRandNext = 0.0f;
}

void TapeTransport::beginBlock (const EngineParams& p, float wear, double fs) noexcept
{
    const SpeedTarget target = targetSpeed (p);
    noteIndex = target.noteIndex;
    targetLog2Speed = std::log2 (target.speed);

    const double tau = motorTimeConstantSeconds (p.torque, ! p.power || spinningUp);
    motorCoef = 1.0 - std::exp (-1.0 / (tau * fs));

    const float g = std::exp2 (p.wf / 5.0f) * std::exp2 (1.2f * wear);
    wowDepth = kWowDepth * g;
    flutterDepth = kFlutterDepth * g;
    rippleDepth = kRippleDepth * g;
    sampleRate = fs;
    flutterIncrement = kFlutterHz / fs;
    rippleIncrement = kRippleHz / fs;

    lfoIncrement = lfoRateHz (p) / fs;
    lfoDepth = lfoDepthOctaves (p.lfoDepth);
    lfoWave = p.lfoWave;

    // A synced LFO follows the host: a cycle starts at every whole period from bar zero.
    if (p.tempoSync && p.hasPpq && p.isPlaying)
    {
        const double cycles = p.ppqPosition / kLfoBeats[tempoNoteIndex (p.lfoRate)];
        double phase = std::fmod (cycles, 1.0);
        if (phase < 0.0)
            phase += 1.0;
        lfoPhase = phase;
    }
}

void TapeTransport::updateSpinUp (bool power) noexcept
{
    spinningUp = power && (targetLog2Speed - kSpinUpOctaves > log2Speed);
}

double TapeTransport::nextSpeed (int indexInBlock, XorShift32& rng) noexcept
{
    log2Speed += (targetLog2Speed - log2Speed) * motorCoef;

    // The wow's rate uses the drift from before this sample's update.
    const double wowIncrement = (kWowHz + kWowDriftHz * wowDrift) / sampleRate;
    wowPhase = wrapPhase (wowPhase + wowIncrement);
    flutterPhase = wrapPhase (flutterPhase + flutterIncrement);
    ripplePhase = wrapPhase (ripplePhase + rippleIncrement);

    if (indexInBlock % kDriftInterval == 0)
    {
        const double u1 = rng.next();
        wowDrift = std::clamp ((float) (wowDrift + 0.02 * (u1 - 0.05 * wowDrift)), -1.0f, 1.0f);
        const double u2 = rng.next();
        flutterNoise = (float) (0.995 * flutterNoise + 0.005 * u2);

        wowSine.sync (wowPhase, (kWowHz + kWowDriftHz * wowDrift) / sampleRate);
        flutterSine.sync (flutterPhase, flutterIncrement);
        rippleSine.sync (ripplePhase, rippleIncrement);
    }
    else
    {
        wowSine.advance();
        flutterSine.advance();
        rippleSine.advance();
    }

    // The flutter's second harmonic from the double angle: sin (2a + 1.1).
    const double fs1 = flutterSine.s, fc1 = flutterSine.c;
    const double flutterHarmonic = 2.0 * fs1 * fc1 * kCosFlutterOffset + (fc1 * fc1 - fs1 * fs1) * kSinFlutterOffset;

    const double mod = (0.6 * wowDrift + wowSine.s) * wowDepth
                       + (fs1 + 0.5 * flutterHarmonic + 0.4 * flutterNoise) * flutterDepth
                       + rippleSine.s * rippleDepth;

    double lfo = 0.0;
    if (lfoDepth > 0.0)
    {
        lfoPhase += lfoIncrement;
        if (lfoPhase >= 1.0)
        {
            lfoPhase -= 1.0;
            lfoRandPrev = lfoRandNext;
            lfoRandNext = (float) rng.next();
        }
        lfo = lfoShape (lfoWave, lfoPhase, lfoRandPrev, lfoRandNext);
    }

    // A steady tape asks for the same power of two sample after sample.
    const double exponent = log2Speed + lfoDepth * lfo;
    if (exponent != lastExponent)
    {
        lastExponent = exponent;
        lastPower = std::exp2 (exponent);
    }
    return lastPower * (1.0 + mod);
}

double TapeTransport::smoothedSpeed() const noexcept { return std::exp2 (log2Speed); }

float TapeDropouts::next (float wear, double fs, XorShift32& rng) noexcept
{
    if (wear <= kDropoutWear)
    {
        gain = 1.0f;
        return gain;
    }

    const int due = countdown;
    countdown = due - 1;
    if (due < 2)
    {
        countdown = (int) (((rng.next() + 1.0) * 0.5 * 1.5 + 0.2) * fs);
        const double chance = (rng.next() + 1.0) * 0.5;
        if ((wear - kDropoutWear) * 0.5 > chance)
            target = (float) ((rng.next() + 1.0) * 0.5 * 0.4 + 0.55);
        else
            target = 1.0f;
    }

    gain += (target - gain) * kDropoutGlide;
    return gain;
}

} // namespace keloecho

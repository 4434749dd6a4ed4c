/*
 * Works out, block by block, what the per-sample code of TapeMotion reads: the target speed, the
 * glide coefficient, the modulation depths and the phase steps. beginBlock runs takeSettings
 * unless the settings stand, then updateRates if the rate has changed, and followHostPosition
 * last, so that the host's position overrides the running LFO phase. Speed is kept as a base-2
 * logarithm, which lets the glide and the LFO add up in octaves. TapeDropouts has its own state
 * and shares only the random generator it is handed.
 */
#include "Transport.h"

#include "EngineParams.h"
#include "FastSine.h"
#include "PanelLaws.h"
#include "TempoTables.h"

#include <algorithm>
#include <cmath>

namespace keloecho
{

namespace
{
    constexpr double kTorqueOffSeconds = 0.004;
    constexpr double kTorqueCentreSeconds = 0.25;

    constexpr double kFlutterHz = 7.3;
    constexpr double kRippleHz = 31.0;
    constexpr double kWowDepth = 0.0016, kFlutterDepth = 0.0007, kRippleDepth = 0.00025;
}

SpeedTarget targetSpeed (const EngineParams& p) noexcept
{
    SpeedTarget t { 1.0, -1 };

    if (p.tempoSync)
    {
        t.noteIndex = tempoNoteIndex (p.repeatRate);
        const double noteSeconds = kRepeatBeats[t.noteIndex] * 60.0 / std::max (p.bpm, kMinSyncBpm);
        // An eighth at 120 bpm lasts 0.25 s, so the speed is 0.12 / 0.25 = 0.48.
        t.speed = kSyncHeadSeconds / noteSeconds;
    }
    else
    {
        t.speed = freeRunningSpeed (p.repeatRate, p.rateRange);
    }

    // Overrides both branches, but a synced noteIndex stays reported.
    if (! p.power)
        t.speed = kMinTapeSpeed;

    // A half note at 20 bpm asks for 0.02 and gets 0.06. The lower bound also keeps the log2 in
    // takeSettings finite.
    t.speed = std::clamp (t.speed, kMinTapeSpeed, kMaxTapeSpeed);
    return t;
}

double motorTimeConstantSeconds (float torque, bool slowGlide) noexcept
{
    // Four units of torque double the time: 0.25 s at 0, 0.5 s at 4. slowGlide can only lengthen
    // it, even with the torque off.
    double tau = torqueIsOff (torque) ? kTorqueOffSeconds : kTorqueCentreSeconds * std::exp2 (torque / 4.0);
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
    return freeLfoRateHz (p.lfoRate);
}

double lfoDepthOctaves (float lfoDepth) noexcept
{
    // Squared for finer control at the low end: knob 5 gives 0.125 octave, knob 10 gives 0.5.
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
            // The ramp starts at the -1 where the last period ended and crosses 0 at p = 0.01, so
            // the speed does not jump.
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

// Also clears the target, which takeSettings alone sets from the params, so the next beginBlock
// must not claim sameSettings. Depths and steps for flutter and ripple stay.
void TapeTransport::reset() noexcept
{
    lastExponent = 0.0;
    lastPower = 1.0;
    wowSine = flutterSine = rippleSine = lfoSine = PhaseRotor {};
    lfoSyncCountdown = 0;
    // No phase in [0, 1) equals -1, so beginBlock sees a mismatch and has the curve synced afresh.
    lfoSinePhase = -1.0;
    log2Speed = targetLog2Speed = 0.0;
    wowPhase = flutterPhase = ripplePhase = lfoPhase = 0.0;
    wowDrift = flutterNoise = lfoRandPrev = lfoRandNext = 0.0f;
    wowIncrement = wowIncrementFor (wowDrift, sampleRate);
    // A wow step stays within a turn at any rate where the ripple's does.
    phasesWithinATurn = withinATurn (wowIncrement) && withinATurn (flutterIncrement) && withinATurn (rippleIncrement);
}

bool TapeTransport::takeSettings (const EngineParams& p, float wear, double fs) noexcept
{
    {
        // Keyed by every setting targetSpeed reads.
        const auto [note, targetLog2] = noteAndTargetLog2 (
            [&p] (bool, float, double, int, bool) {
                // The lambda reads p and ignores its arguments. A further setting read by
                // targetSpeed must join the key below, or an outdated target would be reused.
                const SpeedTarget target = targetSpeed (p);
                return std::pair<int, double> { target.noteIndex, std::log2 (target.speed) };
            },
            p.tempoSync, p.repeatRate, p.bpm, p.rateRange, p.power);
        noteIndex = note;
        targetLog2Speed = targetLog2;

        // Five units of wf double all three depths; wear 1 multiplies them by about 2.3.
        const float g = wowFlutterScale ([] (float wf, float w) { return std::exp2 (wf / 5.0f) * std::exp2 (1.2f * w); },
                                         p.wf, wear);
        wowDepth = kWowDepth * g;
        flutterDepth = kFlutterDepth * g;
        rippleDepth = kRippleDepth * g;
    }

    // Keyed by every setting lfoRateHz reads.
    const double increment = lfoIncrementFor ([&p] (bool, float, double, double rate) { return lfoRateHz (p) / rate; },
                                              p.tempoSync, p.lfoRate, p.bpm, fs);
    // Compared before the members are overwritten, since afterwards no change could be seen.
    const bool newCurve = increment != lfoIncrement || p.lfoWave != lfoWave;
    lfoIncrement = increment;
    lfoDepth = lfoDepthOctaves (p.lfoDepth);
    lfoWave = p.lfoWave;
    return newCurve;
}

void TapeTransport::updateRates (double fs) noexcept
{
    sampleRate = incrementsRate = fs;
    wowIncrement = wowIncrementFor (wowDrift, fs);
    flutterIncrement = kFlutterHz / fs;
    rippleIncrement = kRippleHz / fs;
    // The ripple's step is the largest; the wow's, the smallest, stays above 0.
    static_assert (kRippleHz > kFlutterHz && kFlutterHz > TapeMotion::kWowHz + TapeMotion::kWowDriftHz
                   && TapeMotion::kWowHz - TapeMotion::kWowDriftHz > 0.0);
    // Where the ripple's step is within a turn, the wow's are within a quarter.
    static_assert (kRippleHz >= 4.0 * (TapeMotion::kWowHz + TapeMotion::kWowDriftHz));
    // Can only turn the flag off. wrapPhase takes away a single turn, so a phase that once got out
    // of range may still be out at a later, higher rate; reset zeroes the phases and decides anew.
    phasesWithinATurn = phasesWithinATurn && withinATurn (rippleIncrement);
}

double TapeTransport::motorCoefficient (float torque, bool slowGlide, double fs) noexcept
{
    // After one time constant 1/e of the distance is left, whatever the sample rate.
    return 1.0 - std::exp (-1.0 / (motorTimeConstantSeconds (torque, slowGlide) * fs));
}

void TapeTransport::followHostPosition (const EngineParams& p) noexcept
{
    const double cycles = p.ppqPosition / kLfoBeats[tempoNoteIndex (p.lfoRate)];
    // fmod keeps the sign, so a position before bar zero is lifted by a turn: -0.25 cycles become
    // 0.75, while 1.25 become 0.25.
    double phase = std::fmod (cycles, 1.0);
    if (phase < 0.0)
        phase += 1.0;
    lfoPhase = phase;
}

void TapeMotion::syncDriftSines() noexcept
{
    if (phasesWithinATurn)
    {
        wowSine.syncWithinATurn (wowPhase, wowIncrement);
        flutterSine.syncWithinATurn (flutterPhase, flutterIncrement);
        rippleSine.syncWithinATurn (ripplePhase, rippleIncrement);
    }
    else
    {
        wowSine.sync (wowPhase, wowIncrement);
        flutterSine.sync (flutterPhase, flutterIncrement);
        rippleSine.sync (ripplePhase, rippleIncrement);
    }
}

#if ! KELO_DOUBLE_QUADS
void TapeMotion::updateDrift (XorShift32& rng) noexcept
{
    // The draw comes first because it sets the wowIncrement that the sync then reads.
    drawDrift (rng);
    syncDriftSines();
}
#endif

void TapeDropouts::decide (float wear, double fs, XorShift32& rng) noexcept
{
    // A draw of 0 gives 0.95 s, about 45600 samples at 48 kHz.
    countdown = (int) (((rng.next() + 1.0) * 0.5 * 1.5 + 0.2) * fs);
    const double chance = (rng.next() + 1.0) * 0.5;
    // The chance of a dip grows from 0 at wear 0.25 to 0.375 at wear 1; its level lies between
    // 0.55 and 0.95. The depth is drawn for a dip only, so reordering the draws would shift every
    // later value of the shared generator.
    if ((wear - kDropoutWear) * 0.5 > chance)
        target = (float) ((rng.next() + 1.0) * 0.5 * 0.4 + 0.55);
    else
        target = 1.0f;
}

} // namespace keloecho

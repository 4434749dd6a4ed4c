#pragma once

#include "EngineParams.h"
#include "FastSine.h"
#include "Inlining.h"
#include "LastResult.h"
#include "Random.h"

#include <algorithm>
#include <utility>

#include <cmath>

namespace keloecho
{

inline constexpr double kMinTapeSpeed = 0.06;   // the crawl of a motor without power
inline constexpr double kMaxTapeSpeed = 6.0;
inline constexpr double kSyncHeadSeconds = 0.12; // head 1 repeats once per synced note
inline constexpr double kMinSyncBpm = 20.0;
inline constexpr double kSpinUpOctaves = 0.5;
inline constexpr double kSpinUpSeconds = 0.55;

enum LfoWave
{
    kLfoSine = 0,
    kLfoTriangle,
    kLfoSawUp,
    kLfoSawDown,
    kLfoSquare,
    kLfoRandom
};

struct SpeedTarget
{
    double speed;    // ratio to nominal, within [kMinTapeSpeed, kMaxTapeSpeed]
    int noteIndex;   // tempo-synced note, -1 without sync
};

SpeedTarget targetSpeed (const EngineParams& params) noexcept;

// Time constant of the speed glide; slowGlide for a motor without power or spinning up.
double motorTimeConstantSeconds (float torque, bool slowGlide) noexcept;

double lfoRateHz (const EngineParams& params) noexcept;
double lfoDepthOctaves (float lfoDepth) noexcept;

// One LFO value in [-1, 1] at phase p; the random wave moves from prev to next.
float lfoShape (int wave, double p, float randomPrev, float randomNext) noexcept;

// What the tape speed is made of from sample to sample: the speed glide, the phases and
// sines of wow, flutter, ripple and the speed LFO, and the block's settings they read.
struct TapeMotion
{
    double log2Speed = 0.0, targetLog2Speed = 0.0;
    double wowPhase = 0.0, flutterPhase = 0.0, ripplePhase = 0.0, lfoPhase = 0.0;
    float wowDrift = 0.0f, flutterNoise = 0.0f, lfoRandPrev = 0.0f, lfoRandNext = 0.0f;

    // Per block.
    double motorCoef = 0.0;
    double wowDepth = 0.0, flutterDepth = 0.0, rippleDepth = 0.0;
    double lfoIncrement = 0.0, lfoDepth = 0.0;
    int lfoWave = kLfoSine;
    double sampleRate = 48000.0, flutterIncrement = 0.0, rippleIncrement = 0.0;

    // The sines of the wow, flutter and ripple phases; they are exact on every 64th
    // sample, where the wow's rate may change, and rotate in between.
    PhaseRotor wowSine, flutterSine, rippleSine;
    double lastExponent = 0.0, lastPower = 1.0;

    static constexpr double kWowHz = 0.55, kWowDriftHz = 0.05;

    // The wow's phase step for the drift value in force; it changes with the drift only.
    double wowIncrement = kWowHz / 48000.0;

    // Whether the wow, flutter and ripple phases have stayed within [0, 1] since the
    // last reset, which steps of at most a turn make sure of.
    bool phasesWithinATurn = true;
    static bool withinATurn (double step) noexcept { return step >= 0.0 && step <= 1.0; }

    // The sine and random waves' curve by rotation, exact again at every new period and
    // every kLfoSyncInterval samples; lfoSinePhase is the phase it stands at.
    PhaseRotor lfoSine;
    int lfoSyncCountdown = 0;
    double lfoSinePhase = -1.0;
    static constexpr int kLfoSyncInterval = 64;
    static constexpr int kDriftIntervalSamples = 64;

    // The instantaneous speed of the next sample. Draws two random numbers on every
    // 64th sample of a block and one when the LFO starts a new period.
    KELO_ALWAYS_INLINE double nextSpeed (int indexInBlock, XorShift32& rng) noexcept
    {
        glide();

        // The wow's rate uses the drift from before this sample's update.
        advancePhases();

        if (indexInBlock % kDriftIntervalSamples == 0)
            updateDrift (rng);
        else
            advanceSines();

        const double mod = modulation (wowSine.s, flutterSine.s, flutterSine.c, rippleSine.s, 0.6 * wowDrift, 0.4 * flutterNoise);
        const double lfo = lfoDepth > 0.0 ? nextLfo (rng) : 0.0;
        return powerOf (log2Speed + lfoDepth * lfo) * (1.0 + mod);
    }

protected:
    // cos and sin of 1.1 rad, the phase of the flutter's second harmonic.
    static constexpr double kCosFlutterOffset = 0.45359612142557738777;
    static constexpr double kSinFlutterOffset = 0.89120736006143533995;

    static double wrapPhase (double phase) noexcept { return phase > 1.0 ? phase - 1.0 : phase; }

    void glide() noexcept { log2Speed += (targetLog2Speed - log2Speed) * motorCoef; }

    void advancePhases() noexcept
    {
        wowPhase = wrapPhase (wowPhase + wowIncrement);
        flutterPhase = wrapPhase (flutterPhase + flutterIncrement);
        ripplePhase = wrapPhase (ripplePhase + rippleIncrement);
    }

    void advanceSines() noexcept
    {
        wowSine.advance();
        flutterSine.advance();
        rippleSine.advance();
    }

    // Wow, flutter and ripple as a fraction of the speed, from the sines and the flutter's
    // cosine; the offsets are 0.6 wowDrift and 0.4 flutterNoise.
    double modulation (double wowS, double flutterS, double flutterC, double rippleS, double wowOffset,
                       double noiseOffset) const noexcept
    {
        // The flutter's second harmonic from the double angle: sin (2a + 1.1).
        const double flutterHarmonic = 2.0 * flutterS * flutterC * kCosFlutterOffset
                                       + (flutterC * flutterC - flutterS * flutterS) * kSinFlutterOffset;

        return (wowOffset + wowS) * wowDepth + (flutterS + 0.5 * flutterHarmonic + noiseOffset) * flutterDepth
               + rippleS * rippleDepth;
    }

    // A steady tape asks for the same power of two sample after sample.
    double powerOf (double exponent) noexcept
    {
        if (exponent != lastExponent)
        {
            lastExponent = exponent;
            lastPower = std::exp2 (exponent);
        }
        return lastPower;
    }

    static double wowIncrementFor (float drift, double fs) noexcept { return (kWowHz + kWowDriftHz * drift) / fs; }

    // Two random draws: the wow's drift and the flutter's noise; resynchronises the sines.
#if KELO_DOUBLE_QUADS
    // Inline where the sines go through series of four: a short block does it on its first sample.
    KELO_ALWAYS_INLINE void updateDrift (XorShift32& rng) noexcept
    {
        drawDrift (rng);
        // The six sines of the phases and the wow's step's two through two series of four; the
        // flutter's and ripple's steps stand (they follow the rate only).
        if (phasesWithinATurn && sameBits (flutterIncrement, flutterSine.syncedIncrement)
            && sameBits (rippleIncrement, rippleSine.syncedIncrement))
        {
            const DoubleQuad wowFlutter = sinOfQuarterTurn (
                quarterTurnsWithinATurn (DoubleQuad { wowPhase, wowPhase + 0.25, flutterPhase, flutterPhase + 0.25 }));
            const DoubleQuad stepRipple = sinOfQuarterTurn (stepAndRippleTurns());
            wowSine.s = wowFlutter[0];
            wowSine.c = wowFlutter[1];
            flutterSine.s = wowFlutter[2];
            flutterSine.c = wowFlutter[3];
            rippleSine.s = stepRipple[2];
            rippleSine.c = stepRipple[3];
            wowSine.takeStep (wowIncrement, stepRipple[0], stepRipple[1]);
            return;
        }
        syncDriftSines();
    }

    // quarterTurnsWithinATurn of the wow's step and its half, and of the ripple's phase and
    // its quarter. With the phases within a turn the wow's steps are below a quarter turn,
    // where the fold gives four times the step: without it the division's result goes
    // straight on into the series, and the step's sines come out in the lower lanes.
    DoubleQuad stepAndRippleTurns() const noexcept
    {
        const DoublePair step = DoublePair { 4.0, 4.0 } * DoublePair { wowIncrement, 0.5 * wowIncrement };
        const DoublePair ripple = quarterTurnsWithinATurn (DoublePair { ripplePhase, ripplePhase + 0.25 });
        return DoubleQuad { step[0], step[1], ripple[0], ripple[1] };
    }
#else
    void updateDrift (XorShift32& rng) noexcept;
#endif

    // The draws of a drift update and the wow's step they give.
    void drawDrift (XorShift32& rng) noexcept
    {
        const double u1 = rng.next();
        wowDrift = std::clamp ((float) (wowDrift + 0.02 * (u1 - 0.05 * wowDrift)), -1.0f, 1.0f);
        const double u2 = rng.next();
        flutterNoise = (float) (0.995 * flutterNoise + 0.005 * u2);
        wowIncrement = wowIncrementFor (wowDrift, sampleRate);
    }

    // The syncs of a drift update, a pair of sines for each rotor.
    void syncDriftSines() noexcept;

    // Advances the LFO by one sample; a new period draws its random level.
    float nextLfo (XorShift32& rng) noexcept
    {
        lfoPhase += lfoIncrement;
        bool exact = lfoSyncCountdown == 0;
        if (lfoPhase >= 1.0)
        {
            lfoPhase -= 1.0;
            lfoRandPrev = lfoRandNext;
            lfoRandNext = (float) rng.next();
            exact = true;
        }
        return lfoValue (exact);
    }

    // The LFO at lfoPhase; exact resynchronises the rotated curve.
    float lfoValue (bool exact) noexcept
    {
        switch (lfoWave)
        {
            case kLfoSine:
                stepLfoSine (exact, lfoPhase, lfoIncrement);
                return (float) lfoSine.s;
            case kLfoRandom:
                // 0.5 - 0.5 cos (pi p), with cos (pi p) = sin (2 pi (0.25 + p / 2)).
                stepLfoSine (exact, 0.25 + 0.5 * lfoPhase, 0.5 * lfoIncrement);
                return lfoRandPrev + (lfoRandNext - lfoRandPrev) * (float) (0.5 - 0.5 * lfoSine.s);
            default:
                return lfoShape (lfoWave, lfoPhase, lfoRandPrev, lfoRandNext);
        }
    }

    void stepLfoSine (bool exact, double angle, double increment) noexcept
    {
        if (exact)
        {
            lfoSine.sync (angle, increment);
            lfoSyncCountdown = kLfoSyncInterval - 1;
        }
        else
        {
            lfoSine.advance();
            --lfoSyncCountdown;
        }
        lfoSinePhase = lfoPhase;
    }

    // What the samples of a run after its first need: the LFO; without it, the glide or a
    // power of two that can change; or neither, for a steady tape.
    // The sine and random waves' rotor turns beside the ripple's (lfoSineWave, lfoRandomWave).
    enum class RunKind
    {
        steady,
        gliding,
        lfo,
        lfoSineWave,
        lfoRandomWave
    };

    static constexpr bool rotatesLfoBesideRipple (RunKind kind) noexcept
    {
        return kind == RunKind::lfoSineWave || kind == RunKind::lfoRandomWave;
    }

    // A glide whose step gives back the same bits stays where it is.
    bool glideSettled() const noexcept
    {
        return sameBits (log2Speed + (targetLog2Speed - log2Speed) * motorCoef, log2Speed);
    }

    // A sample that draws nothing: no drift update and no new LFO period. The wow and
    // flutter sines rotate in wowFlutter; a settled glide is left where it is.
    // rippleLfo holds the ripple's and the LFO's rotors for the kinds that turn them together.
    template <RunKind Kind>
    KELO_ALWAYS_INLINE double steadySpeed (PhaseRotorPair& wowFlutter, PhaseRotorPair& rippleLfo, double wowOffset,
                                           double noiseOffset, bool settled) noexcept
    {
        if (Kind != RunKind::steady && ! settled)
            glide();
        advancePhases();
        wowFlutter.advance();
        double rippleS;
        if constexpr (rotatesLfoBesideRipple (Kind))
        {
            rippleLfo.advance();
            rippleS = rippleLfo.s[0];
        }
        else
        {
            rippleSine.advance();
            rippleS = rippleSine.s;
        }
        const double mod = modulation (wowFlutter.s[0], wowFlutter.s[1], wowFlutter.c[1], rippleS, wowOffset, noiseOffset);
        if (Kind == RunKind::steady)
            return lastPower * (1.0 + mod);
        if (Kind == RunKind::gliding)
            return powerOf (log2Speed + lfoDepth * 0.0) * (1.0 + mod);

        lfoPhase += lfoIncrement;
        double lfo;
        if constexpr (Kind == RunKind::lfoSineWave)
            lfo = (float) rotatedLfoSine (rippleLfo, lfoPhase, lfoIncrement);
        else if constexpr (Kind == RunKind::lfoRandomWave)
            lfo = lfoRandPrev
                  + (lfoRandNext - lfoRandPrev) * (float) (0.5 - 0.5 * rotatedLfoSine (rippleLfo, 0.25 + 0.5 * lfoPhase, 0.5 * lfoIncrement));
        else
            lfo = lfoValue (lfoSyncCountdown == 0);
        return powerOf (log2Speed + lfoDepth * lfo) * (1.0 + mod);
    }

    // stepLfoSine on the LFO lane of rippleLfo, which has already turned: a sync replaces it.
    double rotatedLfoSine (PhaseRotorPair& rippleLfo, double angle, double increment) noexcept
    {
        if (lfoSyncCountdown == 0)
        {
            lfoSine.sync (angle, increment);
            lfoSyncCountdown = kLfoSyncInterval - 1;
            rippleLfo.replaceSecond (lfoSine);
        }
        else
            --lfoSyncCountdown;
        lfoSinePhase = lfoPhase;
        return rippleLfo.s[1];
    }

    // The samples of a run after its first, up to end, on a copy that stays in registers.
    template <RunKind Kind, typename Take>
    int steadyRun (int end, Take& take, bool settled) noexcept
    {
        TapeMotion m;
        m.copyForRun (*this);
        const double wowOffset = 0.6 * m.wowDrift, noiseOffset = 0.4 * m.flutterNoise;
        PhaseRotorPair wowFlutter (m.wowSine, m.flutterSine);
        PhaseRotorPair rippleLfo (m.rippleSine, m.lfoSine);
        int done = 1;
        while (done < end)
        {
            if (Kind >= RunKind::lfo && m.lfoWrapsNext())
                break;
            const double speed = m.template steadySpeed<Kind> (wowFlutter, rippleLfo, wowOffset, noiseOffset, settled);
            ++done;
            if (! take (speed))
                break;
        }
        wowFlutter.putBack (m.wowSine, m.flutterSine);
        if constexpr (rotatesLfoBesideRipple (Kind))
            rippleLfo.putBack (m.rippleSine, m.lfoSine);
        m.template keepRun<Kind> (*this);
        return done;
    }

    // A copy for a run, field by field: a copy of the whole object at once would stay an
    // object in memory, this one lives in registers.
    void copyForRun (const TapeMotion& o) noexcept
    {
        log2Speed = o.log2Speed;
        targetLog2Speed = o.targetLog2Speed;
        motorCoef = o.motorCoef;
        wowPhase = o.wowPhase;
        flutterPhase = o.flutterPhase;
        ripplePhase = o.ripplePhase;
        lfoPhase = o.lfoPhase;
        wowDrift = o.wowDrift;
        flutterNoise = o.flutterNoise;
        lfoRandPrev = o.lfoRandPrev;
        lfoRandNext = o.lfoRandNext;
        wowDepth = o.wowDepth;
        flutterDepth = o.flutterDepth;
        rippleDepth = o.rippleDepth;
        lfoIncrement = o.lfoIncrement;
        lfoDepth = o.lfoDepth;
        lfoWave = o.lfoWave;
        sampleRate = o.sampleRate;
        wowIncrement = o.wowIncrement;
        flutterIncrement = o.flutterIncrement;
        rippleIncrement = o.rippleIncrement;
        wowSine = o.wowSine;
        flutterSine = o.flutterSine;
        rippleSine = o.rippleSine;
        lfoSine = o.lfoSine;
        lastExponent = o.lastExponent;
        lastPower = o.lastPower;
        lfoSyncCountdown = o.lfoSyncCountdown;
        lfoSinePhase = o.lfoSinePhase;
    }

    // What the samples after a run's first change, back into o: a steady tape keeps its
    // speed and power, the rotors their steps, and only the LFO's kinds move the LFO.
    template <RunKind Kind>
    void keepRun (TapeMotion& o) const noexcept
    {
        if constexpr (Kind != RunKind::steady)
        {
            o.log2Speed = log2Speed;
            o.lastExponent = lastExponent;
            o.lastPower = lastPower;
        }
        o.wowPhase = wowPhase;
        o.flutterPhase = flutterPhase;
        o.ripplePhase = ripplePhase;
        keepTurn (o.wowSine, wowSine);
        keepTurn (o.flutterSine, flutterSine);
        keepTurn (o.rippleSine, rippleSine);
        if constexpr (Kind >= RunKind::lfo)
        {
            o.lfoPhase = lfoPhase;
            o.lfoSine = lfoSine;
            o.lfoSyncCountdown = lfoSyncCountdown;
            o.lfoSinePhase = lfoSinePhase;
        }
    }

    // A rotor that only turned: its step stands.
    static void keepTurn (PhaseRotor& to, const PhaseRotor& from) noexcept
    {
        to.s = from.s;
        to.c = from.c;
    }

    // Whether the next sample starts a new LFO period.
    bool lfoWrapsNext() const noexcept { return lfoPhase + lfoIncrement >= 1.0; }
};

// The motor, the speed glide and every modulation of the tape speed: wow, flutter,
// ripple and the speed LFO.
struct TapeTransport : TapeMotion
{
    bool spinningUp = false;   // left alone by reset: preparing does not stop a spin-up

    // Per block.
    int noteIndex = -1;
    double incrementsRate = 0.0;   // the rate the wow, flutter and ripple steps are for

    void reset() noexcept;

    // Target, motor, modulation depths and the LFO's rate and phase lock for a block.
    // sameSettings says that params up to the host's play position, wear and the rate
    // are those of the last call: what comes from them alone then stands.
    void beginBlock (const EngineParams& p, float wear, double fs, bool sameSettings = false) noexcept
    {
        // Only the same settings as last time give the same increment and wave.
        const bool newCurve = sameSettings ? lfoIncrement != lfoIncrement || p.lfoWave != lfoWave : takeSettings (p, wear, fs);

        motorCoef = motorCoefFor (motorCoefficient, p.torque, ! p.power || spinningUp, fs);
        if (! sameBits (incrementsRate, fs))
            updateRates (fs);

        // A synced LFO follows the host: a cycle starts at every whole period from bar zero.
        if (p.tempoSync && p.hasPpq && p.isPlaying)
            followHostPosition (p);

        // The curve's rotation goes on across blocks, so that block sizes change nothing,
        // unless it no longer matches the LFO.
        if (newCurve || lfoPhase != lfoSinePhase)
            lfoSyncCountdown = 0;
    }

    // After the block set-up: the motor glides slowly while far below its target.
    void updateSpinUp (bool power) noexcept { spinningUp = power && (targetLog2Speed - kSpinUpOctaves > log2Speed); }

    void snapToTarget() noexcept { log2Speed = targetLog2Speed; }

    // The speeds of a run of up to count samples from indexInBlock on, handed one by one
    // to take (speed), which returns whether to go on. Only the run's first sample can
    // draw random numbers: the run ends before the next drift update or new LFO period,
    // so that the draws of everything else for these samples can follow it in the order
    // of the signal flow. Returns the number of samples taken (at least one).
    template <typename Take>
    int run (int indexInBlock, int count, XorShift32& rng, Take&& take) noexcept
    {
        if (! take (nextSpeed (indexInBlock, rng)))
            return 1;
        const int end = std::min (count, kDriftIntervalSamples - indexInBlock % kDriftIntervalSamples);
        if (end <= 1)
            return 1;
        const bool settled = glideSettled();
        if (lfoDepth > 0.0)
        {
            if (lfoWave == kLfoSine)
                return steadyRun<RunKind::lfoSineWave> (end, take, settled);
            if (lfoWave == kLfoRandom)
                return steadyRun<RunKind::lfoRandomWave> (end, take, settled);
            return steadyRun<RunKind::lfo> (end, take, settled);
        }
        // Without the LFO a settled glide asks for the same power of two all run long.
        if (settled && ! (log2Speed + lfoDepth * 0.0 != lastExponent))
            return steadyRun<RunKind::steady> (end, take, true);
        return steadyRun<RunKind::gliding> (end, take, settled);
    }

    // Inline: the block's set-up and readouts ask for it, and it mostly stands.
    double smoothedSpeed() const noexcept
    {
        return speedOfLog2 ([] (double x) { return std::exp2 (x); }, log2Speed);
    }

private:
    // What comes from the settings alone: target, depths, the LFO's rate, depth and wave.
    // Returns whether the LFO's curve changed.
    bool takeSettings (const EngineParams& params, float wear, double fs) noexcept;
    void updateRates (double fs) noexcept;
    static double motorCoefficient (float torque, bool slowGlide, double fs) noexcept;
    void followHostPosition (const EngineParams& params) noexcept;

    // The block set-up's library calls, for the settings they were last made for.
    LastResult<std::pair<int, double>, bool, float, double, int, bool> noteAndTargetLog2;
    LastResult<double, float, bool, double> motorCoefFor;
    LastResult<float, float, float> wowFlutterScale;
    LastResult<double, bool, float, double, double> lfoIncrementFor;
    mutable LastResult<double, double> speedOfLog2;
};

// Level dips of a worn tape, decided every 0.2 to 1.7 s.
struct TapeDropouts
{
    float gain = 1.0f, target = 1.0f;
    int countdown = 0;

    void reset() noexcept { gain = target = 1.0f; countdown = 0; }

    // Whether a tape this worn drops out; if not, next gives 1 and draws nothing.
    static bool dropsOut (float wear) noexcept { return ! (wear <= kDropoutWear); }

    float next (float wear, double sampleRate, XorShift32& rng) noexcept
    {
        if (! dropsOut (wear))
        {
            gain = 1.0f;
            return gain;
        }

        const int due = countdown;
        countdown = due - 1;
        if (due < 2)
            decide (wear, sampleRate, rng);

        gain += (target - gain) * kDropoutGlide;
        return gain;
    }

    // How many of the next samples, at most limit, next would glide without a decision.
    int undecided (int limit) const noexcept { return countdown < 2 ? 0 : std::min (limit, countdown - 1); }

    // The gains of count such samples, as next gives them to a tape that drops out.
    void glide (float* gains, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            gain += (target - gain) * kDropoutGlide;
            gains[i] = gain;
        }
        countdown -= count;
    }

private:
    static constexpr double kDropoutWear = 0.25;   // wear above which the tape drops out
    static constexpr float kDropoutGlide = 0.0015f;

    // Two or three random draws: when to decide next, and whether to dip and how deep.
    void decide (float wear, double sampleRate, XorShift32& rng) noexcept;
};

} // namespace keloecho

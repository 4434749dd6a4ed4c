#pragma once

#include "FastSine.h"
#include "LastResult.h"
#include "Random.h"

#include <utility>

#include <cmath>

namespace keloecho
{

struct EngineParams;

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

// The motor, the speed glide and every modulation of the tape speed: wow, flutter,
// ripple and the speed LFO.
struct TapeTransport
{
    double log2Speed = 0.0, targetLog2Speed = 0.0;
    double wowPhase = 0.0, flutterPhase = 0.0, ripplePhase = 0.0, lfoPhase = 0.0;
    float wowDrift = 0.0f, flutterNoise = 0.0f, lfoRandPrev = 0.0f, lfoRandNext = 0.0f;
    bool spinningUp = false;   // left alone by reset: preparing does not stop a spin-up

    // Per block.
    int noteIndex = -1;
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

    // The sine and random waves' curve by rotation, exact again at every new period and
    // every kLfoSyncInterval samples; lfoSinePhase is the phase it stands at.
    PhaseRotor lfoSine;
    int lfoSyncCountdown = 0;
    double lfoSinePhase = -1.0;
    static constexpr int kLfoSyncInterval = 64;

    void reset() noexcept;

    // Target, motor, modulation depths and the LFO's rate and phase lock for a block.
    void beginBlock (const EngineParams& params, float wear, double newSampleRate) noexcept;

    // After the block set-up: the motor glides slowly while far below its target.
    void updateSpinUp (bool power) noexcept;

    void snapToTarget() noexcept { log2Speed = targetLog2Speed; }

    // The instantaneous speed of the next sample. Draws two random numbers on every
    // 64th sample of a block and one when the LFO starts a new period.
#if defined(__GNUC__) || defined(__clang__)
    __attribute__ ((always_inline))   // once per sample, inside a long loop the compiler would not inline it into
#endif
    double nextSpeed (int indexInBlock, XorShift32& rng) noexcept
    {
        log2Speed += (targetLog2Speed - log2Speed) * motorCoef;

        // The wow's rate uses the drift from before this sample's update.
        wowPhase = wrapPhase (wowPhase + wowIncrement);
        flutterPhase = wrapPhase (flutterPhase + flutterIncrement);
        ripplePhase = wrapPhase (ripplePhase + rippleIncrement);

        if (indexInBlock % kDriftIntervalSamples == 0)
            updateDrift (rng);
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

        const double lfo = lfoDepth > 0.0 ? nextLfo (rng) : 0.0;

        // A steady tape asks for the same power of two sample after sample.
        const double exponent = log2Speed + lfoDepth * lfo;
        if (exponent != lastExponent)
        {
            lastExponent = exponent;
            lastPower = std::exp2 (exponent);
        }
        return lastPower * (1.0 + mod);
    }

    double smoothedSpeed() const noexcept;

private:
    // The block set-up's library calls, for the settings they were last made for.
    LastResult<std::pair<int, double>, bool, float, double, int, bool> noteAndTargetLog2;
    LastResult<double, float, bool, double> motorCoefFor;
    LastResult<float, float, float> wowFlutterScale;
    LastResult<double, bool, float, double, double> lfoIncrementFor;
    mutable LastResult<double, double> speedOfLog2;

    static constexpr int kDriftIntervalSamples = 64;
    // cos and sin of 1.1 rad, the phase of the flutter's second harmonic.
    static constexpr double kCosFlutterOffset = 0.45359612142557738777;
    static constexpr double kSinFlutterOffset = 0.89120736006143533995;

    static double wrapPhase (double phase) noexcept { return phase > 1.0 ? phase - 1.0 : phase; }

    // Two random draws: the wow's drift and the flutter's noise; resynchronises the sines.
    void updateDrift (XorShift32& rng) noexcept;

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
};

// Level dips of a worn tape, decided every 0.2 to 1.7 s.
struct TapeDropouts
{
    float gain = 1.0f, target = 1.0f;
    int countdown = 0;

    void reset() noexcept { gain = target = 1.0f; countdown = 0; }

    float next (float wear, double sampleRate, XorShift32& rng) noexcept
    {
        if (wear <= kDropoutWear)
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

private:
    static constexpr double kDropoutWear = 0.25;   // wear above which the tape drops out
    static constexpr float kDropoutGlide = 0.0015f;

    // Two or three random draws: when to decide next, and whether to dip and how deep.
    void decide (float wear, double sampleRate, XorShift32& rng) noexcept;
};

} // namespace keloecho

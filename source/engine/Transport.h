#pragma once

#include "FastSine.h"
#include "Random.h"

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

    void reset() noexcept;

    // Target, motor, modulation depths and the LFO's rate and phase lock for a block.
    void beginBlock (const EngineParams& params, float wear, double newSampleRate) noexcept;

    // After the block set-up: the motor glides slowly while far below its target.
    void updateSpinUp (bool power) noexcept;

    void snapToTarget() noexcept { log2Speed = targetLog2Speed; }

    // The instantaneous speed of the next sample. Draws two random numbers on every
    // 64th sample of a block and one when the LFO starts a new period.
    double nextSpeed (int indexInBlock, XorShift32& rng) noexcept;

    double smoothedSpeed() const noexcept;
};

// Level dips of a worn tape, decided every 0.2 to 1.7 s.
struct TapeDropouts
{
    float gain = 1.0f, target = 1.0f;
    int countdown = 0;

    void reset() noexcept { gain = target = 1.0f; countdown = 0; }

    float next (float wear, double sampleRate, XorShift32& rng) noexcept;
};

} // namespace keloecho

#pragma once

#include "EngineParams.h"
#include "InputStage.h"
#include "Modes.h"
#include "PanelLaws.h"

#include <cmath>
#include <cstring>

namespace keloecho
{

// Output level switch L, M, H.
inline constexpr float kHmlDb[3] { -6.0f, 0.0f, 6.0f };

inline constexpr float kPowerGlideSeconds = 0.35f;
inline constexpr float kGainGlideSeconds = 0.02f;

// The six gains of the mix, as one set of targets or one set of smoothed values.
struct MixGains
{
    float power = 1.0f, echo = 1.0f, reverb = 0.0f, output = 1.0f, send = 1.0f, dry = 1.0f;
};

// Echo cancel, and the instrument input switched to normal, silence everything the
// tape and springs would add.
inline bool echoActive (const EngineParams& p) noexcept
{
    return echoActive (p.echoOn, inputSelect (p), p.instEcho);
}

inline float outputGainFor (float master, int hml) noexcept
{
    const int h = hml < 0 ? 0 : (hml > 2 ? 2 : hml);
    return masterGain (master) * std::pow (10.0f, kHmlDb[h] / 20.0f);
}

// outputGain is outputGainFor (p.master, p.hml), which the engine keeps between blocks.
inline MixGains gainTargets (const EngineParams& p, const ModeInfo& mode, float outputGain) noexcept
{
    const bool active = echoActive (p);
    const float echo = p.echoVol / 10.0f;
    const float reverb = p.reverbVol / 10.0f;

    MixGains t;
    t.power = p.power ? 1.0f : 0.0f;
    t.echo = active ? 2.0f * echo * echo : 0.0f;
    t.reverb = active && mode.reverb ? 2.2f * reverb * reverb : 0.0f;
    t.output = outputGain;
    t.send = active ? 1.0f : 0.0f;
    t.dry = inputSelect (p) == kInputPa ? 0.0f : 1.0f;
    return t;
}

inline float onePoleCoefficient (float tauSeconds, double sampleRate) noexcept
{
    return 1.0f - std::exp (-1.0f / (tauSeconds * (float) sampleRate));
}

// The mix gains, each gliding towards its target on a one-pole curve.
struct SmoothedGains
{
    MixGains value;
    float powerCoef = 0.0f, gainCoef = 0.0f;
    double coefRate = 0.0;   // the rate the coefficients are for

    void reset() noexcept { value = MixGains {}; }

    void setSampleRate (double sampleRate) noexcept
    {
        if (sampleRate == coefRate)
            return;
        coefRate = sampleRate;
        powerCoef = onePoleCoefficient (kPowerGlideSeconds, sampleRate);
        gainCoef = onePoleCoefficient (kGainGlideSeconds, sampleRate);
    }

    // Whether a step towards the targets would leave every value as it is, to the bit: it
    // then stays there for as long as the targets and the coefficients do.
    bool settled (const MixGains& target) const noexcept
    {
        SmoothedGains next = *this;
        next.step (target);
        return std::memcmp (&next.value, &value, sizeof (MixGains)) == 0;
    }

    void step (const MixGains& target) noexcept
    {
        value.power += (target.power - value.power) * powerCoef;
        value.echo += (target.echo - value.echo) * gainCoef;
        value.reverb += (target.reverb - value.reverb) * gainCoef;
        value.output += (target.output - value.output) * gainCoef;
        value.send += (target.send - value.send) * gainCoef;
        value.dry += (target.dry - value.dry) * gainCoef;
    }
};

} // namespace keloecho

#pragma once

#include <cmath>

namespace keloecho
{

// Laws of the feedback loop: how much of the heads goes back to the record head, how
// hot it is recorded, and what the worn tape adds.

// Several heads share the loop, so the loop gain is scaled down per extra head.
inline float feedbackGain (float intensity, int headCount) noexcept
{
    float fb = 1.22f * std::pow (intensity / 10.0f, 1.15f);
    if (headCount >= 2)
        fb = fb / (1.0f + 0.32f * (float) (headCount - 1));
    return fb;
}

inline float recordDrive (float wear) noexcept { return std::exp2 (0.5f * wear); }

// A worn tape loses level on the later heads.
inline float head2Weight (float wear) noexcept { return 1.0f - 0.05f * (wear + 1.0f); }
inline float head3Weight (float wear) noexcept { return 1.0f - 0.09f * (wear + 1.0f); }

// -84 dB at nominal wear, -96 dB for a new tape, -72 dB for a worn one.
inline float hissLevel (float wear) noexcept { return std::pow (10.0f, (12.0f * wear - 84.0f) / 20.0f); }

// Saturation of the record head. The square term makes it asymmetric (even harmonics);
// the output stays between -1.0305 and +1.1233.
inline float recordCurve (float x) noexcept
{
    x = x < -6.0f ? -6.0f : (x > 6.0f ? 6.0f : x);
    const float t = x * (27.0f + x * x) / (27.0f + 9.0f * x * x);
    return t + 0.04f * t * t;
}

// Dividing by the drive keeps the small-signal gain at one. At nominal wear the drive
// is one and both steps change nothing: skipping them saves a division per sample.
inline float recordStage (float head, float send, float feedback, float drive) noexcept
{
    if (drive == 1.0f)
        return recordCurve (head * feedback + send);
    return recordCurve ((head * feedback + send) * drive) / drive;
}

inline float wearFromCondition (float condition) noexcept
{
    const float wear = condition / 10.0f;
    return wear < -1.0f ? -1.0f : (wear > 1.0f ? 1.0f : wear);
}

} // namespace keloecho

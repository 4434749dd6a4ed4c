#pragma once

#include <cmath>

namespace keloecho
{

// Second-order section, coefficients normalised by a0, run in transposed direct form II.
struct Biquad
{
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;

    float process (float x) noexcept
    {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    void reset() noexcept { z1 = z2 = 0; }
};

// RBJ audio-EQ cookbook designs. Arithmetic in double, coefficients stored in single
// precision; the states are left alone so a redesign does not click.
enum class BiquadShape { lowPass, highPass, peaking, lowShelf, highShelf };

inline constexpr double kTwoPi = 6.283185307179586476925286766559;

// alpha is sin(w0) / (2 Q) for the pass and peaking shapes; the shelves use the
// shelf-slope form with S = 1, whatever q is.
inline void designBiquad (Biquad& f, BiquadShape shape, double frequencyHz, double q, double gainDb, double sampleRate) noexcept
{
    const double w0 = kTwoPi * frequencyHz / sampleRate;
    const double cosW0 = std::cos (w0);
    const double sinW0 = std::sin (w0);
    const double A = std::pow (10.0, gainDb / 40.0);
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;

    switch (shape)
    {
        case BiquadShape::lowPass:
        {
            const double alpha = sinW0 / (2.0 * q);
            b0 = (1.0 - cosW0) / 2.0; b1 = 1.0 - cosW0; b2 = b0;
            a0 = 1.0 + alpha; a1 = -2.0 * cosW0; a2 = 1.0 - alpha;
            break;
        }
        case BiquadShape::highPass:
        {
            const double alpha = sinW0 / (2.0 * q);
            b0 = (1.0 + cosW0) / 2.0; b1 = -(1.0 + cosW0); b2 = b0;
            a0 = 1.0 + alpha; a1 = -2.0 * cosW0; a2 = 1.0 - alpha;
            break;
        }
        case BiquadShape::peaking:
        {
            const double alpha = sinW0 / (2.0 * q);
            b0 = 1.0 + alpha * A; b1 = -2.0 * cosW0; b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A; a1 = -2.0 * cosW0; a2 = 1.0 - alpha / A;
            break;
        }
        case BiquadShape::lowShelf:
        case BiquadShape::highShelf:
        {
            const double alpha = sinW0 / 2.0 * std::sqrt (2.0);   // shelf slope S = 1
            const double twoSqrtAAlpha = 2.0 * std::sqrt (A) * alpha;
            const double sign = shape == BiquadShape::lowShelf ? 1.0 : -1.0;
            b0 = A * ((A + 1) - sign * (A - 1) * cosW0 + twoSqrtAAlpha);
            b1 = sign * 2.0 * A * ((A - 1) - sign * (A + 1) * cosW0);
            b2 = A * ((A + 1) - sign * (A - 1) * cosW0 - twoSqrtAAlpha);
            a0 = (A + 1) + sign * (A - 1) * cosW0 + twoSqrtAAlpha;
            a1 = -sign * 2.0 * ((A - 1) + sign * (A + 1) * cosW0);
            a2 = (A + 1) + sign * (A - 1) * cosW0 - twoSqrtAAlpha;
            break;
        }
    }

    f.b0 = (float) (b0 / a0);
    f.b1 = (float) (b1 / a0);
    f.b2 = (float) (b2 / a0);
    f.a1 = (float) (a1 / a0);
    f.a2 = (float) (a2 / a0);
}

} // namespace keloecho

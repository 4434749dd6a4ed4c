/*
 * Supplies the colour schemes, the fonts and the small waveform pictures that the skin draws with.
 * The functions keep no state between calls: a scheme or font is built anew and returned by value.
 * drawWaveIcon samples waveValue at even steps of t from 0 to 1, gets heights within -1 to 1 back,
 * and strokes the points as one path.
 */
#include "Palette.h"

#include <cmath>

namespace keloui
{

Palette palette (bool aged) noexcept
{
    // The colours are matched to the fields of Palette by position, so a field moved or inserted
    // there needs the same change in both lists.
    if (aged)
        return { juce::Colour (0xFF2E2A25), juce::Colour (0xFF453F37),
                 juce::Colour (0xFF4A453C), juce::Colour (0xFF625B4F),
                 juce::Colour (0xFF3A4D45), juce::Colour (0xFF76877C),
                 juce::Colour (0xFFD3C29A), juce::Colour (0xFF958A70),
                 juce::Colour (0xFFD99A45),
                 juce::Colour (0xFFE5D6B2),
                 juce::Colour (0xFFB3ADA2) };

    return { juce::Colour (0xFF17181A), juce::Colour (0xFF26282B),
             juce::Colour (0xFF2B2E33), juce::Colour (0xFF3D4148),
             juce::Colour (0xFF17363A), juce::Colour (0xFF3F6B6E),
             juce::Colour (0xFFEEE6D2), juce::Colour (0xFFA9A291),
             juce::Colour (0xFFF2A541),
             juce::Colour (0xFFF3EAD3),
             juce::Colour (0xFFC9CCD1) };
}

juce::Font font (float height, bool bold, float extraKerning)
{
    // The framework here predates FontOptions; this is the one place that builds fonts.
    juce::Font f (height, bold ? juce::Font::bold : juce::Font::plain);

    if (extraKerning != 0.0f)
        f.setExtraKerningFactor (extraKerning);

    return f;
}

namespace
{
    double fractionalPart (double x) noexcept
    {
        // Rounding down, not towards zero, keeps the result at 0 or above for negative input too:
        // -0.25 gives 0.75.
        return x - std::floor (x);
    }

    double waveValue (int wave, double t) noexcept
    {
        switch (wave)
        {
            case 1:
            {
                // Starts at -1, crosses 0 at t = 0.25, peaks at 1 for t = 0.5 and falls back.
                const auto f = fractionalPart (t);
                return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
            }
            case 2:
                // Doubling t fits two ramps into the picture. At t = 0.475 the value is 0.9, and
                // at 0.5 the fraction restarts and drops it to -1.
                return 2.0 * fractionalPart (2.0 * t) - 1.0;
            case 3:
                return 1.0 - 2.0 * fractionalPart (2.0 * t);
            case 4:
                return fractionalPart (2.0 * t) < 0.5 ? 1.0 : -1.0;
            case 5:
            {
                static constexpr double steps[] { -0.998746, -0.764480, 0.709641, 0.137961, -0.254959, -0.997926 };
                const auto s = 5.0 * t;
                // At t = 1, s is 5 and steps[k + 1] would lie past the end. Capped at 4, k leaves
                // f = 1, which lands exactly on the last step.
                const auto k = juce::jmin (4, (int) s);
                const auto f = s - k;
                return steps[k] + (steps[k + 1] - steps[k]) * (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * f));
            }
            default:
                return std::sin (juce::MathConstants<double>::twoPi * t);
        }
    }
}

void drawWaveIcon (juce::Graphics& g, juce::Rectangle<float> area, int wave, juce::Colour colour)
{
    constexpr int segments = 40;
    const auto left = area.getX() + 6.0f;
    const auto span = area.getWidth() - 12.0f;
    const auto middle = area.getY() + area.getHeight() / 2.0f;
    const auto amplitude = 0.28f * area.getHeight();

    juce::Path wavePath;

    for (int i = 0; i <= segments; ++i)
    {
        // The cast comes before the division, as two integers would give 0 for every point but the
        // last.
        const auto t = (double) i / segments;
        const juce::Point<float> p (left + (float) t * span, middle - (float) waveValue (wave, t) * amplitude);

        if (i == 0)
            wavePath.startNewSubPath (p);
        else
            wavePath.lineTo (p);
    }

    g.setColour (colour);
    g.strokePath (wavePath, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

} // namespace keloui

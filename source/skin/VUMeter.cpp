/*
 * Draws a needle meter from public fields and judges whether a new paint would look different.
 * Each paint records the level, the lamp colours and the device scale it used, and needsRepaint
 * compares the present fields with that record. Both go through needleAngle and lighting, so the
 * comparison covers what the drawing would really show. The scale marks use needleAngle too, which
 * puts each mark where the needle points for that level.
 */
#include "VUMeter.h"

#include "KeloLook.h"

#include <cmath>

namespace keloui
{

namespace
{
    // The angle that needleAngle gives for 0 dB: 0.9 / 1.3125375 is 0.6857, and -0.78 + 1.56 *
    // 0.6857 is 0.2897. A change to that formula needs a new value here, or the red arc no longer
    // starts at the 0 mark.
    constexpr float kZeroDbAngle = 0.28968361f;
    constexpr float kScaleEndAngle = 0.78f;

    juce::Point<float> polar (juce::Point<float> pivot, float angle, float distance) noexcept
    {
        // Angles run clockwise from straight up, as in addCentredArc, so the sine goes to x and
        // the cosine is taken off y.
        return { pivot.x + distance * std::sin (angle), pivot.y - distance * std::cos (angle) };
    }

    void strokeArc (juce::Graphics& g, juce::Point<float> pivot, float radius, float from, float to, float width)
    {
        juce::Path p;
        p.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, from, to, true);
        g.strokePath (p, juce::PathStrokeType (width));
    }
}

VUMeter::VUMeter() = default;
VUMeter::~VUMeter() = default;

float VUMeter::needleAngle (float level) noexcept
{
    // -20 dB maps to 0 and +3 dB to 1 on the linear scale the needle follows.
    const auto lin = std::pow (10.0, (double) level / 20.0);
    // 0.1 is -20 dB as a linear factor, and the divisor is the way from there to +3 dB: 1.4125375
    // - 0.1.
    const auto x = (lin - 0.1) / 1.3125375;

    // The left stop is the angle for x = -0.03, -0.78 - 1.56 * 0.03, so the needle meets it
    // without a jump at about -24.3 dB. The cap of 1.03 below makes the right stop its mirror
    // image, 0.8268.
    if (x < -0.03)
        return -0.8268f;

    return (float) (-0.78 + 1.56 * juce::jmin (x, 1.03));
}

VUMeter::Lighting VUMeter::lighting (float lightLevel) const noexcept
{
    const auto base = juce::Colour (look != nullptr && look->aged ? 0xFFE9CF96 : 0xFFF6E3B0);
    return { juce::Colour (0xFF3A342A).interpolatedWith (base, lightLevel),
             juce::Colour (0xFF1C1A17).withAlpha (juce::jlimit (0.0f, 1.0f, 0.35f + 0.6f * lightLevel)),
             juce::Colour (0xFFC8281E).withAlpha (juce::jlimit (0.0f, 1.0f, 0.4f + 0.6f * lightLevel)) };
}

// From the pivot to the needle's tip: the scale radius and 3 more.
float VUMeter::needleLength() const noexcept
{
    return 1.18f * juce::jmax ((float) getHeight() - 8.0f, 0.0f) + 3.0f;
}

bool VUMeter::needsRepaint() const noexcept
{
    // A scale of 0 means that nothing has been painted yet, so the other recorded fields can't be
    // compared.
    if (paintedScale <= 0.0f || ! (lighting (brightness) == paintedLighting))
        return true;

    // Angle times needle length is the path of the tip, and the scale turns it into device pixels.
    // At a height of 108 and a scale of 2, the length is 121 and a turn of about 0.001 radians is
    // enough.
    const auto turned = std::abs (needleAngle (db) - needleAngle (paintedDb));
    return turned * needleLength() * paintedScale >= 0.25f;
}

void VUMeter::paint (juce::Graphics& g)
{
    const auto p = paletteFor (look);
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto light = lighting (brightness);

    // Recorded here and not when a repaint is requested, so the record matches what was last
    // drawn.
    paintedDb = db;
    paintedLighting = light;
    paintedScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    g.setColour (juce::Colour (0xFF0B0B0C));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);

    const auto fw = juce::jmax (w - 8.0f, 0.0f);
    const auto fh = juce::jmax (h - 8.0f, 0.0f);
    const auto face = light.face;
    g.setGradientFill (juce::ColourGradient (face.brighter (0.15f), 4.0f + fw / 2.0f, 4.0f,
                                             face.darker (0.25f), 4.0f + fw / 2.0f, 4.0f + fh, false));
    g.fillRoundedRectangle (4.0f, 4.0f, fw, fh, 2.5f);

    // The pivot lies below the face, and the needle's line begins below it too, so clipping to the
    // component makes the needle seem to rise from the bottom edge.
    const juce::Point<float> pivot (4.0f + fw / 2.0f, 4.0f + 1.55f * fh);
    const auto radius = 1.18f * fh;
    const auto ink = light.ink;
    const auto red = light.red;

    g.setColour (ink);
    strokeArc (g, pivot, radius, -kScaleEndAngle, kZeroDbAngle, 1.2f);
    g.setColour (red);
    strokeArc (g, pivot, radius, kZeroDbAngle, kScaleEndAngle, 3.0f);

    g.setFont (font (7.5f, true, 0.0f));

    for (auto mark : { -20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3 })
    {
        const auto angle = needleAngle ((float) mark);
        g.setColour (mark > 0 ? red : ink);
        g.drawLine (juce::Line<float> (polar (pivot, angle, radius), polar (pivot, angle, radius + 4.0f)), 1.0f);

        if (mark == -20 || mark == -10 || mark == -5 || mark == -3 || mark == 0 || mark == 3)
        {
            const auto centre = polar (pivot, angle, radius + 10.0f);
            g.drawText ((mark > 0 ? "+" : "") + juce::String (mark),
                        juce::Rectangle<float> (20.0f, 10.0f).withCentre (centre),
                        juce::Justification::centred, false);
        }
    }

    g.setColour (ink);
    g.setFont (font (11.0f, true, 0.1f));
    g.drawText ("VU", juce::Rectangle<float> (pivot.x - 20.0f, 4.0f + fh - 20.0f, 40.0f, 14.0f),
                juce::Justification::centred, false);

    const auto needle = needleAngle (db);
    g.setColour (juce::Colour (0xFF111111));
    // The tip's distance of radius + 3 is repeated in needleLength; the two must change together
    // for needsRepaint to measure the right movement.
    g.drawLine (juce::Line<float> (polar (pivot, needle, 0.35f * radius), polar (pivot, needle, radius + 3.0f)), 1.3f);

    const auto glassHeight = juce::jmax (fh / 2.0f, 0.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.18f), 4.0f, 4.0f,
                                             juce::Colours::white.withAlpha (0.0f), 4.0f, 4.0f + fh / 2.0f, false));
    g.fillRoundedRectangle (4.0f, 4.0f, fw, glassHeight, 2.5f);

    g.setColour (p.chrome.withAlpha (0.25f));
    g.drawRoundedRectangle (0.0f, 0.0f, w, h, 4.0f, 1.0f);
}

} // namespace keloui

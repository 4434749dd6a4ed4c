/*
 * Paints a pilot lamp whose brightness follows level, from back to front as socket, glow and lens.
 */
#include "Lamp.h"

namespace keloui
{

Lamp::Lamp (juce::Colour litColour)
    : colour (litColour)
{
    // Display only; its glow room must not take clicks meant for the controls around it.
    setInterceptsMouseClicks (false, false);
}

Lamp::~Lamp() = default;

void Lamp::paint (juce::Graphics& g)
{
    const auto inset = 2.0f + (float) kGlowRoom;
    // A 22-unit box makes a 30-unit component; an inset of 6 leaves 18, so r is 9 and the glow's
    // radius 12.6.
    const auto w = juce::jmax (0.0f, (float) getWidth() - 2.0f * inset);
    const auto h = juce::jmax (0.0f, (float) getHeight() - 2.0f * inset);
    const juce::Point<float> c (inset + w / 2.0f, inset + h / 2.0f);
    const auto r = juce::jmin (w, h) / 2.0f;

    const auto circle = [&g, c] (float radius)
    {
        g.fillEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
    };

    g.setColour (juce::Colour (0xFF0A0A0A));
    circle (r);

    const auto lens = colour.interpolatedWith (juce::Colour (0xFF3A1210), 1.0f - level);

    // Nearly dark lamps get no glow. Above the threshold its opacity grows with level, so 0.5
    // gives 0.175.
    if (level > 0.05f)
    {
        g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.35f * level)));
        circle (1.4f * r);
    }

    g.setGradientFill (juce::ColourGradient (lens.brighter (0.6f), c.x - 0.3f * r, c.y - 0.4f * r,
                                             lens.darker (0.5f), c.x + 0.5f * r, c.y + 0.6f * r, true));
    circle (0.78f * r);
}

} // namespace keloui

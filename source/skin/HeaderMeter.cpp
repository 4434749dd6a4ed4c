/*
 * Draws the header's level bars and decides whether drawing them again would show. The owner
 * writes the public fields and can ask needsRepaint, which compares them with the copies that
 * paint took. Both rely on the same bar height: the component's height less up to 10 units for the
 * label.
 */
#include "HeaderMeter.h"

#include "Palette.h"

#include <cmath>

namespace keloui
{

namespace
{
    struct Zone
    {
        float fromLevel;
        juce::Colour colour;
    };

    // Must stay in rising order, because paintGroup lays each zone over the one before. On the
    // bar, amber starts at 48/63, about 0.76, and red at 57/63, about 0.90.
    const Zone kZones[] {
        { 0.0f, juce::Colour (0xFF59C27A) },
        { HeaderMeter::barLevelForDecibels (HeaderMeter::kAmberFromDb), juce::Colour (0xFFF2A541) },
        { HeaderMeter::barLevelForDecibels (HeaderMeter::kRedFromDb), juce::Colour (0xFFF04A3A) },
    };
}

HeaderMeter::HeaderMeter() = default;
HeaderMeter::~HeaderMeter() = default;

bool HeaderMeter::needsRepaint() const noexcept
{
    if (paintedScale <= 0.0f || stereo != paintedStereo)
        return true;

    const auto pixelsPerLevel = barHeight() * paintedScale;

    // Comparing with the painted levels, not the previous ones, lets slow drift add up until it
    // shows. With 60 pixels per level, a move of 0.005 is 0.3 pixels and repaints; 0.004 does not.
    for (size_t i = 0; i < levels.size(); ++i)
    {
        const bool shown = stereo || i % 2 == 0;
        const auto moved = std::abs (juce::jmax (0.0f, levels[i]) - juce::jmax (0.0f, paintedLevels[i]));

        if (shown && moved * pixelsPerLevel >= 0.25f)
            return true;
    }

    return false;
}

float HeaderMeter::barHeight() const noexcept
{
    const auto h = (float) getHeight();
    return h - juce::jmin (h, 10.0f);
}

void HeaderMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // Recorded at each paint, as needsRepaint measures movement from here.
    paintedLevels = levels;
    paintedStereo = stereo;
    paintedScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    g.setFont (font (8.5f, true, 0.0f));
    paintGroup (g, { 3.0f, 0.0f, juce::jmax (w / 2.0f - 6.0f, 0.0f), h }, "IN", levels[0], levels[1]);
    paintGroup (g, { w / 2.0f + 3.0f, 0.0f, juce::jmax (w - w / 2.0f - 6.0f, 0.0f), h }, "OUT", levels[2], levels[3]);
}

void HeaderMeter::paintGroup (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label,
                              float leftLevel, float rightLevel) const
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto gw = area.getWidth();
    const auto gh = area.getHeight();
    const auto lh = juce::jmin (gh, 10.0f);

    g.setColour (kDarkText.withAlpha (0.6f));
    g.drawText (label, juce::Rectangle<float> (x, y + gh - lh, gw, lh), juce::Justification::centred, false);

    const int bars = stereo ? 2 : 1;
    // Two bars share the width less a 2-unit gap: 59 units give 28.5 each.
    const auto bw = (gw - 2.0f * (float) (bars - 1)) / (float) bars;
    const auto bh = gh - lh;

    for (int k = 0; k < bars; ++k)
    {
        const auto left = x + (float) k * (bw + 2.0f);
        const auto level = k == 0 ? leftLevel : rightLevel;

        g.setColour (juce::Colour (0xFF0D0F12));
        g.fillRect (left, y, bw, bh);

        // Each zone of the scale has its colour; the upper zones are laid over the lower one,
        // so their borders blend colour into colour, never into the dark ground.
        const auto top = y + bh - juce::jmax (0.0f, level * bh);

        for (const auto& zone : kZones)
        {
            const auto zoneBottom = y + bh - zone.fromLevel * bh;

            // With a height of 40, level 0.95 puts the top at 2; green, amber and red then end at
            // 40, 9.5 and 3.8. Level 0 paints no zone.
            if (top < zoneBottom)
            {
                g.setColour (zone.colour);
                g.fillRect (juce::Rectangle<float>::leftTopRightBottom (left, top, left + bw, zoneBottom));
            }
        }
    }
}

} // namespace keloui

/*
 * Paints the fixed picture behind the editor's controls in two independent calls, one for the
 * header strip and one for the faceplate below it. paintFaceplate picks a palette, lays an opaque
 * ground and then calls the section painters from back to front, leaving out sections that miss
 * the clip. The painters take their positions from the layout and keep no state between calls.
 * Wear comes from fixed random seeds, so a partial repaint draws the same marks as a full one. The
 * mode numbers and dots get their places from one circle function, which the public centre
 * functions use too.
 */
#include "Faceplate.h"

#include "Palette.h"

#include <cmath>

namespace keloui
{

namespace
{
    constexpr float kPi = juce::MathConstants<float>::pi;

    // Whether anything drawn inside an area, antialiasing included, can reach the clip.
    // Parts that cannot are skipped: an area painted again under a small clip then costs
    // only what lies in it.
    bool reaches (const juce::Graphics& g, juce::Rectangle<float> area)
    {
        // Rounded outwards to whole units and widened by 2 on each side, so a shape from x 10.4 to
        // 20.2 is tested as 8 to 23. A test that is too wide costs a spare draw; one that is too
        // narrow would leave a gap in a partial repaint.
        return g.clipRegionIntersects (area.getSmallestIntegerContainer().expanded (2));
    }

    // Whole-unit layout rectangles go through the float overload, so both kinds get the same
    // margin.
    bool reaches (const juce::Graphics& g, juce::Rectangle<int> area)
    {
        return reaches (g, area.toFloat());
    }

    // The two ends may come in either order, as the rectangle constructor sorts the corners. A
    // level line gives a rectangle without height, which the margin turns into an area that can be
    // tested. The margin also covers half the stroke width, less than 0.8 units for the scratches
    // drawn here.
    bool reaches (const juce::Graphics& g, juce::Point<float> lineStart, juce::Point<float> lineEnd)
    {
        return reaches (g, juce::Rectangle<float> (lineStart, lineEnd));
    }

    // A plate with the shadow under its bottom edge.
    juce::Rectangle<int> withShadow (juce::Rectangle<int> plate)
    {
        // drawPlate shifts its shadow down by 1.5 units; 2 is the next whole unit that covers it.
        return plate.withHeight (plate.getHeight() + 2);
    }

    // The radii of the mode knob's printed numbers and dots around its centre.
    constexpr float kModeNumberRadius = 73.0f;
    constexpr float kModeDotRadius = 61.0f;

    // Angle of a mode position: the knob's rotary travel split into eleven steps,
    // 0 pointing up, clockwise.
    float modeAngle (int mode) noexcept
    {
        // Mode 1 lies at 216 degrees, lower left. Each step adds about 26.2 degrees, so mode 12
        // ends at 504, which is 144, lower right. Twelve positions have eleven gaps, hence the
        // divisor. The knob's own travel has to match these angles, or its pointer misses the
        // printed numbers.
        return 1.2f * kPi + (float) (mode - 1) * 1.6f * kPi / 11.0f;
    }

    juce::Point<float> onModeCircle (int mode, float radius) noexcept
    {
        // The angle counts clockwise from the top and y grows downwards, hence sine for x and
        // minus cosine for y. Mode 1 at radius 73 lands about 42.9 units left of the knob's centre
        // and 59.1 below it.
        const auto a = modeAngle (mode);
        const auto centre = layout::modeKnob.toFloat().getCentre();
        return { centre.x + radius * std::sin (a), centre.y - radius * std::cos (a) };
    }

    // The gradient's end points are separate from the area, so a shape can show just part of the
    // ramp. The gradient stays set as the current fill, so a caller must choose a colour again
    // before it draws anything else.
    void fillVerticalGradient (juce::Graphics& g, juce::Rectangle<float> area, float corner,
                               juce::Colour top, juce::Point<float> from,
                               juce::Colour bottom, juce::Point<float> to)
    {
        g.setGradientFill (juce::ColourGradient (top, from, bottom, to, false));
        g.fillRoundedRectangle (area, corner);
    }

    // Fitted text honours the line break in a legend such as "MIC\nVOLUME" and may wrap or squeeze
    // a long one to fit its box. Font and colour are whatever the caller set last.
    void drawLegend (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                     juce::Justification justification, int maxLines = 2)
    {
        g.drawFittedText (text, area, justification, maxLines);
    }

    void drawPlate (juce::Graphics& g, juce::Rectangle<float> r, const Palette& p)
    {
        // The shadow goes first, and the plate then covers all of it but a strip along the bottom.
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (r.translated (0.0f, 1.5f), 6.0f);

        fillVerticalGradient (g, r, 6.0f,
                              p.plate.brighter (0.08f), r.getTopLeft(),
                              p.plate.darker (0.25f), r.getBottomLeft());

        // Moving the outline in by half a unit keeps the whole one-unit stroke inside the plate.
        // The jmax calls keep a plate smaller than one unit from giving a negative size.
        const juce::Rectangle<float> edge (r.getX() + 0.5f, r.getY() + 0.5f,
                                           juce::jmax (0.0f, r.getWidth() - 1.0f),
                                           juce::jmax (0.0f, r.getHeight() - 1.0f));
        g.setColour (p.plateEdge.withAlpha (0.7f));
        g.drawRoundedRectangle (edge, 6.0f, 1.0f);
    }

    void paintCabinetAndPlate (juce::Graphics& g, const FaceplateInfo& info, const Palette& p)
    {
        // This opaque fill covers the full faceplate area, so the translucent layers above it
        // start from the same ground at each repaint. Without it they could add up on a surface
        // that keeps its old pixels.
        g.setColour (juce::Colour (0xFF0D0E10));
        g.fillRect (0.0f, 44.0f, 980.0f, 430.0f);

        // Same size as the plate but 4 units lower, so the shadow shows beneath the plate's bottom
        // edge at 466.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRoundedRectangle (12.0f, 56.0f, 956.0f, 414.0f, 16.0f);

        const juce::Rectangle<float> plate (12.0f, 52.0f, 956.0f, 414.0f);
        fillVerticalGradient (g, plate, 16.0f,
                              p.panelTop, { 12.0f, 52.0f },
                              p.panelBottom, { 12.0f, 466.0f });

        if (info.grain.isValid())
        {
            // The tiles are anchored at the origin and not at the clip, so the texture joins up
            // between partial repaints.
            g.setTiledImageFill (info.grain, 0, 0, 1.0f);
            g.fillRoundedRectangle (plate, 16.0f);
        }

        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.drawRoundedRectangle (13.5f, 53.5f, 953.0f, 411.0f, 15.0f, 1.2f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawRoundedRectangle (19.0f, 59.0f, 942.0f, 400.0f, 11.0f, 1.0f);
    }

    // Stains all over the plate, then scratches along its border only.
    void paintPlateWear (juce::Graphics& g)
    {
        // The fixed seed repeats the same marks in every paint, as long as the numbers are drawn
        // in the same order whatever the clip is.
        juce::Random random (1974);

        for (int i = 0; i < 26; ++i)
        {
            const auto x = 12.0f + 956.0f * random.nextFloat();
            const auto y = 52.0f + 414.0f * random.nextFloat();
            const auto w = 20.0f + 60.0f * random.nextFloat();
            const auto h = 6.0f + 18.0f * random.nextFloat();
            const auto alpha = 0.035f + 0.04f * random.nextFloat();

            // The test comes after all five draws of the stain. Skipping earlier would shift the
            // sequence, and the later stains and scratches would jump about with the clip.
            if (! reaches (g, juce::Rectangle<float> { x, y, w, h }))
                continue;

            g.setColour (juce::Colour (0xFFB8A888).withAlpha (alpha));
            g.fillEllipse (x, y, w, h);
        }

        for (int i = 0; i < 160; ++i)
        {
            const auto x = 12.0f + 956.0f * random.nextFloat();
            const auto y = 52.0f + 414.0f * random.nextFloat();

            // Scratches that start in the inner panel's area are dropped, as that panel is painted
            // over it later. Leaving before the other four draws does not upset the sequence: the
            // choice depends on x and y alone, not on the clip.
            if (x > 36.0f && x < 944.0f && y > 86.0f && y < 404.0f)
                continue;

            const auto alpha = 0.04f + 0.07f * random.nextFloat();
            // Up to 20 units sideways but only 4 up or down, so the scratches lie close to level.
            // One that starts in the border may run on under the inner panel.
            const auto dx = 40.0f * (random.nextFloat() - 0.5f);
            const auto dy = 8.0f * (random.nextFloat() - 0.5f);
            const auto thickness = 0.6f + random.nextFloat();

            if (! reaches (g, { x, y }, { x + dx, y + dy }))
                continue;

            g.setColour (juce::Colours::white.withAlpha (alpha));
            g.drawLine (x, y, x + dx, y + dy, thickness);
        }
    }

    void paintInnerPanel (juce::Graphics& g, const Palette& p)
    {
        // A dark surround, 3 units wider than the panel on each side. paintFaceplate tests the
        // clip against this larger rectangle.
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillRoundedRectangle (37.0f, 87.0f, 906.0f, 318.0f, 7.0f);
        fillVerticalGradient (g, { 40.0f, 90.0f, 900.0f, 312.0f }, 5.0f,
                              p.insetTop, { 40.0f, 90.0f },
                              p.insetBottom, { 40.0f, 402.0f });

        juce::Random random (88);

        for (int i = 0; i < 160; ++i)
        {
            // Cutting to whole units keeps each line on one row. The rows run from 90 to 401, so
            // the lowest line ends exactly at the panel's bottom edge, 402.
            const auto y = std::trunc (90.0f + 312.0f * random.nextFloat());
            const auto alpha = 0.012f + 0.02f * random.nextFloat();

            if (! reaches (g, juce::Rectangle<float> { 44.0f, y, 892.0f, 1.0f }))
                continue;

            g.setColour (juce::Colours::white.withAlpha (alpha));
            g.fillRect (44.0f, y, 892.0f, 1.0f);
        }
    }

    void paintScrews (juce::Graphics& g, const Palette& p)
    {
        const juce::Point<float> centres[] { { 52.0f, 102.0f }, { 928.0f, 102.0f },
                                             { 52.0f, 390.0f }, { 928.0f, 390.0f } };

        for (auto c : centres)
        {
            if (! reaches (g, juce::Rectangle<float> { c.x - 4.5f, c.y - 4.5f, 9.0f, 9.0f }))
                continue;

            // The gradient's end points move with the centre, so the four screws are lit alike
            // from the upper left.
            g.setGradientFill (juce::ColourGradient (p.chrome.brighter (0.2f), c.x - 4.0f, c.y - 4.0f,
                                                     p.chrome.darker (0.6f), c.x + 4.0f, c.y + 4.0f, false));
            g.fillEllipse (c.x - 4.5f, c.y - 4.5f, 9.0f, 9.0f);

            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.drawLine (c.x - 3.0f, c.y + 1.0f, c.x + 3.0f, c.y - 1.0f, 1.0f);
        }
    }

    void paintTitleBar (juce::Graphics& g, const FaceplateInfo& info, const Palette& p)
    {
        const auto bar = layout::titleBar.toFloat();
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRoundedRectangle (bar, 3.0f);
        g.setColour (p.chrome.withAlpha (0.25f));
        g.drawRoundedRectangle (bar, 3.0f, 1.0f);

        g.setColour (p.legend);
        g.setFont (font (20.0f, true, 0.28f));
        g.drawText ("KELO-TAPE ECHO", juce::Rectangle<float> (78.0f, 96.0f, 300.0f, 34.0f),
                    juce::Justification::centredLeft);

        g.setColour (p.accent);
        g.setFont (font (10.0f, true, 0.3f));
        g.drawText ("TAPE ECHO  /  SPRING REVERB", juce::Rectangle<float> (354.0f, 96.0f, 260.0f, 34.0f),
                    juce::Justification::centredLeft);

        if (info.logo.isValid())
        {
            // An image is drawn with the opacity of the current fill, so it is set to full here
            // and does not depend on the colour used before.
            g.setOpacity (1.0f);
            // A large logo shrinks to fit the box in proportion; a small one keeps its size and
            // sits at the right edge, centred in height.
            g.drawImage (info.logo, layout::logoBox,
                         juce::RectanglePlacement::xRight | juce::RectanglePlacement::yMid
                             | juce::RectanglePlacement::onlyReduceInSize);
        }
        else
        {
            g.setColour (p.legend);
            g.setFont (font (11.0f, true, 0.12f));
            g.drawText ("CORVANE", layout::logoBox, juce::Justification::centredRight);
        }
    }

    void paintInputLegends (juce::Graphics& g, const Palette& p)
    {
        g.setColour (p.legend);
        g.setFont (font (8.5f, true, 0.06f));
        drawLegend (g, "PEAK\nLEVEL", layout::peakLegend, juce::Justification::centredBottom);

        g.setFont (font (9.5f, true, 0.06f));
        drawLegend (g, "MIC\nVOLUME", layout::micVolLegend, juce::Justification::centredBottom);
        drawLegend (g, "FROM P.A.\nVOLUME", layout::paVolLegend, juce::Justification::centredBottom);
        drawLegend (g, "INSTRUMENT\nVOLUME", layout::instVolLegend, juce::Justification::centredBottom);
    }

    void paintModeSelectorPlate (juce::Graphics& g, const Palette& p)
    {
        drawPlate (g, layout::modePlate.toFloat(), p);

        // drawPlate leaves its edge colour set, so the legend colour has to be chosen after it.
        g.setColour (p.legend);
        g.setFont (font (11.0f, true, 0.22f));
        g.drawText ("MODE SELECTOR", layout::modeTitle.toFloat(), juce::Justification::centred);
    }

    // The label box of a mode position: a number, or the two-line "REVERB ONLY" for 12.
    juce::Rectangle<float> modeLabelBox (int mode) noexcept
    {
        const auto number = onModeCircle (mode, kModeNumberRadius);

        if (mode < 12)
            return { number.x - 10.0f, number.y - 7.0f, 20.0f, 14.0f };

        // The point is cut to whole units, then the box reaches 6 units above it and 16 below, so
        // its centre lies 5 below the point. modeNumberCentre relies on the same numbers; change
        // both together.
        return juce::Rectangle<int> ((int) number.x - 24, (int) number.y - 6, 48, 22).toFloat();
    }

    juce::Rectangle<float> modeDotBox (int mode) noexcept
    {
        const auto dot = onModeCircle (mode, kModeDotRadius);
        return { dot.x - 1.6f, dot.y - 1.6f, 3.2f, 3.2f };
    }

    // The numbers and dots, the selected one lit.
    void paintModePositions (juce::Graphics& g, const FaceplateInfo& info, const Palette& p)
    {
        // Rounded to the nearest position, so 3.6 lights 4. A value that rounds to something
        // outside 1 to 12 matches no pass of the loop and lights nothing.
        const auto lit = litModeNumber (info.modeValue);

        for (int i = 1; i <= 12; ++i)
        {
            const auto label = modeLabelBox (i);
            const auto dot = modeDotBox (i);
            // Number and dot are tested apart, because a small clip may touch just one of them.
            const bool labelShows = reaches (g, label);
            const bool dotShows = reaches (g, dot);

            if (! (labelShows || dotShows))
                continue;

            // One colour serves both label and dot, so it is set before either is drawn.
            g.setColour (i == lit ? p.accent : p.legend);

            if (labelShows && i < 12)
            {
                g.setFont (font (10.0f, true, 0.0f));
                g.drawText (juce::String (i), label, juce::Justification::centred);
            }
            else if (labelShows)
            {
                g.setFont (font (8.0f, true, 0.05f));
                drawLegend (g, "REVERB\nONLY", label.toNearestInt(), juce::Justification::centred);
            }

            if (dotShows)
                g.fillEllipse (dot);
        }
    }

    void paintModeRangeNote (juce::Graphics& g, const Palette& p)
    {
        g.setColour (p.legend.withAlpha (0.5f));
        g.setFont (font (8.0f, true, 0.12f));
        g.drawText ("REPEAT 1-4  |  REVERB ECHO 5-11", layout::modeRangeNote.toFloat(), juce::Justification::centred);
    }

    void paintToneAndEchoSection (juce::Graphics& g, const Palette& p)
    {
        // Both plates go down before the legends, which they would otherwise cover.
        drawPlate (g, layout::tonePlate.toFloat(), p);
        drawPlate (g, layout::echoPlate.toFloat(), p);

        g.setColour (p.legend);
        g.setFont (font (9.5f, true, 0.06f));
        drawLegend (g, "BASS", layout::bassLegend, juce::Justification::centredBottom);
        drawLegend (g, "TREBLE", layout::trebleLegend, juce::Justification::centredBottom);
        drawLegend (g, "REVERB VOLUME", layout::reverbVolLegend, juce::Justification::centredBottom);
        drawLegend (g, "REPEAT RATE", layout::repeatRateLegend, juce::Justification::centredBottom);
        drawLegend (g, "INTENSITY", layout::intensityLegend, juce::Justification::centredBottom);
        drawLegend (g, "ECHO VOLUME", layout::echoVolLegend, juce::Justification::centredBottom);

        g.setFont (font (9.5f, true, 0.1f));
        g.drawText ("POWER", layout::powerLegend.toFloat(), juce::Justification::centredRight);
    }

    void paintTapeWindowFrame (juce::Graphics& g, const Palette& p)
    {
        const auto window = layout::tapeWindow.toFloat();
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRoundedRectangle (window, 4.0f);
        g.setColour (p.chrome.withAlpha (0.2f));
        g.drawRoundedRectangle (window, 4.0f, 1.0f);

        g.setColour (p.legendDim);
        g.setFont (font (8.0f, true, 0.12f));
        // The window's three lines hang from its top edge: 4 to 20 here, then 22 to 44 and 48 to
        // 62 in paintTapeReadouts, so their boxes do not overlap.
        g.drawText ("TAPE", window.withY (window.getY() + 4.0f).withHeight (16.0f), juce::Justification::centred);
    }

    void paintTapeReadouts (juce::Graphics& g, const FaceplateInfo& info, const Palette& p)
    {
        const auto window = layout::tapeWindow.toFloat();

        g.setColour (p.accent);
        g.setFont (font (16.0f, true, 0.0f));
        g.drawText (tapeReadoutText (info.syncNote, info.repeatMs),
                    window.withY (window.getY() + 22.0f).withHeight (22.0f), juce::Justification::centred);

        g.setColour (p.legendDim);
        g.setFont (font (8.0f, true, 0.1f));
        g.drawText (tapeSpeedText (info.tapeSpeed),
                    window.withY (window.getY() + 48.0f).withHeight (14.0f), juce::Justification::centred);
    }

    void paintSwitchStrip (juce::Graphics& g, juce::Rectangle<float> outer, const Palette& p)
    {
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (outer, 5.0f);
        // The fill is inset by 2 units to leave a dark rim, while the gradient still spans the
        // outer strip. The first and last 2 units of the ramp are therefore not seen.
        fillVerticalGradient (g, outer.reduced (2.0f), 4.0f,
                              p.insetTop.brighter (0.15f), outer.getTopLeft(),
                              p.insetBottom.darker (0.2f), outer.getBottomLeft());
    }

    // An engraved line between two groups of a strip (both strips have the same height).
    void paintStripDivider (juce::Graphics& g, float x, const Palette& p)
    {
        const auto top = (float) layout::leftStrip.getY() + 6.0f;
        const auto bottom = (float) layout::leftStrip.getBottom() - 6.0f;
        // A dark unit left of x and a faint light one right of it look like a groove. Both stop 6
        // units short of the strip's edges.
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRect (x - 1.0f, top, 1.0f, bottom - top);
        g.setColour (p.legend.withAlpha (0.12f));
        g.fillRect (x, top, 1.0f, bottom - top);
    }

    void paintSwitchStrips (juce::Graphics& g, const Palette& p)
    {
        paintSwitchStrip (g, layout::leftStrip.toFloat(), p);
        paintSwitchStrip (g, layout::rightStrip.toFloat(), p);

        for (auto x : layout::stripDividers)
            paintStripDivider (g, (float) x, p);

        g.setColour (p.legend);
        g.setFont (font (9.0f, true, 0.08f));
        g.drawText ("MIC", layout::micJackLegend.toFloat(), juce::Justification::centred);
        g.drawText ("FROM P.A.", layout::paJackLegend.toFloat(), juce::Justification::centred);
        g.drawText ("INSTRUMENT", layout::instJackLegend.toFloat(), juce::Justification::centred);
        g.drawText ("OUTPUT", layout::outJackLegend.toFloat(), juce::Justification::centred);

        g.setColour (p.legendDim);
        g.setFont (font (7.5f, true, 0.08f));
        // Switch legends are not named rectangles like the jack legends: their boxes are worked
        // out from the switch they belong to.
        g.drawText ("ECHO CANCEL", layout::switchLegend (layout::echoOnSwitch).toFloat(), juce::Justification::centred);
        g.drawText ("INPUT SELECT", layout::switchLegend (layout::inputSwitch).toFloat(), juce::Justification::centred);
        g.drawText ("INST", layout::switchLegend (layout::instEchoSwitch).toFloat(), juce::Justification::centred);
        g.drawText ("OUTPUT LEVEL", layout::switchLegend (layout::hmlSwitch).toFloat(), juce::Justification::centred);
    }

    // Scuffs over the inner panel and the yellowed veil of an old unit.
    void paintInnerWear (juce::Graphics& g)
    {
        juce::Random random (2011);

        for (int i = 0; i < 140; ++i)
        {
            const auto x = 40.0f + 900.0f * random.nextFloat();
            const auto y = 90.0f + 312.0f * random.nextFloat();
            const auto alpha = 0.04f + 0.08f * random.nextFloat();
            const auto dx = 26.0f * (random.nextFloat() - 0.5f);
            const auto dy = 6.0f * (random.nextFloat() - 0.5f);

            // As in paintPlateWear, the test follows the scuff's five draws, so a skipped scuff
            // does not change the ones after it.
            if (! reaches (g, { x, y }, { x + dx, y + dy }))
                continue;

            g.setColour (juce::Colours::white.withAlpha (alpha));
            g.drawLine (x, y, x + dx, y + dy, 0.5f);
        }

        // An alpha of 0x1C is about 11 percent, so the veil tints what is already painted in the
        // inner panel, such as the title. It has to come after those sections; one painted later
        // would lack the tint.
        g.setColour (juce::Colour (0x1C6A4A20));
        g.fillRoundedRectangle (40.0f, 90.0f, 900.0f, 312.0f, 5.0f);
        g.setColour (juce::Colour (0x1AD8C9A6));
        g.drawRoundedRectangle (41.0f, 91.0f, 898.0f, 310.0f, 5.0f, 2.0f);
    }

    void paintFeet (juce::Graphics& g)
    {
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        // The feet begin on the plate and end at 470, 4 units below its edge, so they must be
        // painted after it.
        g.fillRoundedRectangle (60.0f, 462.0f, 60.0f, 8.0f, 3.0f);
        g.fillRoundedRectangle (860.0f, 462.0f, 60.0f, 8.0f, 3.0f);
    }
}

void paintHeaderStrip (juce::Graphics& g)
{
    if (! reaches (g, juce::Rectangle<float> { 0.0f, 0.0f, 980.0f, 44.0f }))
        return;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF20242A), 0.0f, 0.0f,
                                             juce::Colour (0xFF121417), 0.0f, 44.0f, false));
    g.fillRect (0.0f, 0.0f, 980.0f, 44.0f);

    g.setColour (juce::Colour (0xFF2C3138));
    // Centred on 43.5, the one-unit line fills exactly the strip's last row, 43 to 44.
    g.drawLine (0.0f, 43.5f, 980.0f, 43.5f, 1.0f);

    g.setColour (kDarkText.withAlpha (0.85f));
    g.setFont (font (13.0f, true, 0.2f));
    g.drawText ("KELO-TAPE ECHO", juce::Rectangle<float> (568.0f, 6.0f, 210.0f, 16.0f), juce::Justification::centred);

    g.setColour (juce::Colour (0xCCF2A541));
    g.setFont (font (9.0f, true, 0.25f));
    g.drawText ("TESSIVANE", juce::Rectangle<float> (568.0f, 23.0f, 210.0f, 12.0f), juce::Justification::centred);
}

void paintFaceplate (juce::Graphics& g, const FaceplateInfo& info)
{
    if (! reaches (g, juce::Rectangle<float> { 0.0f, 44.0f, 980.0f, 430.0f }))
        return;

    const auto p = palette (info.aged);
    // These unions are bounding boxes and may span gaps, so a clip in a gap paints the section for
    // nothing. A legend left out of its union, however, could stay unpainted when only its own
    // area is repainted.
    const auto inputLegends = layout::peakLegend.getUnion (layout::micVolLegend)
                                  .getUnion (layout::paVolLegend).getUnion (layout::instVolLegend);
    const auto toneAndEcho = withShadow (layout::tonePlate).getUnion (withShadow (layout::echoPlate))
                                 .getUnion (layout::bassLegend).getUnion (layout::trebleLegend)
                                 .getUnion (layout::reverbVolLegend).getUnion (layout::repeatRateLegend)
                                 .getUnion (layout::intensityLegend).getUnion (layout::echoVolLegend)
                                 .getUnion (layout::powerLegend);
    const auto strips = layout::leftStrip.getUnion (layout::rightStrip);

    // Has no test of its own, since it renews the ground under all later layers whenever the
    // faceplate is reached.
    paintCabinetAndPlate (g, info, p);

    if (info.aged)
        paintPlateWear (g);

    if (reaches (g, juce::Rectangle<float> { 37.0f, 87.0f, 906.0f, 318.0f }))
        paintInnerPanel (g, p);

    // Each screw is tested inside, so no check is needed here.
    paintScrews (g, p);

    if (reaches (g, layout::titleBar))
        paintTitleBar (g, info, p);

    if (reaches (g, inputLegends))
        paintInputLegends (g, p);

    // Numbers, dots and the range note are painted only when the plate or its shadow is reached,
    // so they have to lie within that area. The same goes for the tape readouts and their window,
    // and for the legends of the strips.
    if (reaches (g, withShadow (layout::modePlate)))
    {
        paintModeSelectorPlate (g, p);
        paintModePositions (g, info, p);
        paintModeRangeNote (g, p);
    }

    if (reaches (g, toneAndEcho))
        paintToneAndEchoSection (g, p);

    if (reaches (g, layout::tapeWindow))
    {
        paintTapeWindowFrame (g, p);
        paintTapeReadouts (g, info, p);
    }

    if (reaches (g, strips))
        paintSwitchStrips (g, p);

    // Comes after the sections of the inner panel because its veil has to lie over them.
    if (info.aged && reaches (g, juce::Rectangle<float> { 40.0f, 90.0f, 900.0f, 312.0f }))
        paintInnerWear (g);

    // One test spans both feet and the space between them.
    if (reaches (g, juce::Rectangle<float> { 60.0f, 462.0f, 860.0f, 8.0f }))
        paintFeet (g);
}

juce::String tapeReadoutText (const juce::String& syncNote, float repeatMs)
{
    if (syncNote.isNotEmpty())
        return syncNote;

    return juce::String ((double) repeatMs) + " ms";
}

juce::String tapeSpeedText (float tapeSpeed)
{
    // Two decimals are always printed, so 0.5 reads "x0.50 SPEED".
    return "x" + juce::String (tapeSpeed, 2) + " SPEED";
}

int litModeNumber (double modeValue) noexcept
{
    return juce::roundToInt (modeValue);
}

juce::Point<float> modeNumberCentre (int mode) noexcept
{
    const auto centre = onModeCircle (mode, kModeNumberRadius);

    // Follows modeLabelBox: a point at (100.7, 200.3) gives a box from (76, 194) to (124, 216),
    // whose centre is (100, 205).
    if (mode == 12)
    {
        // The two-line label sits in a whole-unit box anchored below its point.
        return { (float) (int) centre.x, (float) (int) centre.y + 5.0f };
    }

    return centre;
}

juce::Point<float> modeDotCentre (int mode) noexcept
{
    return onModeCircle (mode, kModeDotRadius);
}

} // namespace keloui

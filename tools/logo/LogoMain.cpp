// Draws the Corvane studio logo: an echo emblem and the name in geometric
// monoline capitals, ivory and amber on a transparent ground, 963 x 232 pixels.
// Everything is built from paths, so the result does not depend on installed fonts.

#include <juce_graphics/juce_graphics.h>

#include <iostream>
#include <iterator>

namespace
{
    constexpr int kWidth = 963;
    constexpr int kHeight = 232;

    const juce::Colour kIvory { 0xFFEEE6D2 };
    const juce::Colour kAmber { 0xFFF2A541 };

    // Capital letters share one band; the round ones overshoot it slightly, as in type.
    constexpr float kCapHeight = 106.0f;
    // With these sizes the band runs from 63 to 169 and its middle is 116. Whole numbers matter,
    // because the clip in fillClippedToCapBand rounds outwards to full pixels.
    constexpr float kCapTop = (kHeight - kCapHeight) / 2.0f;
    constexpr float kCapBottom = kCapTop + kCapHeight;
    constexpr float kMiddle = kCapTop + kCapHeight / 2.0f;
    constexpr float kStroke = 20.0f;
    constexpr float kOvershoot = 2.5f;

    // The wordmark fills the width between the emblem and the right margin.
    constexpr float kMargin = 12.0f;
    constexpr float kWordmarkLeft = 234.0f;
    constexpr float kWordmarkRight = kWidth - kMargin;

    // Mitred joints keep corners sharp, and butt ends stop exactly at the last point of a path,
    // which the arms of the E rely on to end at the letter's width.
    const juce::PathStrokeType kMonoline { kStroke, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };

    // Straight-sided letters are stroked past the band and cut flush with it.
    void fillClippedToCapBand (juce::Graphics& g, const juce::Path& centreLine, float x, float width)
    {
        juce::Path outline;
        kMonoline.createStrokedPath (outline, centreLine);

        juce::Graphics::ScopedSaveState state (g);
        // Only the top and bottom are meant to cut. One stroke width of slack on either side keeps
        // the clip clear of the letter's flanks.
        g.reduceClipRegion (juce::Rectangle<float> (x - kStroke, kCapTop, width + 2.0f * kStroke, kCapHeight)
                                .getSmallestIntegerContainer());
        g.fillPath (outline);
    }

    // Insets the oval by half a stroke, so the outer edge of the stroke, not its centre, touches x
    // and x + width. Vertically the centre line starts at 70.5 and is 91 high, which puts the
    // inked edges at 60.5 and 171.5, 2.5 beyond the band at both ends. Round letters are therefore
    // stroked directly, as the band clip would cut the overshoot off.
    juce::Rectangle<float> roundLetterCentreLine (float x, float width)
    {
        return { x + kStroke / 2.0f, kCapTop - kOvershoot + kStroke / 2.0f,
                 width - kStroke, kCapHeight + 2.0f * kOvershoot - kStroke };
    }

    void drawC (juce::Graphics& g, float x, float width)
    {
        const auto oval = roundLetterCentreLine (x, width);
        constexpr float opening = 0.78f;   // half the mouth, in radians either side of three o'clock

        juce::Path arc;
        // JUCE measures arc angles clockwise from twelve o'clock, so halfPi is three o'clock. The
        // arc runs from about 2.35 to 7.07 radians, through the bottom, left and top, and leaves
        // the mouth open on the right.
        arc.addCentredArc (oval.getCentreX(), oval.getCentreY(), oval.getWidth() / 2.0f, oval.getHeight() / 2.0f, 0.0f,
                           juce::MathConstants<float>::halfPi + opening,
                           juce::MathConstants<float>::halfPi + juce::MathConstants<float>::twoPi - opening, true);
        g.strokePath (arc, kMonoline);
    }

    void drawO (juce::Graphics& g, float x, float width)
    {
        juce::Path ring;
        ring.addEllipse (roundLetterCentreLine (x, width));
        g.strokePath (ring, kMonoline);
    }

    void drawR (juce::Graphics& g, float x, float width)
    {
        const float stem = x + kStroke / 2.0f;
        const float top = kCapTop + kStroke / 2.0f;
        const float join = kMiddle + 4.0f;
        // The bowl's centre line spans top to join, 73 to 120, so its radius is 23.5. Its centre
        // is then set back by that radius and half a stroke, which lands the outer edge on x +
        // width.
        const float bowlRadius = (join - top) / 2.0f;
        const float bowlCentreX = x + width - kStroke / 2.0f - bowlRadius;

        juce::Path r;
        // Starts a stroke width below the baseline; the clip makes the flat foot.
        r.startNewSubPath (stem, kCapBottom + kStroke);
        r.lineTo (stem, top);
        r.lineTo (bowlCentreX, top);
        // A half turn clockwise from twelve to six o'clock. It begins where the top line ended and
        // finishes at the height of join, so the next line runs straight back to the stem.
        r.addCentredArc (bowlCentreX, top + bowlRadius, bowlRadius, bowlRadius, 0.0f,
                         0.0f, juce::MathConstants<float>::pi);
        r.lineTo (stem, join);

        // The leg leaves the bowl where it meets the stem and lands under the bowl's edge.
        const juce::Point<float> legStart (bowlCentreX - 0.15f * bowlRadius, join);
        const juce::Point<float> legEnd (x + width - kStroke * 0.45f, kCapBottom);
        // A unit vector along the leg. Going one stroke further in that direction pushes the
        // slanted butt end below the baseline, where it is clipped, without changing the leg's
        // angle.
        const auto legDirection = (legEnd - legStart) / legStart.getDistanceFrom (legEnd);
        r.startNewSubPath (legStart);
        r.lineTo (legEnd + legDirection * kStroke);

        fillClippedToCapBand (g, r, x, width);
    }

    void drawV (juce::Graphics& g, float x, float width)
    {
        const float inset = 0.42f * kStroke;
        // The centre lines meet 12.4 pixels above the baseline, at 156.6. The mitred tip would
        // reach beyond the baseline, and the clip trims it to a small flat foot.
        const juce::Point<float> vertex (x + width / 2.0f, kCapBottom - 0.62f * kStroke);
        const juce::Point<float> left (x + inset, kCapTop);
        const juce::Point<float> right (x + width - inset, kCapTop);

        juce::Path v;
        // Lengthens the arm by a quarter of itself, about 23 pixels upwards, so its slanted end is
        // cut level with the cap line.
        v.startNewSubPath (left + (left - vertex) * 0.25f);
        v.lineTo (vertex);
        v.lineTo (right + (right - vertex) * 0.25f);

        fillClippedToCapBand (g, v, x, width);
    }

    void drawA (juce::Graphics& g, float x, float width)
    {
        const float inset = 0.42f * kStroke;
        // The V turned upside down: the apex sits 12.4 pixels below the cap line and its mitred
        // tip is trimmed flat by the clip.
        const juce::Point<float> apex (x + width / 2.0f, kCapTop + 0.62f * kStroke);
        const juce::Point<float> left (x + inset, kCapBottom);
        const juce::Point<float> right (x + width - inset, kCapBottom);

        juce::Path a;
        a.startNewSubPath (left + (left - apex) * 0.25f);
        a.lineTo (apex);
        a.lineTo (right + (right - apex) * 0.25f);

        // Crossbar a little below the middle, reaching both diagonals.
        const float barY = kMiddle + 0.2f * kCapHeight;
        // The fraction of the way down a diagonal at which the bar lies: (137.2 - 75.4) / (169 -
        // 75.4), about 0.66. Both feet are at the same height, so one value serves both sides.
        const float t = (barY - apex.y) / (left.y - apex.y);
        a.startNewSubPath (apex.x + (left.x - apex.x) * t, barY);
        a.lineTo (apex.x + (right.x - apex.x) * t, barY);

        fillClippedToCapBand (g, a, x, width);
    }

    void drawN (juce::Graphics& g, float x, float width)
    {
        const float left = x + kStroke / 2.0f;
        const float right = x + width - kStroke / 2.0f;

        juce::Path n;
        // Both stems overrun the band at their free ends, and the mitres at the two corners stick
        // out of it as well; the clip levels them all.
        n.startNewSubPath (left, kCapBottom + kStroke);
        n.lineTo (left, kCapTop);
        n.lineTo (right, kCapBottom);
        n.lineTo (right, kCapTop - kStroke);

        fillClippedToCapBand (g, n, x, width);
    }

    void drawE (juce::Graphics& g, float x, float width)
    {
        const float stem = x + kStroke / 2.0f;
        const float top = kCapTop + kStroke / 2.0f;
        const float bottom = kCapBottom - kStroke / 2.0f;

        juce::Path e;
        e.startNewSubPath (x + width, top);
        e.lineTo (stem, top);
        e.lineTo (stem, bottom);
        e.lineTo (x + width, bottom);
        // The middle arm starts on the stem's centre line, so its butt end is hidden inside the
        // stem.
        e.startNewSubPath (stem, kMiddle);
        e.lineTo (x + 0.9f * width, kMiddle);

        fillClippedToCapBand (g, e, x, width);
    }

    // A ring holding four fading taps: one sound and its repeats.
    void drawEmblem (juce::Graphics& g)
    {
        const juce::Point<float> centre (104.0f, kHeight / 2.0f);
        constexpr float radius = 92.0f;
        constexpr float ring = 13.0f;

        g.setColour (kIvory);
        juce::Path circle;
        // Insets the circle by half the ring's thickness, so the outer edge has the full radius of
        // 92. It begins at x = 12, the same margin as on the right of the wordmark.
        circle.addEllipse (centre.x - radius + ring / 2.0f, centre.y - radius + ring / 2.0f,
                           2.0f * radius - ring, 2.0f * radius - ring);
        g.strokePath (circle, juce::PathStrokeType (ring));

        constexpr float tapWidth = 16.0f;
        constexpr float tapPitch = 28.0f;
        const float tapHeights[] { 100.0f, 70.0f, 46.0f, 28.0f };
        // Shifted right so the weight of the taps, not their span, sits at the centre.
        const float firstTapX = centre.x + 7.0f - 1.5f * tapPitch;

        for (int i = 0; i < 4; ++i)
        {
            // Opacity falls from 1.0 through 0.84 and 0.68 to 0.52, in step with the shrinking
            // heights.
            const auto alpha = 1.0f - 0.16f * (float) i;
            const auto h = tapHeights[i];
            g.setColour (kAmber.withAlpha (alpha));
            // A corner radius of half the width rounds both ends fully. The taps are centred on x
            // = 69, 97, 125 and 153.
            g.fillRoundedRectangle (firstTapX + (float) i * tapPitch - tapWidth / 2.0f, centre.y - h / 2.0f,
                                    tapWidth, h, tapWidth / 2.0f);
        }
    }

    struct Letter
    {
        // Draws with the colour already set on the Graphics; x is the letter's left edge and width
        // is in pixels.
        void (*draw) (juce::Graphics&, float x, float width);
        float widthInCapHeights;
        float kerning;      // added to the even gap that follows, in pixels
    };

    // The open side of the C leaves optical space of its own.
    const Letter kName[] { { drawC, 0.86f, -7.0f }, { drawO, 0.96f, 0.0f }, { drawR, 0.74f, 0.0f },
                           { drawV, 0.84f, -3.0f }, { drawA, 0.84f, 0.0f }, { drawN, 0.76f, 0.0f },
                           { drawE, 0.62f, 0.0f } };

    void drawWordmark (juce::Graphics& g)
    {
        // Kerning counts as used width, so the gaps absorb it. The widths add up to 595.72 and the
        // kerning to -10; the remaining 131.28 of 717 pixels is shared by six gaps of 21.88. The E
        // then ends exactly at 951, provided the last letter's kerning stays 0.
        float inked = 0.0f;

        for (const auto& letter : kName)
            inked += letter.widthInCapHeights * kCapHeight + letter.kerning;

        const auto gaps = (float) (std::size (kName) - 1);
        const auto gap = (kWordmarkRight - kWordmarkLeft - inked) / gaps;
        auto x = kWordmarkLeft;

        g.setColour (kIvory);

        for (const auto& letter : kName)
        {
            const auto width = letter.widthInCapHeights * kCapHeight;
            letter.draw (g, x, width);
            x += width + gap + letter.kerning;
        }
    }

    juce::Image drawLogo()
    {
        // The final argument clears the image, which gives the transparent ground.
        juce::Image image (juce::Image::ARGB, kWidth, kHeight, true);
        juce::Graphics g (image);
        drawEmblem (g);
        drawWordmark (g);
        return image;
    }
}

int main (int argc, char* argv[])
{
    // getChildFile takes an absolute path as it is and resolves a relative one against the working
    // directory.
    const juce::File target = juce::File::getCurrentWorkingDirectory()
                                  .getChildFile (argc > 1 ? juce::String (argv[1]) : juce::String ("studio_logo.png"));

    juce::FileOutputStream out (target);

    // The stream opens an existing file at its end. Without the rewind and truncate, a new PNG
    // would follow the old bytes.
    if (! out.openedOk() || ! out.setPosition (0) || ! out.truncate().wasOk())
    {
        std::cerr << "cannot write " << target.getFullPathName() << "\n";
        return 1;
    }

    juce::PNGImageFormat png;

    if (! png.writeImageToStream (drawLogo(), out))
    {
        std::cerr << "cannot encode the logo\n";
        return 1;
    }

    std::cout << target.getFullPathName() << "\n";
    return 0;
}

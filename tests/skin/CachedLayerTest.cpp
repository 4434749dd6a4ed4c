/*
 * Checks that keloui::CachedLayer gives the same pixels as painting directly, and that it does not
 * paint more often than needed. paintArea renders a region of a window at a zoom, through the
 * layer or without it, and samePixels compares the results. paintCount and areaPaintCount then
 * tell whole paints, partial paints and plain copies apart.
 */
#include "skin/CachedLayer.h"

#include <gtest/gtest.h>

namespace
{
    // Curves, text and a gradient: shapes whose edges land between device pixels, one of
    // them running through the readout's box and out of it. The readout's text changes;
    // everything it draws stays inside its box.
    const juce::Rectangle<int> kReadoutBox { 20, 60, 100, 20 };

    void paintSampleWithReadout (juce::Graphics& g, const juce::String& readout)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colours::darkgrey, 0.0f, 0.0f,
                                                 juce::Colours::black, 0.0f, 90.0f, false));
        g.fillRect (0, 0, 130, 90);
        g.setColour (juce::Colours::orange.withAlpha (0.7f));
        g.fillEllipse (10.3f, 12.7f, 61.1f, 40.4f);
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (40.5f, 30.5f, 80.0f, 45.0f, 6.0f, 1.2f);
        g.setColour (juce::Colours::teal.withAlpha (0.5f));
        g.fillRoundedRectangle (0.5f, 65.3f, 129.0f, 7.0f, 3.0f);   // runs through the readout and out
        g.setFont (13.0f);
        g.drawText (readout, kReadoutBox.toFloat(), juce::Justification::centred);
    }

    void paintSample (juce::Graphics& g) { paintSampleWithReadout (g, "TAPE 1/4"); }

    // One area of a window at a zoom, painted with the window's origin at its top left.
    juce::Image paintArea (juce::Rectangle<int> area, float zoom, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics g (image);
        // The origin moves before the scale is added, so the area's position counts in device
        // pixels and is not zoomed. For a region at (13, 21) and zoom 2, the design point (10, 15)
        // lands on (20 - 13, 30 - 21) = (7, 9).
        g.setOrigin (-area.getPosition());
        g.addTransform (juce::AffineTransform::scale (zoom));
        paint (g);
        return image;
    }

    // The loops take their size from a, so b has to be the same size for the answer to mean
    // equality.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }
}

TEST (CachedLayer, LandsOnTheDirectPaintsPixelsWholeOrInPart)
{
    for (const float zoom : { 0.6f, 1.0f, 1.37f, 2.0f })
    {
        keloui::CachedLayer layer;
        const auto drawLayer = [&layer] (juce::Graphics& g) { layer.draw (g, 0, { 130, 90 }, paintSample); };
        const auto window = (juce::Rectangle<float> (130.0f, 90.0f) * zoom).toNearestInt();

        const auto direct = paintArea (window, zoom, paintSample);
        EXPECT_TRUE (samePixels (paintArea (window, zoom, drawLayer), direct)) << zoom;

        // A repaint of one region, as a window system asks for it, copies the same pixels.
        const auto region = juce::Rectangle<int> (13, 21, 47, 33);
        // At zoom 0.6 the window is 78 by 54 and the region ends at (60, 54), so it still fits the
        // smallest window.
        EXPECT_TRUE (samePixels (paintArea (region, zoom, drawLayer), direct.getClippedImage (region))) << zoom;
        EXPECT_EQ (layer.paintCount(), 1) << zoom;
    }
}

TEST (CachedLayer, AnAreaPaintedAgainMatchesAWholePaint)
{
    for (const float zoom : { 0.6f, 1.0f, 1.37f, 2.0f })
    {
        keloui::CachedLayer layer;
        juce::String readout = "120 ms";
        const auto paint = [&readout] (juce::Graphics& g) { paintSampleWithReadout (g, readout); };
        const auto drawLayer = [&] (juce::Graphics& g) { layer.draw (g, 0, { 130, 90 }, paint); };
        const auto window = (juce::Rectangle<float> (130.0f, 90.0f) * zoom).toNearestInt();

        paintArea (window, zoom, drawLayer);
        // The paint above must come before the text changes, so that the layer holds the old
        // readout. At zoom 1.37 the box's left edge falls at 27.4, between device pixels, where a
        // careless partial repaint would leave a seam.
        readout = "1/16T";
        layer.invalidate (kReadoutBox);

        EXPECT_TRUE (samePixels (paintArea (window, zoom, drawLayer), paintArea (window, zoom, paint))) << zoom;
        EXPECT_EQ (layer.paintCount(), 1) << zoom;
        EXPECT_EQ (layer.areaPaintCount(), 1) << zoom;
    }
}

// The painter draws nothing and counts its calls. Repeating a key and scale adds no call; a new
// key and then a new zoom add one each, which gives 1, 2, 3.
TEST (CachedLayer, IsPaintedAgainForANewKeyOrScaleOnly)
{
    keloui::CachedLayer layer;
    int painted = 0;
    const auto draw = [&] (float zoom, int key)
    {
        paintArea ({ 0, 0, 20, 20 }, zoom, [&] (juce::Graphics& g)
        {
            layer.draw (g, key, { 10, 10 }, [&painted] (juce::Graphics&) { ++painted; });
        });
    };

    draw (1.0f, 0);
    draw (1.0f, 0);
    EXPECT_EQ (painted, 1);
    draw (1.0f, 1);
    EXPECT_EQ (painted, 2);
    draw (2.0f, 1);
    EXPECT_EQ (painted, 3);
    draw (2.0f, 1);
    EXPECT_EQ (painted, 3);
    EXPECT_EQ (layer.paintCount(), 3);
}

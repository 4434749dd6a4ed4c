#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace keloui
{

// The editor's painted content, kept in an image at the physical pixel scale of the
// context (zoom times the display's scale) and copied pixel for pixel onto the screen.
// The whole image is painted again only when its key (look and view) or the scale
// changes; an area whose content changed (a readout, the lit mode, the diagram) is
// painted again on its own, under a clip, by the same painter. Every pixel is painted
// with the content's origin at the image's origin, so it gets exactly the value a direct
// paint gives it (the rasteriser's rounding depends on the device coordinates).
//
// The content covers its pixels opaquely, except the last column and row where its size
// at the scale ends inside a pixel: those few keep their partial alpha in strips of their
// own, and the rest is kept without alpha, which the framework copies faster.
class CachedLayer
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    // Draws the layer where the clip reaches, first painting (in design units, over
    // designSize) the whole image when the key or the scale differ from those it was
    // painted with, or else the areas marked since the last draw.
    void draw (juce::Graphics& g, int key, juce::Point<int> designSize, const Painter& paint);

    // Marks an area (design units) to be painted again at the next draw.
    void invalidate (juce::Rectangle<int> designArea);

    // How often the whole image, and how often an area of it, has been painted so far.
    int paintCount() const noexcept { return wholePaints; }
    int areaPaintCount() const noexcept { return areaPaints; }

private:
    void paintWhole (float scale, juce::Point<int> designSize, const Painter& paint);
    void paintAreas (const Painter& paint);
    void drawPixels (juce::Graphics& g, const juce::Image& pixels, juce::Point<int> origin) const;
    static void copyPixels (const juce::Image& from, juce::Rectangle<int> area, juce::Image& to,
                            juce::Point<int> destination);

    juce::Image body;                    // the opaque pixels, without alpha
    juce::Image rightEdge, bottomEdge;   // partly covered pixels, when there are any
    juce::RectangleList<int> staleAreas; // design units
    int imageKey = 0;
    float imageScale = 0.0f;
    int wholePaints = 0, areaPaints = 0;
};

} // namespace keloui

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace keloui
{

// A static layer of the editor's content, painted once into an image at the physical
// pixel scale of the context (zoom times the display's scale) and then copied pixel for
// pixel onto the screen. It is painted again only when its key (look and view) or the
// scale changes. The layer starts at the content's origin, so its shapes land on the same
// device coordinates as in a direct paint (the rasteriser's rounding depends on them);
// the pixels of its right and bottom edges that it covers in part keep their partial alpha.
class CachedLayer
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    // Draws the layer where the clip reaches, first painting it with paintStatic (in
    // design units, over designSize) when the key or the scale differ from those it was
    // painted with.
    void draw (juce::Graphics& g, int key, juce::Point<int> designSize, const Painter& paintStatic);

    // Forgets the image; the next draw paints it again.
    void reset();

    // How often the image has been painted so far.
    int paintCount() const noexcept { return paints; }

private:
    void render (float scale, juce::Point<int> designSize, const Painter& paintStatic);

    juce::Image image;
    int imageKey = 0;
    float imageScale = 0.0f;
    int paints = 0;
};

} // namespace keloui

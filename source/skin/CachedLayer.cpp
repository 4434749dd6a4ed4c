#include "CachedLayer.h"

#include <cmath>

namespace keloui
{

void CachedLayer::draw (juce::Graphics& g, int key, juce::Point<int> designSize, const Painter& paintStatic)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (! image.isValid() || key != imageKey || scale != imageScale)
    {
        imageKey = key;
        render (scale, designSize, paintStatic);
    }

    // With the low resampling quality the framework copies the image pixel for pixel
    // instead of filtering it, even where the inverse scale is a hair away from exact.
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
}

void CachedLayer::reset()
{
    image = {};
}

void CachedLayer::render (float scale, juce::Point<int> designSize, const Painter& paintStatic)
{
    const auto width = (int) std::ceil ((float) designSize.x * scale);
    const auto height = (int) std::ceil ((float) designSize.y * scale);

    imageScale = scale;
    image = juce::Image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);

    juce::Graphics imageGraphics (image);
    imageGraphics.addTransform (juce::AffineTransform::scale (scale));
    paintStatic (imageGraphics);
    ++paints;
}

} // namespace keloui

#include "CachedLayer.h"

#include <cmath>
#include <cstring>

namespace keloui
{

namespace
{
    // A content edge closer than this to a pixel border counts as on it.
    constexpr float kEdgeTolerance = 1.0e-3f;
}

void CachedLayer::draw (juce::Graphics& g, int key, juce::Point<int> designSize, const Painter& paint)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (! body.isValid() || key != imageKey || scale != imageScale)
    {
        imageKey = key;
        paintWhole (scale, designSize, paint);
    }
    else if (! staleAreas.isEmpty())
    {
        paintAreas (paint);
    }

    staleAreas.clear();

    drawPixels (g, body, {});

    if (rightEdge.isValid())
        drawPixels (g, rightEdge, { body.getWidth(), 0 });

    if (bottomEdge.isValid())
        drawPixels (g, bottomEdge, { 0, body.getHeight() });
}

void CachedLayer::invalidate (juce::Rectangle<int> designArea)
{
    staleAreas.add (designArea);
}

// With the low resampling quality the framework copies an image pixel for pixel instead
// of filtering it, even where the inverse scale leaves it a hair away from whole pixels.
void CachedLayer::drawPixels (juce::Graphics& g, const juce::Image& pixels, juce::Point<int> origin) const
{
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (pixels, juce::AffineTransform::translation ((float) origin.x, (float) origin.y)
                                        .scaled (1.0f / imageScale));
}

void CachedLayer::paintWhole (float scale, juce::Point<int> designSize, const Painter& paint)
{
    const auto extentX = (float) designSize.x * scale;
    const auto extentY = (float) designSize.y * scale;
    const auto width = juce::jmax (1, (int) std::ceil (extentX - kEdgeTolerance));
    const auto height = juce::jmax (1, (int) std::ceil (extentY - kEdgeTolerance));
    const auto fullWidth = juce::jlimit (1, width, (int) std::floor (extentX + kEdgeTolerance));
    const auto fullHeight = juce::jlimit (1, height, (int) std::floor (extentY + kEdgeTolerance));

    imageScale = scale;
    juce::Image whole (juce::Image::ARGB, width, height, true);

    {
        juce::Graphics imageGraphics (whole);
        imageGraphics.addTransform (juce::AffineTransform::scale (scale));
        paint (imageGraphics);
    }

    body = whole.getClippedImage ({ fullWidth, fullHeight }).convertedToFormat (juce::Image::RGB);
    rightEdge = width > fullWidth ? whole.getClippedImage ({ fullWidth, 0, width - fullWidth, height }).createCopy()
                                  : juce::Image();
    bottomEdge = height > fullHeight ? whole.getClippedImage ({ 0, fullHeight, fullWidth, height - fullHeight })
                                           .createCopy()
                                     : juce::Image();
    ++wholePaints;
}

void CachedLayer::paintAreas (const Painter& paint)
{
    const auto bounds = body.getBounds();

    for (const auto& area : staleAreas)
    {
        // Whole device pixels around the area, with a pixel to spare for antialiasing:
        // painting a pixel again gives it the value it had, except along the clip's own
        // edge, where the rasteriser clamps shapes that run past it. So the area is painted
        // with a margin, and the margin's pixels are put back as they were.
        const auto inner = (area.toFloat() * imageScale).getSmallestIntegerContainer().expanded (1)
                               .getIntersection (bounds);
        const auto outer = inner.expanded (2).getIntersection (bounds);

        if (inner.isEmpty())
            continue;

        const auto margin = body.getClippedImage (outer).createCopy();
        body.clear (outer);

        {
            juce::Graphics imageGraphics (body);
            imageGraphics.reduceClipRegion (outer);
            imageGraphics.addTransform (juce::AffineTransform::scale (imageScale));
            paint (imageGraphics);
        }

        juce::RectangleList<int> ring (outer);
        ring.subtract (inner);

        for (const auto& r : ring)
            copyPixels (margin, r - outer.getPosition(), body, r.getPosition());

        ++areaPaints;
    }
}

void CachedLayer::copyPixels (const juce::Image& from, juce::Rectangle<int> area, juce::Image& to,
                              juce::Point<int> destination)
{
    const juce::Image::BitmapData source (from, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    juce::Image::BitmapData target (to, destination.x, destination.y, area.getWidth(), area.getHeight(),
                                    juce::Image::BitmapData::writeOnly);

    for (int row = 0; row < area.getHeight(); ++row)
        std::memcpy (target.getLinePointer (row), source.getLinePointer (row),
                     (size_t) (area.getWidth() * target.pixelStride));
}

} // namespace keloui

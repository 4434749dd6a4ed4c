#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A window for tests and benchmarks: its peer records every area the components ask to
// have repainted instead of handing it to a window system, and paints those areas on
// request the way the framework's Linux peer does (one image over their bounds, then the
// component tree painted under their clip). The peer would also clear each area first;
// that is the window system's work, not the editor's, so it is done apart, before.
class RepaintRecorder : public juce::Component
{
public:
    explicit RepaintRecorder (juce::Component& content)
    {
        addAndMakeVisible (content);
        setSize (content.getWidth(), content.getHeight());
        addToDesktop (0);
        setVisible (true);
    }

    ~RepaintRecorder() override
    {
        removeFromDesktop();
    }

    void resized() override
    {
        if (auto* child = getChildComponent (0))
            child->setBounds (getLocalBounds());
    }

    // Follows the content's size (the editor sizes itself).
    void childBoundsChanged (juce::Component* child) override
    {
        setSize (child->getWidth(), child->getHeight());
    }

    const juce::RectangleList<int>& pending() const noexcept { return areas; }
    void forget() { areas.clear(); }

    // Clears the image under the pending areas, as the peer does before it paints them.
    void clearPending()
    {
        const auto total = areas.getBounds();

        if (image.getWidth() < total.getWidth() || image.getHeight() < total.getHeight())
            image = juce::Image (juce::Image::ARGB, juce::jmax (image.getWidth(), total.getWidth()),
                                 juce::jmax (image.getHeight(), total.getHeight()), true);

        for (const auto& r : areas)
            image.clear (r - total.getPosition());
    }

    // Paints and forgets the pending areas; returns how many pixels they cover.
    juce::int64 paintPending()
    {
        const auto regions = areas;
        areas.clear();
        const auto total = regions.getBounds();

        if (total.isEmpty())
            return 0;

        jassert (image.getWidth() >= total.getWidth() && image.getHeight() >= total.getHeight());
        juce::RectangleList<int> local (regions);
        local.offsetAll (-total.getX(), -total.getY());
        juce::int64 pixels = 0;

        for (const auto& r : local)
            pixels += (juce::int64) r.getWidth() * r.getHeight();

        juce::LowLevelGraphicsSoftwareRenderer context (image, -total.getPosition(), local);
        getPeer()->handlePaint (context);
        return pixels;
    }

    void clearAndPaintPending()
    {
        clearPending();
        paintPending();
    }

    // Everything, as after the window was uncovered.
    void invalidateEverything() { areas = juce::RectangleList<int> (getLocalBounds()); }

    void paintEverything()
    {
        invalidateEverything();
        clearAndPaintPending();
    }

private:
    class Peer : public juce::ComponentPeer
    {
    public:
        Peer (RepaintRecorder& window) : ComponentPeer (window, 0), owner (window) {}

        using ComponentPeer::globalToLocal;
        using ComponentPeer::localToGlobal;

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (ComponentPeer*) override {}
        bool isFocused() const override { return false; }
        void grabFocus() override {}
        void repaint (const juce::Rectangle<int>& area) override { owner.areas.add (area.getIntersection (bounds.withZeroOrigin())); }
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    private:
        RepaintRecorder& owner;
        juce::Rectangle<int> bounds;
    };

    juce::ComponentPeer* createNewPeer (int, void*) override { return new Peer (*this); }

    juce::RectangleList<int> areas;
    juce::Image image;
};

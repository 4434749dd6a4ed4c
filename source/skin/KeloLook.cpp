/*
 * Paints the editor's buttons and rotary knobs and sets up its alert windows. The framework calls
 * the KeloLook methods, which read a widget's properties and state and pass most shapes on to the
 * stateless helpers ahead of them. A button takes two calls, background and then text or icon,
 * while a knob takes one call that turns the slider position into an angle. The aged flag is read
 * during painting, for tabs and skirted knobs, so a change shows at their next repaint.
 */
#include "KeloLook.h"

#include <cmath>
#include <utility>
#include <vector>

namespace keloui
{

namespace
{
    const juce::Colour kToggleOff { 0xFF2A2E35 };
    // Shared by switched-on buttons, the modern knob's value arc and the highlighted popup menu
    // row, so a new value changes all three.
    const juce::Colour kToggleOn { 0xFFF2A541 };
    const juce::Colour kBypassOn { 0xFFE0533D };
    const juce::Colour kMenuBg { 0xFF1D2025 };
    const juce::Colour kEditorBg { 0xFF111316 };

    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    // A point at an angle (0 at twelve o'clock, clockwise) and a distance from a centre.
    juce::Point<float> polar (juce::Point<float> centre, float angle, float distance) noexcept
    {
        // Screen y grows downwards, hence the minus: angle 0 at distance 10 gives (x, y - 10), and
        // pi / 2 gives (x + 10, y).
        return { centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle) };
    }

    // Both distances are measured from the centre along the same angle, so their order does not
    // matter; the knurls pass the outer one first.
    void drawRadialLine (juce::Graphics& g, juce::Point<float> centre, float angle,
                         float from, float to, float thickness)
    {
        g.drawLine (juce::Line<float> (polar (centre, angle, from), polar (centre, angle, to)), thickness);
    }

    void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
    {
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    }

    // Angles follow the same convention as polar, so slider angles can go to either. The final
    // true starts a new subpath; without it a line would be drawn to the arc's start.
    juce::Path arc (juce::Point<float> centre, float radius, float from, float to)
    {
        juce::Path p;
        p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        return p;
    }

    juce::Path roundedRect (float x, float y, float w, float h, float corner)
    {
        juce::Path p;
        p.addRoundedRectangle (x, y, w, h, corner);
        return p;
    }

    // The half-unit inset keeps a 1-unit outline inside the component: at width 32 the rectangle
    // runs from 0.5 to 31.5 and its stroke from 0 to 32. Sizes are held at zero for components
    // smaller than one unit.
    juce::Rectangle<float> shrunkBounds (const juce::Component& c) noexcept
    {
        return { 0.5f, 0.5f,
                 juce::jmax (0.0f, (float) c.getWidth() - 1.0f),
                 juce::jmax (0.0f, (float) c.getHeight() - 1.0f) };
    }

    // The comparison is exact and case-sensitive. A component without the property matches none of
    // the styles asked for here, so it gets the default drawing.
    bool isStyle (const juce::Component& c, const char* style)
    {
        return c.getProperties()["style"].toString() == style;
    }

    void drawTab (juce::Graphics& g, juce::Button& button, const Palette& p, bool highlighted)
    {
        const auto r = shrunkBounds (button);
        const auto centre = juce::Point<float> ((float) button.getWidth() / 2.0f, (float) button.getHeight() / 2.0f);

        g.setColour (p.panelTop.brighter (highlighted ? 0.25f : 0.1f));
        g.fillRoundedRectangle (r, 5.0f);
        g.setColour (p.chrome.withAlpha (0.35f));
        g.drawRoundedRectangle (r, 5.0f, 1.0f);

        const auto open = (bool) button.getProperties()["open"];
        // The sign flips the chevron. Closed, the ends sit 3 above the centre and the middle 3
        // below, so it points down; open, it points up.
        const auto tip = open ? -3.0f : 3.0f;
        juce::Path chevron;
        chevron.startNewSubPath (centre.x - 8.0f, centre.y - tip);
        chevron.lineTo (centre.x, centre.y + tip);
        chevron.lineTo (centre.x + 8.0f, centre.y - tip);

        g.setColour (p.pointer.withAlpha (0.85f));
        g.strokePath (chevron, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Draws the named icon around the centre; false when the name is not an icon.
    bool drawIcon (juce::Graphics& g, const juce::String& icon, juce::Rectangle<float> bounds, juce::Colour colour)
    {
        const auto cx = bounds.getCentreX();
        const auto cy = bounds.getCentreY();

        if (icon == "menu")
        {
            // Bars 2 units tall at these tops span cy - 6 to cy + 6, which centres the stack.
            for (auto top : { cy - 6.0f, cy - 1.0f, cy + 4.0f })
                g.fillRoundedRectangle (cx - 7.0f, top, 14.0f, 2.0f, 1.0f);
            return true;
        }

        if (icon == "undo" || icon == "redo")
        {
            // Redo is undo mirrored about the vertical centre line: d negates the arc's angles and
            // the arrowhead's x offsets, so both must keep using it.
            const auto d = icon == "undo" ? 1.0f : -1.0f;
            g.strokePath (arc ({ cx, cy + 2.0f }, 6.0f, -pi / 2.0f * d, 0.7f * pi * d),
                          juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

            juce::Path head;
            head.addTriangle (cx - 10.0f * d, cy + 2.0f, cx - 3.0f * d, cy - 2.0f, cx - 5.0f * d, cy + 5.0f);
            g.fillPath (head);
            return true;
        }

        if (icon == "copy")
        {
            g.drawRoundedRectangle (cx - 7.0f, cy - 6.0f, 9.0f, 10.0f, 1.5f, 1.3f);
            g.drawRoundedRectangle (cx - 2.0f, cy - 2.0f, 9.0f, 10.0f, 1.5f, 1.3f);
            return true;
        }

        if (icon == "left" || icon == "right")
        {
            const auto d = icon == "left" ? -1.0f : 1.0f;
            juce::Path arrow;
            arrow.addTriangle (cx + 4.0f * d, cy, cx - 3.0f * d, cy - 5.0f, cx - 3.0f * d, cy + 5.0f);
            g.fillPath (arrow);
            return true;
        }

        // The name's trailing digits select the wave, so "wave2" passes 2. This branch passes the
        // colour on, whereas the others paint with the one already set on the graphics context.
        if (icon.startsWith ("wave"))
        {
            drawWaveIcon (g, bounds, icon.getTrailingIntValue(), colour);
            return true;
        }

        return false;
    }

    // Draws from back to front: track, value arc, body, pointer, then the veil of a disabled knob.
    // It takes no palette, so the aged flag does not affect it.
    void drawModernKnob (juce::Graphics& g, juce::Rectangle<float> area, juce::Point<float> c, float m,
                         float angle, float startAngle, float endAngle, juce::Slider& slider)
    {
        // The track is stroked 3.5 wide, so it reaches 1.75 beyond r. With m = 28, r is 25 and the
        // outer edge 26.75, still inside the area.
        const auto r = m - 3.0f;
        const juce::PathStrokeType arcStroke (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        g.setColour (kDarkLine);
        g.strokePath (arc (c, r, startAngle, endAngle), arcStroke);

        // Centred parameters grow their arc from the middle of the travel.
        const auto reference = slider.getMinimum() < 0.0 ? (startAngle + endAngle) / 2.0f : startAngle;

        // At the reference the arc has almost no length, but its rounded caps would still leave a
        // coloured dot, so it is skipped.
        if (std::abs (angle - reference) > 0.01f)
        {
            g.setColour (kToggleOn);
            // The smaller angle goes first, so the arc is built in the same direction on either
            // side of a centred reference.
            g.strokePath (arc (c, r, juce::jmin (angle, reference), juce::jmax (angle, reference)), arcStroke);
        }

        const auto rb = r - 6.0f;
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF3A3F47), c.x, c.y - rb,
                                                 juce::Colour (0xFF1A1D21), c.x, c.y + rb, false));
        fillCircle (g, c, rb);
        g.setColour (juce::Colour (0xFF0D0F11));
        g.drawEllipse (c.x - rb, c.y - rb, 2.0f * rb, 2.0f * rb, 1.0f);

        const auto rotation = juce::AffineTransform::rotation (angle).translated (c);
        g.setColour (kDarkText);
        // The pointer is laid out around the origin, pointing up, and the transform then turns and
        // places it. With rb = 19 it runs from 16 to about 5.5 units from the centre.
        g.fillPath (roundedRect (-1.4f, 3.0f - rb, 2.8f, 0.55f * rb, 1.4f), rotation);

        if (! slider.isEnabled())
        {
            // Painted last so that it dims the arc and pointer as well as the body.
            g.setColour (kDarkCard.withAlpha (0.6f));
            g.fillEllipse (area.getX() + 1.0f, area.getY() + 1.0f,
                           juce::jmax (0.0f, area.getWidth() - 2.0f), juce::jmax (0.0f, area.getHeight() - 2.0f));
        }
    }

    // Draws both the classic knob and the mode selector. They share the skirt, knurling and cap;
    // the classic knob adds a scale and a thin pointer, the mode selector a bar across the cap.
    void drawSkirtedKnob (juce::Graphics& g, juce::Point<float> c, float m, float angle,
                          float startAngle, float endAngle, bool isMode, const Palette& p, bool aged)
    {
        // The classic skirt leaves room for its ticks: a 68-unit knob has m = 34 and r = 26. The
        // mode knob has no scale here and fills nearly all its box.
        const auto r = isMode ? m - 2.0f : m - KeloLook::kClassicSkirtInset;

        if (! isMode)
        {
            g.setColour (p.legend.withAlpha (0.85f));

            // Eleven ticks make ten equal steps over the travel; 0, 5 and 10 are the long ones.
            for (int i = 0; i <= 10; ++i)
            {
                const auto a = startAngle + (float) i * (endAngle - startAngle) / 10.0f;
                const auto major = i % 5 == 0;
                // For r = 26, ticks start at 29 and end at 33.5 or 31.5, within the 34 available.
                // The long reach uses the constant that classicScaleRadius also uses, so the two
                // stay in agreement.
                drawRadialLine (g, c, a, r + 3.0f, major ? r + KeloLook::kMajorTickReach : r + 5.5f, major ? 1.4f : 1.0f);
            }
        }

        // The shadow is offset 2 right and 3 down and goes before the skirt, which hides all but
        // its edge.
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillEllipse (c.x - r + 2.0f, c.y - r + 3.0f, 2.0f * r, 2.0f * r);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF3B3D40), c.x, c.y - r,
                                                 juce::Colour (0xFF0B0B0C), c.x, c.y + r, false));
        fillCircle (g, c, r);

        // The knurling turns with the knob.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        const int knurls = isMode ? 36 : 28;

        for (int i = 0; i < knurls; ++i)
            drawRadialLine (g, c, angle + (float) i * twoPi / (float) knurls, r - 0.5f, r - 4.5f, 1.1f);

        const auto rc = (isMode ? 0.72f : 0.70f) * r;
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF4A4C50), c.x - 0.4f * rc, c.y - 0.6f * rc,
                                                 juce::Colour (0xFF111214), c.x + 0.5f * rc, c.y + rc, true));
        fillCircle (g, c, rc);

        // The cast selects the overload that takes alpha as 0..255 rather than 0..1; 0x17 is 23 of
        // 255, about 9 percent.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (aged ? 0x0D : 0x17)));
        g.drawEllipse (c.x - rc + 1.0f, c.y - rc + 1.0f, 2.0f * rc - 2.0f, 2.0f * rc - 2.0f, 1.0f);

        // Rotation must come before translation, since the shapes below are built around the
        // origin; the other order would swing them around the component's corner.
        const auto rotation = juce::AffineTransform::rotation (angle).translated (c);

        if (! isMode)
        {
            g.setColour (p.pointer);
            g.fillPath (roundedRect (-1.5f, 2.5f - r, 3.0f, 0.48f * r, 1.5f), rotation);
            // The classic knob ends here; what follows draws the mode selector's bar and its mark.
            return;
        }

        // The bar's gradient stays in the slider's coordinates, unrotated.
        const auto bar = roundedRect (-0.28f * rc, -0.98f * r, 0.56f * rc, 1.96f * r, 0.25f * rc);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF35373B), 0.0f, -r,
                                                 juce::Colour (0xFF0E0F10), 0.0f, r, false));
        g.fillPath (bar, rotation);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x12));
        g.strokePath (bar, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt), rotation);

        g.setColour (p.pointer);
        // The mark lies on the upper half only, from 0.93 r to 0.51 r, so it shows which end of
        // the symmetrical bar points at the selection.
        g.fillPath (roundedRect (-1.8f, -0.93f * r, 3.6f, 0.42f * r, 1.8f), rotation);
    }
}

// These ids serve widgets that the framework paints itself, such as menus, alert windows, text
// editors and labels. The button methods below choose their colours directly from the toggle
// state.
KeloLook::KeloLook()
{
    setColour (juce::PopupMenu::backgroundColourId, kMenuBg);
    setColour (juce::PopupMenu::textColourId, kDarkText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, kToggleOn);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::black);
    setColour (juce::TextButton::textColourOffId, kDarkText);
    setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    setColour (juce::AlertWindow::backgroundColourId, kMenuBg);
    setColour (juce::AlertWindow::textColourId, kDarkText);
    setColour (juce::AlertWindow::outlineColourId, kDarkLine);
    setColour (juce::TextEditor::backgroundColourId, kEditorBg);
    setColour (juce::TextEditor::textColourId, kDarkText);
    setColour (juce::TextEditor::outlineColourId, kDarkLine);
    setColour (juce::Label::textColourId, kDarkText);
}

KeloLook::~KeloLook() = default;

void KeloLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                     bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto isOn = button.getToggleState();

    // Tabs go first because their look depends on the "open" property and not on the toggle state.
    if (isStyle (button, "tab"))
    {
        drawTab (g, button, palette (aged), shouldDrawButtonAsHighlighted);
        return;
    }

    // Toggle state outranks style: a bypass button that is off gets the same fill as other
    // buttons.
    auto base = ! isOn ? kToggleOff : (isStyle (button, "bypass") ? kBypassOn : kToggleOn);

    if (shouldDrawButtonAsHighlighted)
        base = base.brighter (0.12f);

    // Hover and press can both apply, in which case the fill is brightened first and then
    // darkened.
    if (shouldDrawButtonAsDown)
        base = base.darker (0.15f);

    const auto r = shrunkBounds (button);
    g.setColour (base);
    g.fillRoundedRectangle (r, 4.0f);
    // A lit button's edge derives from the adjusted fill, so it follows hover and press too.
    g.setColour (isOn ? base.brighter (0.3f) : kDarkLine);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

juce::Font KeloLook::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The cap takes over at a height of 25: a 22-unit button gets 11.44, a 28-unit one 13 instead
    // of 14.56.
    return font (juce::jmin (0.52f * (float) buttonHeight, 13.0f), true, 0.04f);
}

void KeloLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // A tab's chevron was already drawn with its background, so text here would cover it.
    if (isStyle (button, "tab"))
        return;

    auto colour = button.getToggleState() ? juce::Colours::black : kDarkText;

    if (! button.isEnabled())
        colour = colour.withAlpha (0.35f);

    // Must come before drawIcon, whose shapes mostly use the context's current colour.
    g.setColour (colour);

    const auto bounds = button.getLocalBounds().toFloat();

    // An icon replaces the text. For a name that drawIcon does not know it returns false, and the
    // button's text is drawn instead.
    if (drawIcon (g, button.getProperties()["icon"].toString(), bounds, colour))
        return;

    g.setFont (getTextButtonFont (button, button.getHeight()));
    const auto leftAligned = (bool) button.getProperties()["left"];
    // Keeps 8 units free on both sides, so a button 40 wide leaves 24 for its single line. The
    // width is held at zero for buttons narrower than 16.
    g.drawFittedText (button.getButtonText(),
                      juce::Rectangle<int> (8, 0, juce::jmax (0, button.getWidth() - 16), button.getHeight()),
                      leftAligned ? juce::Justification::centredLeft : juce::Justification::centred, 1);
}

juce::Font KeloLook::getPopupMenuFont()
{
    return font (14.0f, false, 0.0f);
}

juce::AlertWindow* KeloLook::createAlertWindow (const juce::String& title, const juce::String& message,
                                                const juce::String& button1, const juce::String& button2,
                                                const juce::String& button3, juce::MessageBoxIconType iconType,
                                                int numButtons, juce::Component* associatedComponent)
{
    auto* window = juce::LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                            numButtons, associatedComponent);

    // A top-level window has no parent to inherit a look from. Taking this one re-lays the box
    // out (its text takes this look's colours); the fonts are the same, so the base's geometry,
    // which is the one that fits its own drawing, is put back afterwards.
    const auto bounds = window->getBounds();
    // Positions are recorded before the look changes. The pointers are borrowed from the window
    // and used only within this call.
    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> children;

    for (auto* child : window->getChildren())
        children.emplace_back (child, child->getBounds());

    window->setLookAndFeel (this);
    window->setBounds (bounds);

    // Children are restored after the window, so that any layout its resizing sets off cannot undo
    // them.
    for (auto& [child, childBounds] : children)
        child->setBounds (childBounds);

    return window;
}

void KeloLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                 float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat();
    const auto centre = juce::Point<float> ((float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f);
    const auto m = (float) juce::jmin (width, height) / 2.0f;
    // The position is a proportion of the travel: 0 gives the start angle, 0.5 the middle and 1
    // the end.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    if (isStyle (slider, "modern"))
        drawModernKnob (g, area, centre, m, angle, rotaryStartAngle, rotaryEndAngle, slider);
    else
        drawSkirtedKnob (g, centre, m, angle, rotaryStartAngle, rotaryEndAngle,
                         isStyle (slider, "mode"), palette (aged), aged);
}

} // namespace keloui

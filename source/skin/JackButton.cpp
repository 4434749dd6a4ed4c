/*
 * Shows one option of a choice parameter as a clickable socket. A click writes the option's index
 * through the attachment, and the attachment's callback, not the click, updates the selection and
 * repaints. Changes made elsewhere therefore light or darken the socket by the same path.
 */
#include "JackButton.h"

#include "KeloLook.h"

#include <cmath>

namespace keloui
{

JackButton::JackButton (juce::RangedAudioParameter& parameter, int selectIndex,
                        juce::UndoManager* undoManager, bool isDisplayOnly)
    : index (selectIndex),
      displayOnly (isDisplayOnly)
{
    // The value arrives as a float, so it is rounded rather than cut: 1.9999 must select 2, not 1.
    attachment = std::make_unique<juce::ParameterAttachment> (parameter,
                                                              [this] (float v)
                                                              {
                                                                  current = (int) std::round (v);
                                                                  repaint();
                                                              },
                                                              undoManager);
    // Until this call current is -1, which matches no choice index.
    attachment->sendInitialUpdate();

    if (! displayOnly)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

JackButton::~JackButton() = default;

void JackButton::mouseDown (const juce::MouseEvent&)
{
    // One complete gesture makes the click a single change for the host and the undo manager. The
    // value passed is the plain index, not a normalised 0..1 value.
    if (! displayOnly)
        attachment->setValueAsCompleteGesture ((float) index);
}

bool JackButton::hitTest (int x, int y)
{
    // With a margin of 4, a 38 by 38 component takes clicks from 4 to 33 on both axes.
    return getLocalBounds().reduced (kGlowRoom).contains (x, y);
}

void JackButton::paint (juce::Graphics& g)
{
    const auto p = paletteFor (look);
    const auto c = getLocalBounds().toFloat().getCentre();
    // A 30-unit box gives a 38-unit component, so the radius is 19 - 1 - 4 = 14.
    const auto radius = (float) juce::jmin (getWidth(), getHeight()) / 2.0f - 1.0f - (float) kGlowRoom;
    const auto lit = isLit();

    g.setColour (lit ? p.accent : p.chrome.darker (0.5f));
    g.fillEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);

    if (lit && ! displayOnly)
    {
        g.setColour (p.accent.withAlpha (0.25f));
        g.drawEllipse (c.x - radius - 1.5f, c.y - radius - 1.5f, 2.0f * radius + 3.0f, 2.0f * radius + 3.0f, 2.0f);
    }

    const auto r = 0.74f * radius;
    juce::Path nut;

    for (int k = 0; k < 6; ++k)
    {
        // Corners lie a third of pi apart; the 0.5 radian start tilts the hexagon.
        const auto a = 0.5f + (float) k * juce::MathConstants<float>::pi / 3.0f;
        const juce::Point<float> corner (c.x + r * std::cos (a), c.y + r * std::sin (a));

        if (k == 0)
            nut.startNewSubPath (corner);
        else
            nut.lineTo (corner);
    }

    nut.closeSubPath();
    g.setGradientFill (juce::ColourGradient (p.chrome.brighter (0.3f), c.x - r, c.y - r,
                                             p.chrome.darker (0.7f), c.x + r, c.y + r, false));
    g.fillPath (nut);

    const auto hole = 0.38f * radius;
    g.setColour (juce::Colour (0xFF050505));
    g.fillEllipse (c.x - hole, c.y - hole, 2.0f * hole, 2.0f * hole);
}

} // namespace keloui

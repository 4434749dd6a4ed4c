/*
 * Draws a two-way lever and turns clicks into parameter changes. A click leaves the drawn state
 * alone: it sends the opposite value to the attachment, whose callback then sets the state and
 * asks for a repaint. Clicks and changes made by the host thus move the lever along the same path.
 */
#include "PowerSwitch.h"

#include "KeloLook.h"

namespace keloui
{

PowerSwitch::PowerSwitch (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager)
{
    attachment = std::make_unique<juce::ParameterAttachment> (parameter,
                                                              [this] (float v)
                                                              {
                                                                  // The parameter's float is split at the middle;
                                                                  // exactly 0.5 counts as off.
                                                                  on = v > 0.5f;
                                                                  repaint();
                                                              },
                                                              undoManager);
    // Without this the lever would show its default, on, until the parameter first changed.
    attachment->sendInitialUpdate();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PowerSwitch::~PowerSwitch() = default;

void PowerSwitch::mouseDown (const juce::MouseEvent&)
{
    // A complete gesture brackets the change with its begin and end, so the host sees one finished
    // edit per click.
    attachment->setValueAsCompleteGesture (on ? 0.0f : 1.0f);
}

void PowerSwitch::paint (juce::Graphics& g)
{
    const auto p = paletteFor (look);
    const auto cy = (float) getHeight() / 2.0f;

    g.setFont (font (9.5f, true, 0.06f));
    g.setColour (on ? p.legend : p.legendDim);
    g.drawText ("ON", juce::Rectangle<float> (32.0f, cy - 22.0f, 30.0f, 12.0f), juce::Justification::centredLeft, false);
    g.setColour (on ? p.legendDim : p.legend);
    g.drawText ("OFF", juce::Rectangle<float> (32.0f, cy + 10.0f, 30.0f, 12.0f), juce::Justification::centredLeft, false);

    g.setGradientFill (juce::ColourGradient (p.chrome.brighter (0.2f), 6.0f, cy - 10.0f,
                                             p.chrome.darker (0.6f), 26.0f, cy + 10.0f, false));
    g.fillEllipse (5.0f, cy - 11.0f, 22.0f, 22.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (11.0f, cy - 5.0f, 10.0f, 10.0f);

    // Y grows downwards, so the negative offset points the lever up at ON. With a height of 60 the
    // tip lies at 8 when on and at 52 when off.
    const auto tip = on ? -22.0f : 22.0f;
    juce::Path lever;
    lever.startNewSubPath (13.5f, cy);
    lever.lineTo (12.5f, cy + tip);
    lever.lineTo (19.5f, cy + tip);
    lever.lineTo (18.5f, cy);
    lever.closeSubPath();

    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 13.0f, cy,
                                             p.chrome.darker (0.5f), 19.0f, cy, false));
    g.fillPath (lever);
    g.fillEllipse (12.0f, cy + tip - 4.0f, 8.0f, 8.0f);
}

} // namespace keloui

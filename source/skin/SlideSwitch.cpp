/*
 * Draws a slide switch and maps clicks to the values of its positions. Labels and values are
 * parallel lists: the same index names a label, its stop on the slot and the value sent. A click
 * sends a value to the attachment, and its callback comes back through showValue, which picks the
 * nearest position and repaints. Painting and label placement share slotBounds and stopX, so the
 * labels and the handle stay lined up.
 */
#include "SlideSwitch.h"

#include "KeloLook.h"
#include "OptionIndex.h"

#include <cmath>

namespace keloui
{

namespace
{
    constexpr float kSlotHeight = 12.0f;
    constexpr float kLabelBoxWidth = 60.0f;
    constexpr float kLabelBoxHeight = 12.0f;
}

SlideSwitch::SlideSwitch (juce::RangedAudioParameter& parameter, const juce::StringArray& positionLabels,
                          const juce::Array<float>& positionValues, juce::UndoManager* undoManager)
    : labels (positionLabels),
      values (positionValues)
{
    attachment = std::make_unique<juce::ParameterAttachment> (parameter, [this] (float v) { showValue (v); }, undoManager);
    // Runs showValue, which needs the values list; that is already filled by the initialiser list.
    attachment->sendInitialUpdate();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

SlideSwitch::~SlideSwitch() = default;

void SlideSwitch::showValue (float value)
{
    // The value need not match an entry exactly: with 0, 1 and 2 in the list, 1.4 shows position
    // 1.
    position = nearestOptionIndex (values, value);
    repaint();
}

int SlideSwitch::positionForClick (float x, int width, int numPositions, int current) noexcept
{
    // Also keeps the modulo below from dividing by zero.
    if (numPositions <= 0)
        return 0;

    // The 4 units taken off at each end match the slot's margins in slotBounds. The minimum of 1
    // keeps the division defined on a switch 8 wide or less.
    const auto t = juce::jlimit (0.0f, 1.0f, (x - 4.0f) / (float) juce::jmax (width - 8, 1));
    // With three positions and a width of 68, x = 34 gives t = 0.5 and position 1, or 2 if 1 is
    // already selected.
    auto k = juce::jlimit (0, numPositions - 1, (int) std::round ((float) (numPositions - 1) * t));

    // A click on the selected position steps on to the next one.
    if (k == current)
        k = (k + 1) % numPositions;

    return k;
}

void SlideSwitch::mouseDown (const juce::MouseEvent& e)
{
    const auto k = positionForClick (e.position.x, getWidth(), labels.size(), position);
    // The index was limited by the number of labels, so it is checked against the values as well;
    // one beyond them sends 0.
    attachment->setValueAsCompleteGesture (juce::isPositiveAndBelow (k, values.size()) ? values[k] : 0.0f);
}

float SlideSwitch::stopX (int index, float slotX, float slotWidth) const noexcept
{
    const auto x0 = slotX + 6.0f;
    const auto span = slotWidth - 12.0f;
    const auto n = labels.size();

    // A single position sits in the middle, which also avoids dividing by n - 1 = 0. Three stops
    // in a slot 60 wide lie 6, 30 and 54 from its left edge.
    return n <= 1 ? x0 + span / 2.0f : x0 + span * (float) index / (float) (n - 1);
}

juce::Font SlideSwitch::labelFont()
{
    return font (9.5f, true, 0.05f);
}

juce::Rectangle<float> SlideSwitch::slotBounds() const noexcept
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto lh = juce::jmin (h, 13.0f);
    // The height left under the labels, less a gap of 3 above and below; the slot is centred in
    // it. A height of 40 leaves 21 and puts the slot's top at 20.5.
    const auto band = juce::jmax (0.0f, h - lh - 6.0f);
    return { 4.0f, lh + 3.0f + (band - kSlotHeight) / 2.0f, w - 8.0f, kSlotHeight };
}

SlideSwitch::LabelPlace SlideSwitch::labelPlace (int index) const noexcept
{
    const auto slot = slotBounds();
    const auto stop = stopX (index, slot.getX(), slot.getWidth());
    const auto n = labels.size();
    LabelPlace place { { stop - kLabelBoxWidth / 2.0f, 0.0f, kLabelBoxWidth, kLabelBoxHeight },
                       juce::Justification::centred };

    // With two or more positions the end labels hug the switch's edges.
    if (n >= 2 && index == 0)
    {
        place.box.setX (0.0f);
        place.justification = juce::Justification::centredLeft;
    }
    else if (n >= 2 && index == n - 1)
    {
        place.box.setX ((float) getWidth() - kLabelBoxWidth);
        place.justification = juce::Justification::centredRight;
    }

    return place;
}

void SlideSwitch::paint (juce::Graphics& g)
{
    const auto p = paletteFor (look);
    const auto slot = slotBounds();

    g.setFont (labelFont());

    for (int i = 0; i < labels.size(); ++i)
    {
        g.setColour (i == position ? p.legend : p.legendDim.withAlpha (0.7f));
        const auto place = labelPlace (i);
        g.drawText (labels[i], place.box, place.justification, false);
    }

    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.fillRoundedRectangle (slot, 3.0f);
    g.setColour (p.chrome.withAlpha (0.3f));
    g.drawRoundedRectangle (slot, 3.0f, 1.0f);

    const auto stop = stopX (position, slot.getX(), slot.getWidth());
    // The handle is 4 taller than the slot, so it stands out by 2 above and below.
    const juce::Rectangle<float> handle (stop - 7.0f, slot.getY() - 2.0f, 14.0f, 16.0f);
    g.setGradientFill (juce::ColourGradient (p.chrome.brighter (0.4f), handle.getTopLeft(),
                                             p.chrome.darker (0.6f), handle.getBottomRight(), false));
    g.fillRoundedRectangle (handle, 2.5f);

    g.setColour (juce::Colours::black.withAlpha (0.35f));

    for (auto dx : { -3.0f, 0.0f, 3.0f })
        g.drawLine (stop + dx, slot.getY() + 1.0f, stop + dx, slot.getY() + 11.0f, 0.8f);
}

} // namespace keloui

/*
 * A click goes out through sendOption as a complete gesture on the parameter, and the lit button
 * moves when the attachment calls showValue back. The values array holds 0, 1, 2 and so on beside
 * the buttons, so one index serves both.
 */
#include "ChoiceButtons.h"

#include "OptionIndex.h"

namespace keloui
{

ChoiceButtons::ChoiceButtons (juce::RangedAudioParameter& parameter, const juce::StringArray& labels,
                              juce::UndoManager* undoManager, bool isVertical)
    : vertical (isVertical)
{
    for (int i = 0; i < labels.size(); ++i)
    {
        auto* button = buttons.add (new juce::TextButton (labels[i]));
        button->setClickingTogglesState (false);
        button->onClick = [this, i] { sendOption (i); };
        addAndMakeVisible (button);
        values.add ((float) i);
    }

    // Made after the buttons and values are filled, because the initial update runs showValue,
    // which reads both.
    attachment = std::make_unique<juce::ParameterAttachment> (parameter, [this] (float v) { showValue (v); }, undoManager);
    attachment->sendInitialUpdate();
}

ChoiceButtons::~ChoiceButtons() = default;

void ChoiceButtons::sendOption (int index)
{
    attachment->setValueAsCompleteGesture (juce::isPositiveAndBelow (index, values.size()) ? values[index] : 0.0f);
}

void ChoiceButtons::showValue (float value)
{
    const auto lit = nearestOptionIndex (values, value);

    for (int j = 0; j < buttons.size(); ++j)
        buttons[j]->setToggleState (j == lit, juce::dontSendNotification);

    repaint();
}

void ChoiceButtons::resized()
{
    const auto n = buttons.size();

    if (n == 0)
        return;

    constexpr int gap = 4;

    if (vertical)
    {
        const auto bh = (getHeight() - gap * n + gap) / n;

        for (int i = 0; i < n; ++i)
            buttons[i]->setBounds (0, i * (bh + gap), getWidth(), bh);
    }
    else
    {
        // n buttons have n - 1 gaps between them: a width of 200 with three buttons gives (200 -
        // 12 + 4) / 3 = 64, placed at 0, 68 and 136. A division remainder stays empty at the end.
        const auto bw = (getWidth() - gap * n + gap) / n;

        for (int i = 0; i < n; ++i)
            buttons[i]->setBounds (i * (bw + gap), 0, bw, getHeight());
    }
}

void ChoiceButtons::paint (juce::Graphics&)
{
}

} // namespace keloui

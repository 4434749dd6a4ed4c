#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace keloui
{

// A row or column of toggle buttons bound to a choice parameter, option i standing
// for the value i. Exactly one is lit; the buttons only show the parameter's state
// and light up when the parameter reports a change, never by themselves.
class ChoiceButtons : public juce::Component
{
public:
    ChoiceButtons (juce::RangedAudioParameter& parameter, const juce::StringArray& labels,
                   juce::UndoManager* undoManager, bool vertical);
    ~ChoiceButtons() override;

    void resized() override;
    void paint (juce::Graphics&) override;

    int getNumButtons() const noexcept { return buttons.size(); }
    juce::TextButton* getButton (int index) const noexcept { return buttons[index]; }

private:
    void showValue (float value);
    void sendOption (int index);

    juce::OwnedArray<juce::TextButton> buttons;
    juce::Array<float> values;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool vertical = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceButtons)
};

} // namespace keloui

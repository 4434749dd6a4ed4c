#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace keloui
{

class KeloLook;

// A two- or three-position slide switch with its position labels above the slot.
// A click picks the position under the pointer, or the next one (wrapping round)
// when that is already selected; the handle moves when the parameter reports back.
class SlideSwitch : public juce::Component
{
public:
    SlideSwitch (juce::RangedAudioParameter& parameter, const juce::StringArray& labels,
                 const juce::Array<float>& values, juce::UndoManager* undoManager);
    ~SlideSwitch() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    // The position shown, an index into the labels.
    int getPosition() const noexcept { return position; }

    // The position a click at x selects on a switch of that width showing current.
    static int positionForClick (float x, int width, int numPositions, int current) noexcept;

    // Where the label of a position is printed, in the switch's coordinates, and how.
    struct LabelPlace
    {
        juce::Rectangle<float> box;
        juce::Justification justification;
    };

    LabelPlace labelPlace (int index) const noexcept;
    const juce::StringArray& getLabels() const noexcept { return labels; }
    static juce::Font labelFont();

    // Set by the editor; only read for the aged flag. May stay null.
    const KeloLook* look = nullptr;

private:
    void showValue (float value);
    juce::Rectangle<float> slotBounds() const noexcept;
    float stopX (int index, float slotX, float slotWidth) const noexcept;

    juce::StringArray labels;
    juce::Array<float> values;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    int position = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlideSwitch)
};

} // namespace keloui

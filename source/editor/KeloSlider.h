#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace keloui
{

// A rotary knob of the editor: a juce::Slider that carries its readout text and can
// turn the mouse wheel round, following a preference held elsewhere.
class KeloSlider : public juce::Slider
{
public:
    KeloSlider();
    ~KeloSlider() override;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // Turns the knob's value, in the parameter's own units, into the readout text.
    std::function<juce::String (double)> formatter;

    // Not owned. Read at every wheel event, so a changed preference applies at once.
    const std::atomic<bool>* flipScrollFlag = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeloSlider)
};

} // namespace keloui

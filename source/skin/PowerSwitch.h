#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace keloui
{

class KeloLook;

// A bat-handle toggle with ON and OFF legends; every click flips the parameter and
// the lever follows when the parameter reports back.
class PowerSwitch : public juce::Component
{
public:
    PowerSwitch (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager);
    ~PowerSwitch() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    bool isOn() const noexcept { return on; }

    // Set by the editor; only read for the aged flag. May stay null.
    const KeloLook* look = nullptr;

private:
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool on = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerSwitch)
};

} // namespace keloui

#pragma once

#include "Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace keloui
{

// The editor's look-and-feel: the dark framework colours of menus and dialogs (message
// boxes it makes draw with it too, rather than with the framework's default look), the
// header and panel buttons (read from the component properties "style", "open",
// "icon" and "left") and the three kinds of rotary knob (slider property "style":
// "modern", "mode", anything else draws the classic knob).
class KeloLook : public juce::LookAndFeel_V4
{
public:
    KeloLook();
    ~KeloLook() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getPopupMenuFont() override;
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // Selects the aged palette. Changing it repaints nothing; the editor repaints.
    bool aged = false;

    // The classic knob: its skirt is half its size less kClassicSkirtInset, and its scale's
    // major ticks reach kMajorTickReach beyond the skirt.
    static constexpr float kClassicSkirtInset = 8.0f;
    static constexpr float kMajorTickReach = 7.5f;

    // How far from its centre the scale of a classic knob of that size reaches.
    static constexpr float classicScaleRadius (float knobSize) noexcept
    {
        return knobSize / 2.0f - kClassicSkirtInset + kMajorTickReach;
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeloLook)
};

// The palette a widget paints with: pristine unless it has a look that is aged.
inline Palette paletteFor (const KeloLook* look) noexcept
{
    return palette (look != nullptr && look->aged);
}

} // namespace keloui

/*
 * Hands wheel events to juce::Slider, negating both axes first when a flip flag is attached and
 * set.
 */
#include "KeloSlider.h"

namespace keloui
{

KeloSlider::KeloSlider() = default;
KeloSlider::~KeloSlider() = default;

void KeloSlider::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The details arrive const, so a copy is flipped.
    auto details = wheel;

    if (flipScrollFlag != nullptr && flipScrollFlag->load())
    {
        details.deltaX = -details.deltaX;
        details.deltaY = -details.deltaY;
    }

    juce::Slider::mouseWheelMove (event, details);
}

} // namespace keloui

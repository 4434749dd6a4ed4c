#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace keloui
{

// A round pilot lamp: dark red when off, its colour with a glow when lit.
class Lamp : public juce::Component
{
public:
    explicit Lamp (juce::Colour litColour);
    ~Lamp() override;

    void paint (juce::Graphics&) override;

    juce::Colour colour;   // the fully lit lens
    float level = 0.0f;    // how much it is lit, 0..1

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lamp)
};

} // namespace keloui

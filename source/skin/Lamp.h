#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace keloui
{

// A round pilot lamp: dark red when off, its colour with a glow when lit. The glow reaches
// 0.4 of the socket's radius beyond the socket (which sits in the lamp's box shrunk by 2), so
// the component keeps kGlowRoom around the box: for boxes up to 24 units none of the glow
// reaches its bounds, even at zoom 0.6. It takes no clicks.
class Lamp : public juce::Component
{
public:
    explicit Lamp (juce::Colour litColour);
    ~Lamp() override;

    void paint (juce::Graphics&) override;

    static constexpr int kGlowRoom = 4;

    // The bounds that show a lamp in a box, with room for its glow.
    static juce::Rectangle<int> boundsFor (juce::Rectangle<int> lampBox) noexcept { return lampBox.expanded (kGlowRoom); }

    juce::Colour colour;   // the fully lit lens
    float level = 0.0f;    // how much it is lit, 0..1

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lamp)
};

} // namespace keloui

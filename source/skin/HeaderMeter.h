#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace keloui
{

// The small input/output bar meter of the header. Display only: the editor's
// refresh writes the public fields and repaints.
class HeaderMeter : public juce::Component
{
public:
    HeaderMeter();
    ~HeaderMeter() override;

    void paint (juce::Graphics&) override;

    std::array<float, 4> levels {};   // input L, input R, output L, output R; each 0..1
    bool stereo = true;               // two bars per group; mono shows only the left ones

private:
    void paintGroup (juce::Graphics&, juce::Rectangle<float> area, const juce::String& label,
                     float leftLevel, float rightLevel) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderMeter)
};

} // namespace keloui

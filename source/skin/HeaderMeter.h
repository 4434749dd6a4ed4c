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

    // Whether the fields would paint visibly other bars than the last paint did: a bar
    // that moved by a quarter of a device pixel or more, or another bar count.
    bool needsRepaint() const noexcept;

    // The bars span -60..+3 dBFS. They are green up to -12 dBFS, amber up to -3 dBFS and
    // red only above that, near full scale, as peak meters are read.
    static constexpr float kFloorDb = -60.0f;
    static constexpr float kTopDb = 3.0f;
    static constexpr float kAmberFromDb = -12.0f;
    static constexpr float kRedFromDb = -3.0f;

    // Where a level in dBFS sits on a bar, 0 at the floor and 1 at the top (not clamped).
    static constexpr float barLevelForDecibels (float db) noexcept { return (db - kFloorDb) / (kTopDb - kFloorDb); }

private:
    float barHeight() const noexcept;

    std::array<float, 4> paintedLevels {};
    bool paintedStereo = true;
    float paintedScale = 0.0f;        // physical pixels per unit of the last paint; 0 before it

    void paintGroup (juce::Graphics&, juce::Rectangle<float> area, const juce::String& label,
                     float leftLevel, float rightLevel) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderMeter)
};

} // namespace keloui

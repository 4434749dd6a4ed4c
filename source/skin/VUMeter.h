#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace keloui
{

class KeloLook;

// The needle meter of the faceplate. Display only: the editor's refresh writes the
// public fields and repaints.
class VUMeter : public juce::Component
{
public:
    VUMeter();
    ~VUMeter() override;

    void paint (juce::Graphics&) override;

    // Needle angle in radians from straight up, clockwise, for a level in dB:
    // -20 dB is -0.78, +3 dB is 0.78; far below the scale it rests at the left stop.
    static float needleAngle (float db) noexcept;

    const KeloLook* look = nullptr;   // set by the editor; only read for the aged flag
    float db = -20.0f;                // needle position
    float brightness = 1.0f;          // lamp light behind the scale, 0..1
    bool active = true;               // kept for the refresh; the painting ignores it

    // Whether the fields would paint a visibly other meter than the last paint did: the
    // needle's tip moved by a quarter of a device pixel or more, or the light behind the
    // scale changed a colour by at least one level.
    bool needsRepaint() const noexcept;

private:
    // The colours that the light behind the scale gives the face and the ink.
    struct Lighting
    {
        juce::Colour face, ink, red;
        bool operator== (const Lighting& other) const noexcept
        {
            return face == other.face && ink == other.ink && red == other.red;
        }
    };

    Lighting lighting (float lightLevel) const noexcept;
    float needleLength() const noexcept;

    float paintedDb = 0.0f;
    Lighting paintedLighting;
    float paintedScale = 0.0f;        // physical pixels per unit of the last paint; 0 before it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeter)
};

} // namespace keloui

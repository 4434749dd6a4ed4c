#pragma once

#include "Layout.h"

#include <juce_graphics/juce_graphics.h>

namespace keloui
{

// Everything the basic faceplate shows that is not a component. All positions
// are design units of the editor's content (980 wide, the basic view 474 high).
// The first three fields are the look; the rest change while the editor is open.
struct FaceplateInfo
{
    bool aged = false;
    juce::Image grain;          // tiled texture; an invalid image paints no texture
    juce::Image logo;           // studio logo; invalid means the text fallback

    double modeValue = 1.0;     // current value of the mode knob, 1..12
    float repeatMs = 0.0f;      // published repeat time of head 1
    juce::String syncNote;      // name of the synced note value, empty without tempo sync
    float tapeSpeed = 1.0f;     // published ratio to nominal speed
};

// Header strip behind the header controls: (0, 0, 980, 44).
void paintHeaderStrip (juce::Graphics& g);

// The faceplate of the basic view: (0, 44, 980, 430). Parts that cannot reach the clip
// are skipped, so painting one area again under a small clip is cheap.
void paintFaceplate (juce::Graphics& g, const FaceplateInfo& info);

// Upper line of the tape window: the synced note name, else the repeat time in ms.
juce::String tapeReadoutText (const juce::String& syncNote, float repeatMs);

// Lower line of the tape window, e.g. "x1.00 SPEED".
juce::String tapeSpeedText (float tapeSpeed);

// The mode number the selector lights for a knob value.
int litModeNumber (double modeValue) noexcept;

// Centre of the printed number (or of "REVERB ONLY" for 12) and of the dot of a
// mode position 1..12 around the mode knob.
juce::Point<float> modeNumberCentre (int mode) noexcept;
juce::Point<float> modeDotCentre (int mode) noexcept;

} // namespace keloui

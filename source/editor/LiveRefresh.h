#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// The arithmetic of the editor's 33 ms refresh, kept apart from the components.
namespace LiveRefresh
{
// Header meter: -60..+3 dBFS onto 0..1. Bars rise at once and fall to 88 % per tick,
// down to the level they are given.
float headerBarTarget (float linearPeak) noexcept;
float nextHeaderBar (float shown, float target) noexcept;

// What the VU meter shows for the switch settings and the published level.
struct VuTarget
{
    bool active = false;
    float db = -22.0f;
    float brightness = 0.25f;
};

VuTarget vuTarget (bool power, bool echoOn, int input, bool instEcho, float publishedDb) noexcept;
float nextNeedle (float needle, float targetDb) noexcept;
float nextBrightness (float brightness, float target) noexcept;

// Lamps are written (and repainted) only when they change noticeably.
bool lampNeedsUpdate (float storedLevel, float newLevel) noexcept;

// A key that changes whenever any input of the block diagram changes.
int diagramKey (float mode, int input, bool instEcho, bool echoOn, bool stereoBus, bool power,
                bool dualStereo) noexcept;

// Which knob the readout follows: a knob being dragged wins at once, otherwise the
// (last) knob under the pointer; only visible knobs count. -1 when none.
struct KnobTouch
{
    bool visible = false;
    bool buttonDown = false;
    bool pointerOver = false;
};

int pickReadoutKnob (int numKnobs, const std::function<KnobTouch (int)>& touchOf);

// The label hangs centred over the knob's lower edge; it is never narrower than 54.
juce::Rectangle<int> readoutBounds (juce::Rectangle<int> knobBounds, float textWidth) noexcept;
} // namespace LiveRefresh

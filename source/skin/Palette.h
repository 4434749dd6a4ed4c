#pragma once

#include <juce_graphics/juce_graphics.h>

namespace keloui
{

// One colour scheme of the faceplate; every field is opaque.
struct Palette
{
    juce::Colour panelBottom, panelTop;
    juce::Colour insetBottom, insetTop;
    juce::Colour plate, plateEdge;
    juce::Colour legend, legendDim;
    juce::Colour accent;
    juce::Colour pointer;
    juce::Colour chrome;
};

// The pristine scheme, or the worn and yellowed one when aged is set.
Palette palette (bool aged) noexcept;

// Fixed colours of the dark, modern-looking parts; they ignore the aged flag.
inline const juce::Colour kDarkBg { 0xFF15171A };
inline const juce::Colour kDarkCard { 0xFF1F2227 };
inline const juce::Colour kDarkLine { 0xFF353A42 };
inline const juce::Colour kDarkText { 0xFFD9DDE3 };

// Every font of the editor, always on the default sans-serif typeface.
// An extraKerning of exactly 0 leaves the kerning at its default.
juce::Font font (float height, bool bold, float extraKerning);

// Strokes a small picture of the LFO waveform with the given choice index
// (0 Sine, 1 Triangle, 2 Saw Up, 3 Saw Down, 4 Square, 5 Random; others draw a sine).
void drawWaveIcon (juce::Graphics& g, juce::Rectangle<float> area, int wave, juce::Colour colour);

} // namespace keloui

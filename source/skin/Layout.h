#pragma once

#include <juce_graphics/juce_graphics.h>

// Where everything sits on the editor, in design units of its content (980 wide; the basic
// view 474 high, the expanded one 788). The editor places its controls from this table and
// the painters print the plates and legends around them from the same rectangles, so moving
// a control means editing one line here.
namespace keloui::layout
{
using Box = juce::Rectangle<int>;

//==============================================================================
// Header row.
inline const Box presetButton { 12, 8, 290, 28 };
inline const Box prevButton { 306, 8, 26, 28 };
inline const Box nextButton { 334, 8, 26, 28 };
inline const Box menuButton { 366, 8, 32, 28 };
inline const Box undoButton { 408, 8, 30, 28 };
inline const Box redoButton { 440, 8, 30, 28 };
inline const Box abButton { 480, 8, 40, 28 };
inline const Box copyButton { 524, 8, 32, 28 };
inline const Box headerMeter { 790, 4, 58, 36 };
inline const Box bypassButton { 858, 8, 110, 28 };

//==============================================================================
// Basic view. Lamps and sockets are the boxes they show in; their components are a little
// larger, for the glow (Lamp::boundsFor, JackButton::boundsFor).
inline const Box peakLamp { 70, 160, 22, 22 };
inline const Box vuMeter { 120, 146, 170, 74 };
inline const Box micVolKnob { 68, 248, 68, 68 };
inline const Box paVolKnob { 158, 248, 68, 68 };
inline const Box instVolKnob { 248, 248, 68, 68 };
inline const Box modeKnob { 388, 184, 116, 116 };
inline const Box bassKnob { 552, 160, 68, 68 };
inline const Box trebleKnob { 636, 160, 68, 68 };
inline const Box reverbVolKnob { 728, 160, 68, 68 };
inline const Box repeatRateKnob { 552, 248, 68, 68 };
inline const Box intensityKnob { 636, 248, 68, 68 };
inline const Box echoVolKnob { 728, 248, 68, 68 };
// Inside the echo plate, clear of its top border line.
inline const Box powerLamp { 850, 236, 18, 18 };
inline const Box powerSwitch { 840, 256, 70, 60 };
inline const Box micJack { 86, 350, 30, 30 };
inline const Box paJack { 176, 350, 30, 30 };
inline const Box instJack { 266, 350, 30, 30 };
inline const Box instEchoSwitch { 316, 342, 92, 40 };
inline const Box inputSwitch { 414, 342, 112, 40 };
inline const Box hmlSwitch { 600, 342, 96, 40 };
inline const Box outJack { 728, 350, 30, 30 };
inline const Box echoOnSwitch { 790, 342, 112, 40 };
inline const Box expandButton { 410, 440, 160, 22 };

// The row of the mode knob's readout, across the selector plate: the band between the
// printed numbers 3 and 10 and the dots of 2 and 11, where it covers none of the selector's
// legends. Like every readout it is centred on its knob and as wide as its text.
inline const Box modeReadoutRow { 334, 248, 196, 20 };

//==============================================================================
// Lower panel.
inline const Box tempoSyncButton { 458, 514, 108, 26 };
inline const Box stereoModeButtons { 458, 578, 108, 52 };
inline const Box rateRangeButtons { 584, 514, 104, 80 };
inline const Box lfoWaveButtons { 722, 516, 232, 24 };
inline const Box lfoRateKnob { 736, 576, 56, 56 };
inline const Box lfoWaveKnob { 812, 576, 56, 56 };
inline const Box lfoDepthKnob { 888, 576, 56, 56 };
inline const Box conditionKnob { 466, 692, 60, 60 };
inline const Box wfKnob { 546, 692, 60, 60 };
inline const Box torqueKnob { 626, 692, 60, 60 };
inline const Box lowCutKnob { 730, 692, 60, 60 };
inline const Box highCutKnob { 810, 692, 60, 60 };
inline const Box masterKnob { 890, 692, 60, 60 };

} // namespace keloui::layout

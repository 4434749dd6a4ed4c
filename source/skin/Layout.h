#pragma once

#include <juce_graphics/juce_graphics.h>

// Where everything sits on the editor, in design units of its content (980 wide; the basic
// view 474 high, the expanded one 788). The editor places its controls from this table and
// the painters print the plates and legends around them from the same rectangles, so moving
// a control means editing one line here.
namespace keloui::layout
{
using Box = juce::Rectangle<int>;

// A box of a given size centred over a control, its bottom `gap` units above the control's top.
inline Box centredAbove (Box control, int width, int height, int gap = 0)
{
    return { control.getCentreX() - width / 2, control.getY() - gap - height, width, height };
}

// The same below a control, its top `gap` units under the control's bottom.
inline Box centredBelow (Box control, int width, int height, int gap = 0)
{
    return { control.getCentreX() - width / 2, control.getBottom() + gap, width, height };
}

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
// The upper tone row sits high enough in its plate that the readout hung under one of its
// knobs ends above the legends of the row below.
inline const Box bassKnob { 552, 154, 68, 68 };
inline const Box trebleKnob { 636, 154, 68, 68 };
inline const Box reverbVolKnob { 728, 154, 68, 68 };
inline const Box repeatRateKnob { 552, 248, 68, 68 };
inline const Box intensityKnob { 636, 248, 68, 68 };
inline const Box echoVolKnob { 728, 248, 68, 68 };
// Inside the echo plate, clear of its top border line.
inline const Box powerLamp { 850, 236, 18, 18 };
inline const Box powerSwitch { 840, 256, 70, 60 };
// The switch strips' controls keep their labels a little below the strips' top edge, and
// the groups apart: each switch stands 6 units clear of a divider line on its sides that
// face another group.
inline const Box micJack { 86, 353, 30, 30 };
inline const Box paJack { 176, 353, 30, 30 };
inline const Box instJack { 266, 353, 30, 30 };
inline const Box instEchoSwitch { 324, 344, 84, 38 };
inline const Box inputSwitch { 420, 344, 106, 38 };
inline const Box hmlSwitch { 600, 344, 96, 38 };
inline const Box outJack { 728, 353, 30, 30 };
inline const Box echoOnSwitch { 790, 344, 112, 38 };
inline const Box expandButton { 410, 440, 160, 22 };

// The row of the mode knob's readout, across the selector plate: the band between the
// printed numbers 3 and 10 and the dots of 2 and 11, where it covers none of the selector's
// legends. Like every readout it is centred on its knob and as wide as its text.
inline const Box modeReadoutRow { 334, 248, 196, 20 };

//==============================================================================
// Faceplate: plates, windows and legends around the controls of the basic view.
inline const Box titleBar { 64, 96, 852, 34 };
inline const juce::Rectangle<float> logoBox { 716.0f, 100.0f, 190.0f, 26.0f };

inline const Box peakLegend = centredBelow (peakLamp, 60, 24, 2);
inline const Box micVolLegend = centredAbove (micVolKnob, 90, 24);
inline const Box paVolLegend = centredAbove (paVolKnob, 90, 24);
inline const Box instVolLegend = centredAbove (instVolKnob, 90, 24);

inline const Box modePlate { 334, 138, 196, 196 };
inline const Box modeTitle { modePlate.getX(), modePlate.getY() + 4, modePlate.getWidth(), 22 };
inline const Box modeRangeNote { modePlate.getX(), modePlate.getBottom() - 16, modePlate.getWidth(), 12 };

// Knob legends end at the knob's top edge, clear of its scale ticks.
inline const Box tonePlate { 536, 140, 280, 92 };
inline const Box echoPlate { 536, 236, 386, 98 };
inline const Box bassLegend = centredAbove (bassKnob, 90, 24);
inline const Box trebleLegend = centredAbove (trebleKnob, 90, 24);
inline const Box reverbVolLegend = centredAbove (reverbVolKnob, 100, 24);
inline const Box repeatRateLegend = centredAbove (repeatRateKnob, 100, 24);
inline const Box intensityLegend = centredAbove (intensityKnob, 90, 24);
inline const Box echoVolLegend = centredAbove (echoVolKnob, 90, 24);
inline const Box powerLegend { 836, 238, 80, 12 };

inline const Box tapeWindow { 826, 148, 92, 76 };

inline const Box leftStrip { 60, 338, 472, 52 };
inline const Box rightStrip { 584, 338, 330, 52 };
inline const Box micJackLegend = centredAbove (micJack, 70, 10);
inline const Box paJackLegend = centredAbove (paJack, 70, 10);
inline const Box instJackLegend = centredAbove (instJack, 78, 10);
inline const Box outJackLegend = centredAbove (outJack, 70, 10);

// A switch's name, printed under it along the strip's bottom.
inline Box switchLegend (Box slideSwitch) { return { slideSwitch.getX(), slideSwitch.getBottom() - 4, slideSwitch.getWidth(), 10 }; }

// The x of the lines that divide the strips' groups: the input sockets, each switch, the output.
inline const int stripDividers[] { instEchoSwitch.getX() - 6, inputSwitch.getX() - 6, hmlSwitch.getRight() + 6,
                                   echoOnSwitch.getX() - 6 };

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


// Cards of the lower panel and the titles over their controls.
inline const Box lowerPanel { 0, 474, 980, 314 };
inline const Box diagramCard { 16, 486, 420, 288 };
inline const Box diagramTitle { diagramCard.getX(), diagramCard.getY() + 4, diagramCard.getWidth(), 24 };
inline const Box diagramGround { 26, 520, 400, 244 };
// Everything the block diagram draws over its ground lies in here.
inline const Box diagramArea { 16, 490, 420, 280 };

inline const Box rateCard { 444, 486, 256, 158 };
inline const Box lfoCard { 708, 486, 256, 158 };
inline const Box tapeCard { 444, 652, 256, 122 };
inline const Box filterCard { 708, 652, 256, 122 };

inline const Box rateRangeTitle = centredAbove (rateRangeButtons, 104, 16, 4);
inline const Box stereoModeTitle = centredAbove (stereoModeButtons, 120, 16, 6);
inline const Box lfoTitle { lfoCard.getX(), lfoCard.getY() + 8, lfoCard.getWidth(), 16 };
inline const Box lfoRateTitle = centredAbove (lfoRateKnob, 80, 16, 4);
inline const Box lfoWaveTitle = centredAbove (lfoWaveKnob, 80, 16, 4);
inline const Box lfoDepthTitle = centredAbove (lfoDepthKnob, 80, 16, 4);
inline const Box conditionTitle = centredAbove (conditionKnob, 80, 16, 12);
inline const Box wfTitle = centredAbove (wfKnob, 80, 16, 12);
// As wide as the card allows around its knob, with a little air before the card's edge.
inline const Box torqueTitle = centredAbove (torqueKnob, 2 * (tapeCard.getRight() - 4 - torqueKnob.getCentreX()), 16, 12);
inline const Box lowCutTitle = centredAbove (lowCutKnob, 80, 16, 12);
inline const Box highCutTitle = centredAbove (highCutKnob, 80, 16, 12);
inline const Box masterTitle = centredAbove (masterKnob, 80, 16, 12);

// The tempo-sync dot at the left of the LFO rate's title, and the area repainted with it.
inline const juce::Rectangle<float> tempoSyncDot { (float) lfoRateTitle.getX() + 2.0f, (float) lfoRateTitle.getY() + 5.0f,
                                                   6.0f, 6.0f };
inline const Box tempoSyncDotArea = tempoSyncDot.getSmallestIntegerContainer().expanded (2);

} // namespace keloui::layout

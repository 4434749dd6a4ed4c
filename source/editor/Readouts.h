#pragma once

#include "core/NumberText.h"

#include <juce_core/juce_core.h>

// The texts the floating readout shows under a knob while it is touched. Each takes
// the knob's value in the parameter's own units. The numbers come from the engine's own
// laws (engine/PanelLaws.h) and are written by the one number formatter (core/NumberText.h).

// Fixed notation with exactly one digit after the point.
juce::String oneDecimalReadout (double value);

// Centred knobs (-10..+10): a plus sign once the value is clearly above zero.
juce::String signedReadout (double value);

// Motor torque: "OFF" at the far left, where the motor follows its target at once.
juce::String torqueReadout (double value);

juce::String lfoDepthReadout (double value);
juce::String lfoWaveReadout (double value);

// Output level in dB; unity gain sits at 7 on the knob, the gain caps at +6 dB.
juce::String masterReadout (double value);

// The mode number with the heads it plays, or "REVERB ONLY".
juce::String modeReadout (double value);

// Delay of head 1: a note value when synced, else milliseconds for the given rate range.
juce::String repeatRateReadout (double value, bool tempoSync, double rateRange);

// Speed-LFO rate in Hz, or a note value when synced.
juce::String lfoRateReadout (double value, bool tempoSync);

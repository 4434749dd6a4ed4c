#pragma once

#include "Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Moving the parameter tree as a whole: value snapshots in and out, defaults, and the
// undo bookkeeping around such moves. Message thread, except captureValues.

// A VALUES tree with the live plain values of every parameter but bypass. Reads only the
// atomics, so it may run while the audio thread processes.
juce::ValueTree captureValues (const RawParameterValues& rawValues);

// Sets every parameter the tree names (bypass excepted), each as one complete host gesture;
// values that are not numbers leave their parameter alone.
void applyValues (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& values);

// Every parameter but bypass back to its default, each as one complete host gesture.
void resetToDefaults (juce::AudioProcessorValueTreeState& parameters);

// A copy of a stored parameter state in which a PARAM value that is not a number is
// replaced by the parameter's current value, so that a restore cannot hand NaN to the engine.
juce::ValueTree withoutNanValues (const juce::ValueTree& parameterState,
                                  const juce::AudioProcessorValueTreeState& parameters);

// The parameter tree records changes into the undo history only when it flushes, which its
// timer does up to half a second later. Flushing at once puts the changes into the
// transaction that is open, or ahead of a clearing of the history.
void flushParameterTree (juce::AudioProcessorValueTreeState& parameters);
void clearUndoHistory (juce::AudioProcessorValueTreeState& parameters, juce::UndoManager& undoManager);

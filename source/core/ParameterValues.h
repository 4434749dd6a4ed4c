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

// The parameter tree's state as its copy-state operation gives it, one PARAM entry (id,
// plain value) per parameter, but read from the live values alone: copying the tree flushes
// pending changes into it, which records them into the undo history, and only the message
// thread may touch that. Any thread.
juce::ValueTree liveParameterState (const juce::AudioProcessorValueTreeState& parameters,
                                    const RawParameterValues& rawValues);

// What the tree's replace-state operation does to the parameters, without replacing the tree
// (which clears the undo history on the calling thread): each PARAM entry sets its parameter
// (the last entry of an ID wins, one without a value means the default); parameters without
// an entry, and entries whose value is not a number, keep their values. Any thread.
void applyParameterState (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& parameterState);

// The parameter tree records changes into the undo history only when it flushes, which its
// timer does up to half a second later. Flushing at once puts the changes into the
// transaction that is open, or ahead of a clearing of the history.
void flushParameterTree (juce::AudioProcessorValueTreeState& parameters);
void clearUndoHistory (juce::AudioProcessorValueTreeState& parameters, juce::UndoManager& undoManager);

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Names shared by the host state document, the A/B memories and the preset files.
namespace keloecho::format
{
    inline constexpr const char* kDefaultPresetName = "Default Setting";
    inline constexpr const char* kPresetExtension = ".kelopreset";

    inline constexpr const char* kValuesType = "VALUES";
    inline constexpr const char* kPresetRootType = "KeloTapeEchoPreset";
    inline constexpr const char* kStateRootType = "KeloTapeEchoState";
    inline constexpr const char* kSlotTypes[2] { "SLOT_A", "SLOT_B" };
    inline constexpr const char* kSlotNameProperty = "slotName";
    inline constexpr const char* kVersionProperty = "version";
    inline constexpr int kFormatVersion = 1;

    // The parameter tree records changes into the undo history only when it flushes,
    // which its timer does up to half a second later. Flushing at once puts the changes
    // into the transaction that is open, or ahead of a clearing of the history.
    inline void flushParameterTree (juce::AudioProcessorValueTreeState& tree)
    {
        tree.copyState();
    }

    inline void clearUndoHistory (juce::AudioProcessorValueTreeState& tree, juce::UndoManager& undoManager)
    {
        flushParameterTree (tree);
        undoManager.clearUndoHistory();
    }
} // namespace keloecho::format

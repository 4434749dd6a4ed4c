#pragma once

#include "DocumentNames.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

namespace keloecho
{
    // Everything the host keeps of one instance, as plain data: the parameter tree's own
    // state, the preset name, both A/B memories and the editor preferences.
    struct StateDocument
    {
        juce::ValueTree parameterState;   // invalid when a read document had none
        juce::String presetName { format::kDefaultPresetName };
        int slot = 0;                     // the memory the live values belong to: 0 A, 1 B
        // Invalid where a read document's memory was missing or empty: the reader of the
        // document fills it from the live values.
        std::array<juce::ValueTree, 2> slotValues;
        std::array<juce::String, 2> slotNames { format::kDefaultPresetName, format::kDefaultPresetName };
        bool aged = false;
        bool expanded = false;
        bool flipScroll = false;
        float uiScale = 1.0f;

        // Root KeloTapeEchoState: attributes, then the parameter state, SLOT_A and SLOT_B.
        juce::ValueTree toTree() const;
        // Nothing when the root is not a state document. Missing attributes take their
        // defaults; a memory without a name takes the document's preset name.
        static std::optional<StateDocument> fromTree (const juce::ValueTree& root,
                                                      const juce::Identifier& parameterStateType);

        // The bytes handed to the host: the XML text in the framework's binary wrapper.
        void writeTo (juce::MemoryBlock& destination) const;
        // Nothing for bytes that are not a wrapped state document, or whose text does not
        // pass the strict check before parsing.
        static std::optional<StateDocument> read (const void* data, int sizeInBytes,
                                                  const juce::Identifier& parameterStateType);
    };
} // namespace keloecho

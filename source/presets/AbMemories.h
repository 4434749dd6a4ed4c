#pragma once

#include "StateDocument.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace keloecho
{
    // The two compare memories and the name of the current preset. Host threads read them
    // (state, program name) while the message thread changes them, so every operation
    // takes the lock; the audio thread never touches them.
    class AbMemories
    {
    public:
        AbMemories();

        juce::String getPresetName() const;
        void setPresetName (const juce::String& name);
        int getSlot() const;                              // 0 memory A, 1 memory B
        juce::String getSlotName (int index) const;       // empty outside 0..1
        juce::ValueTree getSlotValues (int index) const;  // a deep copy; invalid outside 0..1

        // Memory A active, both memories holding the values under the name.
        void reset (const juce::ValueTree& liveValues, const juce::String& name);
        // Keeps the live values and name in the active memory and makes the other one active;
        // returns a copy of the values to apply. Slot and name change together, so a host
        // saving meanwhile never pairs one memory with the other's name.
        juce::ValueTree switchSlot (const juce::ValueTree& liveValues);
        // The live values and name become the inactive memory's.
        void copyToInactive (const juce::ValueTree& liveValues);

        // Saving: the live values and name become the active memory's, then everything is
        // written into the document.
        void storeInto (StateDocument& document, const juce::ValueTree& liveValues);
        // Restoring; the document's memories must all be valid.
        void restoreFrom (const StateDocument& document);

    private:
        mutable juce::CriticalSection lock;
        juce::String presetName;
        int slot = 0;
        std::array<juce::ValueTree, 2> slotValues;
        std::array<juce::String, 2> slotNames;

        void keepInActive (const juce::ValueTree& liveValues);
    };
} // namespace keloecho

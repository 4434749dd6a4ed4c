/*
 * Holds two snapshots of parameter values, each with a name, beside the current preset name and
 * the index of the active snapshot. Live values come in from the caller, and switching hands back
 * a tree for the caller to apply; no parameter is changed here. Trees are deep-copied on the way
 * in and out, because a ValueTree is a handle to shared data and plain assignment would let later
 * edits reach a stored memory.
 */
#include "AbMemories.h"

namespace keloecho
{
    // Only the names are set here; both value trees stay invalid until values are stored.
    AbMemories::AbMemories()
        : presetName (format::kDefaultPresetName),
          slotNames { format::kDefaultPresetName, format::kDefaultPresetName }
    {
    }

    juce::String AbMemories::getPresetName() const
    {
        const juce::ScopedLock scope (lock);
        return presetName;
    }

    // Leaves slotNames alone; the active memory's own name catches up at the next keepInActive.
    void AbMemories::setPresetName (const juce::String& name)
    {
        const juce::ScopedLock scope (lock);
        presetName = name;
    }

    int AbMemories::getSlot() const
    {
        const juce::ScopedLock scope (lock);
        return slot;
    }

    juce::String AbMemories::getSlotName (int index) const
    {
        const juce::ScopedLock scope (lock);
        return juce::isPositiveAndBelow (index, 2) ? slotNames[(size_t) index] : juce::String();
    }

    juce::ValueTree AbMemories::getSlotValues (int index) const
    {
        const juce::ScopedLock scope (lock);
        return juce::isPositiveAndBelow (index, 2) ? slotValues[(size_t) index].createCopy() : juce::ValueTree();
    }

    void AbMemories::reset (const juce::ValueTree& liveValues, const juce::String& name)
    {
        const juce::ScopedLock scope (lock);
        presetName = name;
        slot = 0;
        for (size_t i = 0; i < 2; ++i)
        {
            slotValues[i] = liveValues.createCopy();
            slotNames[i] = name;
        }
    }

    juce::ValueTree AbMemories::switchSlot (const juce::ValueTree& liveValues)
    {
        const juce::ScopedLock scope (lock);
        // Must come before the flip. From slot 0, the live values go into memory 0, then slot
        // becomes 1 and memory 1 is recalled; flipped first, they would overwrite the memory being
        // recalled.
        keepInActive (liveValues);
        slot = 1 - slot;
        presetName = slotNames[(size_t) slot];
        return slotValues[(size_t) slot].createCopy();
    }

    void AbMemories::copyToInactive (const juce::ValueTree& liveValues)
    {
        const juce::ScopedLock scope (lock);
        slotValues[(size_t) (1 - slot)] = liveValues.createCopy();
        slotNames[(size_t) (1 - slot)] = presetName;
    }

    void AbMemories::storeInto (StateDocument& document, const juce::ValueTree& liveValues)
    {
        const juce::ScopedLock scope (lock);
        keepInActive (liveValues);
        document.presetName = presetName;
        document.slot = slot;
        for (size_t i = 0; i < 2; ++i)
        {
            document.slotValues[i] = slotValues[i].createCopy();
            document.slotNames[i] = slotNames[i];
        }
    }

    void AbMemories::restoreFrom (const StateDocument& document)
    {
        jassert (document.slotValues[0].isValid() && document.slotValues[1].isValid());

        const juce::ScopedLock scope (lock);
        presetName = document.presetName;
        // Must be 0 or 1, since later calls index both arrays with it.
        slot = document.slot;
        for (size_t i = 0; i < 2; ++i)
        {
            slotValues[i] = document.slotValues[i].createCopy();
            slotNames[i] = document.slotNames[i];
        }
    }

    // Callers already hold the lock.
    void AbMemories::keepInActive (const juce::ValueTree& liveValues)
    {
        slotValues[(size_t) slot] = liveValues.createCopy();
        slotNames[(size_t) slot] = presetName;
    }
} // namespace keloecho

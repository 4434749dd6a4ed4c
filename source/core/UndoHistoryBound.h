#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Host automation reaches the parameter tree through its undo manager, into whatever
// transaction is open; with no editor, nothing opens a new one, and that one transaction
// would grow for as long as the host plays. Closing it once it is large lets the
// manager's own limits drop the oldest history. The check runs inside each change of
// the tree, on the thread that makes it, before the change is recorded.
class UndoHistoryBound : private juce::ValueTree::Listener
{
public:
    // Above the 27 values a preset load or an A/B switch records as one step.
    static constexpr int kMaxActionsPerTransaction = 32;

    UndoHistoryBound (juce::ValueTree& parameterState, juce::UndoManager& undoManager)
        : state (parameterState), manager (undoManager)
    {
        state.addListener (this);
    }

    ~UndoHistoryBound() override { state.removeListener (this); }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
    {
        if (manager.getNumActionsInCurrentTransaction() >= kMaxActionsPerTransaction)
            manager.beginNewTransaction();
    }

    juce::ValueTree& state;
    juce::UndoManager& manager;

    JUCE_DECLARE_NON_COPYABLE (UndoHistoryBound)
};

#include "PresetTestSupport.h"

#include <cmath>

using namespace presettest;

namespace
{
    class UndoHistory : public PresetHome
    {
    };

    // A host playing automation of every snapshot parameter with no editor open; each
    // round reaches the tree (and its undo manager) as the tree's timer would flush it.
    void automate (KeloTapeEchoProcessor& processor, int firstRound, int rounds)
    {
        for (int round = firstRound; round < firstRound + rounds; ++round)
        {
            for (int i = 0; i < kNumSnapshotParameters; ++i)
                processor.getParameters()[i]->setValueNotifyingHost (std::fmod (0.377f * (float) (round * 31 + i), 1.0f));
            processor.apvts.copyState();
        }
    }
} // namespace

TEST_F (UndoHistory, HostAutomationWithoutAnEditorKeepsTheHistoryBounded)
{
    KeloTapeEchoProcessor processor;

    automate (processor, 0, 200);
    const auto unitsAfterAWhile = processor.undoManager.getNumberOfUnitsTakenUpByStoredCommands();
    automate (processor, 200, 800);
    const auto unitsMuchLater = processor.undoManager.getNumberOfUnitsTakenUpByStoredCommands();

    EXPECT_GT (unitsAfterAWhile, 0);
    EXPECT_LT (unitsMuchLater, unitsAfterAWhile + unitsAfterAWhile / 10);

    // A gesture made after all that is still one undo step.
    const float before = value (processor, "intensity");
    processor.undoManager.beginNewTransaction ("Knob");
    set (processor, "intensity", 9.5f);
    processor.apvts.copyState();
    ASSERT_TRUE (processor.undoManager.canUndo());
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Knob");
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (value (processor, "intensity"), before);
}

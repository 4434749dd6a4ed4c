/*
 * Checks the processor's two memories, A (slot 0) and B (slot 1), each a set of parameter values
 * with a preset name. Edits go to the live parameters; switchAbMemory() stores them in the slot
 * being left and loads the other one, while copyAbMemory() writes the live state into the other
 * slot and stays where it is. The tests also fix the side effects of both: editor refreshes, undo
 * steps and the untouched bypass.
 */
#include "PresetTestSupport.h"

using namespace presettest;

namespace
{
    class AbMemory : public PresetHome
    {
    };
} // namespace

TEST_F (AbMemory, NewInstanceHoldsTheStartValuesInBothMemories)
{
    KeloTapeEchoProcessor processor;

    EXPECT_EQ (processor.getSlot(), 0);
    EXPECT_EQ (processor.getPresetName(), "Default Setting");
    // Value trees are compared as text, so a difference in content counts and the identity of the
    // tree does not.
    const auto live = valuesText (processor.captureValues());
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ (processor.getSlotName (s), "Default Setting");
        EXPECT_EQ (valuesText (processor.getSlotValues (s)), live);
    }
    EXPECT_FALSE (processor.undoManager.canUndo());

    // The accessor hands out copies: editing one leaves the memory alone.
    processor.getSlotValues (1).setProperty ("intensity", 9.0, nullptr);
    EXPECT_EQ (valuesText (processor.getSlotValues (1)), live);
    // Slot numbers outside 0 and 1 give an invalid tree or an empty name.
    EXPECT_FALSE (processor.getSlotValues (2).isValid());
    EXPECT_TRUE (processor.getSlotName (-1).isEmpty());
}

TEST_F (AbMemory, SwitchingBackAndForthKeepsTheEditsOfEachMemory)
{
    KeloTapeEchoProcessor processor;
    set (processor, "intensity", 8.0f);
    set (processor, "mode", 11.0f);
    processor.setPresetName ("Alpha");

    processor.switchAbMemory();
    EXPECT_EQ (processor.getSlot(), 1);
    EXPECT_EQ (processor.getPresetName(), "Default Setting");
    // B was never edited, so it still shows the default 4 although A was left at 8.
    EXPECT_EQ (value (processor, "intensity"), 4.0f);
    EXPECT_EQ (value (processor, "mode"), 4.0f);
    EXPECT_EQ (processor.getSlotName (0), "Alpha");

    set (processor, "intensity", 2.0f);
    processor.setPresetName ("Beta");
    processor.switchAbMemory();

    EXPECT_EQ (processor.getSlot(), 0);
    EXPECT_EQ (processor.getPresetName(), "Alpha");
    EXPECT_EQ (value (processor, "intensity"), 8.0f);
    EXPECT_EQ (value (processor, "mode"), 11.0f);
    EXPECT_EQ (processor.getSlotName (1), "Beta");
    // Read while A is live: the 2 was stored in B by the switch away from it.
    EXPECT_EQ ((float) processor.getSlotValues (1)["intensity"], 2.0f);
}

TEST_F (AbMemory, SwitchRefreshesTheEditorLeavesBypassAndIsOneUndoStep)
{
    KeloTapeEchoProcessor processor;
    set (processor, "intensity", 8.0f);
    set (processor, "bypass", 1.0f);
    // Drops the steps left by the edits above, so the undo below can only take back the switch.
    processor.undoManager.clearUndoHistory();
    int refreshes = 0;
    processor.setStateChangedCallback ([&] { ++refreshes; });

    processor.switchAbMemory();

    EXPECT_EQ (refreshes, 1);
    EXPECT_EQ (value (processor, "bypass"), 1.0f);
    EXPECT_EQ (processor.getProgramName (0), "Default Setting");
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "A/B");
    processor.undoManager.undo();
    EXPECT_EQ (value (processor, "intensity"), 8.0f);
    // The callback refers to the local counter, which is destroyed before the processor, so it is
    // removed first.
    processor.setStateChangedCallback (nullptr);
}

TEST_F (AbMemory, CopyFillsTheOtherMemoryAndChangesNothingElse)
{
    KeloTapeEchoProcessor processor;
    set (processor, "intensity", 6.5f);
    set (processor, "echoVol", 9.0f);
    processor.setPresetName ("Alpha");
    int refreshes = 0;
    processor.setStateChangedCallback ([&] { ++refreshes; });
    // Taken before the copy, to show that copying leaves the active slot's stored values alone.
    const auto memoryA = valuesText (processor.getSlotValues (0));

    processor.copyAbMemory();

    EXPECT_EQ (processor.getSlot(), 0);
    EXPECT_EQ (processor.getSlotName (1), "Alpha");
    EXPECT_EQ (valuesText (processor.getSlotValues (1)), valuesText (processor.captureValues()));
    EXPECT_EQ (valuesText (processor.getSlotValues (0)), memoryA);
    // The live name is Alpha, but the active slot keeps its stored name until a switch writes to
    // it.
    EXPECT_EQ (processor.getSlotName (0), "Default Setting");
    // The live values did not change, so there is nothing for the editor to redraw or for undo to
    // take back.
    EXPECT_EQ (refreshes, 0);
    EXPECT_FALSE (processor.undoManager.canUndo());

    // The switch that follows is silent: B now holds what A had.
    processor.switchAbMemory();
    EXPECT_EQ (processor.getPresetName(), "Alpha");
    EXPECT_EQ (value (processor, "intensity"), 6.5f);
    EXPECT_EQ (value (processor, "echoVol"), 9.0f);

    // And from B the copy goes the other way.
    set (processor, "intensity", 1.0f);
    processor.setPresetName ("Beta");
    processor.copyAbMemory();
    EXPECT_EQ (processor.getSlotName (0), "Beta");
    EXPECT_EQ ((float) processor.getSlotValues (0)["intensity"], 1.0f);
    processor.setStateChangedCallback (nullptr);
}

#include "EditorTestSupport.h"

#include <cstring>
#include <new>

using namespace editortest;

class EditorLifetime : public EditorTest
{
};

TEST_F (EditorLifetime, ClosingBeforeAPendingRestoreRefreshCallsNothingOnTheClosedEditor)
{
    juce::MemoryBlock state;
    proc->getStateInformation (state);

    // The editor lives in memory that is scribbled over once it is gone, so a call
    // into it from a leftover callback would crash rather than go unnoticed.
    auto* storage = static_cast<unsigned char*> (::operator new (sizeof (KeloTapeEchoEditor)));
    auto* ed = new (storage) KeloTapeEchoEditor (*proc);

    proc->setStateInformation (state.getData(), (int) state.getSize());
    ed->~KeloTapeEchoEditor();
    std::memset (storage, 0xA5, sizeof (KeloTapeEchoEditor));

    pumpMessages (100);
    proc->loadPresetByIndex (1);
    proc->notifyStateChanged();
    pumpMessages (30);

    ::operator delete (storage);
    EXPECT_EQ (proc->getPresetName(), "Slapback Rockabilly");
}

TEST_F (EditorLifetime, AReopenedEditorComesBackAsItWasLeft)
{
    {
        auto& ed = openEditor();
        ed.setExpanded (true, true);
        ed.setSize (1225, 985);
        ed.handleMainMenuResult (KeloTapeEchoEditor::agedLookId);
        editor.reset();
    }

    auto& reopened = openEditor();
    EXPECT_TRUE (reopened.isExpanded());
    EXPECT_TRUE (reopened.look.aged);
    EXPECT_EQ (reopened.getWidth(), 1225);
    EXPECT_EQ (reopened.getHeight(), 985);
    EXPECT_TRUE (reopened.masterKnob->isVisible());
}

TEST_F (EditorLifetime, ClosingWithTheSaveDialogOpenClosesTheDialogToo)
{
    auto& ed = openEditor();
    ed.savePresetDialog();
    ASSERT_NE (findAlertWindow ("Salva preset"), nullptr);

    editor.reset();
    pumpMessages();
    EXPECT_EQ (findAlertWindow ("Salva preset"), nullptr);
    EXPECT_EQ (proc->getUserPresetFiles().size(), 0);
}

TEST_F (EditorLifetime, TheTimerRunsEvery33Milliseconds)
{
    auto& ed = openEditor();
    EXPECT_TRUE (ed.isTimerRunning());
    EXPECT_EQ (ed.getTimerInterval(), 33);

    // Left to itself the editor keeps the header meter moving.
    proc->meterLevels[2] = 1.0f;
    for (int wait = 0; wait < 100 && ed.headerMeter.levels[2] <= 0.9f; ++wait)
        pumpMessages (20);   // a busy machine may delay the first tick
    EXPECT_GT (ed.headerMeter.levels[2], 0.9f);
}

#include "EditorTestSupport.h"

#include <atomic>
#include <thread>

using namespace editortest;

// A host restoring and saving state on a thread of its own while the editor is open: the
// message thread meanwhile ticks the timer (which reads the undo history) and takes mouse
// gestures (each press opens an undo transaction). Under ThreadSanitizer any touch of the
// undo history from the host's thread is a reported race.
class StateRestoreThreads : public EditorWindowTest
{
protected:
    static juce::MemoryBlock stateWith (float intensity, const char* presetName)
    {
        KeloTapeEchoProcessor source;
        setPlain (source, "intensity", intensity);
        source.setPresetName (presetName);
        juce::MemoryBlock blob;
        source.getStateInformation (blob);
        return blob;
    }

    void restoreFromAHostThread (const juce::MemoryBlock& blob)
    {
        std::thread host ([&] { proc->setStateInformation (blob.getData(), (int) blob.getSize()); });
        host.join();
    }

    void dragKnobUp (const juce::Component& knob, float pixels)
    {
        const auto start = centreOf (knob);
        press (start);
        dragTo (start.translated (0.0f, -pixels / 2.0f));
        dragTo (start.translated (0.0f, -pixels));
        release (start.translated (0.0f, -pixels));
    }
};

TEST_F (StateRestoreThreads, HostRestoresWhileTheEditorTicksAndTheUserDrags)
{
    const auto stateA = stateWith (2.0f, "Host A");
    const auto stateB = stateWith (8.0f, "Host B");

    // The host paces itself a little: a flood of posted clears would keep the message
    // loop from ever coming back to the gestures.
    std::atomic<bool> hostDone { false };
    std::thread host ([&]
                      {
                          for (int restore = 0; restore < 150; ++restore)
                          {
                              const auto& blob = restore % 2 == 0 ? stateA : stateB;
                              proc->setStateInformation (blob.getData(), (int) blob.getSize());
                              juce::MemoryBlock saved;
                              proc->getStateInformation (saved);
                              juce::Thread::sleep (1);
                          }
                          hostDone = true;
                      });

    while (! hostDone.load())
    {
        editor->timerCallback();
        dragKnobUp (*editor->echoVolKnob, 20.0f);
        click (centreOf (editor->undoButton));
        pumpMessages (5);   // the 33 ms timer, the tree's flush, posted history clears and refreshes
    }
    host.join();

    // Once the messages have run, the last restore is what the instance and the editor show.
    restoreFromAHostThread (stateB);
    pumpMessages (100);
    editor->timerCallback();   // the undo button follows the history on the next tick, however late the timer runs
    EXPECT_EQ (plain (*proc, "intensity"), 8.0f);
    EXPECT_EQ (plain (*proc, "echoVol"), 5.0f);
    EXPECT_EQ (proc->getPresetName(), "Host B");
    EXPECT_EQ (editor->presetButton.getButtonText(), "Host B");
    EXPECT_FALSE (proc->undoManager.canUndo());
    EXPECT_FALSE (editor->undoButton.isEnabled());
}

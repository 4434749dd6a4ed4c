/*
 * Restores processor state from threads other than the message thread, whose part the test's own
 * thread plays. Values, names and slots must be in place as soon as the restore returns, while
 * clearing the undo history and refreshing the editor wait for a posted follow-up that runs in
 * pumpMessages(). The tests cover that split, follow-ups whose processor is already gone, many
 * restores sharing one follow-up, and saves running alongside restores.
 */
#include "PresetTestSupport.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace presettest;

// Restores from a thread of the host's: the values, names and memories change at once, the
// undo history (the message thread's) is cleared there later, and nothing posted outlives
// its processor.
class HostRestoreThreads : public PresetHome
{
protected:
    // Joins before returning, so the restore is complete when the caller goes on, yet no message
    // has been delivered in between.
    static void restoreFromAHostThread (KeloTapeEchoProcessor& processor, const juce::MemoryBlock& blob)
    {
        std::thread host ([&] { restore (processor, blob); });
        host.join();
    }
};

TEST_F (HostRestoreThreads, ValuesChangeAtOnceAndTheHistoryIsClearedOnTheMessageThread)
{
    KeloTapeEchoProcessor source;
    source.setPresetName ("From the host");
    // The switch stores the name in slot 0 and makes slot 1 live, so the saved state holds a name,
    // an active slot and an edited value that all differ from a new processor.
    source.switchAbMemory();
    set (source, "intensity", 8.5f);
    const auto blob = stateOf (source);

    KeloTapeEchoProcessor processor;
    processor.undoManager.beginNewTransaction ("Knob");
    set (processor, "bass", 9.0f);
    processor.apvts.copyState();   // records the change
    // Without a step to undo, the checks on the history below would prove nothing.
    ASSERT_TRUE (processor.undoManager.canUndo());

    restoreFromAHostThread (processor, blob);

    EXPECT_EQ (value (processor, "intensity"), 8.5f);
    // The default from the saved state replaces the 9 set above.
    EXPECT_EQ (value (processor, "bass"), 5.0f);
    EXPECT_EQ (processor.getPresetName(), "Default Setting");
    EXPECT_EQ (processor.getSlot(), 1);
    EXPECT_EQ (processor.getSlotName (0), "From the host");
    EXPECT_TRUE (processor.undoManager.canUndo()) << "the host's thread must leave the history alone";

    pumpMessages (50);
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_EQ (value (processor, "intensity"), 8.5f) << "clearing keeps the restored values";
    EXPECT_EQ (value (processor, "bass"), 5.0f);
}

TEST_F (HostRestoreThreads, PostedWorkForAProcessorThatIsGoneDoesNothing)
{
    KeloTapeEchoProcessor source;
    const auto blob = stateOf (source);
    // Declared before the processors, so it outlives the callbacks that count into it.
    int refreshes = 0;

    std::vector<std::unique_ptr<KeloTapeEchoProcessor>> doomed;
    for (int i = 0; i < 4; ++i)
    {
        doomed.push_back (std::make_unique<KeloTapeEchoProcessor>());
        doomed.back()->setStateChangedCallback ([&] { ++refreshes; });
        restoreFromAHostThread (*doomed.back(), blob);
    }
    // The processors go while their follow-ups are still waiting, since no messages have been
    // delivered yet. Pumping afterwards delivers them with no processor left.
    doomed.clear();

    pumpMessages (50);
    EXPECT_EQ (refreshes, 0);
}

TEST_F (HostRestoreThreads, ABurstOfRestoresPostsOneFollowUp)
{
    KeloTapeEchoProcessor source;
    set (source, "intensity", 7.5f);
    const auto blob = stateOf (source);

    KeloTapeEchoProcessor processor;
    int refreshes = 0;
    processor.setStateChangedCallback ([&] { ++refreshes; });
    processor.undoManager.beginNewTransaction ("Knob");
    set (processor, "bass", 9.0f);
    processor.apvts.copyState();
    ASSERT_TRUE (processor.undoManager.canUndo());

    std::thread host ([&]
                      {
                          for (int i = 0; i < 500; ++i)
                              restore (processor, blob);
                      });
    // The test's thread is blocked here, so no follow-up can run during the burst and all 500
    // restores meet the same pending one.
    host.join();

    pumpMessages (50);
    EXPECT_EQ (refreshes, 1) << "500 restores while the message thread was busy: one refresh";
    EXPECT_FALSE (processor.undoManager.canUndo());

    restoreFromAHostThread (processor, blob);
    pumpMessages (50);
    EXPECT_EQ (refreshes, 2) << "a restore after the follow-up ran posts again";
}

// Saving on one host thread while another restores: every saved document holds one of the
// restored parameter sets whole.
TEST_F (HostRestoreThreads, ConcurrentSavesSeeWholeRestores)
{
    using Values = std::vector<double>;
    // Reads the values of a saved state in the order of the id table, so two results can be
    // compared directly. A document that cannot be read gives an empty list and a missing
    // parameter a shorter one.
    auto valuesIn = [] (const juce::MemoryBlock& blob)
    {
        Values values;
        if (const auto xml = unwrap (blob))
            if (const auto* parameters = xml->getChildByName ("KeloTapeEcho"))
                for (int i = 0; i < kNumParameters; ++i)
                    if (const auto* entry = parameters->getChildByAttribute ("id", kIds[i]))
                        values.push_back (entry->getDoubleAttribute ("value"));
        return values;
    };

    juce::MemoryBlock states[2];
    Values sets[2];
    for (int s = 0; s < 2; ++s)
    {
        KeloTapeEchoProcessor source;
        for (int i = 0; i < kNumParameters; ++i)
            parameter (source, kIds[i]).setValueNotifyingHost (s == 0 ? 0.2f : 0.8f);
        states[s] = stateOf (source);
        sets[s] = valuesIn (states[s]);
        // Makes sure the reference sets are complete, as a short one could hide a missing value
        // later.
        ASSERT_EQ (sets[s].size(), (size_t) kNumParameters);
    }
    // If the two sets were equal, a mixture of them could not be recognised.
    ASSERT_NE (sets[0], sets[1]);

    KeloTapeEchoProcessor processor;
    // Begins with one of the two sets, because a save made before the first restore would
    // otherwise hold the defaults and match neither.
    restore (processor, states[1]);
    std::atomic<bool> stop { false };
    std::thread restorer ([&]
                          {
                              for (int round = 0; round < 400; ++round)
                                  restore (processor, states[round % 2]);
                              stop = true;
                          });

    std::vector<juce::MemoryBlock> saved;
    // Only collects the states; they are parsed after the join, which keeps the saves close
    // together while the restores run.
    while (! stop.load())
        saved.push_back (stateOf (processor));
    restorer.join();
    pumpMessages (20);

    // The final loop would pass without checking anything if no save had been made.
    ASSERT_FALSE (saved.empty());
    for (const auto& blob : saved)
    {
        const auto values = valuesIn (blob);
        // A save that caught a restore halfway would hold values from both sets and equal neither.
        ASSERT_TRUE (values == sets[0] || values == sets[1]);
    }
}

#include "EditorTestSupport.h"

#include <atomic>
#include <thread>

using namespace editortest;

namespace
{
// The threads of a playing host around an open editor; the ThreadSanitizer stage runs
// every suite named *Threads.
class EditorThreads : public EditorTest
{
};
} // namespace

TEST_F (EditorThreads, AudioAndAutomationThreadsRunWhileTheEditorRefreshes)
{
    constexpr int blockSize = 256;
    proc->setRateAndBufferSizeDetails (48000.0, blockSize);
    proc->prepareToPlay (48000.0, blockSize);
    auto& ed = openEditor();
    ed.setVisible (true);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, automations { 0 };

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, blockSize);
                           juce::MidiBuffer midi;
                           juce::Random random (7);
                           while (! stop.load())
                           {
                               for (int c = 0; c < 2; ++c)
                                   for (int i = 0; i < blockSize; ++i)
                                       buffer.setSample (c, i, random.nextFloat() - 0.5f);
                               proc->processBlock (buffer, midi);
                               ++blocks;
                           }
                       });

    // Automation as hosts send it: straight into the parameter objects, from a thread
    // of the host's, every parameter but bypass (which would silence the meters' source).
    std::thread host ([&]
                      {
                          juce::Random random (11);
                          auto& parameters = proc->getParameters();
                          while (! stop.load())
                          {
                              parameters[random.nextInt (kNumSnapshotParameters)]->setValueNotifyingHost (random.nextFloat());
                              ++automations;
                              std::this_thread::yield();
                          }
                      });

    // The editor's timer, the parameter tree's flushes and the attachments' updates run
    // here meanwhile.
    for (int wait = 0; wait < 300 && (blocks.load() < 100 || automations.load() < 500); ++wait)
        pumpMessages (10);
    stop = true;
    audio.join();
    host.join();
    pumpMessages (100);

    EXPECT_GE (blocks.load(), 100);
    EXPECT_GE (automations.load(), 500);
    // What the audio thread published reached the header meter.
    EXPECT_GT (ed.headerMeter.levels[0], 0.0f);
}

/*
 * Checks that processing audio makes no heap allocations, apart from one expected growth for
 * blocks longer than prepared. The first test proves that the counter notices allocations at all,
 * without which a count of 0 would mean nothing. The others drive a plugin host through
 * allocationsOf, which counts during processBlock alone, so that preparing noise, automation and
 * the play head stays out of the result.
 */
#include "AllocationCounter.h"
#include "core/HostHarness.h"

#include <gtest/gtest.h>

using kelotest::AllocationCount;

namespace
{

constexpr double kRate = 48000.0;

void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
}

// Processes one block and returns how many heap allocations it made.
long allocationsOf (kelotest::Host& host, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    // Starts after the MIDI buffer is made and just before the call, so nothing but processBlock
    // is counted.
    AllocationCount count;
    host.plugin().processBlock (buffer, midi);
    return count.count();
}

// A host turning knobs and switches between blocks: any parameter, any value.
void automateSomething (kelotest::Host& host, juce::Random& random)
{
    auto& parameters = host.plugin().getParameters();
    auto* parameter = parameters[random.nextInt (parameters.size())];
    parameter->beginChangeGesture();
    // Takes the normalised range from 0 to 1, so one random number suits any parameter. The
    // gesture calls around it must stay paired.
    parameter->setValueNotifyingHost (random.nextFloat());
    parameter->endChangeGesture();
}

// Keeps the optimiser from removing an allocation whose result is never used.
template <typename T>
T* escape (T* pointer)
{
    // An empty instruction that takes the pointer as input and claims to touch memory, so the
    // compiler must assume that the block is used.
    asm volatile ("" : : "g"(pointer) : "memory");
    return pointer;
}

} // namespace

TEST (AudioThreadAllocations, TheCounterSeesEveryKindOfHeapAllocation)
{
    struct Case
    {
        const char* what;
        std::function<void()> allocate;
    };
    const Case cases[] {
        { "operator new", [] { delete escape (new int (3)); } },
        { "operator new[]", [] { delete[] escape (new float[64]); } },
        { "aligned operator new", [] { delete escape (new (std::align_val_t (64)) float); } },
        { "nothrow operator new", [] { delete escape (new (std::nothrow) double); } },
        { "std::vector", [] { std::vector<float> v (100); escape (v.data()); } },
        { "malloc", [] { std::free (escape (std::malloc (32))); } },
        { "calloc", [] { std::free (escape (std::calloc (4, 8))); } },
        { "juce::HeapBlock", [] { juce::HeapBlock<float> block (256); escape (block.get()); } },
        { "juce::AudioBuffer", [] { juce::AudioBuffer<float> buffer (2, 512); escape (buffer.getWritePointer (0)); } },
        { "juce::String", [] { juce::String text ("a tape loop of seven seconds"); text << " and more"; escape (&text); } },
    };

    for (const auto& c : cases)
    {
        // A new counter for each case keeps the cases apart. The check asks for at least 1, since
        // a string or container may allocate more than once.
        AllocationCount count;
        c.allocate();
        EXPECT_GE (count.count(), 1) << c.what;
    }

    // The opposite check: work on the stack alone must leave the count at 0.
    AllocationCount quiet;
    float onTheStack[16] {};
    onTheStack[3] = 1.0f;
    EXPECT_EQ (quiet.count(), 0) << onTheStack[3];
}

TEST (AudioThreadAllocations, NoneWhileAHostPlaysAutomatesAndBypassesInEveryLayout)
{
    struct Layout
    {
        int ins, outs;
    };
    for (const auto& layout : { Layout { 1, 1 }, Layout { 1, 2 }, Layout { 2, 2 } })
    {
        SCOPED_TRACE (juce::String (layout.ins) + " in, " + juce::String (layout.outs) + " out");
        constexpr int preparedBlock = 512;
        kelotest::Host host (layout.ins, layout.outs);
        ASSERT_TRUE (host.acceptedLayout());

        kelotest::FixedPlayHead playHead;
        host.plugin().setPlayHead (&playHead);
        host.set ("tempoSync", 1.0f);
        host.set ("lfoDepth", 6.0f);
        host.prepare (kRate, preparedBlock);

        // A fixed seed for each layout, 53, 54 and 64, makes a failing run repeatable.
        juce::Random random (42 + layout.ins * 10 + layout.outs);
        juce::AudioBuffer<float> buffer (host.bufferChannels(), preparedBlock);
        long allocations = 0;
        double ppq = 0.0;

        for (int block = 0; block < 1500; ++block)
        {
            // Every seventh block has the full prepared length; the others have 1 to 512 samples.
            const int n = block % 7 == 0 ? preparedBlock : 1 + random.nextInt (preparedBlock);
            buffer.setSize (host.bufferChannels(), n, false, false, true);
            fillWithNoise (buffer, random);

            for (int changes = random.nextInt (4); changes > 0; --changes)
                automateSomething (host, random);
            // Flips the bypass from its present state every 40 blocks, so the run covers both
            // states and the changes between them.
            if (block % 40 == 0)
                host.setBypass (host.plugin().getBypassParameter()->getValue() < 0.5f);

            juce::AudioPlayHead::PositionInfo position;
            position.setBpm (60.0 + random.nextFloat() * 120.0);
            // The differing intervals mix the cases: stopped every third block, no musical
            // position every fifth, and both at once every fifteenth.
            position.setIsPlaying (block % 3 != 0);
            if (block % 5 != 0)
                position.setPpqPosition (ppq);
            playHead.position = position;
            // Moves on by two quarter notes per second, whatever tempo was drawn above: 24000
            // samples add 1.
            ppq += n / kRate * 2.0;

            allocations += allocationsOf (host, buffer);
        }

        EXPECT_EQ (allocations, 0);
        // The play head is declared after the host and so destroyed first; the plugin must let go
        // of its pointer before that.
        host.plugin().setPlayHead (nullptr);
    }
}

TEST (AudioThreadAllocations, ALongerBlockGrowsOnlyTheDryCopyAndOnlyOnce)
{
    constexpr int preparedBlock = 256, longBlock = 4096, longerBlock = 8192;

    // What growing a two-channel buffer costs by itself.
    auto growthCost = [] (int from, int to)
    {
        juce::AudioBuffer<float> model (2, from);
        AllocationCount count;
        model.setSize (2, to);
        return count.count();
    };
    // The cost is measured, not written down as a number, so the test doesn't depend on how many
    // allocations the framework needs for one resize.
    const long expectedGrowth = growthCost (preparedBlock, longBlock);
    // If growing cost nothing, the comparison below couldn't tell a growth from none.
    ASSERT_GE (expectedGrowth, 1);

    kelotest::Host host;
    host.prepare (kRate, preparedBlock);
    juce::Random random (9);
    // Made at the largest length used, so that play can shorten and lengthen it within the memory
    // it has.
    juce::AudioBuffer<float> buffer (2, longerBlock);

    auto play = [&] (int n)
    {
        buffer.setSize (2, n, false, false, true);
        fillWithNoise (buffer, random);
        return allocationsOf (host, buffer);
    };

    EXPECT_EQ (play (longBlock), 0) << "without bypass there is no dry copy to grow";

    host.setBypass (true);
    // The first long block under bypass grows the copy from 256 to 4096 samples. The next three
    // blocks fit into it and must cost nothing.
    EXPECT_EQ (play (longBlock), expectedGrowth);
    EXPECT_EQ (play (longBlock), 0);
    EXPECT_EQ (play (preparedBlock), 0);
    EXPECT_EQ (play (longBlock - 1), 0);

    host.setBypass (false);
    EXPECT_EQ (play (longerBlock), growthCost (longBlock, longerBlock)) << "the fade back needs the dry copy too";
    // With room for 8192 samples reached, any length up to that must pass without another growth.
    for (int block = 0; block < 20; ++block)
        EXPECT_EQ (play (1 + random.nextInt (longerBlock)), 0);
}

// What a host that learns values only from the plug-in's notifications (the framework's LV2
// client) is told, and the bypass of a host that has no bypass parameter.

#include "HostHarness.h"

#include <gtest/gtest.h>

#include <map>

using namespace kelotest;

namespace
{
// Counts the parameter notifications a plug-in wrapper receives, per parameter index.
struct NotificationCounter : juce::AudioProcessorListener
{
    std::map<int, int> counts;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++counts[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

struct Operation
{
    const char* name;
    std::function<void (Host&, const juce::MemoryBlock& otherState)> run;
};

const std::vector<Operation> kOperations {
    { "prepare", [] (Host& host, const juce::MemoryBlock&) { host.prepare (48000.0, 512); } },
    { "restore", [] (Host& host, const juce::MemoryBlock& state)
      { host.plugin().setStateInformation (state.getData(), (int) state.getSize()); } },
    { "factory preset", [] (Host& host, const juce::MemoryBlock&) { host.plugin().loadPresetByIndex (6); } },
    { "A/B switch", [] (Host& host, const juce::MemoryBlock&) { host.plugin().switchAbMemory(); } },
    { "undo", [] (Host& host, const juce::MemoryBlock&) { host.plugin().undo(); } },
    { "redo", [] (Host& host, const juce::MemoryBlock&) { host.plugin().redo(); } },
};

juce::MemoryBlock stateWithIntensity (float intensity)
{
    Host other;
    other.set ("intensity", intensity);
    juce::MemoryBlock state;
    other.plugin().getStateInformation (state);
    return state;
}
} // namespace

TEST (HostReports, AnLv2HostIsToldEveryValueAfterEachChangeItCannotKnowOf)
{
    const auto otherState = stateWithIntensity (8.0f);
    for (const auto& operation : kOperations)
    {
        SCOPED_TRACE (operation.name);
        Host host (2, 2, juce::AudioProcessor::wrapperType_LV2);
        host.plugin().undoManager.beginNewTransaction();
        host.set ("master", 3.0f);   // something to undo and redo
        host.plugin().apvts.copyState();   // records the change
        if (std::string (operation.name) == "redo")
            host.plugin().undo();

        NotificationCounter counter;
        host.plugin().addListener (&counter);
        operation.run (host, otherState);
        host.plugin().removeListener (&counter);

        for (int i = 0; i < kNumParameters; ++i)
            EXPECT_GE (counter.counts[i], 1) << kIds[i];
    }
}

// A VST3 host reads the values itself: it hears of changes only, as it always did.
TEST (HostReports, OtherHostsAreToldOfChangesOnly)
{
    const auto otherState = stateWithIntensity (8.0f);
    for (const auto& operation : kOperations)
    {
        SCOPED_TRACE (operation.name);
        Host host (2, 2, juce::AudioProcessor::wrapperType_VST3);
        NotificationCounter counter;
        host.plugin().addListener (&counter);
        operation.run (host, otherState);
        host.plugin().removeListener (&counter);

        EXPECT_EQ (counter.counts.count ((int) ParamIndex::bypass), 0u) << "bypass did not change";
    }
}

// The LV2 client bypasses through processBlockBypassed when its "enabled" port is off; the
// plug-in then fades exactly as its own bypass does, and hands no bypass parameter to the
// client, which would otherwise set it, and report it, on every block.
TEST (HostReports, ABypassWithoutTheParameterFadesLikeTheParameter)
{
    Host lv2 (2, 2, juce::AudioProcessor::wrapperType_LV2);
    Host vst3 (2, 2, juce::AudioProcessor::wrapperType_VST3);
    EXPECT_EQ (lv2.plugin().getBypassParameter(), nullptr);
    EXPECT_EQ (vst3.plugin().getBypassParameter(), vst3.plugin().bypassParam);

    const auto input = noise (2, 4800);
    lv2.prepare (48000.0, 256);
    vst3.prepare (48000.0, 256);
    const auto byPort = lv2.render (input, 256, [&] (int start) { lv2.hostBypassed = start >= 1024; });
    const auto byParameter = vst3.render (input, 256, [&] (int start) { vst3.setBypass (start >= 1024); });

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (byPort[(size_t) c], byParameter[(size_t) c]) << "channel " << c;
        for (size_t i = 1024 + 960; i < input[0].size(); ++i)
            ASSERT_EQ (byPort[(size_t) c][i], input[(size_t) c][i]) << "not dry at sample " << i;
    }
    EXPECT_NE (byPort[0][1000], input[0][1000]) << "processed before the bypass";
}

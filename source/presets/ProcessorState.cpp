#include "core/PluginProcessor.h"

// Placeholder until the state document lands.
void KeloTapeEchoProcessor::getStateInformation (juce::MemoryBlock&) {}
void KeloTapeEchoProcessor::setStateInformation (const void*, int) {}
void KeloTapeEchoProcessor::initialisePresetState() {}
juce::String KeloTapeEchoProcessor::getPresetName() const
{
    const juce::ScopedLock lock (stateLock);
    return presetName;
}

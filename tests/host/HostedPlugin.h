#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

enum class PluginKind
{
    vst3,
    lv2
};

const char* nameOf (PluginKind kind);

// Finds the built plug-in and creates instances of it through the framework's format
// manager, the way a DAW's scanner and loader do.
class PluginHost
{
public:
    explicit PluginHost (PluginKind kind);

    // Null when the format found no plug-in.
    const juce::PluginDescription* description() const;

    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize,
                                                               juce::String& error) const;

private:
    juce::AudioPluginFormatManager manager;
    juce::OwnedArray<juce::PluginDescription> found;
};

// Prepares the instance for the layout and a block size, as a host does before playing.
bool prepareForLayout (juce::AudioPluginInstance& plugin, int inputChannels, int outputChannels,
                       double sampleRate, int blockSize);

// Plays numSamples of input through the instance in blocks; input channel 0 carries an
// impulse of the given level at sample 0, other input channels copy it.
juce::AudioBuffer<float> playImpulse (juce::AudioPluginInstance& plugin, int numSamples, int blockSize,
                                      float level = 0.5f);

// The hosted parameter whose name is the given one, or null.
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name);

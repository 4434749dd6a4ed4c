/*
 * Loads a built plug-in through the framework's own hosting classes and renders audio from it.
 * Constructing a PluginHost does the scan, and its instances are created from the first
 * description found. An instance then goes through prepareForLayout before playImpulse, which
 * takes its channel counts from the layout set there.
 */
#include "HostedPlugin.h"

#include "HostTestPaths.h"

const char* nameOf (PluginKind kind)
{
    return kind == PluginKind::vst3 ? "VST3" : "LV2";
}

PluginHost::PluginHost (PluginKind kind)
{
    if (kind == PluginKind::vst3)
    {
        auto* format = new juce::VST3PluginFormat();
        // The manager takes ownership of the format, so the raw pointer stays usable for the scan
        // below.
        manager.addFormat (format);
        format->findAllTypesForFile (found, kVst3Bundle);
    }
    else
    {
        // The framework's LV2 host looks plug-ins up by URI in the user's and the
        // system's LV2 folders; the test's home folder holds a copy of the bundle.
        auto* format = new juce::LV2PluginFormat();
        manager.addFormat (format);
        format->findAllTypesForFile (found, kLv2Uri);
    }
}

const juce::PluginDescription* PluginHost::description() const
{
    return found.isEmpty() ? nullptr : found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::createInstance (double sampleRate, int blockSize,
                                                                       juce::String& error) const
{
    if (description() == nullptr)
    {
        error = "the plug-in was not found";
        return nullptr;
    }

    return manager.createPluginInstance (*description(), sampleRate, blockSize, error);
}

bool prepareForLayout (juce::AudioPluginInstance& plugin, int inputChannels, int outputChannels,
                       double sampleRate, int blockSize)
{
    // Any count other than 1 means stereo.
    auto setFor = [] (int channels)
    { return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (setFor (inputChannels));
    layout.outputBuses.add (setFor (outputChannels));

    // The layout is settled before preparing; a refused one returns false with prepareToPlay never
    // called.
    if (! plugin.setBusesLayout (layout))
        return false;

    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    return true;
}

juce::AudioBuffer<float> playImpulse (juce::AudioPluginInstance& plugin, int numSamples, int blockSize, float level)
{
    const int ins = plugin.getTotalNumInputChannels();
    const int outs = plugin.getTotalNumOutputChannels();
    juce::AudioBuffer<float> rendered (outs, numSamples);
    // Processing is in place, so the block needs room for the larger side: mono in and stereo out
    // take 2 channels.
    juce::AudioBuffer<float> block (juce::jmax (ins, outs), blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 256 end with 232.
        const int n = juce::jmin (blockSize, numSamples - start);
        // The block still holds the previous output, which would otherwise be fed back as input.
        block.clear();
        if (start == 0)
            for (int c = 0; c < ins; ++c)
                block.setSample (c, 0, level);

        // Refers to the block's own memory, so the output lands there without a copy.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), n);
        plugin.processBlock (view, midi);

        for (int c = 0; c < outs; ++c)
            rendered.copyFrom (c, start, view, c, 0, n);
    }

    return rendered;
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    // The match is exact and case-sensitive, and the first one wins.
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (128) == name)
            return parameter;
    return nullptr;
}

#pragma once

#include "core/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace kelotest
{

inline juce::AudioProcessor::BusesLayout busesLayout (int inputChannels, int outputChannels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputChannels));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputChannels));
    return layout;
}

// A play head that answers with a fixed position, or with none.
struct FixedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> position;

    juce::Optional<PositionInfo> getPosition() const override { return position; }
};

// Drives one plug-in instance the way a host does: layout, rate, prepare, blocks.
class Host
{
public:
    // The wrapper type is the plug-in format the instance believes it runs in.
    explicit Host (int inputChannels = 2, int outputChannels = 2,
                   juce::AudioProcessor::WrapperType wrapperType = juce::AudioProcessor::wrapperType_Undefined)
        : processor (createProcessor (wrapperType)),
          ins (inputChannels),
          outs (outputChannels)
    {
        layoutAccepted = processor->setBusesLayout (busesLayout (ins, outs));
    }

    // Bypasses as a host without the bypass parameter does (the LV2 "enabled" port).
    bool hostBypassed = false;

    KeloTapeEchoProcessor& plugin() { return *processor; }
    bool acceptedLayout() const { return layoutAccepted; }
    int bufferChannels() const { return juce::jmax (ins, outs); }

    void prepare (double sampleRate, int maximumBlockSize)
    {
        processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
        processor->prepareToPlay (sampleRate, maximumBlockSize);
    }

    // Sets a parameter from its plain value, as one automation gesture.
    void set (const char* id, float plainValue)
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        parameter->endChangeGesture();
    }

    // The host's own bypass button.
    void setBypass (bool on) { processor->getBypassParameter()->setValueNotifyingHost (on ? 1.0f : 0.0f); }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        if (hostBypassed)
            processor->processBlockBypassed (buffer, midi);
        else
            processor->processBlock (buffer, midi);
    }

    // Processes the input channels in blocks of blockSize; returns every output channel.
    // beforeBlock (first sample of the block) runs between blocks, where a host automates.
    std::vector<std::vector<float>> render (const std::vector<std::vector<float>>& input, int blockSize,
                                            const std::function<void (int)>& beforeBlock = {})
    {
        const int length = (int) input[0].size();
        std::vector<std::vector<float>> output ((size_t) outs, std::vector<float> ((size_t) length));
        juce::AudioBuffer<float> buffer (bufferChannels(), blockSize);

        for (int start = 0; start < length; start += blockSize)
        {
            const int n = juce::jmin (blockSize, length - start);
            if (beforeBlock)
                beforeBlock (start);
            buffer.setSize (bufferChannels(), n, false, false, true);
            buffer.clear();
            for (int c = 0; c < ins; ++c)
                buffer.copyFrom (c, 0, input[(size_t) c].data() + start, n);
            process (buffer);
            for (int c = 0; c < outs; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, output[(size_t) c].begin() + start);
        }
        return output;
    }

private:
    static std::unique_ptr<KeloTapeEchoProcessor> createProcessor (juce::AudioProcessor::WrapperType wrapperType)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapperType);
        auto created = std::make_unique<KeloTapeEchoProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return created;
    }

    std::unique_ptr<KeloTapeEchoProcessor> processor;
    int ins, outs;
    bool layoutAccepted = false;
};

// Deterministic programme material: noise with a slow swell, in [-0.5, 0.5].
inline std::vector<std::vector<float>> noise (int channels, int length, juce::int64 seed = 1234)
{
    juce::Random random (seed);
    std::vector<std::vector<float>> signal ((size_t) channels, std::vector<float> ((size_t) length));
    for (auto& channel : signal)
        for (int i = 0; i < length; ++i)
            channel[(size_t) i] = (random.nextFloat() - 0.5f) * (0.6f + 0.4f * std::sin ((float) i * 0.001f));
    return signal;
}

inline std::vector<std::vector<float>> impulse (int channels, int length, float level = 1.0f)
{
    std::vector<std::vector<float>> signal ((size_t) channels, std::vector<float> ((size_t) length, 0.0f));
    for (auto& channel : signal)
        channel[0] = level;
    return signal;
}

} // namespace kelotest

#include "PluginProcessor.h"

#include "BlockSnapshot.h"
#include "engine/InputStage.h"

#include <cmath>

KeloTapeEchoProcessor::KeloTapeEchoProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, "KeloTapeEcho", createLayout())
{
    for (int i = 0; i < kNumParameters; ++i)
        rawValues[(size_t) i] = apvts.getRawParameterValue (kIds[i]);
    bypassParam = dynamic_cast<juce::AudioParameterBool*> (apvts.getParameter ("bypass"));

    initialisePresetState();
}

KeloTapeEchoProcessor::~KeloTapeEchoProcessor() = default;

void KeloTapeEchoProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    engine.prepare (sampleRate);

    const int dryLength = juce::jmax (0, maximumBlockSize);
    if (dryBuffer.getNumChannels() != 2 || dryBuffer.getNumSamples() != dryLength)
        dryBuffer.setSize (2, dryLength);

    // A host that starts in bypass must not hear the effect fade in.
    bypassMix = isBypassOn() ? 1.0f : 0.0f;
    prepared = true;

    // The LV2 client prepares once, right after instantiation.
    tellHostEveryValue();
}

// The buffers stay allocated; blocks until the next preparation pass the input through.
void KeloTapeEchoProcessor::releaseResources()
{
    prepared = false;
}

bool KeloTapeEchoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    { return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo(); };
    return monoOrStereo (in) && monoOrStereo (out) && out.size() >= in.size();
}

void KeloTapeEchoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void KeloTapeEchoProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

namespace
{
// Each readout is read on its own, so a release store is enough: on x86 a plain store,
// where a sequentially consistent one costs a full fence, several a block. A value that
// stands still (the tape speed, the note, a silent meter) is not stored again.
template <typename T>
void publish (std::atomic<T>& to, T value) noexcept
{
    if (! (to.load (std::memory_order_relaxed) == value))
        to.store (value, std::memory_order_release);
}
} // namespace

void KeloTapeEchoProcessor::process (juce::AudioBuffer<float>& buffer, bool hostBypassed)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    // A buffer narrower than the layout is never written past its last channel.
    const int ins = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const int outs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (int c = ins; c < outs; ++c)
        buffer.clear (c, 0, n);
    if (ins == 1 && outs == 2 && n >= 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, n);

    // A host that plays before preparing, or after releasing, hears its input unchanged:
    // the tape and springs are not sized for a sample rate then.
    if (! prepared)
    {
        silenceNonFiniteSamples (buffer, n, outs);
        return;
    }

    const bool stereo = ins >= 2 && outs >= 2;
    publish (channelCount, stereo ? 2 : 1);

    readParameterSnapshot (rawValues, engine.params);
    readHostTransport (getPlayHead(), engine.params);

    const bool bypassOn = hostBypassed || isBypassOn();
    const bool hasDryCopy = bypassOn || bypassMix > 0.0f;
    const int dryChannels = juce::jmin (outs, 2);
    if (hasDryCopy)
        keepDryCopy (buffer, n, dryChannels);

    if (outs >= 1)
    {
        float* left = buffer.getWritePointer (0);
        float* right = outs >= 2 ? buffer.getWritePointer (1) : nullptr;
        engine.process (left, right, n, stereo ? 2 : 1);
    }

    if (ins < 2 && outs >= 2 && n >= 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, n);

    if (hasDryCopy)
        fadeTowardsBypass (buffer, n, dryChannels, bypassOn);

    publishReadouts();
}

bool KeloTapeEchoProcessor::isBypassOn() const noexcept
{
    return rawValues[(size_t) ParamIndex::bypass]->load() > 0.5f;
}

void KeloTapeEchoProcessor::keepDryCopy (const juce::AudioBuffer<float>& buffer, int numSamples, int numChannels)
{
    // The only allocation the audio thread may make: a block longer than any seen before.
    if (dryBuffer.getNumChannels() < 2 || dryBuffer.getNumSamples() < numSamples)
        dryBuffer.setSize (2, numSamples);

    // The engine takes a host's NaN or infinity as silence; the dry signal does the same.
    for (int c = 0; c < numChannels; ++c)
    {
        const float* from = buffer.getReadPointer (c);
        float* to = dryBuffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
            to[i] = keloecho::finiteOrSilence (from[i]);
    }
}

// As the engine and the dry copy take them: a host's NaN or infinity is silence.
void KeloTapeEchoProcessor::silenceNonFiniteSamples (juce::AudioBuffer<float>& buffer, int numSamples,
                                                     int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        float* samples = buffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = keloecho::finiteOrSilence (samples[i]);
    }
}

void KeloTapeEchoProcessor::fadeTowardsBypass (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels,
                                               bool bypassOn) noexcept
{
    constexpr float fadeSeconds = 0.02f;
    const float step = 1.0f / (fadeSeconds * (float) getSampleRate());
    const float target = bypassOn ? 1.0f : 0.0f;

    float* out[2] { nullptr, nullptr };
    const float* dry[2] { nullptr, nullptr };
    for (int c = 0; c < numChannels; ++c)
    {
        out[c] = buffer.getWritePointer (c);
        dry[c] = dryBuffer.getReadPointer (c);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (target > bypassMix)
            bypassMix += juce::jmin (target - bypassMix, step);
        else
            bypassMix -= juce::jmin (bypassMix - target, step);

        for (int c = 0; c < numChannels; ++c)
            out[c][i] = (1.0f - bypassMix) * out[c][i] + bypassMix * dry[c][i];
    }
}

void KeloTapeEchoProcessor::publishReadouts() noexcept
{
    const auto& r = engine.readouts;
    const bool showInput = bypassMix > 0.5f;

    publish (meterLevels[0], r.meterLevels[0]);
    publish (meterLevels[1], r.meterLevels[1]);
    publish (meterLevels[2], showInput ? r.meterLevels[0] : r.meterLevels[2]);
    publish (meterLevels[3], showInput ? r.meterLevels[1] : r.meterLevels[3]);
    publish (recordLevel, r.recordLevel);
    publish (peakFlag, r.peakFlag);
    publish (tapeSpeed, r.tapeSpeed);
    publish (repeatMs, r.repeatMs);
    publish (syncNoteIndex, r.syncNoteIndex);
}

juce::AudioProcessorEditor* KeloTapeEchoProcessor::createEditor()
{
    return createKeloTapeEchoEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KeloTapeEchoProcessor();
}

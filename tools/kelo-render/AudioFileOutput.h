#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace kelorender
{

// Writes a 24-bit WAV or AIFF file (chosen by the target's extension) through a hidden
// temporary file next to the target. Only commit() puts it in place; a render that
// fails or is abandoned leaves nothing behind, and an existing target stays untouched.
class AudioFileOutput
{
public:
    AudioFileOutput() = default;
    ~AudioFileOutput();

    static bool isSupportedExtension (const juce::File& file);

    juce::Result open (const juce::File& target, double sampleRate, int numChannels);
    juce::Result write (const juce::AudioBuffer<float>& buffer, int numSamples);
    juce::Result commit();

    // Nothing committed yet: removes the temporary file.
    void abandon();

    static constexpr int kBitsPerSample = 24;

private:
    juce::File targetFile;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::FileOutputStream* stream = nullptr;   // owned by writer

    JUCE_DECLARE_NON_COPYABLE (AudioFileOutput)
};

} // namespace kelorender

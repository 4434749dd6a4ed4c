/*
 * Gives tests a folder of their own and a round trip for audio through real files. A test takes a
 * path from ScratchFolder, writes a buffer such as impulse() to it with writeAudioFile, and gets a
 * file back as LoadedAudio, with its sample rate, bit depth and format name beside the samples.
 * loudestSample then tells where a peak landed.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <memory>

// A fresh folder per test, removed afterwards.
class ScratchFolder
{
public:
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("kelo-render-test", "", false))
    {
        // getNonexistentChildFile only picks an unused name, so the folder has to be made here.
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& get() const { return folder; }

    juce::StringArray fileNames() const
    {
        juce::StringArray names;
        // Hidden files are listed too: a temporary file left behind must show.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                                juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        // Directory iteration promises no order; sorting, with case taken into account, makes the
        // list comparable as a whole.
        names.sort (false);
        return names;
    }

private:
    juce::File folder;
};

inline std::unique_ptr<juce::AudioFormat> formatForName (const juce::File& file)
{
    if (file.hasFileExtension ("aif;aiff"))
        return std::make_unique<juce::AiffAudioFormat>();
    return std::make_unique<juce::WavAudioFormat>();
}

inline void writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                            int bitsPerSample = 24)
{
    // A JUCE file stream opened on an existing file appends to it, so old contents would stay in
    // front of the new.
    file.deleteFile();
    auto format = formatForName (file);
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));
    ASSERT_NE (writer, nullptr);
    // Once created, the writer owns the stream and deletes it, so the unique_ptr must let go. On
    // the failed path above it still holds the stream and frees it.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

struct LoadedAudio
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    juce::String formatName;
};

inline LoadedAudio readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    LoadedAudio loaded;
    // A file no format can read gives an empty buffer and a sample rate of 0, not a test failure.
    if (reader == nullptr)
        return loaded;

    loaded.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&loaded.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    loaded.sampleRate = reader->sampleRate;
    loaded.bitsPerSample = reader->bitsPerSample;
    loaded.formatName = reader->getFormatName();
    return loaded;
}

// A single full-scale-ish sample at the start, silence after it.
inline juce::AudioBuffer<float> impulse (int numChannels, int numSamples, float level = 0.5f)
{
    juce::AudioBuffer<float> audio (numChannels, numSamples);
    audio.clear();
    for (int c = 0; c < numChannels; ++c)
        audio.setSample (c, 0, level);
    return audio;
}

// Index of the largest magnitude on a channel within [from, to).
inline int loudestSample (const juce::AudioBuffer<float>& audio, int channel, int from, int to)
{
    int best = from;
    // The strict comparison keeps the earliest of equal peaks. An empty range returns from
    // unchanged.
    for (int i = from; i < juce::jmin (to, audio.getNumSamples()); ++i)
        if (std::abs (audio.getSample (channel, i)) > std::abs (audio.getSample (channel, best)))
            best = i;
    return best;
}

/*
 * Encodes audio into a temporary file and swaps it over the target once everything has been
 * written. Calls run open(), then any number of write() calls, then commit(); abandon() ends the
 * sequence early and is also how the other methods clean up. The writer owns the stream, and the
 * raw stream pointer is kept beside it so that disk errors can be read from the stream's status.
 */
#include "AudioFileOutput.h"

namespace kelorender
{
namespace
{
std::unique_ptr<juce::AudioFormat> formatFor (const juce::File& file)
{
    if (file.hasFileExtension ("wav"))
        return std::make_unique<juce::WavAudioFormat>();
    if (file.hasFileExtension ("aif;aiff"))
        return std::make_unique<juce::AiffAudioFormat>();
    return nullptr;
}
} // namespace

// After a successful commit() both the writer and the temporary file are already gone, so nothing
// is left to remove here.
AudioFileOutput::~AudioFileOutput()
{
    abandon();
}

bool AudioFileOutput::isSupportedExtension (const juce::File& file)
{
    return formatFor (file) != nullptr;
}

juce::Result AudioFileOutput::open (const juce::File& target, double sampleRate, int numChannels)
{
    // Drops any output still in progress, so one object can be opened again for another target.
    abandon();
    targetFile = target;

    auto format = formatFor (target);
    if (format == nullptr)
        return juce::Result::fail ("cannot write '" + target.getFullPathName()
                                   + "': the output must end in .wav, .aif or .aiff");

    if (target.isDirectory())
        return juce::Result::fail ("cannot write '" + target.getFullPathName() + "': it is a folder");

    if (! target.getParentDirectory().isDirectory())
        return juce::Result::fail ("cannot write '" + target.getFullPathName() + "': the folder '"
                                   + target.getParentDirectory().getFullPathName() + "' does not exist");

    temporary = std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);
    auto fileStream = temporary->getFile().createOutputStream();

    if (fileStream == nullptr || fileStream->failedToOpen())
    {
        temporary.reset();
        return juce::Result::fail ("cannot write to the folder '" + target.getParentDirectory().getFullPathName()
                                   + "'");
    }

    // createWriterFor takes over the stream only when it succeeds, so fileStream keeps ownership
    // until the null check has passed.
    auto* rawStream = fileStream.get();
    writer.reset (format->createWriterFor (rawStream, sampleRate, (unsigned int) numChannels, kBitsPerSample, {}, 0));

    if (writer == nullptr)
    {
        // Close the stream before the temporary file goes, since some systems refuse to delete an
        // open file.
        fileStream.reset();
        temporary.reset();
        return juce::Result::fail ("cannot write a " + juce::String (numChannels) + "-channel file at "
                                   + juce::String (sampleRate) + " Hz to '" + target.getFullPathName() + "'");
    }

    fileStream.release();   // the writer owns it now
    stream = rawStream;
    return juce::Result::ok();
}

juce::Result AudioFileOutput::write (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    jassert (writer != nullptr);

    if (numSamples <= 0)
        return juce::Result::ok();

    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (buffer, 0, numSamples)
        || stream->getStatus().failed())
        return juce::Result::fail ("writing '" + targetFile.getFullPathName() + "' failed (is the disk full?)");

    return juce::Result::ok();
}

juce::Result AudioFileOutput::commit()
{
    if (writer == nullptr)
        return juce::Result::fail ("nothing to write");

    const auto failure = juce::Result::fail ("writing '" + targetFile.getFullPathName()
                                             + "' failed (is the disk full?)");

    // The header goes in at flush time; a full disk may only show up there.
    writer->flush();
    stream->flush();
    const bool written = stream->getStatus().wasOk();
    // Destroying the writer closes the file before it is moved, and destroys the stream too, which
    // is why the status was read first.
    writer.reset();
    stream = nullptr;

    if (! written)
    {
        abandon();
        return failure;
    }

    if (! temporary->overwriteTargetFileWithTemporary())
    {
        abandon();
        return juce::Result::fail ("cannot replace '" + targetFile.getFullPathName() + "'");
    }

    temporary.reset();
    return juce::Result::ok();
}

// Works in any state and may be repeated. The writer goes first so that the file is closed when it
// is deleted.
void AudioFileOutput::abandon()
{
    writer.reset();
    stream = nullptr;

    if (temporary != nullptr)
        temporary->deleteTemporaryFile();

    temporary.reset();
}

} // namespace kelorender

/*
 * Synthesises a short test phrase, saves it as a WAV file and renders that file through a list of
 * factory presets. renderDemo() drives it all: makeDemoPhrase() builds the samples, writePhrase()
 * commits them to disk, and renderFile() then reads them back as the input of each render. The
 * phrase must therefore be complete on disk before the first preset runs.
 */
#include "Demo.h"

#include "AudioFileOutput.h"
#include "Render.h"

#include <cmath>
#include <vector>

namespace kelorender
{
namespace
{
struct Pluck
{
    double startSeconds;
    double frequencyHz;
    float pan;   // 0 = left, 1 = right
};

constexpr Pluck kPlucks[] { { 0.00, 110.00, 0.30f },
                            { 0.30, 164.81, 0.70f },
                            { 0.60, 220.00, 0.35f },
                            { 0.90, 277.18, 0.65f },
                            { 1.40, 329.63, 0.50f } };

constexpr double kNoteSeconds = 1.1;
constexpr double kClickSeconds = 2.0;
constexpr double kPhraseSeconds = 2.6;
constexpr float kPhrasePeak = 0.5f;   // -6 dBFS
constexpr float kClickLevel = 0.7f;

// A plucked string: a noise burst circulating through a delay line with an averaging
// low-pass, which is what makes the tone darken as it decays.
void addPluck (juce::AudioBuffer<float>& phrase, const Pluck& pluck, double sampleRate, juce::Random& random)
{
    // The delay line's length sets the pitch: 48000 / 110 gives 436 samples. The minimum of 2
    // keeps the two averaged samples distinct.
    const int period = juce::jmax (2, (int) std::lround (sampleRate / pluck.frequencyHz));
    std::vector<float> line ((size_t) period);
    for (auto& sample : line)
        sample = random.nextFloat() * 2.0f - 1.0f;

    const int start = (int) std::lround (pluck.startSeconds * sampleRate);
    const int length = (int) std::lround (kNoteSeconds * sampleRate);
    const int fadeLength = (int) std::lround (0.05 * sampleRate);
    // Constant-power panning: the squares of both gains add up to 1. A pan of 0.3 gives about 0.89
    // left and 0.45 right.
    const float gainL = std::cos (pluck.pan * juce::MathConstants<float>::halfPi);
    const float gainR = std::sin (pluck.pan * juce::MathConstants<float>::halfPi);

    for (int i = 0; i < length && start + i < phrase.getNumSamples(); ++i)
    {
        const size_t index = (size_t) (i % period);
        const float sample = line[index];
        // Each pass replaces a sample with the mean of itself and its neighbour, scaled by 0.996,
        // so high frequencies fade fastest and the loop always loses energy.
        line[index] = 0.996f * 0.5f * (sample + line[(index + 1) % (size_t) period]);

        // The last 50 ms ramp down linearly, so a string still ringing at the cut does not click.
        // At 48 kHz the ramp covers 2400 samples and ends at 1/2400.
        const float fade = i > length - fadeLength ? (float) (length - i) / (float) fadeLength : 1.0f;
        phrase.addSample (0, start + i, sample * fade * gainL);
        phrase.addSample (1, start + i, sample * fade * gainR);
    }
}

juce::Result writePhrase (const juce::AudioBuffer<float>& phrase, const juce::File& file)
{
    AudioFileOutput out;
    auto result = out.open (file, kDemoSampleRate, phrase.getNumChannels());
    if (result.wasOk())
        result = out.write (phrase, phrase.getNumSamples());
    if (result.wasOk())
        result = out.commit();
    return result;
}
} // namespace

juce::AudioBuffer<float> makeDemoPhrase (double sampleRate)
{
    juce::AudioBuffer<float> phrase (2, (int) std::lround (kPhraseSeconds * sampleRate));
    phrase.clear();

    // The fixed seed makes the noise repeatable. The notes share one generator, so reordering
    // kPlucks changes their noise bursts as well.
    juce::Random random (0x4b454c4f);
    for (const auto& pluck : kPlucks)
        addPluck (phrase, pluck, sampleRate, random);

    const float peak = juce::jmax (phrase.getMagnitude (0, 0, phrase.getNumSamples()),
                                   phrase.getMagnitude (1, 0, phrase.getNumSamples()));
    if (peak > 0.0f)
        phrase.applyGain (kPhrasePeak / peak);

    // The click is set after the gain, so it stays at 0.7 while the notes peak at 0.5. It replaces
    // the sample at 2.0 s, where the last note (1.4 s to 2.5 s) still sounds.
    const int click = (int) std::lround (kClickSeconds * sampleRate);
    for (int c = 0; c < 2; ++c)
        phrase.setSample (c, click, kClickLevel);

    return phrase;
}

// Runs of anything but ASCII letters and digits become a single dash. The dash is written only
// when another kept character follows, so none appears at either end; a name without such
// characters gives an empty string.
juce::String fileNameFor (const juce::String& presetName)
{
    juce::String name;
    bool pendingDash = false;

    for (auto character : presetName.toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (character) && character < 128)
        {
            if (pendingDash && name.isNotEmpty())
                name << '-';
            name << juce::String::charToString (character);
            pendingDash = false;
        }
        else
        {
            pendingDash = true;
        }
    }

    return name;
}

juce::Result renderDemo (const juce::File& folder, std::ostream& out, std::ostream& log)
{
    if (folder.existsAsFile())
        return juce::Result::fail ("'" + folder.getFullPathName() + "' is a file, not a folder");

    const auto created = folder.createDirectory();
    if (created.failed())
        return juce::Result::fail ("cannot create the folder '" + folder.getFullPathName()
                                   + "': " + created.getErrorMessage());

    const auto phraseFile = folder.getChildFile (kDemoPhraseFileName);
    const auto written = writePhrase (makeDemoPhrase (kDemoSampleRate), phraseFile);
    if (written.failed())
        return written;

    juce::StringArray lines;
    lines.add ("  " + phraseFile.getFullPathName() + "  (the dry phrase)");

    // The first failing preset ends the demo. Files finished before it stay in the folder, but the
    // list is printed only when all renders succeed.
    for (auto* preset : kDemoPresets)
    {
        RenderOptions options;
        options.input = phraseFile;
        options.output = folder.getChildFile (fileNameFor (preset) + ".wav");
        options.preset = preset;

        RenderSummary summary;
        const auto rendered = renderFile (options, log, summary);
        if (rendered.failed())
            return juce::Result::fail ("demo \"" + juce::String (preset) + "\": " + rendered.getErrorMessage());

        lines.add ("  " + options.output.getFullPathName() + "  (" + preset + ")");
    }

    out << "Kelo-Tape Echo demo: the built-in phrase and its renders through " << std::size (kDemoPresets)
        << " factory presets are in " << folder.getFullPathName() << "\n"
        << lines.joinIntoString ("\n") << "\n";
    return juce::Result::ok();
}

} // namespace kelorender

/*
 * Renders an audio file through the Kelo-Tape Echo processor offline, and holds the helpers that
 * select presets, set parameters and list both as text. renderFile() checks the paths, opens the
 * input, configures a fresh processor and opens the output. OfflineHost then feeds the input and a
 * stretch of silence through the processor in blocks, with TransportPlayHead supplying the musical
 * position and TailDetector deciding where an open-ended tail stops. The output is committed only
 * if every step succeeded. Errors travel back as juce::Result, while adjusted settings are merely
 * noted in the log.
 */
#include "Render.h"

#include "AudioFileOutput.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kelorender
{
namespace
{
juce::String formatPlain (double value)
{
    if (std::abs (value - std::round (value)) < 1.0e-9)
        return juce::String ((juce::int64) std::round (value));

    auto text = juce::String (value, 3);
    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);
    return text;
}

// Converts a 0..1 value to the parameter's own units and snaps it to the nearest legal step, so
// printed values are ones the range allows.
double plainValueOf (const juce::RangedAudioParameter& parameter, float normalised)
{
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (normalised));
}

// Gives the numeric limits, followed by the labels where there are some; a choice's labels are
// listed in index order, starting at the lower limit.
juce::String rangeText (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    auto text = formatPlain (range.start) + ".." + formatPlain (range.end);

    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        text << " = " << choice->choices.joinIntoString (" | ");
    else if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        text << " = off | on";

    return text;
}

// A choice's label or a switch's on/off, for --set lfoWave=Random and --set power=off.
bool valueFromLabel (const juce::RangedAudioParameter& parameter, const juce::String& text, double& value)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        for (int i = 0; i < choice->choices.size(); ++i)
        {
            if (choice->choices[i].equalsIgnoreCase (text))
            {
                value = i;
                return true;
            }
        }
    }

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        if (text.equalsIgnoreCase ("on") || text.equalsIgnoreCase ("true"))
            value = 1.0;
        else if (text.equalsIgnoreCase ("off") || text.equalsIgnoreCase ("false"))
            value = 0.0;
        else
            return false;
        return true;
    }

    return false;
}

juce::Result loadPresetFromFile (KeloTapeEchoProcessor& processor, const juce::String& path)
{
    // A relative path is resolved against the working directory; an absolute one is taken as it
    // is.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

    if (! file.existsAsFile())
        return juce::Result::fail ("preset file not found: '" + file.getFullPathName() + "'");

    // The processor ignores foreign files silently; a command line should say so.
    const auto xml = juce::parseXML (file);
    if (xml == nullptr || xml->getChildByName ("VALUES") == nullptr)
        return juce::Result::fail ("'" + file.getFullPathName() + "' is not a Kelo-Tape Echo preset file");

    processor.loadPresetFile (file);
    return juce::Result::ok();
}

} // namespace

//==============================================================================
TransportPlayHead::TransportPlayHead (double beatsPerMinute, double rate)
    : bpm (beatsPerMinute), sampleRate (rate)
{
}

// Derives every field from the sample position, assuming a constant tempo and 4/4. At 120 bpm and
// 48 kHz, sample 240000 is 5 s or 10 quarter notes: the last bar began at 8 and the bar count is
// 2.
juce::Optional<juce::AudioPlayHead::PositionInfo> TransportPlayHead::getPosition() const
{
    const double seconds = (double) samplePosition / sampleRate;
    const double quarterNotes = seconds * bpm / 60.0;

    PositionInfo info;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setIsPlaying (true);
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (quarterNotes);
    info.setPpqPositionOfLastBarStart (std::floor (quarterNotes / 4.0) * 4.0);
    info.setBarCount ((juce::int64) std::floor (quarterNotes / 4.0));
    return info;
}

//==============================================================================
TailDetector::TailDetector (double sampleRate)
    : quietMeanSquare (std::pow (10.0, kQuietDb / 10.0)),
      windowSamples (juce::jmax ((juce::int64) 1, (juce::int64) std::llround (kWindowSeconds * sampleRate))),
      holdSamples ((juce::int64) std::llround (kHoldSeconds * sampleRate)),
      maxSamples ((juce::int64) std::llround (kMaxSeconds * sampleRate))
{
}

// Returns how many samples of the block still belong to the tail: all of them until the end is
// found, part of the block where it falls, and 0 afterwards. Sums and counters carry over between
// calls, so the end point does not depend on how the audio is split into blocks.
int TailDetector::consume (const juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    if (done)
        return 0;

    const int channels = juce::jmin (block.getNumChannels(), kMaxChannels);

    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < channels; ++c)
        {
            const double x = block.getSample (c, i);
            windowSums[c] += x * x;
        }

        ++inWindow;
        ++tailSamples;

        if (inWindow == windowSamples)
        {
            bool quiet = true;
            // One loud channel is enough to make the window loud.
            for (int c = 0; c < channels; ++c)
                quiet = quiet && windowSums[c] / (double) windowSamples < quietMeanSquare;

            // A loud window restarts the count, so an echo that returns after a pause keeps the
            // tail going. Quiet time grows in whole windows.
            quietRun = quiet ? quietRun + windowSamples : 0;
            inWindow = 0;
            std::fill (std::begin (windowSums), std::end (windowSums), 0.0);
        }

        // The second condition caps the tail for sounds that never die away, such as
        // self-sustaining feedback.
        if (quietRun >= holdSamples || tailSamples >= maxSamples)
        {
            done = true;
            return i + 1;
        }
    }

    return numSamples;
}

//==============================================================================
std::unique_ptr<KeloTapeEchoProcessor> createProcessor()
{
    return std::make_unique<KeloTapeEchoProcessor>();
}

// Tries the text as a preset file, then as an index, then as a name. A preset whose name is all
// digits can therefore be reached only by its index.
juce::Result applyPreset (KeloTapeEchoProcessor& processor, const juce::String& preset)
{
    const auto text = preset.trim();

    if (text.isEmpty())
        return juce::Result::fail ("no preset named");

    if (text.endsWithIgnoreCase (".kelopreset"))
        return loadPresetFromFile (processor, text);

    const auto names = processor.getAllPresetNames();

    if (text.containsOnly ("0123456789"))
    {
        // Six digits always fit an int; longer text is treated as out of range instead of being
        // converted.
        const int index = text.length() <= 6 ? text.getIntValue() : -1;
        if (index < 0 || index >= names.size())
            return juce::Result::fail ("preset index " + text + " is out of range (0 to "
                                       + juce::String (names.size() - 1) + ")");
        processor.loadPresetByIndex (index);
        return juce::Result::ok();
    }

    // An exact match comes first, so names that differ only in case can each be selected.
    int index = names.indexOf (text, false);
    if (index < 0)
        index = names.indexOf (text, true);
    if (index < 0)
        return juce::Result::fail ("unknown preset '" + text + "' (kelo-render --list-presets lists them)");

    processor.loadPresetByIndex (index);
    return juce::Result::ok();
}

// Accepts a number in the parameter's own units or a label. An unknown ID or unreadable value is
// an error, while a value that had to be moved is applied and reported through note, which is
// otherwise left empty.
juce::Result applySetting (KeloTapeEchoProcessor& processor, const ParameterSetting& setting, juce::String& note)
{
    note.clear();
    auto* parameter = processor.apvts.getParameter (setting.id);

    if (parameter == nullptr)
    {
        auto message = "unknown parameter ID '" + setting.id + "'";
        // IDs are looked up by exact spelling, so a wrong capital letter earns a suggestion rather
        // than a silent match.
        for (auto* id : kIds)
            if (setting.id.equalsIgnoreCase (id))
                message << " (did you mean '" << id << "'?)";
        return juce::Result::fail (message + " (kelo-render --list-params lists them)");
    }

    const auto& range = parameter->getNormalisableRange();
    double value = 0.0;

    // Numbers are tried first: for a choice, a numeric entry means the index, even if a label
    // reads the same.
    if (! parseNumber (setting.value, value) && ! valueFromLabel (*parameter, setting.value, value))
        return juce::Result::fail ("bad value '" + setting.value + "' for " + setting.id + ": expected "
                                   + rangeText (*parameter));

    const double clamped = juce::jlimit ((double) range.start, (double) range.end, value);
    const auto typed = setting.id + "=" + setting.value;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) clamped));
    parameter->endChangeGesture();

    // Read the value back from the parameter so that the note reports what was really set. With a
    // range of 0..10 in steps of 0.5, 12 is clamped to 10 and 3.3 becomes 3.5.
    const double applied = plainValueOf (*parameter, parameter->getValue());

    if (clamped != value)
        note = typed + " is outside " + formatPlain (range.start) + ".." + formatPlain (range.end) + ", clamped to "
               + formatPlain (applied);
    else if (std::abs (applied - value) > 1.0e-6)
        note = typed + " is between steps, set to " + formatPlain (applied);

    return juce::Result::ok();
}

// The preset is loaded first so that single settings override it, and a later setting for the same
// ID wins over an earlier one. A failure stops at once, with the changes made so far still in the
// processor.
juce::Result configureProcessor (KeloTapeEchoProcessor& processor, const RenderOptions& options, std::ostream& log)
{
    if (options.preset.isNotEmpty())
    {
        const auto loaded = applyPreset (processor, options.preset);
        if (loaded.failed())
            return loaded;
    }

    for (const auto& setting : options.settings)
    {
        juce::String note;
        const auto set = applySetting (processor, setting, note);
        if (set.failed())
            return set;
        if (note.isNotEmpty())
            log << "kelo-render: note: " << note << "\n";
    }

    return juce::Result::ok();
}

juce::String describePresets (KeloTapeEchoProcessor& processor)
{
    const auto names = processor.getAllPresetNames();
    const int userCount = processor.getUserPresetFiles().size();
    // The names hold the factory presets first and the user's after them. With 10 names and 3 user
    // files, the second heading goes before index 7. The printed indices are the ones
    // applyPreset() takes.
    const int factoryCount = names.size() - userCount;

    juce::String text ("Factory presets:\n");
    for (int i = 0; i < names.size(); ++i)
    {
        if (i == factoryCount)
            text << "User presets (" << processor.getPresetFolder().getFullPathName() << "):\n";
        text << juce::String (i).paddedLeft (' ', 4) << "  " << names[i] << "\n";
    }

    if (userCount == 0)
        text << "User presets: none in " << processor.getPresetFolder().getFullPathName() << "\n";

    return text;
}

juce::String describeParameters (KeloTapeEchoProcessor& processor)
{
    juce::String text;
    text << "   #  " << juce::String ("ID").paddedRight (' ', 12) << juce::String ("Name").paddedRight (' ', 22)
         << juce::String ("Range").paddedRight (' ', 62) << juce::String ("Default").paddedRight (' ', 22)
         << "Current\n";

    for (int i = 0; i < kNumParameters; ++i)
    {
        auto* parameter = processor.apvts.getParameter (kIds[i]);
        // An ID without a parameter is left out, and the rows after it keep their own numbers.
        if (parameter == nullptr)
            continue;

        const float defaultNormalised = parameter->getDefaultValue();
        const float currentNormalised = parameter->getValue();
        auto valueText = [parameter] (float normalised)
        {
            return formatPlain (plainValueOf (*parameter, normalised)) + " (" + parameter->getText (normalised, 0)
                   + ")";
        };

        text << juce::String (i).paddedLeft (' ', 4) << "  " << juce::String (kIds[i]).paddedRight (' ', 12)
             << parameter->getName (64).paddedRight (' ', 22) << rangeText (*parameter).paddedRight (' ', 62)
             << valueText (defaultNormalised).paddedRight (' ', 22) << valueText (currentNormalised) << "\n";
    }

    return text;
}

//==============================================================================
namespace
{
// Runs before anything is opened or created, so a mistyped path fails without touching the disk.
juce::Result checkPaths (const juce::File& input, const juce::File& output)
{
    if (input.isDirectory())
        return juce::Result::fail ("the input '" + input.getFullPathName() + "' is a folder");
    if (! input.existsAsFile())
        return juce::Result::fail ("input file not found: '" + input.getFullPathName() + "'");
    if (! AudioFileOutput::isSupportedExtension (output))
        return juce::Result::fail ("cannot write '" + output.getFullPathName()
                                   + "': the output must end in .wav, .aif or .aiff");
    if (output == input)
        return juce::Result::fail ("the output would overwrite the input '" + input.getFullPathName() + "'");
    return juce::Result::ok();
}

juce::Result openInput (const juce::File& input, std::unique_ptr<juce::AudioFormatReader>& reader)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    reader.reset (formats.createReaderFor (input));

    if (reader == nullptr)
        return juce::Result::fail ("cannot read '" + input.getFullPathName() + "': not a WAV or AIFF file");
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return juce::Result::fail ("'" + input.getFullPathName() + "' has " + juce::String (reader->numChannels)
                                   + " channels; only mono and stereo files can be rendered");
    // Written as a negated comparison so that a NaN sample rate is refused too. A length of zero
    // passes, and such a file renders as just a tail.
    if (! (reader->sampleRate > 0.0) || reader->lengthInSamples < 0)
        return juce::Result::fail ("'" + input.getFullPathName() + "' has no usable sample rate or length");
    return juce::Result::ok();
}

// Mono renders mono to mono, stereo stereo to stereo: the output has the input's channels.
juce::Result setLayoutFor (KeloTapeEchoProcessor& processor, int channels)
{
    // The layout has to be settled before OfflineHost prepares the processor, because preparation
    // depends on the channel count.
    const auto channelSet = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);

    if (! processor.setBusesLayout (layout))
        return juce::Result::fail ("the plug-in refused a " + channelSet.getDescription() + " layout");
    return juce::Result::ok();
}

// Drives a prepared processor block by block, as a host's audio thread does, and
// writes what comes out.
class OfflineHost
{
public:
    OfflineHost (KeloTapeEchoProcessor& processorToPlay, AudioFileOutput& outputFile, const RenderOptions& options,
                 double rate, int numChannels, RenderSummary& renderSummary, const RenderCallbacks& renderCallbacks)
        : processor (processorToPlay), out (outputFile), blockSize (options.blockSize),
          tailSeconds (options.tailSeconds), sampleRate (rate), channels (numChannels),
          playHead (options.tempoBpm, rate), buffer (numChannels, options.blockSize), summary (renderSummary),
          callbacks (renderCallbacks)
    {
        // The processor keeps a bare pointer to the play head, so the destructor has to take it
        // back before this object's members go.
        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    ~OfflineHost()
    {
        processor.releaseResources();
        processor.setPlayHead (nullptr);
    }

    juce::Result playInput (juce::AudioFormatReader& reader)
    {
        const juce::int64 length = reader.lengthInSamples;
        inputLength = length;

        for (juce::int64 position = 0; position < length;)
        {
            if (cancelled())
                return juce::Result::fail ("interrupted");

            // The last block may be shorter: 1000 samples in blocks of 512 are played as 512 and
            // 488.
            const int n = (int) juce::jmin ((juce::int64) blockSize, length - position);
            if (! reader.read (buffer.getArrayOfWritePointers(), channels, position, n))
                return juce::Result::fail ("reading the input failed at sample " + juce::String (position));

            // This buffer only refers to the first n samples of the shared one, so no audio is
            // copied and the processor works in place.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, n);
            play (block);
            const auto written = write (block, n);
            if (written.failed())
                return written;

            // Advance the count after the write, so the summary covers only samples that reached
            // the output.
            position += n;
            summary.inputSamples = position;
            report();
        }

        return juce::Result::ok();
    }

    // Silence in, until the fixed tail is done or the output has died away.
    juce::Result playTail()
    {
        TailDetector detector (sampleRate);
        // A fixed length counts down to zero, and 0 seconds gives no tail at all. Without one the
        // counter is practically endless and the detector ends the loop.
        juce::int64 left = tailSeconds.has_value() ? (juce::int64) std::llround (*tailSeconds * sampleRate)
                                                   : std::numeric_limits<juce::int64>::max();

        while (left > 0 && ! detector.finished())
        {
            if (cancelled())
                return juce::Result::fail ("interrupted");

            const int n = (int) juce::jmin ((juce::int64) blockSize, left);
            // Processing in place left the previous output in the buffer; without clearing, it
            // would be fed back in as input.
            buffer.clear();

            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, n);
            play (block);
            // A fixed tail keeps its quiet end and never asks the detector. A detected tail can
            // end inside a block, and the samples after that point are dropped.
            const int keep = tailSeconds.has_value() ? n : detector.consume (block, n);
            const auto written = write (block, keep);
            if (written.failed())
                return written;

            left -= n;
            summary.tailSamples += keep;
            report();
        }

        return juce::Result::ok();
    }

private:
    void play (juce::AudioBuffer<float>& block)
    {
        processor.processBlock (block, midi);
        // Move the play head after processing, so the processor sees the position of the block's
        // first sample. It runs on from input to tail without a jump.
        playHead.advance (block.getNumSamples());
    }

    juce::Result write (const juce::AudioBuffer<float>& block, int numSamples)
    {
        // The peak covers only the samples that are written, taken over all channels.
        for (int c = 0; c < channels; ++c)
            summary.peak = juce::jmax (summary.peak, block.getMagnitude (c, 0, numSamples));
        return out.write (block, numSamples);
    }

    bool cancelled() const { return callbacks.cancel != nullptr && callbacks.cancel->load(); }

    void report() const
    {
        // The count goes past inputLength during the tail, which is how a receiver can tell the
        // two phases apart.
        if (callbacks.progress)
            callbacks.progress (summary.inputSamples + summary.tailSamples, inputLength, sampleRate);
    }

    KeloTapeEchoProcessor& processor;
    AudioFileOutput& out;
    const int blockSize;
    const std::optional<double> tailSeconds;
    const double sampleRate;
    const int channels;
    TransportPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    RenderSummary& summary;
    const RenderCallbacks& callbacks;
    juce::int64 inputLength = 0;
};
} // namespace

juce::Result renderFile (const RenderOptions& options, std::ostream& log, RenderSummary& summary,
                         const RenderCallbacks& callbacks)
{
    // Start from zero, because the counts and the peak are accumulated and a reused summary would
    // carry over old values.
    summary = {};

    auto result = checkPaths (options.input, options.output);
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (result.wasOk())
        result = openInput (options.input, reader);
    if (result.failed())
        return result;

    const int channels = (int) reader->numChannels;
    const double sampleRate = reader->sampleRate;

    auto processor = createProcessor();
    result = setLayoutFor (*processor, channels);
    if (result.wasOk())
        result = configureProcessor (*processor, options, log);

    // The output is opened after the preset and settings have been accepted, so a bad option
    // creates no temporary file.
    AudioFileOutput out;
    if (result.wasOk())
        result = out.open (options.output, sampleRate, channels);
    if (result.failed())
        return result;

    {
        // The inner scope ends the host, which releases the processor and detaches the play head
        // before the file is committed.
        OfflineHost host (*processor, out, options, sampleRate, channels, summary, callbacks);
        result = host.playInput (*reader);
        if (result.wasOk())
            result = host.playTail();
    }

    if (result.wasOk())
        result = out.commit();
    if (result.failed())
    {
        out.abandon();
        return result;
    }

    // Rate and channel count are filled in only on success; after a failure or an interruption the
    // summary holds just the counts and peak reached so far.
    summary.sampleRate = sampleRate;
    summary.numChannels = channels;
    return result;
}

} // namespace kelorender

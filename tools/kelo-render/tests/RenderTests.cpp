/*
 * Tests the renderer from single parameters up to whole files and the demo. The first groups drive
 * a fresh processor or a TailDetector directly, with hand-made buffers whose lengths can be worked
 * out. The Rendering fixture then writes an input into a scratch folder, renders it through
 * renderFile and reads the result back to check timing, length, format and level. Several tests
 * also compare the folder's contents before and after, because a failed or cancelled render must
 * leave them as they were.
 */
#include "Demo.h"
#include "Render.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kelorender;

namespace
{
// What one call to renderFile gives back, bundled so that a test can look at the result, the
// summary and the log together.
struct RenderRun
{
    // juce::Result has no public default constructor, so the member needs a starting value.
    juce::Result result = juce::Result::ok();
    RenderSummary summary;
    std::string log;
};

// Does not check the result itself, because some tests expect a failure; each caller has to look
// at it.
RenderRun run (const RenderOptions& options, const RenderCallbacks& callbacks = {})
{
    RenderRun outcome;
    std::ostringstream log;
    outcome.result = renderFile (options, log, outcome.summary, callbacks);
    outcome.log = log.str();
    return outcome;
}

// Leaves the rest at the defaults: 120 bpm, blocks of 512 samples, and a tail that lasts until the
// output is quiet. Tests that need a known length set tailSeconds themselves.
RenderOptions renderOf (const juce::File& in, const juce::File& out, std::vector<ParameterSetting> settings = {})
{
    RenderOptions options;
    options.input = in;
    options.output = out;
    options.settings = std::move (settings);
    return options;
}

// Reads the plain value, not the 0..1 form hosts use: a choice gives its index, a switch 0 or 1.
// The ID must exist, since getRawParameterValue returns null for an unknown one and the result is
// dereferenced at once.
float valueOf (KeloTapeEchoProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

// A single repeat from head 1 and nothing else: mode 1, no feedback, no reverb.
const std::vector<ParameterSetting> kSingleRepeat { { "mode", "1" }, { "intensity", "0" }, { "reverbVol", "0" } };

// Returns void because ASSERT_TRUE needs that. A failed write ends this helper and marks the test
// as failed, but the calling test carries on.
void writePresetFile (const juce::File& file, const juce::String& valuesXml)
{
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<KeloTapeEchoPreset version=\"1\">"
                                       + valuesXml + "</KeloTapeEchoPreset>\n"));
}
} // namespace

//==============================================================================
TEST (ParameterSettings, ValuesAreSetByIdAndClampedToTheirRange)
{
    struct Case
    {
        const char* id;
        const char* value;
        float expected;
        const char* notePart;   // empty: no note expected
    };
    // Expected values are plain ones, so "Random" is index 5 of lfoWave and "off" is 0. The rows
    // cover both ends of a range, rounding of a stepped parameter (4.6 becomes 5, with a note) and
    // labels typed in another case ("saw down", "DUAL"). Values that are in range and need no
    // rounding must give no note.
    const Case cases[] {
        { "intensity", "7.25", 7.25f, "" },        { "intensity", "12", 10.0f, "clamped to 10" },
        { "condition", "-20", -10.0f, "clamped" }, { "master", "-3", 0.0f, "clamped to 0" },
        { "mode", "0", 1.0f, "clamped to 1" },     { "mode", "99", 12.0f, "clamped to 12" },
        { "mode", "4.6", 5.0f, "set to 5" },       { "lfoWave", "Random", 5.0f, "" },
        { "lfoWave", "saw down", 3.0f, "" },       { "stereoMode", "DUAL", 1.0f, "" },
        { "power", "off", 0.0f, "" },              { "tempoSync", "1", 1.0f, "" },
        { "input", "0", 0.0f, "" },                { "bypass", "on", 1.0f, "" },
    };

    for (const auto& c : cases)
    {
        // A new processor for each row, so that no value set by an earlier row can hide a setting
        // that did nothing.
        auto processor = createProcessor();
        juce::String note;
        const auto result = applySetting (*processor, { c.id, c.value }, note);

        ASSERT_TRUE (result.wasOk()) << c.id << "=" << c.value << ": " << result.getErrorMessage();
        EXPECT_FLOAT_EQ (valueOf (*processor, c.id), c.expected) << c.id << "=" << c.value;
        // An empty notePart needs its own branch: each string contains the empty string, so the
        // test below would accept an unexpected note.
        if (juce::String (c.notePart).isEmpty())
            EXPECT_TRUE (note.isEmpty()) << c.id << "=" << c.value << " gave the note " << note;
        else
            EXPECT_TRUE (note.contains (c.notePart)) << c.id << "=" << c.value << " gave the note '" << note << "'";
    }
}

TEST (ParameterSettings, UnknownIdsAndBadValuesAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char* id;
        const char* value;
        const char* messagePart;
    };
    // IDs must match in case, unlike choice labels: "Intensity" is refused, with the right
    // spelling suggested. For a bad value the message shows what is allowed, as a range such as
    // "0..10" or as the list of labels.
    const Case cases[] {
        { "tape", "1", "unknown parameter ID 'tape'" },  { "Intensity", "5", "did you mean 'intensity'" },
        { "intensity", "loud", "bad value 'loud'" },     { "intensity", "5dB", "0..10" },
        { "lfoWave", "Wobble", "Sine | Triangle" },      { "power", "maybe", "off | on" },
    };

    for (const auto& c : cases)
    {
        auto processor = createProcessor();
        // A ValueTree is a handle to shared data, so the snapshot is copied; otherwise it could
        // change together with the processor and the comparison below would prove nothing.
        const auto before = processor->captureValues().createCopy();
        juce::String note;
        const auto result = applySetting (*processor, { c.id, c.value }, note);

        EXPECT_TRUE (result.failed()) << c.id << "=" << c.value;
        EXPECT_TRUE (result.getErrorMessage().contains (c.messagePart))
            << c.id << "=" << c.value << " -> " << result.getErrorMessage();
        // isEquivalentTo compares the contents. The == operator would ask whether both handles
        // refer to the same tree, which they do not.
        EXPECT_TRUE (processor->captureValues().isEquivalentTo (before)) << c.id << "=" << c.value;
    }
}

//==============================================================================
TEST (PresetChoice, ByNameIndexOrFileLikeThePresetMenu)
{
    ScratchFolder scratch;
    const auto presetFile = scratch.file ("Quiet Room.kelopreset");
    // The file names just two parameters, and its mode 7 differs from the modes the other rows
    // expect.
    writePresetFile (presetFile, "<VALUES mode=\"7\" master=\"3\"/>");

    struct Case
    {
        juce::String preset;
        juce::String expectedName;
        float expectedMode;
    };
    // The first three rows reach the same preset by exact name, by name in another case and by
    // index. The last takes its expected name from the file name without the extension.
    const Case cases[] { { "Spring Only", "Spring Only", 12.0f },
                         { "spring only", "Spring Only", 12.0f },
                         { "6", "Spring Only", 12.0f },
                         { "1", "Slapback Rockabilly", 1.0f },
                         { presetFile.getFullPathName(), "Quiet Room", 7.0f } };

    for (const auto& c : cases)
    {
        auto processor = createProcessor();
        const auto result = applyPreset (*processor, c.preset);
        ASSERT_TRUE (result.wasOk()) << c.preset << ": " << result.getErrorMessage();
        EXPECT_EQ (processor->getPresetName(), c.expectedName) << c.preset;
        EXPECT_FLOAT_EQ (valueOf (*processor, "mode"), c.expectedMode) << c.preset;
    }
}

TEST (PresetChoice, UnknownPresetsAreRefused)
{
    ScratchFolder scratch;
    // Two ways for a file to be wrong: this one is well-formed XML with a different root element,
    // the next is not XML at all. Both must end in the same message.
    const auto foreign = scratch.file ("Foreign.kelopreset");
    ASSERT_TRUE (foreign.replaceWithText ("<SomethingElse><OTHER/></SomethingElse>"));
    const auto garbage = scratch.file ("Garbage.kelopreset");
    ASSERT_TRUE (garbage.replaceWithText ("not xml at all"));

    struct Case
    {
        juce::String preset;
        const char* messagePart;
    };
    // A text of blanks counts as no name. 123456789012 does not fit in 32 bits and must be
    // reported as out of range, not wrapped round to some other index.
    const Case cases[] { { "No Such Preset", "unknown preset 'No Such Preset'" },
                         { "  ", "no preset named" },
                         { "999", "out of range" },
                         { "123456789012", "out of range" },
                         { scratch.file ("Missing.kelopreset").getFullPathName(), "not found" },
                         { foreign.getFullPathName(), "not a Kelo-Tape Echo preset file" },
                         { garbage.getFullPathName(), "not a Kelo-Tape Echo preset file" } };

    for (const auto& c : cases)
    {
        auto processor = createProcessor();
        const auto result = applyPreset (*processor, c.preset);
        EXPECT_TRUE (result.failed()) << c.preset;
        EXPECT_TRUE (result.getErrorMessage().contains (c.messagePart)) << c.preset << " -> " << result.getErrorMessage();
        // The name still being that of the starting preset shows that the refused one was not
        // partly taken over.
        EXPECT_EQ (processor->getPresetName(), "Default Setting") << c.preset;
    }
}

TEST (PresetChoice, SettingsApplyOnTopOfThePreset)
{
    auto processor = createProcessor();
    RenderOptions options;
    options.preset = "Spring Only";
    // The first setting replaces a value after the preset is loaded. The second is outside 0..10,
    // so it must be clamped to 10 and leave a note in the log, while mode keeps the preset's 12.
    options.settings = { { "reverbVol", "2" }, { "intensity", "11" } };
    std::ostringstream log;

    ASSERT_TRUE (configureProcessor (*processor, options, log).wasOk());
    EXPECT_FLOAT_EQ (valueOf (*processor, "mode"), 12.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "reverbVol"), 2.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "intensity"), 10.0f);
    EXPECT_NE (log.str().find ("intensity=11 is outside 0..10, clamped to 10"), std::string::npos) << log.str();
}

//==============================================================================
TEST (TailEnd, SilenceEndsTheTailAfterHalfASecond)
{
    constexpr double fs = 48000.0;
    TailDetector detector (fs);
    // 1000 samples is not a multiple of the 960-sample window (20 ms at 48 kHz), so windows run
    // across block boundaries and their sums have to carry over from call to call.
    juce::AudioBuffer<float> block (2, 1000);
    block.clear();

    int kept = 0;
    while (! detector.finished())
        kept += detector.consume (block, block.getNumSamples());

    // 0.5 s at 48 kHz, which is 25 windows of 960 samples. The quiet time that proves the end is
    // itself part of the tail.
    EXPECT_EQ (kept, 24000);
}

TEST (TailEnd, AnySoundRestartsTheQuietHalfSecond)
{
    constexpr double fs = 48000.0;
    constexpr int window = 960;   // 20 ms
    TailDetector detector (fs);
    juce::AudioBuffer<float> block (2, window);
    block.clear();

    // 20 quiet windows are 19200 samples, 0.4 s, so the detector is 4800 samples short of
    // finishing when the sound arrives.
    int kept = 0;
    for (int i = 0; i < 20; ++i)
        kept += detector.consume (block, window);

    // 20 ms at -80 dBFS on the right channel only.
    for (int i = 0; i < window; ++i)
        block.setSample (1, i, i % 2 == 0 ? 1.0e-4f : -1.0e-4f);
    // The samples alternate between +1e-4 and -1e-4, so their RMS equals their peak, -80 dBFS. One
    // channel above the threshold is enough to break the quiet run.
    kept += detector.consume (block, window);
    block.clear();

    while (! detector.finished())
        kept += detector.consume (block, window);

    // The 21 windows up to the end of the sound, 20160 samples, plus a complete new half second:
    // 44160. A detector that merely paused its count would stop earlier.
    EXPECT_EQ (kept, 21 * window + 24000);
}

TEST (TailEnd, TapeHissBelowTheThresholdCountsAsQuiet)
{
    constexpr double fs = 48000.0;
    TailDetector detector (fs);
    juce::AudioBuffer<float> block (1, 480);
    // The fixed seed gives the same noise in each run, so the exact sample count expected at the
    // end is repeatable.
    juce::Random random (7);

    // Uniform noise: its RMS lies 4.8 dB below its peak.
    auto fillWithHiss = [&] (float peak)
    {
        // nextFloat gives 0 up to 1, which is stretched here to the range from -peak to +peak.
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * peak);
    };

    int kept = 0;
    // 100 blocks of 480 samples make one second, twice the hold time, so a detector that took this
    // hiss for silence would have finished. Two blocks fill one 960-sample window.
    for (int i = 0; i < 100; ++i)
    {
        fillWithHiss (6.0e-5f);   // uniform noise: RMS = peak / sqrt (3), -89.2 dBFS
        kept += detector.consume (block, block.getNumSamples());
    }
    EXPECT_FALSE (detector.finished()) << "hiss above -90 dBFS RMS is still sound";

    while (! detector.finished())
    {
        fillWithHiss (3.0e-5f);   // -95.2 dBFS RMS, peaks at -90.5 dBFS
        kept += detector.consume (block, block.getNumSamples());
    }
    // The 48000 samples of louder hiss are kept, then the 24000 of the hold. Both stretches are
    // whole numbers of windows, so the count is exact.
    EXPECT_EQ (kept, 100 * 480 + 24000);
}

TEST (TailEnd, ASoundThatNeverStopsIsCutAtEightSeconds)
{
    constexpr double fs = 44100.0;
    TailDetector detector (fs);
    juce::AudioBuffer<float> block (1, 512);
    for (int i = 0; i < block.getNumSamples(); ++i)
        block.setSample (0, i, i % 2 == 0 ? 0.25f : -0.25f);

    // The square wave stays at -12 dBFS, so nothing but the length cap can end this loop.
    juce::int64 kept = 0;
    while (! detector.finished())
        kept += detector.consume (block, block.getNumSamples());

    // 352800 samples are 689 blocks of 512 and 32 samples more, so the last call must report just
    // the part of its block that lies before the cap.
    EXPECT_EQ (kept, 8 * 44100);
}

//==============================================================================
class Rendering : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so each one works with a ScratchFolder
    // object of its own.
    ScratchFolder scratch;
};

TEST_F (Rendering, AnImpulseReturnsFromHeadOneAfterItsDelayAtEverySampleRate)
{
    struct Case
    {
        double sampleRate;
        int channels;
    };
    // The delay is a time, so the echo's sample position must scale with the rate. 48 kHz appears
    // with both channel counts.
    const Case cases[] { { 44100.0, 1 }, { 48000.0, 2 }, { 96000.0, 1 }, { 48000.0, 1 } };

    for (const auto& c : cases)
    {
        const auto in = scratch.file ("impulse.wav");
        const auto out = scratch.file ("echo.wav");
        // Half a second of input is longer than the 0.12 s delay, so the echo falls inside the
        // file even though the tail is set to 0 below.
        writeAudioFile (in, impulse (c.channels, (int) c.sampleRate / 2), c.sampleRate);

        auto options = renderOf (in, out, kSingleRepeat);
        options.tailSeconds = 0.0;
        const auto outcome = run (options);
        ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();

        const auto rendered = readAudioFile (out);
        ASSERT_EQ (rendered.audio.getNumChannels(), c.channels);

        // Head 1 sits 0.12 s of tape behind the record head; one more sample for the write.
        const int expected = (int) (0.12 * c.sampleRate) + 1;
        // Half a millisecond either way: at 48 kHz the echo is expected at sample 5761, give or
        // take 24.
        const int tolerance = (int) (0.0005 * c.sampleRate);
        for (int channel = 0; channel < c.channels; ++channel)
        {
            const int direct = loudestSample (rendered.audio, channel, 0, 100);
            // The search starts at half the expected delay, which passes over the louder direct
            // sound at the start.
            const int echo = loudestSample (rendered.audio, channel, expected / 2, rendered.audio.getNumSamples());
            const float echoLevel = std::abs (rendered.audio.getSample (channel, echo));

            EXPECT_EQ (direct, 0) << c.sampleRate;
            EXPECT_NEAR (echo, expected, tolerance) << c.sampleRate << " Hz, channel " << channel;
            EXPECT_GT (echoLevel, 0.01f) << c.sampleRate;

            // Checks the stretch from sample 200, past the direct sound, to just before the
            // earliest allowed echo. At 48 kHz that is samples 200 to 5736, and their peak must
            // stay below 5% of the echo.
            const int gapEnd = expected - tolerance;
            const float gapLevel = rendered.audio.getMagnitude (channel, 200, gapEnd - 200);
            EXPECT_LT (gapLevel, 0.05f * echoLevel) << "nothing may come out before head 1, " << c.sampleRate;
        }
    }
}

TEST_F (Rendering, TempoSyncedRepeatsFollowTheTempoGiven)
{
    struct Case
    {
        double bpm;
        double expectedSeconds;   // one quarter note
    };
    // A quarter note lasts 60 / bpm seconds: 0.5 s at 120 and 0.667 s at 90. The second row is
    // needed because 120 is also the default tempo and would pass if the option were ignored.
    const Case cases[] { { 120.0, 0.5 }, { 90.0, 2.0 / 3.0 } };

    const auto in = scratch.file ("impulse.wav");
    // One second of input, longer than either delay, so the echo is in the file without a tail.
    writeAudioFile (in, impulse (1, 48000), 48000.0);

    for (const auto& c : cases)
    {
        const auto out = scratch.file ("synced.wav");
        auto options = renderOf (in, out, kSingleRepeat);
        // Added behind the single-repeat settings, and applied in that order.
        options.settings.push_back ({ "tempoSync", "on" });
        options.settings.push_back ({ "repeatRate", "2" });   // the quarter note
        options.settings.push_back ({ "wf", "-10" });
        options.tempoBpm = c.bpm;
        options.tailSeconds = 0.0;
        ASSERT_TRUE (run (options).result.wasOk());

        const auto rendered = readAudioFile (out);
        // Starting at sample 1000, about 21 ms in, leaves out the direct sound.
        const int echo = loudestSample (rendered.audio, 0, 1000, rendered.audio.getNumSamples());
        // The tolerance of 2 ms is 96 samples, against expected positions of 24000 and 32000.
        EXPECT_NEAR (echo / 48000.0, c.expectedSeconds, 0.002) << c.bpm << " bpm";
    }
}

TEST_F (Rendering, OutputKeepsFormatRateAndChannelsAt24Bit)
{
    struct Case
    {
        const char* inName;
        const char* outName;
        int channels;
        double sampleRate;
        const char* formatName;
    };
    // The rows mix the formats of input and output, so the expected format can follow from the
    // output's extension alone. "WAV file" and "AIFF file" are the names JUCE gives its formats.
    const Case cases[] { { "in.wav", "out.wav", 1, 44100.0, "WAV file" },
                         { "in.wav", "out.aiff", 2, 96000.0, "AIFF file" },
                         { "in.aif", "out.wav", 2, 22050.0, "WAV file" },
                         { "in.aiff", "out.aif", 1, 48000.0, "AIFF file" } };

    for (const auto& c : cases)
    {
        const auto in = scratch.file (c.inName);
        const auto out = scratch.file (c.outName);
        const int inputLength = (int) (c.sampleRate * 0.3);
        // The input is written with 16 bits, so the 24 found in the output cannot have been copied
        // from it.
        writeAudioFile (in, impulse (c.channels, inputLength), c.sampleRate, 16);

        auto options = renderOf (in, out);
        options.tailSeconds = 0.5;
        options.blockSize = 300;   // not a divisor of the length: the last block is short
        const auto outcome = run (options);
        ASSERT_TRUE (outcome.result.wasOk()) << c.outName << ": " << outcome.result.getErrorMessage();

        const auto rendered = readAudioFile (out);
        EXPECT_EQ (rendered.formatName, c.formatName);
        EXPECT_EQ (rendered.audio.getNumChannels(), c.channels) << c.outName;
        EXPECT_EQ (rendered.sampleRate, c.sampleRate) << c.outName;
        EXPECT_EQ (rendered.bitsPerSample, 24u) << c.outName;
        // With a fixed tail the length is known exactly: at 44.1 kHz, 13230 input samples and
        // 22050 of tail make 35280.
        EXPECT_EQ (rendered.audio.getNumSamples(), inputLength + (int) std::llround (0.5 * c.sampleRate))
            << c.outName;
        EXPECT_EQ (outcome.summary.tailSamples, (juce::int64) std::llround (0.5 * c.sampleRate));
        EXPECT_GT (outcome.summary.peak, 0.1f);
        // Two rows write to "out.wav"; removing it keeps a later row from reading the file of an
        // earlier one.
        out.deleteFile();
    }
}

TEST_F (Rendering, TheTailRunsUntilTheEchoesHaveDiedAway)
{
    const auto in = scratch.file ("impulse.wav");
    const auto out = scratch.file ("tail.wav");
    writeAudioFile (in, impulse (2, 4800), 48000.0);

    // A quiet tape (condition -10) keeps the hiss floor well below the threshold.
    auto options = renderOf (in, out, { { "mode", "4" }, { "intensity", "5" }, { "condition", "-10" } });
    const auto outcome = run (options);
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();

    const auto rendered = readAudioFile (out);
    const int length = rendered.audio.getNumSamples();
    const int hold = 24000;
    // The tail includes the quiet half second that ended it, so the sound itself must last more
    // than 0.348 s beyond the hold, about 40700 samples in all. Without the added hold, a tail of
    // silence would come closer to passing.
    EXPECT_GT (outcome.summary.tailSamples, hold + (juce::int64) (0.348 * 48000)) << "the repeats must be kept";
    EXPECT_LT (outcome.summary.tailSamples, 8 * 48000) << "a decaying echo must end before the cap";

    // -90 dBFS is a linear level of about 0.0000316, the same threshold as TailDetector::kQuietDb.
    const float limit = juce::Decibels::decibelsToGain (-90.0f);
    for (int c = 0; c < 2; ++c)
    {
        // The hold is made of windows that each stayed below the limit, so the RMS over all of
        // them must be below it too.
        EXPECT_LT (rendered.audio.getRMSLevel (c, length - hold, hold), limit) << "the last half second is quiet";
        // Looks from the end of the 4800 input samples up to the start of the final quiet stretch,
        // where the repeats have to be.
        EXPECT_GT (rendered.audio.getMagnitude (c, 4800, length - hold - 4800), 0.01f) << "echoes were rendered";
    }
}

TEST_F (Rendering, ASelfOscillatingTapeIsCutAtEightSeconds)
{
    const auto in = scratch.file ("impulse.wav");
    const auto out = scratch.file ("runaway.wav");
    writeAudioFile (in, impulse (1, 4800), 48000.0);

    auto options = renderOf (in, out);
    options.preset = "Runaway Oscillation";
    const auto outcome = run (options);
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    // The tail length is left unset here, so it is the detector's cap that ends the render: 384000
    // samples, after 4800 of input.
    EXPECT_EQ (outcome.summary.tailSamples, 8 * 48000);
    EXPECT_EQ (readAudioFile (out).audio.getNumSamples(), 4800 + 8 * 48000);
}

TEST_F (Rendering, AFailedRenderLeavesNothingBehind)
{
    const auto in = scratch.file ("in.wav");
    writeAudioFile (in, impulse (2, 4800), 48000.0);
    const auto existing = scratch.file ("keep.wav");
    ASSERT_TRUE (existing.replaceWithText ("an earlier render"));
    // Has the right extension but no audio inside, so it has to be refused by its content.
    const auto text = scratch.file ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    juce::AudioBuffer<float> fourChannels (4, 100);
    fourChannels.clear();
    const auto quad = scratch.file ("quad.wav");
    writeAudioFile (quad, fourChannels, 48000.0);
    // Named like a WAV file so that its extension is acceptable and the row tests the folder
    // check.
    const auto folder = scratch.file ("a folder.wav");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // Taken after all the inputs are in place, so any new name later comes from a render.
    const auto filesBefore = scratch.fileNames();

    struct Case
    {
        juce::File in, out;
        juce::String preset;
        std::vector<ParameterSetting> settings;
        const char* messagePart;
    };
    // Each row breaks one thing: the input, the output path, the preset or a setting. The last
    // three aim at a file that already exists, to show that an error in the configuration does not
    // cost the user an earlier render.
    const Case cases[] {
        { scratch.file ("missing.wav"), scratch.file ("out.wav"), {}, {}, "not found" },
        { text, scratch.file ("out.wav"), {}, {}, "not a WAV or AIFF file" },
        { quad, scratch.file ("out.wav"), {}, {}, "4 channels" },
        { scratch.get(), scratch.file ("out.wav"), {}, {}, "is a folder" },
        { in, scratch.file ("no such folder/out.wav"), {}, {}, "does not exist" },
        { in, folder, {}, {}, "is a folder" },
        { in, scratch.file ("out.mp3"), {}, {}, ".wav, .aif or .aiff" },
        { in, in, {}, {}, "overwrite the input" },
        { in, existing, "No Such Preset", {}, "unknown preset" },
        { in, existing, {}, { { "intensity", "lots" } }, "bad value" },
        { in, existing, {}, { { "speed", "1" } }, "unknown parameter ID" },
    };

    for (const auto& c : cases)
    {
        auto options = renderOf (c.in, c.out, c.settings);
        options.preset = c.preset;
        const auto outcome = run (options);

        EXPECT_TRUE (outcome.result.failed()) << c.messagePart;
        EXPECT_TRUE (outcome.result.getErrorMessage().contains (c.messagePart))
            << c.messagePart << " -> " << outcome.result.getErrorMessage();
        // Comparing all names in the folder catches a leftover temporary file as well as an
        // output.
        EXPECT_EQ (scratch.fileNames(), filesBefore) << c.messagePart;
    }

    // The list of names cannot show an overwritten file, so the content is checked as well.
    EXPECT_EQ (existing.loadFileAsString(), "an earlier render");
}

TEST_F (Rendering, AnInterruptedRenderLeavesNeitherOutputNorTemporaryFile)
{
    const auto in = scratch.file ("in.wav");
    writeAudioFile (in, impulse (2, 48000), 48000.0);
    const auto existing = scratch.file ("out.wav");
    ASSERT_TRUE (existing.replaceWithText ("an earlier render"));
    const auto filesBefore = scratch.fileNames();

    std::atomic<bool> cancel { false };
    RenderCallbacks callbacks;
    callbacks.cancel = &cancel;
    juce::int64 lastDone = 0, reportedLength = 0;
    // Sets the flag from inside the progress callback, once a quarter of the 48000 samples is
    // done. The interruption thus depends on the progress and not on timing, and needs no second
    // thread.
    callbacks.progress = [&] (juce::int64 done, juce::int64 inputLength, double)
    {
        lastDone = done;
        reportedLength = inputLength;
        if (done >= 12000)
            cancel = true;
    };

    const auto outcome = run (renderOf (in, existing), callbacks);

    EXPECT_TRUE (outcome.result.failed());
    // Progress ending below the input's length proves that the render stopped early, and did not
    // merely report a failure after finishing.
    EXPECT_LT (lastDone, 48000) << "the render must stop when asked";
    EXPECT_EQ (reportedLength, 48000) << "progress counts against the input's length";
    EXPECT_EQ (scratch.fileNames(), filesBefore);
    // The earlier file must survive with its content, so a cancelled render may not have started
    // writing over it.
    EXPECT_EQ (existing.loadFileAsString(), "an earlier render");
}

TEST_F (Rendering, AnEmptyInputStillRendersTheTail)
{
    const auto in = scratch.file ("empty.wav");
    const auto out = scratch.file ("out.wav");
    // One channel and no samples: the file still has a rate and a channel count, which is all the
    // output format needs.
    writeAudioFile (in, juce::AudioBuffer<float> (1, 0), 48000.0);

    auto options = renderOf (in, out);
    options.tailSeconds = 0.25;
    const auto outcome = run (options);
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    // 0.25 s at 48 kHz, all of it tail.
    EXPECT_EQ (readAudioFile (out).audio.getNumSamples(), 12000);
}

TEST_F (Rendering, TheDemoWritesThePhraseAndOneRenderPerPreset)
{
    const auto folder = scratch.file ("demo");
    std::ostringstream out, log;
    const auto result = renderDemo (folder, out, log);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    const auto phrase = readAudioFile (folder.getChildFile (kDemoPhraseFileName));
    ASSERT_EQ (phrase.audio.getNumChannels(), 2);
    // Makes sure the phrase is audible, since a silent one would still pass the length checks
    // below.
    EXPECT_GT (phrase.audio.getMagnitude (0, phrase.audio.getNumSamples()), 0.3f);

    for (auto* preset : kDemoPresets)
    {
        const auto file = folder.getChildFile (fileNameFor (preset) + ".wav");
        const auto rendered = readAudioFile (file);
        // Each render goes on past the end of the phrase, so it must be longer than the phrase
        // itself.
        EXPECT_GT (rendered.audio.getNumSamples(), phrase.audio.getNumSamples()) << preset;
        // The progress text has to name each file by its full path.
        EXPECT_NE (out.str().find (file.getFullPathName().toStdString()), std::string::npos) << preset;
    }

    // Letters become lower case, and a run of other characters becomes a single hyphen: ". " and
    // "% " here, " + " in the next line.
    EXPECT_EQ (fileNameFor ("P.A. Send 100% Wet"), "p-a-send-100-wet");
    EXPECT_EQ (fileNameFor ("Surf Spring + Echo"), "surf-spring-echo");
}

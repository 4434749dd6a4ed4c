/*
 * Runs the built plug-in through a host, once as VST3 and once as LV2, and checks what a host
 * would see: names, texts, ranges, layouts, sound, state, editor and presets. The RealHost fixture
 * finds the plug-in in SetUp, and load() gives a test its own instance, which the test then
 * prepares, feeds with blocks through playImpulse and reads back through the hosted parameters.
 * Parameter changes need a processed block, and in places some message loop time, before they are
 * compared. ReportedValues listens to an instance and counts what it tells the host. Where the two
 * formats differ, a test skips one of them or adjusts its expectation.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>

namespace
{
// The impulse test derives its expected delay in samples from this rate, but its search start and
// tolerances are plain sample counts chosen for 48 kHz, so they need another look if the rate
// changes.
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

// One row of the table below. Rows are matched by position, so a parameter that is inserted,
// removed or moved in the plug-in needs the same change here.
struct ExpectedParameter
{
    const char* name;
    const char* defaultText;
};

// What a host lists, in the order it lists it.
const ExpectedParameter kParameters[] {
    { "Input Select", "INSTRUMENT" }, { "Mic Volume", "5.0" },      { "From P.A. Volume", "5.0" },
    { "Instrument Volume", "5.0" },   { "Inst Echo/Normal", "On" }, { "Mode Selector", "4" },
    { "Bass", "5.0" },                { "Treble", "5.0" },          { "Reverb Volume", "3.0" },
    { "Repeat Rate", "5.0" },         { "Intensity", "4.0" },       { "Echo Volume", "5.0" },
    { "Power", "On" },                { "Output H/M/L", "M" },      { "Echo Cancel (Echo)", "On" },
    { "Tempo Sync", "Off" },          { "Rate Range", "NORMAL" },   { "Stereo Mode", "SINGLE" },
    { "Condition", "0.0" },           { "W/F", "0.0" },             { "Motor Torque", "0.0" },
    { "LFO Rate", "4.0" },            { "LFO Waveform", "Sine" },   { "LFO Depth", "0.0" },
    { "Low Cut", "0.0" },             { "High Cut", "0.0" },        { "Master", "7.0" },
    { "Bypass", "Off" },
};

// The factory presets, in library order.
const char* const kFactoryPresets[] {
    "Default Setting",     "Slapback Rockabilly",  "Classic Mode 4",   "Space Wash 11",      "Dub Siren Feedback",
    "Runaway Oscillation", "Spring Only",          "Surf Spring + Echo", "Worn Tape Lo-Fi", "Pristine Studio",
    "Tape Warble Chorus",  "Sync 1/8 Dotted",      "Sync 1/4 Triplet Dub", "Mic Preamp Dirt", "P.A. Send 100% Wet",
    "Stereo Dual Ping",    "Random Wobble",        "Tape Stop Sweep",
};

// Counts the values the hosted plug-in reports, per hosted parameter.
class ReportedValues : private juce::AudioProcessorParameter::Listener
{
public:
    // Counting starts here: values reported before construction are not seen, so where a test
    // creates the watcher decides which reports it covers. The plug-in is held by reference and
    // must outlive the watcher.
    explicit ReportedValues (juce::AudioPluginInstance& pluginToWatch) : plugin (pluginToWatch)
    {
        for (auto* parameter : plugin.getParameters())
            parameter->addListener (this);
    }

    // Takes the listener off every parameter it was added to, since they would otherwise keep a
    // pointer to a dead object. The tests declare the watcher after the plug-in, so it is
    // destroyed first.
    ~ReportedValues() override
    {
        for (auto* parameter : plugin.getParameters())
            parameter->removeListener (this);
    }

    // Adds up every report, so one parameter reported three times counts as 3 here but gives a
    // single entry in names().
    int total() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        int sum = 0;
        for (const auto& entry : counts)
            sum += entry.second;
        return sum;
    }

    // The names of the parameters reported at least once.
    std::set<juce::String> names() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        std::set<juce::String> reported;
        // The keys are positions in the hosted parameter list. Two parameters with the same name
        // merge into one entry of the set.
        for (const auto& entry : counts)
            reported.insert (plugin.getParameters()[entry.first]->getName (128));
        return reported;
    }

    // Starts a new count without detaching the listeners, so one watcher can check two phases of a
    // test separately.
    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        counts.clear();
    }

private:
    // JUCE may call this on whichever thread changes the value, the audio thread included, hence
    // the lock around the map here and in the readers.
    void parameterValueChanged (int index, float) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ++counts[index];
    }
    // Gestures carry no value and are not counted, but the listener interface requires the
    // override.
    void parameterGestureChanged (int, bool) override {}

    juce::AudioPluginInstance& plugin;
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex;
    // Hosted parameter index to number of reports. An entry appears with the first report, so a
    // parameter that was never reported has no key.
    std::map<int, int> counts;
};

// Blocks the caller for about this long while queued messages are delivered. It must run on the
// message thread, and work the plug-in posts there does not happen until a test calls it.
void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Sets a hosted parameter as a host's automation does: one gesture, one value.
void setNormalised (juce::AudioProcessorParameter& parameter, float value)
{
    // The value has to lie between the two gesture calls to belong to the gesture. It is
    // normalised, 0 to 1, not in the units of the knob.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

// The parameter is the plug-in format, so each TEST_P below runs once per format listed at the end
// of the file.
class RealHost : public ::testing::TestWithParam<PluginKind>
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, which is why the
        // tests can dereference description() without checking it again.
        host = std::make_unique<PluginHost> (GetParam());
        ASSERT_NE (host->description(), nullptr) << nameOf (GetParam()) << ": the built plug-in was not found";
    }

    // Creates a new, unprepared instance that the caller owns. On failure it records the host's
    // error text and returns null.
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto plugin = host->createInstance (kSampleRate, kBlockSize, error);
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one. Callers therefore have to check for null
        // themselves.
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    std::unique_ptr<PluginHost> host;
};
} // namespace

TEST_P (RealHost, FindsAnAudioEffectNamedKeloTapeEcho)
{
    // The name is checked twice: in the description found before loading, and on the running
    // instance.
    const auto& description = *host->description();
    EXPECT_EQ (description.name, "Kelo-Tape Echo");
    EXPECT_FALSE (description.isInstrument);

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Kelo-Tape Echo");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

TEST_P (RealHost, ListsThe28ParametersInOrderWithTheirNamesAndTexts)
{
    if (GetParam() == PluginKind::lv2)
        GTEST_SKIP() << "the framework's LV2 host lists parameters by URI and shows plain numbers; "
                        "see ListsEveryParameterWithItsRangeAndDefault";

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    // Fatal, because the loop below uses the same index for both lists and would run past the
    // table if the plug-in had more parameters.
    ASSERT_EQ (parameters.size(), (int) std::size (kParameters));

    for (int i = 0; i < parameters.size(); ++i)
    {
        EXPECT_EQ (parameters[i]->getName (128), kParameters[i].name) << "parameter " << i;
        // The instance is fresh and nothing has been set, so the current text is the text of the
        // default.
        EXPECT_EQ (parameters[i]->getCurrentValueAsText(), kParameters[i].defaultText) << kParameters[i].name;
    }

    // The plug-in's own value texts reach the host at the ends of the ranges too.
    struct Text
    {
        const char* name;
        float normalised;
        const char* text;
    };
    // Normalised 0 and 1 are the ends of each range: Mode Selector runs from 1 to 12, so 1.0 is
    // position 12, which reads REVERB ONLY. Condition shows its sign at both ends.
    const Text ends[] { { "Mode Selector", 0.0f, "1" },      { "Mode Selector", 1.0f, "REVERB ONLY" },
                        { "Condition", 0.0f, "-10.0" },      { "Condition", 1.0f, "+10.0" },
                        { "LFO Waveform", 1.0f, "Random" },  { "Master", 1.0f, "10.0" } };
    for (const auto& end : ends)
    {
        auto* parameter = parameterNamed (*plugin, end.name);
        ASSERT_NE (parameter, nullptr) << end.name;
        // Asks for the text of a given value without setting the parameter, so the rows do not
        // influence each other.
        EXPECT_EQ (parameter->getText (end.normalised, 128), end.text) << end.name << " at " << end.normalised;
    }
}

TEST_P (RealHost, ListsEveryParameterWithItsRangeAndDefault)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    struct Range
    {
        const char* name;
        float minimum, maximum, defaultValue;
    };
    // In plain units, looked up by name, so the order does not matter here. Bypass has no row,
    // because its name is not unique in the LV2 host; it is counted at the end of the test
    // instead.
    const Range ranges[] {
        { "Input Select", 0, 2, 2 },    { "Mic Volume", 0, 10, 5 },      { "From P.A. Volume", 0, 10, 5 },
        { "Instrument Volume", 0, 10, 5 }, { "Inst Echo/Normal", 0, 1, 1 }, { "Mode Selector", 1, 12, 4 },
        { "Bass", 0, 10, 5 },           { "Treble", 0, 10, 5 },          { "Reverb Volume", 0, 10, 3 },
        { "Repeat Rate", 0, 10, 5 },    { "Intensity", 0, 10, 4 },       { "Echo Volume", 0, 10, 5 },
        { "Power", 0, 1, 1 },           { "Output H/M/L", 0, 2, 1 },     { "Echo Cancel (Echo)", 0, 1, 1 },
        { "Tempo Sync", 0, 1, 0 },      { "Rate Range", 0, 2, 1 },       { "Stereo Mode", 0, 1, 0 },
        { "Condition", -10, 10, 0 },    { "W/F", -10, 10, 0 },           { "Motor Torque", -10, 10, 0 },
        { "LFO Rate", 0, 10, 4 },       { "LFO Waveform", 0, 5, 0 },     { "LFO Depth", 0, 10, 0 },
        { "Low Cut", -10, 10, 0 },      { "High Cut", -10, 10, 0 },      { "Master", 0, 10, 7 },
    };

    // The LV2 host adds a bypass of its own (the bundle's "enabled" port) beside the
    // plug-in's Bypass parameter.
    const int hostParameters = GetParam() == PluginKind::lv2 ? 1 : 0;
    ASSERT_EQ (plugin->getParameters().size(), 28 + hostParameters);

    for (const auto& range : ranges)
    {
        auto* parameter = parameterNamed (*plugin, range.name);
        ASSERT_NE (parameter, nullptr) << range.name;
        // Hosts see defaults normalised, so the plain default is converted first: Reverb Volume
        // gives (3 - 0) / 10 = 0.3, Mode Selector (4 - 1) / 11 = 0.273 and Condition (0 + 10) / 20
        // = 0.5.
        EXPECT_NEAR (parameter->getDefaultValue(),
                     (range.defaultValue - range.minimum) / (range.maximum - range.minimum), 1.0e-5f)
            << range.name;
        // A new instance must also start at its defaults.
        EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-5f) << range.name;
    }

    // Counted by name, as a lookup would return just one of them: 1 is expected for VST3 and 2 for
    // LV2.
    int bypasses = 0;
    for (auto* parameter : plugin->getParameters())
        bypasses += parameter->getName (128) == "Bypass" ? 1 : 0;
    EXPECT_EQ (bypasses, 1 + hostParameters);
}

TEST_P (RealHost, ReportsAnEightSecondTail)
{
    if (GetParam() == PluginKind::lv2)
        GTEST_SKIP() << "LV2 has no tail property; the framework's LV2 host always reports 0";

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (prepareForLayout (*plugin, 2, 2, kSampleRate, kBlockSize));
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 8.0);
    plugin->releaseResources();
}

TEST_P (RealHost, AcceptsMonoAndStereoButNotStereoIntoMono)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // The LV2 bundle describes fixed ports, published for the default stereo layout.
    const bool lv2 = GetParam() == PluginKind::lv2;

    struct Layout
    {
        juce::AudioChannelSet in, out;
        bool accepted;
    };
    // The mono rows are accepted by the VST3 alone. Stereo into mono and stereo into 5.1 must be
    // refused by both formats.
    const Layout layouts[] {
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), ! lv2 },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), ! lv2 },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create5point1(), false },
    };

    for (const auto& layout : layouts)
    {
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout.in);
        buses.outputBuses.add (layout.out);
        // Only asks whether the layout would be accepted, so the instance can be asked about one
        // after another.
        EXPECT_EQ (plugin->checkBusesLayoutSupported (buses), layout.accepted)
            << layout.in.getDescription() << " -> " << layout.out.getDescription();
    }
}

TEST_P (RealHost, AnImpulseInModeOneReturnsAfterHeadOnesDelay)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (prepareForLayout (*plugin, 2, 2, kSampleRate, kBlockSize));

    // After preparing: a host may build the plug-in anew in prepareToPlay.
    for (auto* name : { "Mode Selector", "Intensity", "Reverb Volume" })
    {
        auto* parameter = parameterNamed (*plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        setNormalised (*parameter, 0.0f);   // mode 1, no feedback, no reverb
    }

    // One silent block lets the new values arrive before the impulse does.
    playImpulse (*plugin, kBlockSize, kBlockSize, 0.0f);
    // 12000 samples are 250 ms, long enough for the first repeat at 120 ms and a good stretch
    // after it.
    const auto rendered = playImpulse (*plugin, 12000, kBlockSize);

    // 0.12 s at 48 kHz is 5760 samples, plus one, so the repeat is expected at sample 5761.
    const int expected = (int) (0.12 * kSampleRate) + 1;
    for (int c = 0; c < 2; ++c)
    {
        // The search begins at sample 2000, about 42 ms in, because the direct signal at the start
        // would otherwise be found as the loudest.
        int loudest = 2000;
        for (int i = 2000; i < rendered.getNumSamples(); ++i)
            if (std::abs (rendered.getSample (c, i)) > std::abs (rendered.getSample (c, loudest)))
                loudest = i;

        // 24 samples are half a millisecond at 48 kHz.
        EXPECT_NEAR (loudest, expected, 24) << nameOf (GetParam()) << " channel " << c;
        EXPECT_GT (std::abs (rendered.getSample (c, loudest)), 0.01f);
        EXPECT_GT (std::abs (rendered.getSample (c, 0)), 0.25f) << "the direct signal passes at once";
        // The second and third arguments are start and length: 5461 samples from 200 on reach up
        // to sample 5660, which ends 100 samples ahead of the expected repeat and leaves out the
        // direct signal.
        EXPECT_LT (rendered.getMagnitude (c, 200, expected - 300), 0.002f) << "no other head plays";
    }

    plugin->releaseResources();
}

TEST_P (RealHost, AStateSavedByOneInstanceRestoresIntoAnother)
{
    // Two separate instances, so whatever the second one ends up with can only have come through
    // the state block.
    auto first = load();
    auto second = load();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    ASSERT_TRUE (prepareForLayout (*first, 2, 2, kSampleRate, kBlockSize));
    ASSERT_TRUE (prepareForLayout (*second, 2, 2, kSampleRate, kBlockSize));

    struct Change
    {
        const char* name;
        float normalised;
    };
    // All of these lie away from the defaults, so a restore that did nothing would show. In plain
    // units, Intensity 0.75 is 7.5 and Condition 0.2 is -6.
    const Change changes[] { { "Mode Selector", 1.0f },  { "Intensity", 0.75f }, { "Condition", 0.2f },
                             { "LFO Waveform", 0.6f },   { "Stereo Mode", 1.0f }, { "Power", 0.0f },
                             { "Master", 0.35f } };
    for (const auto& change : changes)
    {
        auto* parameter = parameterNamed (*first, change.name);
        ASSERT_NE (parameter, nullptr) << change.name;
        setNormalised (*parameter, change.normalised);
    }
    // Processing a block lets the changes reach the plug-in before its state is saved. The second
    // instance gets a block after its restore for the same reason, followed by message loop time.
    playImpulse (*first, kBlockSize, kBlockSize, 0.0f);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    second->setStateInformation (state.getData(), (int) state.getSize());
    playImpulse (*second, kBlockSize, kBlockSize, 0.0f);
    runMessageLoop (50);

    const auto& before = first->getParameters();
    const auto& after = second->getParameters();
    // Fatal, since the loop reads both lists with one index.
    ASSERT_EQ (before.size(), after.size());
    for (int i = 0; i < before.size(); ++i)
    {
        EXPECT_NEAR (after[i]->getValue(), before[i]->getValue(), 1.0e-4f) << before[i]->getName (128);
        EXPECT_EQ (after[i]->getCurrentValueAsText(), before[i]->getCurrentValueAsText()) << before[i]->getName (128);
    }

    // The loop only shows that the two instances agree, which they would also do if the changes
    // had reached neither. These fixed values rule that out.
    EXPECT_FLOAT_EQ (parameterNamed (*second, "Mode Selector")->getValue(), 1.0f) << "REVERB ONLY";
    EXPECT_FLOAT_EQ (parameterNamed (*second, "Power")->getValue(), 0.0f);
    EXPECT_NEAR (parameterNamed (*second, "Intensity")->getValue(), 0.75f, 1.0e-4f);
}

TEST_P (RealHost, TheEditorOpensInAWindowAndClosesAgain)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    ASSERT_TRUE (prepareForLayout (*plugin, 2, 2, kSampleRate, kBlockSize));

    {
        // JUCE remembers this editor as the plug-in's active one until it is deleted. The test
        // owns it, and the inner scope makes sure it is gone before the plug-in is.
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        juce::DocumentWindow window ("Kelo-Tape Echo", juce::Colours::black, 0);
        window.setUsingNativeTitleBar (false);
        // Non-owned: the window shows the editor but does not delete it, as the unique_ptr does
        // that. The second argument makes the window follow the editor's size.
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        runMessageLoop (400);

        // The basic view at 100 % zoom.
        EXPECT_EQ (editor->getWidth(), 980) << nameOf (GetParam());
        EXPECT_EQ (editor->getHeight(), 474) << nameOf (GetParam());
        EXPECT_TRUE (editor->isShowing());

        // The window has to let go of the editor before it is deleted, or it would be left with a
        // pointer to a dead component.
        window.clearContentComponent();
        editor.reset();
        runMessageLoop (100);
    }

    // Deleting the editor must also have cleared the plug-in's own record of it.
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    plugin->releaseResources();
}

// A host keeps what it has been told; telling it the same again on every block is traffic.
TEST_P (RealHost, ReportsNothingWhileNothingChanges)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (prepareForLayout (*plugin, 2, 2, kSampleRate, kBlockSize));
    // Four blocks and some message loop time let the reports that follow loading pass before the
    // watcher is attached, so they are not counted.
    playImpulse (*plugin, 4 * kBlockSize, kBlockSize, 0.0f);
    runMessageLoop (50);

    ReportedValues reported (*plugin);
    // One second of silence, 48000 samples or nearly 94 blocks, during which not a single report
    // may arrive.
    playImpulse (*plugin, (int) kSampleRate, kBlockSize, 0.0f);
    runMessageLoop (50);
    // The name in the message is the first in the set's sorting, not necessarily the first one
    // reported.
    EXPECT_EQ (reported.total(), 0) << "first for " << (reported.names().empty() ? juce::String() : *reported.names().begin());
    plugin->releaseResources();
}

// An LV2 host learns values only from what the plug-in sends: all of them on the first block,
// and all of them again after a restore, unchanged ones included.
TEST_P (RealHost, TellsAnLv2HostEveryValueAfterInstantiationAndAfterARestore)
{
    if (GetParam() != PluginKind::lv2)
        GTEST_SKIP() << "a VST3 host reads the values itself";

    // A set, so order does not matter, and the LV2 host's extra Bypass shares its name with the
    // plug-in's and adds no entry.
    std::set<juce::String> everyName;
    for (const auto& expected : kParameters)
        everyName.insert (expected.name);

    // The saved state differs from a fresh instance in Mode Selector alone. A plug-in that sent
    // only changed values after the restore would report one name and fail.
    auto source = load();
    ASSERT_NE (source, nullptr);
    ASSERT_TRUE (prepareForLayout (*source, 2, 2, kSampleRate, kBlockSize));
    setNormalised (*parameterNamed (*source, "Mode Selector"), 1.0f);
    playImpulse (*source, kBlockSize, kBlockSize, 0.0f);
    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    // Attached before preparing and before the first block, so that the initial reports are
    // caught.
    ReportedValues reported (*plugin);
    ASSERT_TRUE (prepareForLayout (*plugin, 2, 2, kSampleRate, kBlockSize));
    playImpulse (*plugin, kBlockSize, kBlockSize, 0.0f);
    EXPECT_EQ (reported.names(), everyName) << "after instantiation";
    // The report must carry the right value too: Master's default 7.0 on a range of 0 to 10 is
    // 0.7.
    EXPECT_NEAR (parameterNamed (*plugin, "Master")->getValue(), 0.7f, 1.0e-5f);

    // Without this, the names from the first phase would satisfy the second check.
    reported.clear();
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    playImpulse (*plugin, kBlockSize, kBlockSize, 0.0f);
    EXPECT_EQ (reported.names(), everyName) << "after a restore";
    EXPECT_FLOAT_EQ (parameterNamed (*plugin, "Mode Selector")->getValue(), 1.0f) << "REVERB ONLY";

    plugin->releaseResources();
    source->releaseResources();
}

// LV2 hosts list the bundle's presets and load them through the plug-in's state.
TEST_P (RealHost, OffersTheFactoryPresetsToAnLv2Host)
{
    if (GetParam() != PluginKind::lv2)
        GTEST_SKIP() << "the VST3 has one program, which the framework gives VST3 hosts no list for";

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // The framework's host lists them in the order it finds them.
    std::set<juce::String> listed;
    // -1 means not found. The position is looked up by name because the host's order is not the
    // library order.
    int springOnly = -1;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
    {
        listed.insert (plugin->getProgramName (i));
        if (plugin->getProgramName (i) == "Spring Only")
            springOnly = i;
    }
    EXPECT_EQ (listed, std::set<juce::String> (std::begin (kFactoryPresets), std::end (kFactoryPresets)));
    // The set comparison would miss a preset listed twice; the count does not.
    EXPECT_EQ (plugin->getNumPrograms(), (int) std::size (kFactoryPresets));
    ASSERT_GE (springOnly, 0);

    ASSERT_TRUE (prepareForLayout (*plugin, 2, 2, kSampleRate, kBlockSize));
    // Moved off its default first, so that the return to 0.4 below shows the preset resetting a
    // parameter.
    setNormalised (*parameterNamed (*plugin, "Intensity"), 0.9f);
    playImpulse (*plugin, kBlockSize, kBlockSize, 0.0f);

    plugin->setCurrentProgram (springOnly);   // REVERB ONLY, reverb 6, the rest at defaults
    playImpulse (*plugin, kBlockSize, kBlockSize, 0.0f);
    runMessageLoop (50);
    // Normalised again: mode 12 is 1.0, reverb 6 of 10 is 0.6 and the default intensity 4 of 10 is
    // 0.4.
    EXPECT_FLOAT_EQ (parameterNamed (*plugin, "Mode Selector")->getValue(), 1.0f);
    EXPECT_NEAR (parameterNamed (*plugin, "Reverb Volume")->getValue(), 0.6f, 1.0e-5f);
    EXPECT_NEAR (parameterNamed (*plugin, "Intensity")->getValue(), 0.4f, 1.0e-5f) << "back to its default";
    plugin->releaseResources();
}

// Without this the tests above would not run. The lambda puts the format's name into the test
// name, where GoogleTest requires names that are unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P (BuiltPlugins, RealHost, ::testing::Values (PluginKind::vst3, PluginKind::lv2),
                          [] (const ::testing::TestParamInfo<PluginKind>& tested) { return nameOf (tested.param); });

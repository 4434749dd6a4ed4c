// What the editor says about a setting is what the engine does with it: each case sets
// the engine up, listens to it or reads its measurements, and holds the knob readout (or
// the VU meter's state) to that.
#include "editor/LiveRefresh.h"
#include "editor/Readouts.h"
#include "engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace kelotest;

namespace
{
constexpr double kRate = 48000.0;

// The number after "Testina 1: ", before " ms".
double readoutMilliseconds (const juce::String& text)
{
    // Starting after the colon skips the head number in "Testina 1", which would otherwise be read
    // as the value.
    return text.fromFirstOccurrenceOf (": ", false, false).upToFirstOccurrenceOf (" ms", false, false).getDoubleValue();
}

// Compares magnitudes, so an inverted repeat counts as well. The earliest of equal peaks wins, and
// an empty vector gives 0.
std::size_t loudestSample (const std::vector<float>& x)
{
    return (std::size_t) std::distance (x.begin(), std::max_element (x.begin(), x.end(), [] (float a, float b)
                                                                      { return std::abs (a) < std::abs (b); }));
}

double milliseconds (std::size_t samples) { return 1000.0 * (double) samples / kRate; }

struct Heard
{
    // Kept alive with the output so that a test can read the engine's own measurements after the
    // render.
    std::unique_ptr<keloecho::EchoEngine> engine;
    Stereo output;
};

// An impulse through a clean echo of head 1 with one setting: the output holds nothing but
// repeats (and the springs, where the setting turns them up).
Heard echoOfImpulse (const std::function<void (keloecho::EngineParams&)>& setting, double seconds)
{
    Heard heard { makeEngine (kRate, [&] (keloecho::EngineParams& p)
                              {
                                  cleanEcho (p);
                                  p.reverbVol = 0.0f;
                                  p.mode = 1;
                                  // Runs last, so a test's setting can override the mode and the
                                  // reverb volume chosen just above.
                                  setting (p);
                              }),
                  impulse ((std::size_t) (seconds * kRate)) };
    // Renders in place: the buffer goes in holding the impulse and comes back holding the echo.
    render (*heard.engine, heard.output, 512);
    return heard;
}
} // namespace

TEST (ReadoutsMatchEngine, RepeatRateReadoutIsWhenTheFirstRepeatArrives)
{
    struct Case
    {
        float repeatRate;
        int rateRange;
    };
    // Covers all three rate ranges, including both ends of the knob's travel.
    const Case cases[] { { 5.0f, 1 }, { 10.0f, 2 }, { 0.0f, 0 }, { 2.5f, 1 }, { 7.5f, 0 }, { 3.3f, 2 } };

    for (const auto& c : cases)
    {
        const auto text = repeatRateReadout (c.repeatRate, false, c.rateRange);
        SCOPED_TRACE (text);
        const double shown = readoutMilliseconds (text);
        // Text that does not parse gives 0, which would leave nothing meaningful to compare with.
        ASSERT_GT (shown, 0.0);

        // The render lasts 100 ms longer than the time shown, so that a repeat arriving slightly
        // late is still caught.
        const auto heard = echoOfImpulse ([&] (keloecho::EngineParams& p)
                                          {
                                              p.repeatRate = c.repeatRate;
                                              p.rateRange = c.rateRange;
                                          },
                                          shown / 1000.0 + 0.1);

        // Half a millisecond plus 1 %: for 120 ms the peak may lie 1.7 ms off.
        EXPECT_NEAR (milliseconds (loudestSample (heard.output.left)), shown, 0.5 + 0.01 * shown);
        // The engine's own figure is held ten times tighter than the relative part above, to 0.12
        // ms at 120 ms.
        EXPECT_NEAR (heard.engine->readouts.repeatMs, shown, 1.0e-3 * shown);
    }
}

TEST (ReadoutsMatchEngine, SyncedRepeatReadoutNamesTheNoteTheEchoRepeatsOn)
{
    struct Case
    {
        float repeatRate;
        double bpm;
    };
    const Case cases[] { { 2.4f, 120.0 }, { 4.0f, 100.0 }, { 3.0f, 90.0 }, { 10.0f, 140.0 }, { 0.0f, 150.0 } };

    for (const auto& c : cases)
    {
        const auto note = repeatRateReadout (c.repeatRate, true, 1.0).fromFirstOccurrenceOf (": ", false, false);
        SCOPED_TRACE (note);
        const auto* names = std::begin (keloecho::kRepeatNotes);
        const auto index = std::distance (names, std::find_if (names, std::end (keloecho::kRepeatNotes),
                                                                [&] (const char* n) { return note == n; }));
        // A name missing from the list makes find_if return the end; stopping here keeps that
        // index from being used on the beats table.
        ASSERT_LT (index, keloecho::kNumTempoNotes);
        // 60000 / bpm is the length of a beat in milliseconds, so one beat at 120 bpm is 500 ms.
        const double noteMs = 60000.0 * keloecho::kRepeatBeats[index] / c.bpm;

        const auto heard = echoOfImpulse ([&] (keloecho::EngineParams& p)
                                          {
                                              p.tempoSync = true;
                                              p.repeatRate = c.repeatRate;
                                              p.bpm = c.bpm;
                                          },
                                          noteMs / 1000.0 + 0.1);

        EXPECT_EQ (heard.engine->readouts.syncNoteIndex, index);
        EXPECT_NEAR (milliseconds (loudestSample (heard.output.left)), noteMs, 0.5 + 0.01 * noteMs);
    }
}

TEST (ReadoutsMatchEngine, ModeReadoutNamesTheHeadsAndTheReverbThatSound)
{
    for (int mode = 1; mode <= 12; ++mode)
    {
        const auto text = modeReadout (mode);
        SCOPED_TRACE (text);

        // The heads are read from the text itself: "(testine 2+3)" gives 2 and 3.
        std::set<int> namedHeads;
        for (auto head : juce::StringArray::fromTokens (text.fromFirstOccurrenceOf ("(testine ", false, false)
                                                            .upToFirstOccurrenceOf (")", false, false),
                                                        "+", ""))
            namedHeads.insert (head.getIntValue());
        // "REVERB ONLY" has no bracket to read. An empty token would count as head 0, which is
        // removed so that the set holds real heads only.
        namedHeads.erase (0);

        // Repeats alone: an echo at each head's distance from the record head.
        const auto repeats = echoOfImpulse ([mode] (keloecho::EngineParams& p) { p.mode = mode; }, 0.45).output;
        for (int head = 0; head < 3; ++head)
        {
            const auto at = (std::size_t) (keloecho::kHeadDistanceSeconds[head] * kRate);
            // 4 ms, or 192 samples, on either side. The subtraction below is unsigned, so each
            // head's distance must be longer than this.
            const auto window = (std::size_t) (0.004 * kRate);
            const bool sounds = peakOf (repeats.left, at - window, at + window) > 0.05f;
            // Checked both ways: a named head must sound and a head that is not named must stay
            // silent.
            EXPECT_EQ (sounds, namedHeads.count (head + 1) == 1) << "head " << head + 1;
        }

        // The springs alone.
        const auto springs = echoOfImpulse ([mode] (keloecho::EngineParams& p)
                                            {
                                                p.mode = mode;
                                                // With the repeats turned down, what is left in the
                                                // output comes from the springs.
                                                p.echoVol = 0.0f;
                                                p.reverbVol = 10.0f;
                                            },
                                            0.3)
                                 .output;
        // Texts with reverb begin with REVERB and the others with REPEAT, so the first word alone
        // tells whether springs should be heard.
        EXPECT_EQ (rmsOf (springs.left) > 1.0e-4, text.startsWith ("REVERB"));
    }
}

TEST (ReadoutsMatchEngine, MasterReadoutIsTheOutputLevel)
{
    auto outputLevel = [] (float master)
    {
        auto engine = makeEngine (kRate, [master] (keloecho::EngineParams& p)
                                  {
                                      p.echoOn = false;   // the direct signal alone
                                      p.master = master;
                                  });
        auto signal = sine (9600, 0.1f, 1000.0, kRate);
        render (*engine, signal, 480);
        // Measures from sample 4800 on, the second half of the signal, so that the start of the
        // render does not count.
        return rmsOf (signal.left, 4800);
    };

    // Position 7 reads 0.0 dB, which makes it the reference for the other settings.
    const double unity = outputLevel (7.0f);
    // Guards the division below: with a silent reference, every ratio would be meaningless.
    ASSERT_GT (unity, 0.01);
    for (const float master : { 0.07f, 2.0f, 3.5f, 7.0f, 8.5f, 9.9f, 10.0f })
    {
        const auto text = masterReadout (master);
        SCOPED_TRACE (text);
        // The text has one decimal and may be off by 0.05 dB through rounding; the tolerance
        // leaves 0.01 dB for the engine.
        EXPECT_NEAR (20.0 * std::log10 (outputLevel (master) / unity), text.getDoubleValue(), 0.06);
    }

    // Zero is checked apart from the list, because its level has no finite decibel value to
    // compare.
    EXPECT_EQ (masterReadout (0.0), "-inf dB");
    EXPECT_EQ (outputLevel (0.0f), 0.0);
}

TEST (ReadoutsMatchEngine, TorqueReadsOffWhereTheMotorFollowsAtOnce)
{
    // Most of the values crowd the stretch between -10 and -9.9, where the text and the motor have
    // to switch at the same point.
    for (const float torque : { -10.0f, -9.97f, -9.95f, -9.92f, -9.9f, -6.0f, 0.0f })
    {
        const auto text = torqueReadout (torque);
        SCOPED_TRACE (text);

        // From twice the nominal speed down to nominal, 40 ms after the step. The block after
        // the first glides slowly whatever the torque: the first block raises the spin-up flag
        // (the tape is then still at nominal speed) before it snaps the speed to its target.
        auto engine = makeEngine (kRate, [torque] (keloecho::EngineParams& p)
                                  {
                                      p.repeatRate = 10.0f;
                                      p.torque = torque;
                                  });
        Stereo block (480);
        engine->process (block.left.data(), block.right.data(), 480, 2);
        // The test depends on this starting speed: from anywhere else, the distance measured below
        // would not be one octave at the outset.
        ASSERT_NEAR (engine->readouts.tapeSpeed, 2.0f, 1.0e-4f);
        engine->params.repeatRate = 5.0f;
        // Four blocks of 480 samples are 1920 samples, the 40 ms named above.
        for (int i = 0; i < 4; ++i)
            engine->process (block.left.data(), block.right.data(), 480, 2);

        const double octavesLeft = std::log2 (engine->readouts.tapeSpeed);
        // Twice the nominal speed is one octave away and nominal is 0. Less than 0.05 octaves
        // left, a speed below about 1.035, counts as having followed at once.
        EXPECT_EQ (octavesLeft < 0.05, text == "OFF") << octavesLeft << " octaves still to go";
    }
}

TEST (ReadoutsMatchEngine, LfoRateReadoutIsTheRateTheEngineRuns)
{
    for (const bool synced : { false, true })
    {
        for (const float lfoRate : { 0.0f, 2.0f, 4.6f, 5.0f, 10.0f })
        {
            const auto text = lfoRateReadout (lfoRate, synced);
            SCOPED_TRACE (text);
            keloecho::EngineParams p;
            p.tempoSync = synced;
            p.lfoRate = lfoRate;
            p.bpm = 96.0;
            // Asks the engine's rate function directly, so no audio has to be rendered.
            const double engineHz = keloecho::lfoRateHz (p);

            if (! synced)
            {
                // Two decimals in the text allow a rounding error of 0.005 Hz; the rest is 0.1 %
                // of the rate.
                EXPECT_NEAR (text.getDoubleValue(), engineHz, 0.005 + 1.0e-3 * engineHz);
                continue;
            }
            const auto* notes = std::begin (keloecho::kLfoNotes);
            const auto index = std::distance (notes, std::find_if (notes, std::end (keloecho::kLfoNotes),
                                                                    [&] (const char* n) { return text == n; }));
            ASSERT_LT (index, keloecho::kNumTempoNotes);
            // Cycles per second times the note's length in seconds must be 1, one LFO cycle per
            // note. At 96 bpm a beat lasts 0.625 s, so a note of four beats needs 0.4 Hz.
            EXPECT_NEAR (engineHz * keloecho::kLfoBeats[index] * 60.0 / p.bpm, 1.0, 1.0e-9);
        }
    }
}

TEST (ReadoutsMatchEngine, VuMeterWakesExactlyWhenTheEngineRecords)
{
    // Runs all 24 combinations, each with a fresh engine, so no level is carried over from one
    // case to the next.
    for (const bool power : { true, false })
        for (const bool echoOn : { true, false })
            for (const int input : { 0, 1, 2 })
                for (const bool instEcho : { true, false })
                {
                    SCOPED_TRACE (juce::String ("power ") + (power ? "on" : "off") + ", echo " + (echoOn ? "on" : "off")
                                  + ", input " + juce::String (input) + ", inst " + (instEcho ? "ECHO" : "NORMAL"));
                    auto engine = makeEngine (kRate, [&] (keloecho::EngineParams& p)
                                              {
                                                  p.power = power;
                                                  p.echoOn = echoOn;
                                                  p.input = input;
                                                  p.instEcho = instEcho;
                                              });
                    auto signal = sine (4800, 0.3f, 440.0, kRate);
                    render (*engine, signal, 480);

                    // The meter is dark without power, whatever reaches the record head.
                    const float vuDb = keloecho::vuDecibels (engine->readouts.recordLevel);
                    // Anything above -100 dB counts as a signal reaching the record head.
                    const bool records = vuDb > -100.0f;
                    // The meter's state is decided from the switches, so it is compared with what
                    // the engine really recorded under the same switches.
                    EXPECT_EQ (LiveRefresh::vuTarget (power, echoOn, input, instEcho, vuDb).active, power && records)
                        << vuDb << " dB on the record head";
                }
}

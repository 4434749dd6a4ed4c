/*
 * Calls the editor's timer callback by hand and checks what a tick carries from the processor's
 * published values and parameters to the meters, lamps, buttons, header and value readout. The
 * fixture tests open an editor with its timer stopped, write processor state, tick, and then read
 * the components. Meters move by a fraction of the remaining distance per tick, so the expected
 * numbers depend on exactly how many ticks have run. The plain tests at the end call the
 * LiveRefresh functions directly and need no editor.
 */
#include "EditorTestSupport.h"
#include "editor/LiveRefresh.h"
#include "engine/PanelLaws.h"

#include <cmath>
#include <set>

using namespace editortest;

class LiveRefreshTick : public EditorTest
{
protected:
    // Use this rather than openEditor() here: with the timer running, pumpMessages() could add
    // ticks of its own, and the tests that compare decay steps with a formula would miscount.
    KeloTapeEchoEditor& openQuietEditor()
    {
        auto& ed = openEditor();
        // The test drives the ticks itself.
        ed.stopTimer();
        return ed;
    }
};

TEST_F (LiveRefreshTick, HeaderBarsMapMinusSixtyToPlusThreeDecibels)
{
    auto& ed = openQuietEditor();

    proc->meterLevels[0] = 0.0f;
    proc->meterLevels[1] = 1.0f;
    proc->meterLevels[2] = 2.0f;
    proc->meterLevels[3] = 0.001f;   // -60 dBFS: the floor
    ed.timerCallback();

    EXPECT_FLOAT_EQ (ed.headerMeter.levels[0], 0.0f);
    // A level of 1 is 0 dB, 60 dB above the floor of a 63 dB span, so the bar stands at about
    // 0.952.
    EXPECT_NEAR (ed.headerMeter.levels[1], 60.0f / 63.0f, 1.0e-5f);
    // A level of 2 is about +6 dB and would map to 1.048; the bar is held at full height.
    EXPECT_FLOAT_EQ (ed.headerMeter.levels[2], 1.0f);
    EXPECT_NEAR (ed.headerMeter.levels[3], 0.0f, 1.0e-5f);
}

TEST_F (LiveRefreshTick, HeaderBarsRiseAtOnceAndFallByTwelvePercentPerTick)
{
    auto& ed = openQuietEditor();

    proc->meterLevels[0] = 2.0f;
    ed.timerCallback();
    ASSERT_FLOAT_EQ (ed.headerMeter.levels[0], 1.0f);

    proc->meterLevels[0] = 0.0f;
    ed.timerCallback();
    // The drop to silence takes off 12 % of the bar's height, not 12 % of the full scale: 1.0
    // becomes 0.88.
    EXPECT_NEAR (ed.headerMeter.levels[0], 0.88f, 1.0e-6f);

    // Starts at 1 because one falling tick has already run; 30 in all leave 0.88^30, about 0.0216.
    for (int tick = 1; tick < 30; ++tick)
        ed.timerCallback();

    EXPECT_NEAR (ed.headerMeter.levels[0], 0.0216f, 0.0002f);

    // A louder block lifts the bar at once, even mid-fall.
    proc->meterLevels[0] = 1.0f;
    ed.timerCallback();
    EXPECT_NEAR (ed.headerMeter.levels[0], 60.0f / 63.0f, 1.0e-5f);
}

// The fall is limited from below by the level itself. A decay applied without looking at the level
// would make the bar flicker on a steady tone.
TEST_F (LiveRefreshTick, HeaderBarsHoldStillOnASteadyLevelAndFallOnlyToTheLevel)
{
    auto& ed = openQuietEditor();
    // The same mapping as the editor's, without its limits at 0 and 1, so it suits levels inside
    // the scale only.
    const auto barOf = [] (float linear) { return (20.0f * std::log10 (linear) + 60.0f) / 63.0f; };

    proc->meterLevels[0] = 0.5f;

    for (int tick = 0; tick < 4; ++tick)
    {
        ed.timerCallback();
        EXPECT_NEAR (ed.headerMeter.levels[0], barOf (0.5f), 1.0e-5f) << "tick " << tick;
    }

    // A block a little quieter than the bar lowers it to that block's level, not by 12 %.
    proc->meterLevels[0] = 0.48f;
    ed.timerCallback();
    // 0.5 gives a bar of about 0.857 and 0.48 about 0.851; a full 12 % step would have dropped it
    // to 0.754.
    EXPECT_NEAR (ed.headerMeter.levels[0], barOf (0.48f), 1.0e-5f);
}

TEST_F (LiveRefreshTick, HeaderMeterShowsOneBarPerGroupOnAMonoBus)
{
    auto& ed = openQuietEditor();

    proc->channelCount = 1;
    ed.timerCallback();
    EXPECT_FALSE (ed.headerMeter.stereo);

    proc->channelCount = 2;
    ed.timerCallback();
    EXPECT_TRUE (ed.headerMeter.stereo);
}

TEST_F (LiveRefreshTick, WithPowerOffTheNeedleSinksAndTheMeterDims)
{
    auto& ed = openQuietEditor();
    proc->recordLevel = keloecho::vuRecordLevel (0.0f);
    proc->peakFlag = true;
    ed.timerCallback();
    ASSERT_FLOAT_EQ (ed.powerLamp.level, 1.0f);
    ASSERT_FLOAT_EQ (ed.peakLamp.level, 1.0f);

    setPlain (*proc, "power", 0.0f);
    // Both values are read before the tick, because the tick moves each by a share of the distance
    // left to its target.
    const float needle = ed.vuMeter.db;
    const float brightness = ed.vuMeter.brightness;
    ed.timerCallback();

    // The needle's resting place is -22 dB, and it covers 11 % of the way there per tick.
    EXPECT_NEAR (ed.vuMeter.db, needle + (-22.0f - needle) * 0.11f, 1.0e-4f);
    EXPECT_NEAR (ed.vuMeter.brightness, brightness + (0.25f - brightness) * 0.15f, 1.0e-5f);
    EXPECT_FALSE (ed.vuMeter.active);
    EXPECT_FLOAT_EQ (ed.powerLamp.level, 0.0f);
    // The test does not lower peakFlag itself; the lamp has to be dark because the power is off.
    EXPECT_FLOAT_EQ (ed.peakLamp.level, 0.0f);

    // After 200 ticks the distance left is 0.89^200 of the start for the needle and 0.85^200 for
    // the brightness, both far below the tolerances.
    for (int tick = 0; tick < 200; ++tick)
        ed.timerCallback();

    EXPECT_NEAR (ed.vuMeter.db, -22.0f, 0.01f);
    EXPECT_NEAR (ed.vuMeter.brightness, 0.25f, 0.001f);
}

TEST_F (LiveRefreshTick, NeedleRisesFasterThanItFalls)
{
    auto& ed = openQuietEditor();
    ed.vuMeter.db = -20.0f;
    proc->recordLevel = keloecho::vuRecordLevel (0.0f);
    ed.timerCallback();
    // Rising covers 16 % of the distance per tick: from -20 towards 0 the needle reaches -16.8.
    EXPECT_NEAR (ed.vuMeter.db, -20.0f + 20.0f * 0.16f, 1.0e-4f);

    ed.vuMeter.db = 0.0f;
    proc->recordLevel = keloecho::vuRecordLevel (-10.0f);
    ed.timerCallback();
    // Falling covers 11 %: from 0 towards -10 it reaches -1.1.
    EXPECT_NEAR (ed.vuMeter.db, -10.0f * 0.11f, 1.0e-4f);

    // Far beyond the scale the needle aims at +4 dB, not at the published level.
    ed.vuMeter.db = 4.0f;
    proc->recordLevel = keloecho::vuRecordLevel (30.0f);
    ed.timerCallback();
    // Without the limit the needle would aim at 30 and move to 4 + 26 * 0.16 = 8.16.
    EXPECT_FLOAT_EQ (ed.vuMeter.db, 4.0f);
}

TEST_F (LiveRefreshTick, InstrumentInputOnNormalParksTheVuMeter)
{
    auto& ed = openQuietEditor();
    setPlain (*proc, "power", 1.0f);
    setPlain (*proc, "echoOn", 1.0f);
    setPlain (*proc, "input", 2.0f);
    setPlain (*proc, "instEcho", 0.0f);
    proc->recordLevel = keloecho::vuRecordLevel (0.0f);
    // Starting at the resting place makes a parked needle stand exactly still, so any movement
    // means the meter is awake.
    ed.vuMeter.db = -22.0f;

    ed.timerCallback();
    EXPECT_FALSE (ed.vuMeter.active);
    EXPECT_FLOAT_EQ (ed.vuMeter.db, -22.0f);

    // The record level stays as it was; only the instrument switch differs between the two halves.
    setPlain (*proc, "instEcho", 1.0f);
    ed.timerCallback();
    EXPECT_TRUE (ed.vuMeter.active);
    EXPECT_GT (ed.vuMeter.db, -22.0f);
}

TEST_F (LiveRefreshTick, LampsChangeOnlyBeyondAHundredthOfTheirLevel)
{
    auto& ed = openQuietEditor();
    setPlain (*proc, "power", 1.0f);

    // 0.005 away from the target of 1, within the hundredth that is ignored, so the lamp keeps its
    // old level.
    ed.powerLamp.level = 0.995f;
    ed.timerCallback();
    EXPECT_FLOAT_EQ (ed.powerLamp.level, 0.995f);

    ed.powerLamp.level = 0.98f;
    ed.timerCallback();
    // 0.02 away is enough, and the lamp then takes the target itself instead of easing towards it.
    EXPECT_FLOAT_EQ (ed.powerLamp.level, 1.0f);

    proc->peakFlag = false;
    ed.timerCallback();
    EXPECT_FLOAT_EQ (ed.peakLamp.level, 0.0f);
    proc->peakFlag = true;
    ed.timerCallback();
    EXPECT_FLOAT_EQ (ed.peakLamp.level, 1.0f);
}

TEST_F (LiveRefreshTick, AMonoBusHidesTheStereoModeButtonsInTheExpandedView)
{
    // Must be set before the editor opens, since nothing below asks for the expanded view.
    proc->preferences.expanded = true;
    auto& ed = openQuietEditor();
    proc->channelCount = 1;
    ed.timerCallback();

    EXPECT_FALSE (ed.stereoModeButtons->isVisible());
    // These two show that the lower panel is open, so the missing stereo buttons are due to the
    // bus and not to the view.
    EXPECT_TRUE (ed.rateRangeButtons->isVisible());
    EXPECT_TRUE (ed.masterKnob->isVisible());
    EXPECT_FALSE (ed.headerMeter.stereo);

    proc->channelCount = 2;
    ed.timerCallback();
    EXPECT_TRUE (ed.stereoModeButtons->isVisible());

    // In the basic view the timer leaves the lower panel hidden whatever the bus.
    ed.setExpanded (false, true);
    ed.timerCallback();
    EXPECT_FALSE (ed.stereoModeButtons->isVisible());
}

TEST_F (LiveRefreshTick, AnOutsideChangeOfPresetNameReachesTheHeaderWithinOneTick)
{
    auto& ed = openQuietEditor();
    // Settles the header first, so that the next tick has to notice the new name.
    ed.timerCallback();

    proc->setPresetName ("Dub Chamber");
    ed.timerCallback();
    EXPECT_EQ (ed.presetButton.getButtonText(), "Dub Chamber");
}

TEST_F (LiveRefreshTick, UndoAndRedoButtonsFollowTheHistory)
{
    auto& ed = openQuietEditor();
    // Lets work queued by opening the editor finish before the history is cleared; a late flush
    // could otherwise add an entry afterwards.
    pumpMessages (100);
    proc->undoManager.clearUndoHistory();
    ed.timerCallback();
    EXPECT_FALSE (ed.undoButton.isEnabled());
    EXPECT_FALSE (ed.redoButton.isEnabled());

    proc->undoManager.beginNewTransaction();
    setPlain (*proc, "intensity", 7.0f);
    // The change has to be in the undo history before the tick asks whether there is anything to
    // undo.
    letTreeRecord (*proc);
    ed.timerCallback();
    ASSERT_TRUE (ed.undoButton.isEnabled());
    EXPECT_FALSE (ed.redoButton.isEnabled());

    ed.undoButton.triggerClick();
    // triggerClick() only posts a message, so the undo happens while messages are pumped.
    pumpMessages();
    ed.timerCallback();
    EXPECT_FLOAT_EQ (plain (*proc, "intensity"), 4.0f);
    EXPECT_FALSE (ed.undoButton.isEnabled());
    EXPECT_TRUE (ed.redoButton.isEnabled());

    proc->undoManager.beginNewTransaction();
    setPlain (*proc, "echoVol", 2.0f);
    letTreeRecord (*proc);
    ed.timerCallback();
    EXPECT_TRUE (ed.undoButton.isEnabled());
    // A new edit after an undo discards what could have been redone.
    EXPECT_FALSE (ed.redoButton.isEnabled());
}

TEST_F (LiveRefreshTick, TheReadoutHangsCentredOverTheKnobsLowerEdge)
{
    auto& ed = openQuietEditor();
    setPlain (*proc, "master", 7.0f);
    pumpMessages();
    ed.setExpanded (true, false);

    ed.showValueReadout (*ed.masterKnob);
    EXPECT_TRUE (ed.valueLabel.isVisible());
    EXPECT_EQ (ed.valueLabel.getText(), "0.0 dB");

    const auto knob = ed.masterKnob->getBounds();
    const auto label = ed.valueLabel.getBounds();
    // The text width is rounded up and kept to at least 38, then 16 is added as margin.
    const int expectedWidth =
        juce::jmax (38, (int) std::ceil (ed.valueLabel.getFont().getStringWidthFloat ("0.0 dB"))) + 16;
    EXPECT_EQ (label.getWidth(), expectedWidth);
    EXPECT_EQ (label.getHeight(), 20);
    // The label overlaps the knob's lower edge by 4 units.
    EXPECT_EQ (label.getY(), knob.getBottom() - 4);
    EXPECT_EQ (label.getX(), knob.getX() + knob.getWidth() / 2 - expectedWidth / 2);
    EXPECT_EQ (ed.valueLabel.getParentComponent(), &ed.content);

    // Nothing touched: the next tick hides it.
    ed.timerCallback();
    EXPECT_FALSE (ed.valueLabel.isVisible());
}

TEST (ReadoutPlacement, ShortTextsStillGetALabelFiftyFourUnitsWide)
{
    // The knob's centre is at x = 134. A text of 10 is raised to 38, giving a width of 54 and a
    // left edge of 134 - 27 = 107; the top is 200 + 68 - 4 = 264.
    EXPECT_EQ (LiveRefresh::readoutBounds ({ 100, 200, 68, 68 }, 10.0f), juce::Rectangle<int> (107, 264, 54, 20));
    // 60.2 rounds up to 61, giving 77; half of that in whole numbers is 38, so the left edge is
    // 96.
    EXPECT_EQ (LiveRefresh::readoutBounds ({ 100, 200, 68, 68 }, 60.2f), juce::Rectangle<int> (96, 264, 77, 20));
}

TEST (ReadoutPick, ADraggedKnobWinsOverTheOneUnderThePointer)
{
    using LiveRefresh::KnobTouch;
    // The flags are, in order: shown, dragged, under the pointer.
    const KnobTouch hovered { true, false, true };
    const KnobTouch dragged { true, true, false };
    const KnobTouch idle { true, false, false };
    const KnobTouch hidden { false, true, true };

    auto pick = [] (std::vector<KnobTouch> knobs)
    { return LiveRefresh::pickReadoutKnob ((int) knobs.size(), [&] (int i) { return knobs[(size_t) i]; }); };

    // The dragged knob comes last on purpose: taking the first touched knob would return 0.
    EXPECT_EQ (pick ({ hovered, idle, dragged }), 2);
    EXPECT_EQ (pick ({ idle, hovered, idle }), 1);
    EXPECT_EQ (pick ({ idle, idle }), -1);
    // A knob that is not shown is passed over even when dragged and under the pointer.
    EXPECT_EQ (pick ({ hidden, idle }), -1);
    EXPECT_EQ (pick ({}), -1);
}

TEST (DiagramKey, EveryInputOfTheDiagramChangesTheKey)
{
    const int base = LiveRefresh::diagramKey (4.0f, 0, false, false, false, false, false);
    // Each entry differs from the base in one argument, so an input left out of the key shows up
    // as an equal key.
    const int changed[] {
        LiveRefresh::diagramKey (5.0f, 0, false, false, false, false, false),
        LiveRefresh::diagramKey (4.0f, 1, false, false, false, false, false),
        LiveRefresh::diagramKey (4.0f, 2, false, false, false, false, false),
        LiveRefresh::diagramKey (4.0f, 0, true, false, false, false, false),
        LiveRefresh::diagramKey (4.0f, 0, false, true, false, false, false),
        LiveRefresh::diagramKey (4.0f, 0, false, false, true, false, false),
        LiveRefresh::diagramKey (4.0f, 0, false, false, false, true, false),
        LiveRefresh::diagramKey (4.0f, 0, false, false, false, false, true),
    };

    for (int key : changed)
        EXPECT_NE (key, base);

    // Every combination of the seven inputs gives its own key.
    std::set<int> keys;
    int combinations = 0;

    for (int mode = 1; mode <= 12; ++mode)
        for (int input = 0; input < 3; ++input)
            for (int flags = 0; flags < 32; ++flags, ++combinations)
                keys.insert (LiveRefresh::diagramKey ((float) mode, input, flags & 1, flags & 2, flags & 4, flags & 8,
                                                      flags & 16));

    // 12 modes, 3 inputs and 32 flag patterns make 1152 calls; the set is smaller if two of them
    // share a key.
    EXPECT_EQ ((int) keys.size(), combinations);
    // No combination may produce -1, which keeps that value distinct from every real key.
    EXPECT_NE (keys.count (-1), 1u);
}

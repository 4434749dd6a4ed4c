/*
 * Sends mouse events to the window of a real editor and checks what they do to the parameters, the
 * undo history and the value readout. The fixture shows the editor and clears the undo history
 * before each test. Positions are in editor pixels, so control bounds and other points in design
 * units go through centreOf or onScreen, which apply the zoom. Where a result may lag behind its
 * event, the tests pump messages or call letTreeRecord before relying on it.
 */
#include "EditorTestSupport.h"

using namespace editortest;

class EditorMouse : public EditorWindowTest
{
protected:
    // Drags a knob upwards by the given distance in editor pixels, as one gesture.
    void dragKnobUp (const juce::Component& knob, float pixels)
    {
        const auto start = centreOf (knob);
        press (start);

        // Four equal moves, for 44 pixels at 11, 22, 33 and 44, negative because y grows
        // downwards. The release repeats the last position and adds no movement.
        for (int step = 1; step <= 4; ++step)
            dragTo (start.translated (0.0f, -pixels * (float) step / 4.0f));

        release (start.translated (0.0f, -pixels));
    }
};

TEST_F (EditorMouse, EachKnobGestureBecomesOneUndoStep)
{
    auto& ed = *editor;
    dragKnobUp (*ed.intensityKnob, 44.0f);
    // Flushes the intensity change into the undo history before the next gesture; otherwise both
    // could be recorded in one step.
    letTreeRecord (*proc);
    dragKnobUp (*ed.echoVolKnob, 44.0f);
    letTreeRecord (*proc);

    const float intensity = plain (*proc, "intensity");
    const float echoVol = plain (*proc, "echoVol");
    ASSERT_GT (intensity, 4.5f);
    ASSERT_GT (echoVol, 5.5f);

    proc->undoManager.undo();
    EXPECT_FLOAT_EQ (plain (*proc, "echoVol"), 5.0f);
    EXPECT_FLOAT_EQ (plain (*proc, "intensity"), intensity);

    proc->undoManager.undo();
    EXPECT_FLOAT_EQ (plain (*proc, "intensity"), 4.0f);

    proc->undoManager.redo();
    proc->undoManager.redo();
    EXPECT_FLOAT_EQ (plain (*proc, "intensity"), intensity);
    EXPECT_FLOAT_EQ (plain (*proc, "echoVol"), echoVol);
}

TEST_F (EditorMouse, APressOnTheBareFaceplateStartsANewUndoStep)
{
    proc->undoManager.beginNewTransaction();
    setPlain (*proc, "bass", 8.0f);
    // Bass must be recorded before the press, or it could land in the same transaction as treble.
    letTreeRecord (*proc);

    click (onScreen ({ 30.0f, 420.0f }));
    setPlain (*proc, "treble", 2.0f);
    letTreeRecord (*proc);

    proc->undoManager.undo();
    EXPECT_FLOAT_EQ (plain (*proc, "treble"), 5.0f);
    EXPECT_FLOAT_EQ (plain (*proc, "bass"), 8.0f) << "the press should have closed the bass transaction";
}

TEST_F (EditorMouse, DragDistanceCoversTheRangeIn220PixelsAnd300ForTheSelector)
{
    auto& ed = *editor;
    dragKnobUp (*ed.bassKnob, 44.0f);
    // 44 of 220 pixels is a fifth of the range: 5 + 10 x 0.2 = 7.
    EXPECT_NEAR (plain (*proc, "bass"), 5.0f + 10.0f * 44.0f / 220.0f, 0.15f);

    dragKnobUp (*ed.modeKnob, 75.0f);
    // A quarter of the span of 11 gives 4 + 2.75 = 6.75; the tolerance lets the selector settle on
    // 7.
    EXPECT_NEAR (plain (*proc, "mode"), 4.0f + 11.0f * 75.0f / 300.0f, 0.51f);
}

TEST_F (EditorMouse, DoubleClickAndAltClickReturnAKnobToItsDefault)
{
    auto& ed = *editor;
    setPlain (*proc, "intensity", 8.5f);
    setPlain (*proc, "echoVol", 9.0f);
    pumpMessages();
    ASSERT_DOUBLE_EQ (ed.intensityKnob->getValue(), 8.5);

    const auto knob = centreOf (*ed.intensityKnob);
    // nextEventTime sets successive events at least 20 ms apart, and two clicks this close at one
    // spot count as a double click.
    click (knob);
    click (knob);
    EXPECT_FLOAT_EQ (plain (*proc, "intensity"), 4.0f);

    press (centreOf (*ed.echoVolKnob), juce::ModifierKeys::altModifier);
    release (centreOf (*ed.echoVolKnob));
    EXPECT_FLOAT_EQ (plain (*proc, "echoVol"), 5.0f);
}

TEST_F (EditorMouse, FlippedWheelTurnsTheKnobTheOtherWay)
{
    auto& ed = *editor;
    const auto knob = centreOf (*ed.trebleKnob);
    move (knob);

    wheel (knob, 0.1f);
    const float raised = plain (*proc, "treble");
    ASSERT_GT (raised, 5.0f);
    // The size of one wheel step is measured rather than assumed. Were it 0.3, the value would go
    // to 5.3, back to 5.0 once flipped, then to 4.7.
    const float notch = raised - 5.0f;

    ed.handleMainMenuResult (KeloTapeEchoEditor::flipWheelId);
    wheel (knob, 0.1f);
    EXPECT_NEAR (plain (*proc, "treble"), 5.0f, 1.0e-4f);

    wheel (knob, 0.1f);
    EXPECT_NEAR (plain (*proc, "treble"), 5.0f - notch, 1.0e-4f);
}

TEST_F (EditorMouse, JacksSelectTheInputButTheOutputSocketDoesNot)
{
    auto& ed = *editor;
    setPlain (*proc, "input", 2.0f);

    click (centreOf (*ed.outJack));
    EXPECT_FLOAT_EQ (plain (*proc, "input"), 2.0f);

    click (centreOf (*ed.paJack));
    EXPECT_FLOAT_EQ (plain (*proc, "input"), 1.0f);

    click (centreOf (*ed.micJack));
    EXPECT_FLOAT_EQ (plain (*proc, "input"), 0.0f);
}

TEST_F (EditorMouse, SwitchesAndButtonsReachTheirParameters)
{
    auto& ed = *editor;

    click (centreOf (ed.bypassButton));
    pumpMessages();
    EXPECT_FLOAT_EQ (plain (*proc, "bypass"), 1.0f);

    // Read first, so the check holds whichever way the switch starts: 0 becomes 1 and 1 becomes 0.
    const float power = plain (*proc, "power");
    click (centreOf (*ed.powerSwitch));
    EXPECT_FLOAT_EQ (plain (*proc, "power"), 1.0f - power);

    // "H" sits at the left end of the output-level switch.
    setPlain (*proc, "hml", 0.0f);
    pumpMessages();
    const auto hml = ed.hmlSwitch->getBounds().toFloat();
    click (onScreen ({ hml.getX() + 5.0f, hml.getCentreY() }));
    EXPECT_FLOAT_EQ (plain (*proc, "hml"), 2.0f);
}

TEST_F (EditorMouse, TheReadoutFollowsTheDraggedKnobNotTheOneUnderThePointer)
{
    auto& ed = *editor;
    // With the timer stopped, the readout is refreshed when the test calls timerCallback, not at
    // some moment in between.
    ed.stopTimer();
    setPlain (*proc, "intensity", 4.0f);
    setPlain (*proc, "bass", 5.0f);
    pumpMessages();

    const auto start = centreOf (*ed.intensityKnob);
    press (start);
    // Over the bass knob, above-left of intensity; the drag stays with intensity.
    dragTo (centreOf (*ed.bassKnob));
    ed.timerCallback();

    ASSERT_TRUE (ed.valueLabel.isVisible());
    EXPECT_EQ (ed.valueLabel.getText(), ed.intensityKnob->formatter (ed.intensityKnob->getValue()));
    // The label overlaps its knob's bottom edge by 4 units, so its position also tells which knob
    // it belongs to.
    EXPECT_EQ (ed.valueLabel.getY(), ed.intensityKnob->getBottom() - 4);
    release (centreOf (*ed.bassKnob));

    move (centreOf (*ed.bassKnob));
    ed.timerCallback();
    EXPECT_TRUE (ed.valueLabel.isVisible());
    EXPECT_EQ (ed.valueLabel.getText(), ed.bassKnob->formatter (ed.bassKnob->getValue()));
    EXPECT_EQ (ed.valueLabel.getY(), ed.bassKnob->getBottom() - 4);

    move (onScreen ({ 30.0f, 420.0f }));
    ed.timerCallback();
    EXPECT_FALSE (ed.valueLabel.isVisible());
}

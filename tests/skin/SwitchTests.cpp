/*
 * Tests the switch widgets as views of a plugin parameter: a press goes to the widget, the widget
 * changes the parameter, and the parameter's report moves the widget. Most tests build a
 * ProbedChoice, attach a widget to it, send a press with pressAt or a host change with automate,
 * and then check the value, the recorded gesture events and the painted pixels. The parameter's
 * owner is declared before the widget, so it is destroyed after it. The last test swaps the probe
 * for the real processor, to see how clicks land in its undo history.
 */
#include "SkinTestHelpers.h"

#include "core/PluginProcessor.h"
#include "skin/ChoiceButtons.h"
#include "skin/JackButton.h"
#include "skin/KeloLook.h"
#include "skin/OptionIndex.h"
#include "skin/PowerSwitch.h"
#include "skin/SlideSwitch.h"

using namespace skintest;

namespace
{
// Labels and values pair up by index: position i shows label i and stands for value i. The values
// need not ascend, so a position is not the parameter value: "ECHO" is position 0 but value 1, and
// "H" is position 0 but value 2.
const juce::StringArray kEchoLabels { "ECHO", "NORMAL" };
const juce::StringArray kInputLabels { "MIC", "P.A.", "INST" };
const juce::StringArray kHmlLabels { "H", "M", "L" };
const juce::Array<float> kEchoValues { 1.0f, 0.0f };
const juce::Array<float> kInputValues { 0.0f, 1.0f, 2.0f };
const juce::Array<float> kHmlValues { 2.0f, 1.0f, 0.0f };
}

TEST (NearestOption, ClosestValueWinsAndTiesGoToTheLowerIndex)
{
    struct Case
    {
        juce::Array<float> values;
        float value;
        int expected;
    };

    // The result is an index into values, not a value. For 1.4 among 2, 1, 0 the distances are
    // 0.6, 0.4 and 1.4, so index 1 wins. The halves are exact in binary, which makes the ties real
    // ones. An empty list gives 0, so a caller must not index with the result unchecked.
    const Case cases[] {
        { { 0.0f, 1.0f, 2.0f }, 1.0f, 1 },
        { { 0.0f, 1.0f, 2.0f }, 1.6f, 2 },
        { { 0.0f, 1.0f }, 0.5f, 0 },          // exactly between
        { { 2.0f, 1.0f, 0.0f }, 1.4f, 1 },    // H/M/L: a host's 1.4 shows M
        { { 2.0f, 1.0f, 0.0f }, 0.5f, 1 },    // between M and L: M has the lower index
        { { 2.0f, 1.0f, 0.0f }, 2.0f, 0 },
        { { 1.0f, 0.0f }, 7.0f, 0 },          // beyond the options
        { { 1.0f, 0.0f }, -3.0f, 1 },
        { {}, 1.0f, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (keloui::nearestOptionIndex (c.values, c.value), c.expected) << c.value;
}

TEST (SlideSwitch, ClickPicksThePositionUnderThePointerOrStepsOn)
{
    struct Case
    {
        const char* name;
        int positions, current, width;
        float x;
        int expected;
    };

    // A click that lands on another position selects it; one that lands on the current position
    // moves to the next, wrapping after the last. So x 111 of 112 gives 2 when the switch is at 0,
    // but 0 when it is already at 2. With two positions both rules lead to the other one, wherever
    // the click falls.
    const Case cases[] {
        { "two at 0, left half", 2, 0, 92, 10.0f, 1 },
        { "two at 0, right half", 2, 0, 92, 80.0f, 1 },
        { "two at 1, left", 2, 1, 92, 5.0f, 0 },
        { "two at 1, right", 2, 1, 92, 90.0f, 0 },
        { "three at 0, far right", 3, 0, 112, 111.0f, 2 },
        { "three at 0, middle", 3, 0, 112, 56.0f, 1 },
        { "three at 0, nearer the right stop", 3, 0, 112, 85.0f, 2 },
        { "three at 2, nearer the middle stop", 3, 2, 112, 70.0f, 1 },
        { "three at 0, far left", 3, 0, 112, 0.0f, 1 },
        { "three at 2, far right wraps", 3, 2, 112, 111.0f, 0 },
        { "three at 1, left third", 3, 1, 112, 20.0f, 0 },
        { "beyond the edges", 3, 1, 112, 500.0f, 2 },
        { "no width", 3, 0, 0, 0.0f, 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (keloui::SlideSwitch::positionForClick (c.x, c.width, c.positions, c.current), c.expected) << c.name;
}

TEST (SlideSwitch, MovesOnlyWhenTheParameterReportsBack)
{
    ProbedChoice param (3, 0);
    keloui::SlideSwitch slide (*param.parameter, kInputLabels, kInputValues, nullptr);
    slide.setSize (112, 40);
    ASSERT_EQ (slide.getPosition(), 0);

    // The far right picks position 2, and kInputValues maps that to value 2. One press must reach
    // the host as a whole gesture with a single value change inside it.
    pressAt (slide, { 111.0f, 30.0f });
    EXPECT_EQ (param.value(), 2.0f);
    EXPECT_EQ (slide.getPosition(), 2);
    EXPECT_EQ (param.events, juce::StringArray ("begin", "value", "end"));

    // Host automation moves it the same way.
    param.automate (1.0f);
    // Read straight after the change, with no message loop run in between, so the widget has to
    // follow at once on this thread.
    EXPECT_EQ (slide.getPosition(), 1);
}

TEST (SlideSwitch, TwoPositionSwitchTogglesOnAnyClick)
{
    ProbedChoice param (2, 1);   // "ECHO" is value 1, the first position
    keloui::SlideSwitch slide (*param.parameter, kEchoLabels, kEchoValues, nullptr);
    slide.setSize (92, 40);
    ASSERT_EQ (slide.getPosition(), 0);

    // The clicks build on each other: the value starts at 1 and goes 0, 1, 0, 1. Each side is
    // clicked twice in a row to show that the side does not matter.
    for (auto [x, expectedValue] : { std::pair { 5.0f, 0.0f }, std::pair { 5.0f, 1.0f },
                                     std::pair { 88.0f, 0.0f }, std::pair { 88.0f, 1.0f } })
    {
        pressAt (slide, { x, 30.0f });
        EXPECT_EQ (param.value(), expectedValue) << "click at " << x;
    }
}

TEST (SlideSwitch, HandleSitsUnderTheLabelOfItsPosition)
{
    // 96 x 40, H/M/L: slot x 4..92 and y 20.5..32.5, stops at 10, 48 and 86.
    const auto grey = juce::Colour (0xFF808080);
    // Black at 85 % over the 0x80 grey leaves about 19 in each colour channel, which is how the
    // slot looks where no handle covers it.
    const auto emptySlot = grey.overlaidWith (juce::Colours::black.withAlpha (0.85f));
    const int stops[] { 10, 48, 86 };

    for (auto [value, position] : { std::pair { 2.0f, 0 }, std::pair { 1.0f, 1 }, std::pair { 0.0f, 2 } })
    {
        // A choice parameter's index is its value here, so the value can be given as the default
        // index. Value 2 must show position 0, as kHmlValues descends.
        ProbedChoice param (3, (int) value);
        keloui::SlideSwitch slide (*param.parameter, kHmlLabels, kHmlValues, nullptr);
        slide.setSize (96, 40);
        ASSERT_EQ (slide.getPosition(), position);

        const auto image = paintToImage (slide, grey);

        for (int i = 0; i < 3; ++i)
        {
            // Between the grip lines at stop - 3 and stop.
            const auto seen = pixel (image, stops[i] - 2, 26);

            if (i == position)
            {
                // Only a clear difference from the dark slot is asked for: some channel must be
                // more than 60 away. The handle's exact shade can change without breaking this
                // test.
                EXPECT_GT (channelDistance (seen, emptySlot), 60) << "value " << value << " stop " << i;
            }
            else
            {
                EXPECT_TRUE (colourNear (seen, emptySlot)) << "value " << value << " stop " << i;
            }
        }
    }
}

TEST (SlideSwitch, HostValueBetweenPositionsShowsTheNearest)
{
    juce::NormalisableRange<float> range (0.0f, 2.0f);
    ProbeHost host;
    // A float parameter is used because a choice parameter cannot rest between its options. The
    // host takes ownership in addParameter, so there is no delete here.
    auto* hml = new juce::AudioParameterFloat ("hml", "hml", range, 2.0f);
    host.addParameter (hml);

    keloui::SlideSwitch slide (*hml, kHmlLabels, kHmlValues, nullptr);
    EXPECT_EQ (slide.getPosition(), 0);   // "H"

    // The parameter takes normalised values: 1.4 in 0..2 goes in as 0.7 and the later 0.5 as 0.25.
    // The latter converts back exactly, so the tie is still a tie when it reaches the switch.
    hml->setValueNotifyingHost (range.convertTo0to1 (1.4f));
    EXPECT_EQ (slide.getPosition(), 1);   // "M"

    hml->setValueNotifyingHost (range.convertTo0to1 (0.5f));
    EXPECT_EQ (slide.getPosition(), 1);   // a tie goes to the lower index
}

TEST (SlideSwitch, SelectedLabelIsBrightTheOthersDim)
{
    // Value 2 is position 0 in kHmlValues, so "H" is the selected label.
    ProbedChoice param (3, 2);
    keloui::SlideSwitch slide (*param.parameter, kHmlLabels, kHmlValues, nullptr);
    slide.setSize (96, 40);

    const auto brightestIn = [] (const juce::Image& image, juce::Rectangle<int> box)
    {
        // Smoothed text has few pixels at full strength, so the maximum stands for the label's
        // colour where an average would be pulled down by the background.
        float best = 0.0f;

        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                best = juce::jmax (best, image.getPixelAt (x, y).getBrightness());

        return best;
    };

    const auto image = paintToImage (slide, juce::Colours::black);
    // The boxes end at row 12, above the slot that starts at 20.5, so the handle cannot add to the
    // brightness.
    const auto h = brightestIn (image, { 0, 0, 20, 12 });    // "H", left-justified
    const auto m = brightestIn (image, { 38, 0, 20, 12 });   // "M", centred on its stop
    const auto l = brightestIn (image, { 76, 0, 20, 12 });   // "L", right-justified

    EXPECT_NEAR (h, keloui::palette (false).legend.getBrightness(), 0.03f);
    EXPECT_LT (m, h - 0.2f);
    EXPECT_LT (l, h - 0.2f);
    // Dim must not mean absent: the label still has to be drawn.
    EXPECT_GT (m, 0.2f);
}

TEST (JackButton, LitWhileItsValueIsSelectedWithAGlowRing)
{
    struct Case
    {
        const char* name;
        int index;
        int parameterValue;
        bool displayOnly;
        bool rimLit, glow;
    };

    // Index -1 matches no option. Such a display-only socket is lit whatever the parameter holds,
    // but has no glow.
    const Case cases[] {
        { "selected", 1, 1, false, true, true },
        { "not selected", 0, 1, false, false, false },
        { "output socket", -1, 2, true, true, false },
    };

    for (auto aged : { false, true })
    {
        for (const auto& c : cases)
        {
            keloui::KeloLook look;
            look.aged = aged;
            const auto p = keloui::palette (aged);

            ProbedChoice param (3, c.parameterValue);
            keloui::JackButton jack (*param.parameter, c.index, nullptr, c.displayOnly);
            jack.look = &look;
            // A socket showing in a 30 x 30 box; pixels below are given in that box.
            jack.setBounds (keloui::JackButton::boundsFor ({ 0, 0, 30, 30 }));
            const auto image = paintToImage (jack);
            // The component is larger than the visible socket by kGlowRoom on the left and top, so
            // box coordinates are shifted by that much to reach the image.
            const auto at = [&image] (int x, int y)
            { return pixel (image, x + keloui::JackButton::kGlowRoom, y + keloui::JackButton::kGlowRoom); };

            // Centre (15, 15), rim radius 14, nut radius 10.36: (27, 15) is rim only.
            EXPECT_EQ (at (27, 15), c.rimLit ? p.accent : p.chrome.darker (0.5f)) << c.name;
            EXPECT_EQ (jack.isLit(), c.rimLit) << c.name;

            // (26, 4) lies on the glow ring, outside the rim.
            const auto glow = at (26, 4);
            // The pixel's centre is about 15.6 from (15, 15), past the rim's 14. The image starts
            // transparent, so alpha here comes from the ring.
            EXPECT_EQ (glow.getAlpha() > 20, c.glow) << c.name;

            if (c.glow)
            {
                // The ring is translucent, so its alpha is replaced before the colours are
                // compared. The wider tolerance of 8 allows for rounding: the image stores colours
                // multiplied by alpha, which loses precision when alpha is low.
                EXPECT_TRUE (colourNear (glow.withAlpha ((juce::uint8) 255), p.accent, 8)) << c.name;
            }

            EXPECT_EQ (at (15, 15), juce::Colour (0xFF050505)) << c.name;
        }
    }
}

TEST (JackButton, ClickSelectsItsValueButTheOutputSocketIgnoresClicks)
{
    ProbedChoice param (3, 2);
    keloui::JackButton mic (*param.parameter, 0, nullptr, false);
    keloui::JackButton output (*param.parameter, -1, nullptr, true);

    // pressAt calls mouseDown directly, without hit testing, so these buttons need no size. It
    // also means the output socket itself has to ignore the press. The empty event list shows that
    // not even a gesture was opened.
    pressAt (output, { 15.0f, 15.0f });
    EXPECT_EQ (param.value(), 2.0f);
    EXPECT_TRUE (param.events.isEmpty());
    EXPECT_TRUE (output.isLit());

    pressAt (mic, { 15.0f, 15.0f });
    EXPECT_EQ (param.value(), 0.0f);
    EXPECT_EQ (param.events, juce::StringArray ("begin", "value", "end"));
    // getCurrent gives the parameter's selected option, not the button's own index; the two agree
    // here because "mic" was just chosen.
    EXPECT_EQ (mic.getCurrent(), 0);
    EXPECT_TRUE (mic.isLit());
    EXPECT_TRUE (output.isLit());

    EXPECT_EQ (mic.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (output.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST (JackButton, PaintsPristineWithoutALook)
{
    ProbedChoice param (3, 0);
    keloui::JackButton jack (*param.parameter, 0, nullptr, false);
    jack.setSize (30, 30);
    const auto withoutLook = paintToImage (jack);

    keloui::KeloLook look;
    jack.look = &look;
    EXPECT_TRUE (sameImage (withoutLook, paintToImage (jack)));

    // The flag changes on a look that is already attached, so the button has to read it when
    // painting and not keep a copy.
    look.aged = true;
    EXPECT_FALSE (sameImage (withoutLook, paintToImage (jack)));
}

TEST (PowerSwitch, ClickTogglesAndTheLeverFollowsTheParameter)
{
    for (auto startsOn : { true, false })
    {
        ProbedChoice param (2, startsOn ? 1 : 0);
        keloui::PowerSwitch power (*param.parameter, nullptr);
        power.setSize (70, 60);
        ASSERT_EQ (power.isOn(), startsOn);

        pressAt (power, { 16.0f, 30.0f });
        EXPECT_EQ (param.value(), startsOn ? 0.0f : 1.0f);
        EXPECT_EQ (param.events, juce::StringArray ("begin", "value", "end"));
        EXPECT_EQ (power.isOn(), ! startsOn);

        // cy = 30: the ball at the lever's tip is 22 above the nut when on, 22 below when off.
        const auto image = paintToImage (power);
        // Rows 30 - 22 = 8 and 30 + 22 = 52. This is painted after the click, so a switch that
        // started on is now off and has its ball at row 52.
        const auto up = pixel (image, 16, 8).getAlpha() > 200;
        const auto down = pixel (image, 16, 52).getAlpha() > 200;
        EXPECT_EQ (up, ! startsOn);
        EXPECT_EQ (down, startsOn);
    }
}

TEST (PowerSwitch, LegendOfTheCurrentStateIsBright)
{
    ProbedChoice param (2, 1);
    keloui::PowerSwitch power (*param.parameter, nullptr);
    power.setSize (70, 60);

    const auto brightestIn = [&power] (juce::Rectangle<int> box)
    {
        // Painting inside the lambda makes each call show the parameter's state at that moment,
        // which the checks after automate rely on.
        const auto image = paintToImage (power, juce::Colours::black);
        float best = 0.0f;

        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                best = juce::jmax (best, image.getPixelAt (x, y).getBrightness());

        return best;
    };

    // Both boxes start at x 32, right of the lever at x 16, so that the bright ball does not count
    // as legend text.
    const juce::Rectangle<int> onBox (32, 8, 30, 12), offBox (32, 40, 30, 12);
    const auto legend = keloui::palette (false).legend.getBrightness();
    EXPECT_NEAR (brightestIn (onBox), legend, 0.03f);
    EXPECT_LT (brightestIn (offBox), legend - 0.15f);

    param.automate (0.0f);
    EXPECT_NEAR (brightestIn (offBox), legend, 0.03f);
    EXPECT_LT (brightestIn (onBox), legend - 0.15f);
}

TEST (ChoiceButtons, ButtonsShareTheBoxWithFourUnitGaps)
{
    struct Case
    {
        int count;
        bool vertical;
        int width, height;
        juce::Rectangle<int> second, last;
    };

    // Each button gets (length - 4 * (count - 1)) / count, rounded down. For six across 232 that
    // is 212 / 6 = 35, so they start 39 apart, the last at 195. It ends at 230 and the 2 units
    // left over stay empty at the end.
    const Case cases[] {
        { 3, true, 104, 80, { 0, 28, 104, 24 }, { 0, 56, 104, 24 } },
        { 2, true, 108, 52, { 0, 28, 108, 24 }, { 0, 28, 108, 24 } },
        { 6, false, 232, 24, { 39, 0, 35, 24 }, { 195, 0, 35, 24 } },
    };

    for (const auto& c : cases)
    {
        ProbedChoice param (c.count, 0);
        juce::StringArray labels;

        for (int i = 0; i < c.count; ++i)
            labels.add ("B" + juce::String (i));

        keloui::ChoiceButtons group (*param.parameter, labels, nullptr, c.vertical);
        group.setSize (c.width, c.height);

        ASSERT_EQ (group.getNumButtons(), c.count);
        EXPECT_EQ (group.getButton (0)->getPosition(), juce::Point<int> (0, 0));
        EXPECT_EQ (group.getButton (1)->getBounds(), c.second);
        EXPECT_EQ (group.getButton (c.count - 1)->getBounds(), c.last);
        EXPECT_EQ (group.getButton (c.count - 1)->getButtonText(), labels[c.count - 1]);
    }
}

TEST (ChoiceButtons, ExactlyTheSelectedOptionIsLit)
{
    ProbedChoice param (3, 1);
    keloui::ChoiceButtons group (*param.parameter, { "SLOW", "NORMAL", "FAST" }, nullptr, true);

    const auto litPattern = [&group]
    {
        juce::String pattern;

        for (int i = 0; i < group.getNumButtons(); ++i)
            pattern << (group.getButton (i)->getToggleState() ? "x" : "-");

        return pattern;
    };

    EXPECT_EQ (litPattern(), "-x-");

    // Calling onClick directly skips the button's own click handling, so the lit state can only
    // change by way of the parameter.
    group.getButton (2)->onClick();
    EXPECT_EQ (param.value(), 2.0f);
    EXPECT_EQ (param.events, juce::StringArray ("begin", "value", "end"));
    EXPECT_EQ (litPattern(), "--x");

    param.automate (0.0f);
    EXPECT_EQ (litPattern(), "x--");

    // The buttons never toggle themselves.
    for (int i = 0; i < group.getNumButtons(); ++i)
        EXPECT_FALSE (group.getButton (i)->getClickingTogglesState());
}

TEST (ChoiceButtons, LitButtonIsAmberOthersDark)
{
    keloui::KeloLook look;
    ProbedChoice param (2, 1);
    keloui::ChoiceButtons group (*param.parameter, { "SINGLE", "DUAL" }, nullptr, true);
    group.setLookAndFeel (&look);
    group.setSize (108, 52);

    const auto image = paintToImage (group);
    // Rows 12 and 40 are the middles of the two 24-high buttons, at 0..24 and 28..52. Value 1
    // lights the second.
    EXPECT_EQ (pixel (image, 3, 12), juce::Colour (0xFF2A2E35));
    EXPECT_EQ (pixel (image, 3, 40), juce::Colour (0xFFF2A541));
    // Detaches the look while both objects still exist, so no component refers to it when it is
    // destroyed.
    group.setLookAndFeel (nullptr);
}

TEST (WidgetsOnTheProcessor, EachClickIsOneUndoStep)
{
    KeloTapeEchoProcessor proc;
    auto& um = proc.undoManager;

    keloui::PowerSwitch power (*proc.apvts.getParameter ("power"), &um);
    keloui::SlideSwitch input (*proc.apvts.getParameter ("input"), kInputLabels, kInputValues, &um);
    // Shares its parameter with the slide switch above, so a click on that one must show here too.
    keloui::JackButton mic (*proc.apvts.getParameter ("input"), 0, &um, false);
    input.setSize (112, 40);

    const auto plain = [&proc] (const char* id)
    {
        auto* p = proc.apvts.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    };

    // Undo works on the tree, not on the parameters. The state object normally copies changes over
    // from a timer, which does not fire here as no message loop runs, so each click is flushed by
    // hand. Without a flush between them, the two clicks would not be recorded separately.
    const auto settle = [&proc] { proc.apvts.copyState(); };   // writes pending changes into the tree

    ASSERT_TRUE (power.isOn());
    const auto inputBefore = plain ("input");
    settle();
    // Has to follow the flush: values still pending from construction would otherwise enter the
    // history later, along with the first click.
    um.clearUndoHistory();

    pressAt (power, { 16.0f, 30.0f });
    settle();
    // This picks position 1 only if the input starts elsewhere; from 1 the same click would step
    // on.
    pressAt (input, { 56.0f, 30.0f });   // middle: P.A.
    settle();
    EXPECT_FALSE (power.isOn());
    EXPECT_EQ (input.getPosition(), 1);
    EXPECT_EQ (mic.getCurrent(), 1);

    // Undo runs backwards, so the input returns first while the power stays off; the second undo
    // brings the power back.
    ASSERT_TRUE (um.undo());
    EXPECT_EQ (plain ("input"), inputBefore);
    // The cast works because kInputValues holds 0, 1, 2, where value and position are the same
    // number.
    EXPECT_EQ (input.getPosition(), (int) inputBefore);
    EXPECT_FALSE (power.isOn());

    ASSERT_TRUE (um.undo());
    EXPECT_TRUE (power.isOn());
}

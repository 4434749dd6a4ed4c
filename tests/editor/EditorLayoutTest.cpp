/*
 * Checks the editor's size, zoom and arrangement. The content is laid out in fixed units, 980 wide
 * and 474 high in the basic view or 788 when expanded, and a zoom between 0.6 and 2 scales it to
 * the window. Tests set stored preferences before opening an editor, or resize an open one, and
 * compare the result with those numbers. The later tests check styles, tooltips and knob defaults,
 * then render or measure glyphs to show that glows are not clipped and that labels keep their
 * distance.
 */
#include "EditorTestSupport.h"
#include "skin/Layout.h"
#include "skin/Palette.h"

#include <algorithm>
#include <tuple>

using namespace editortest;

class EditorLayout : public EditorTest
{
protected:
    // The controls that belong to the expanded view alone. The pointers are owned by the editor,
    // so the list must not outlive it.
    std::vector<juce::Component*> lowerPanelControls (KeloTapeEchoEditor& ed) const
    {
        return { &ed.tempoSyncButton,       ed.stereoModeButtons.get(), ed.rateRangeButtons.get(),
                 ed.lfoWaveButtons.get(),   ed.lfoRateKnob.get(),       ed.lfoWaveKnob.get(),
                 ed.lfoDepthKnob.get(),     ed.conditionKnob.get(),     ed.wfKnob.get(),
                 ed.torqueKnob.get(),       ed.lowCutKnob.get(),        ed.highCutKnob.get(),
                 ed.masterKnob.get() };
    }
};

TEST_F (EditorLayout, OpensAtTheStoredZoomClampedToItsLimits)
{
    // Width is 980 times the clamped scale, and height is 474 or 788 times it. A stored 0.3
    // becomes 0.6, giving 588 by 284.4, rounded to 284, or 472.8, rounded to 473, when expanded. A
    // stored 2.5 becomes 2, giving 1960 by 948.
    const struct
    {
        float storedScale;
        bool expanded;
        int width, height;
    } cases[] {
        { 0.3f, false, 588, 284 },  { 2.5f, false, 1960, 948 }, { 1.0f, false, 980, 474 },
        { 1.0f, true, 980, 788 },   { 0.3f, true, 588, 473 },   { 1.5f, true, 1470, 1182 },
        { 0.75f, false, 735, 356 }, // 355.5 rounds to the even neighbour
    };

    for (const auto& c : cases)
    {
        // Preferences have to be in place before the editor opens, since the opening size is what
        // is tested.
        proc->preferences.uiScale = c.storedScale;
        proc->preferences.expanded = c.expanded;
        auto& ed = openEditor();
        EXPECT_EQ (ed.getWidth(), c.width) << c.storedScale << (c.expanded ? " expanded" : " basic");
        EXPECT_EQ (ed.getHeight(), c.height) << c.storedScale << (c.expanded ? " expanded" : " basic");
        EXPECT_EQ (ed.isExpanded(), c.expanded);
        // Closes this editor so that the next pass builds a new one from the next stored values.
        editor.reset();
    }
}

TEST_F (EditorLayout, OpeningAndClosingThePanelKeepsTheZoom)
{
    auto& ed = openEditor();
    // A zoom of 1.5: 980 and 474 become 1470 and 711. Opening the panel should then keep the width
    // and give 788 * 1.5 = 1182 for the height.
    ed.setSize (1470, 711);

    ed.expandButton.triggerClick();
    pumpMessages();
    EXPECT_TRUE (ed.isExpanded());
    EXPECT_TRUE (proc->preferences.expanded.load());
    EXPECT_EQ (ed.getWidth(), 1470);
    EXPECT_EQ (ed.getHeight(), 1182);
    // The button carries the panel's state as a property, which has to follow in both directions
    // along with the preference.
    EXPECT_TRUE ((bool) ed.expandButton.getProperties()["open"]);

    ed.expandButton.triggerClick();
    pumpMessages();
    EXPECT_FALSE (ed.isExpanded());
    EXPECT_FALSE (proc->preferences.expanded.load());
    EXPECT_EQ (ed.getWidth(), 1470);
    EXPECT_EQ (ed.getHeight(), 711);
    EXPECT_FALSE ((bool) ed.expandButton.getProperties()["open"]);
}

TEST_F (EditorLayout, EachViewLimitsTheCornerToZoomPointSixToTwo)
{
    auto& ed = openEditor();
    auto* limits = ed.getConstrainer();
    ASSERT_NE (limits, nullptr);

    // 0.6 and 2 times the basic view's 980 by 474, with 284.4 rounded to 284.
    EXPECT_EQ (limits->getMinimumWidth(), 588);
    EXPECT_EQ (limits->getMinimumHeight(), 284);
    EXPECT_EQ (limits->getMaximumWidth(), 1960);
    EXPECT_EQ (limits->getMaximumHeight(), 948);
    EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), 980.0 / 474.0);

    // The same constrainer is read again after the switch, so its limits must be updated in place.
    // The new heights come from 788: 472.8 rounds to 473, and twice 788 is 1576. The width limits
    // do not depend on the view.
    ed.setExpanded (true, true);
    EXPECT_EQ (limits->getMinimumHeight(), 473);
    EXPECT_EQ (limits->getMaximumHeight(), 1576);
    EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), 980.0 / 788.0);

    EXPECT_TRUE (ed.isResizable());
}

TEST_F (EditorLayout, AHostResizeIsRememberedForTheNextEditor)
{
    {
        auto& ed = openEditor();
        // 1225 is 980 * 1.25, and 593 is 474 * 1.25 = 592.5 rounded to a whole pixel. The scale
        // has to come from the width, since 593 / 474 would give about 1.2511.
        ed.setSize (1225, 593);
        EXPECT_FLOAT_EQ (proc->preferences.uiScale.load(), 1225.0f / 980.0f);
        EXPECT_EQ (ed.content.getTransform(), juce::AffineTransform::scale (1225.0f / 980.0f));
        // The content keeps its unscaled size; zoom is carried by its transform alone, so child
        // positions stay the same at any window size.
        EXPECT_EQ (ed.content.getBounds(), juce::Rectangle<int> (0, 0, 980, 474));
        editor.reset();
    }

    auto& reopened = openEditor();
    EXPECT_EQ (reopened.getWidth(), 1225);
}

TEST_F (EditorLayout, TheLowerPanelIsHiddenInTheBasicView)
{
    auto& ed = openEditor();

    for (auto* control : lowerPanelControls (ed))
    {
        EXPECT_FALSE (control->isVisible());
        // Position is checked as well as visibility: 474 is where the basic view ends, so these
        // controls would lie outside it even if shown.
        EXPECT_GE (control->getY(), 474) << "a lower-panel control reaches into the basic view";
    }

    // The processor is given two channels and one tick is run by hand, so the editor has taken in
    // the channel count before the whole list is expected to be visible.
    proc->channelCount = 2;
    ed.setExpanded (true, true);
    ed.timerCallback();

    for (auto* control : lowerPanelControls (ed))
        EXPECT_TRUE (control->isVisible());

    EXPECT_EQ (ed.content.getHeight(), 788);
}

TEST_F (EditorLayout, EveryControlSitsInsideTheContentOfItsView)
{
    auto& ed = openEditor();
    ed.setExpanded (true, true);
    const auto area = ed.content.getLocalBounds();
    ASSERT_EQ (area.getHeight(), 788);

    for (auto* child : ed.content.getChildren())
    {
        // The value readout is placed beside whichever knob it serves, so it has no fixed place to
        // check.
        if (child != &ed.valueLabel)
        {
            EXPECT_TRUE (area.contains (child->getBounds())) << child->getBounds().toString();
        }
    }

    // Three exact positions in unscaled units pin the arrangement, which the containment check
    // above would let drift. The master knob, for example, ends at y = 692 + 60 = 752, inside the
    // 788 units of the expanded view.
    EXPECT_EQ (ed.modeKnob->getBounds(), juce::Rectangle<int> (388, 184, 116, 116));
    EXPECT_EQ (ed.presetButton.getBounds(), juce::Rectangle<int> (12, 8, 290, 28));
    EXPECT_EQ (ed.masterKnob->getBounds(), juce::Rectangle<int> (890, 692, 60, 60));
}

TEST_F (EditorLayout, ButtonsCarryTheStyleTheLookDrawsThemWith)
{
    auto& ed = openEditor();

    // Properties are stored as var values, hence the casts and toString calls. A missing property
    // reads as false or as empty text, so it fails here instead of crashing.
    EXPECT_TRUE ((bool) ed.presetButton.getProperties()["left"]);
    EXPECT_EQ (ed.prevButton.getProperties()["icon"].toString(), "left");
    EXPECT_EQ (ed.nextButton.getProperties()["icon"].toString(), "right");
    EXPECT_EQ (ed.menuButton.getProperties()["icon"].toString(), "menu");
    EXPECT_EQ (ed.undoButton.getProperties()["icon"].toString(), "undo");
    EXPECT_EQ (ed.redoButton.getProperties()["icon"].toString(), "redo");
    EXPECT_EQ (ed.copyButton.getProperties()["icon"].toString(), "copy");
    EXPECT_EQ (ed.bypassButton.getProperties()["style"].toString(), "bypass");
    EXPECT_EQ (ed.expandButton.getProperties()["style"].toString(), "tab");
    EXPECT_EQ (ed.modeKnob->getProperties()["style"].toString(), "mode");
    EXPECT_EQ (ed.bassKnob->getProperties()["style"].toString(), "vintage");
    EXPECT_EQ (ed.masterKnob->getProperties()["style"].toString(), "modern");

    const char* waveNames[] { "Sine", "Triangle", "Saw Up", "Saw Down", "Square", "Random" };
    ASSERT_EQ (ed.lfoWaveButtons->getNumButtons(), 6);

    // Index, icon and tooltip must agree: button 3 has the icon wave3 and the tooltip Saw Down.
    // Reordering one list alone would label a wave with the wrong picture.
    for (int i = 0; i < 6; ++i)
    {
        auto* button = ed.lfoWaveButtons->getButton (i);
        EXPECT_EQ (button->getProperties()["icon"].toString(), "wave" + juce::String (i));
        EXPECT_EQ (button->getTooltip(), waveNames[i]);
    }
}

TEST_F (EditorLayout, ToolTipsAreItalian)
{
    auto& ed = openEditor();

    EXPECT_EQ (ed.presetButton.getTooltip(), "Preset");
    EXPECT_EQ (ed.abButton.getTooltip(), "Passa tra le impostazioni A e B");
    EXPECT_EQ (ed.undoButton.getTooltip(), "Annulla");
    EXPECT_EQ (ed.redoButton.getTooltip(), "Ripeti");
    // This text depends on the active memory. A new editor starts in A, so the copy goes from A to
    // B.
    EXPECT_EQ (ed.copyButton.getTooltip(), "Copia A in B");
    EXPECT_EQ (ed.micJack->getTooltip(), "MIC: ingresso ad alto guadagno");
    EXPECT_EQ (ed.paJack->getTooltip(), "FROM P.A.: solo eco e riverbero (per le mandate)");
    EXPECT_EQ (ed.instJack->getTooltip(), "INSTRUMENT: ingresso a guadagno normale, con il diretto");
    EXPECT_TRUE (ed.prevButton.getTooltip().isEmpty());
}

TEST_F (EditorLayout, KnobsAreRotaryWithoutTextBoxAndReturnToTheirDefault)
{
    auto& ed = openEditor();

    for (auto* knob : ed.knobs)
    {
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_TRUE (knob->isDoubleClickReturnEnabled());
    }

    // Return values are in each knob's own units, not normalised to 0..1, so a double click on the
    // mode knob goes to position 4.
    EXPECT_DOUBLE_EQ (ed.intensityKnob->getDoubleClickReturnValue(), 4.0);
    EXPECT_DOUBLE_EQ (ed.modeKnob->getDoubleClickReturnValue(), 4.0);
    EXPECT_DOUBLE_EQ (ed.reverbVolKnob->getDoubleClickReturnValue(), 3.0);
    EXPECT_DOUBLE_EQ (ed.torqueKnob->getDoubleClickReturnValue(), 0.0);
}

TEST_F (EditorLayout, TheLookFollowsTheStoredScheme)
{
    proc->preferences.aged = true;
    auto& ed = openEditor();
    EXPECT_TRUE (ed.look.aged);
    // Addresses are compared, not contents: the controls must share the editor's one look object.
    // The parts below hold a look pointer of their own, and one pointing to another object would
    // not follow a change of the aged flag.
    EXPECT_EQ (&ed.getLookAndFeel(), &ed.look);
    EXPECT_EQ (ed.vuMeter.look, &ed.look);
    EXPECT_EQ (ed.hmlSwitch->look, &ed.look);
    EXPECT_EQ (ed.outJack->look, &ed.look);
    EXPECT_EQ (ed.powerSwitch->look, &ed.look);
}

TEST_F (EditorLayout, GlowsOfLampsAndSocketsAreNotCutByTheirBounds)
{
    auto& ed = openEditor();
    // With the timer stopped, no tick can alter the lamp levels set by hand below.
    ed.stopTimer();
    // Input 0 must light the MIC socket, which is asserted before painting; an unlit socket has no
    // glow to be cut and would pass without proving anything.
    setPlain (*proc, "input", 0.0f);
    pumpMessages (20);
    ed.peakLamp.level = 1.0f;
    ed.powerLamp.level = 1.0f;
    ASSERT_TRUE (ed.micJack->isLit());

    // The list type is spelled out because the three pointers have different types, from which a
    // plain braced list could not be deduced.
    for (auto* glowing : std::initializer_list<juce::Component*> { &ed.peakLamp, &ed.powerLamp, ed.micJack.get() })
    {
        // The two zoom limits and the unscaled size, since rounding to whole pixels can shift the
        // edge differently at each.
        for (float zoom : { 0.6f, 1.0f, 2.0f })
        {
            // The image starts fully transparent, so a pixel with alpha above 0 must have been
            // painted.
            juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) glowing->getWidth() * zoom),
                               juce::roundToInt ((float) glowing->getHeight() * zoom), true);
            {
                // The inner scope ends the Graphics object before pixels are read, so the drawing
                // is complete by then.
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (zoom));
                glowing->paintEntireComponent (g, false);
            }

            // The outermost ring of pixels stays clear: nothing reached the edge and was cut there.
            int touched = 0;

            for (int x = 0; x < image.getWidth(); ++x)
                touched += (image.getPixelAt (x, 0).getAlpha() > 0) + (image.getPixelAt (x, image.getHeight() - 1).getAlpha() > 0);

            // Corner pixels are counted in both loops, which does no harm because the expected
            // total is 0.
            for (int y = 0; y < image.getHeight(); ++y)
                touched += (image.getPixelAt (0, y).getAlpha() > 0) + (image.getPixelAt (image.getWidth() - 1, y).getAlpha() > 0);

            EXPECT_EQ (touched, 0) << glowing->getBounds().toString() << " at zoom " << zoom;
        }
    }
}

namespace
{
// Where a line of text printed with Graphics::drawText in a box shows ink.
juce::Rectangle<float> inkOf (const juce::Font& font, const juce::String& text, juce::Rectangle<float> box,
                              juce::Justification justification)
{
    // The text is laid out at the origin, cut at the box's width without an ellipsis, and then
    // moved into the box by the justification. A length of -1 takes in the glyphs up to the end,
    // so the result is the printed extent, not the box.
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, box.getWidth(), false);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(), box.getHeight(), justification);
    return glyphs.getBoundingBox (0, -1, true);
}
} // namespace

TEST_F (EditorLayout, SwitchStripLabelsKeepToTheirGroupsAndClearOfTheStripsTop)
{
    namespace layout = keloui::layout;
    auto& ed = openEditor();

    // Labels with the same group number belong to one fitting and may stand close together; the
    // gap rule applies between different groups. The ink is in unscaled content units.
    struct Label
    {
        juce::String text;
        int group;
        juce::Rectangle<float> ink;
    };

    std::vector<Label> labels;
    // Has to match the font the faceplate prints these legends in, or the measured ink would not
    // be what appears on screen.
    const auto socketFont = keloui::font (9.0f, true, 0.08f);

    // The sockets' legends, as the faceplate prints them.
    for (const auto& [text, box, group] : { std::tuple { "MIC", layout::micJackLegend, 0 },
                                            std::tuple { "FROM P.A.", layout::paJackLegend, 0 },
                                            std::tuple { "INSTRUMENT", layout::instJackLegend, 0 },
                                            std::tuple { "OUTPUT", layout::outJackLegend, 4 } })
        labels.push_back ({ text, group, inkOf (socketFont, text, box.toFloat(), juce::Justification::centred) });

    // The switches' position labels, each switch a group of its own.
    int group = 1;

    // The order of this list sets the group numbers: 1, 2, 3 and then 5, leaving 4 for OUTPUT.
    for (auto* slide : { ed.instEchoSwitch.get(), ed.inputSwitch.get(), ed.hmlSwitch.get(), ed.echoOnSwitch.get() })
    {
        for (int i = 0; i < slide->getLabels().size(); ++i)
        {
            // The place is relative to the switch, so the switch's position is added to bring it
            // into the same coordinates as the socket legends.
            const auto place = slide->labelPlace (i);
            labels.push_back ({ slide->getLabels()[i], group,
                                inkOf (keloui::SlideSwitch::labelFont(), slide->getLabels()[i],
                                       place.box + slide->getBounds().getPosition().toFloat(), place.justification) });
        }

        group += group == 3 ? 2 : 1;   // the output socket stands between the H/M/L and echo switches
    }

    // Sorted by left edge, so that the gap check needs to compare a label only with the one before
    // it.
    std::sort (labels.begin(), labels.end(), [] (const Label& a, const Label& b) { return a.ink.getX() < b.ink.getX(); });

    for (size_t i = 0; i < labels.size(); ++i)
    {
        // A label belongs to the left strip if its ink starts before the right strip does.
        const auto strip = labels[i].ink.getX() < (float) layout::rightStrip.getX() ? layout::leftStrip : layout::rightStrip;
        // The strip's face starts 2 units in; labels print a few units lower than that.
        EXPECT_GE (labels[i].ink.getY(), (float) strip.getY() + 2.0f + 3.0f) << labels[i].text;
        // The whole ink must also stay at least 4 units inside the strip on each side.
        EXPECT_TRUE (strip.toFloat().reduced (4.0f).contains (labels[i].ink)) << labels[i].text;

        // Testing i > 0 first keeps the unsigned i - 1 from wrapping. The last condition skips the
        // step from one strip to the next, where the previous label lies outside this label's
        // strip.
        if (i > 0 && labels[i].group != labels[i - 1].group && strip.toFloat().contains (labels[i - 1].ink))
        {
            // If one label's ink ends at x = 100, the next group's may start at 110 or later.
            EXPECT_GE (labels[i].ink.getX() - labels[i - 1].ink.getRight(), 10.0f)
                << labels[i - 1].text << " | " << labels[i].text;
        }
    }
}

/*
 * Paints the editor's lower panel: the control cards with their titles and a block diagram of the
 * signal path. makeDiagramInfo turns the raw panel values into one DiagramInfo, and the labels,
 * boxes and links are all derived from it. diagramBoxes and diagramLinks return plain lists in
 * fixed design coordinates, which the painting helpers then draw. The box, link and loop
 * coordinates depend on each other, so moving a box means moving the lines that touch it.
 */
#include "ExpandedPanel.h"

#include "Palette.h"

namespace keloui
{

namespace
{
    const juce::Colour kInactiveBoxFill { 0xFF1A1D22 };
    const juce::Colour kActiveBoxFill { 0xFF2A2F37 };
    const juce::Colour kDiagramGround { 0xFF121418 };

    // Room between a box's outline and its text.
    constexpr int kBoxTextInset = 2;

    void strokeDiagramPath (juce::Graphics& g, const juce::Path& path, bool active)
    {
        g.setColour (active ? kDiagramOnLine : kDiagramOffLine);
        // Butt caps end the stroke exactly at the path's last point, so a line stops at the box
        // edge instead of running into the box.
        g.strokePath (path, juce::PathStrokeType (active ? 1.6f : 1.0f,
                                                  juce::PathStrokeType::mitered,
                                                  juce::PathStrokeType::butt));
    }

    // Each line of a label on a row of its own, squeezed to the box if it is wider: a long
    // line ("TESTINE 1+2+3") must not wrap into a third row over the box's edge.
    void drawBoxLabel (juce::Graphics& g, const juce::String& label, juce::Rectangle<int> area)
    {
        const auto lines = juce::StringArray::fromLines (label);
        const auto rowHeight = juce::roundToInt (g.getCurrentFont().getHeight());
        // Centres the block of rows on the box: with rows 9 high, two lines and a centre at 591,
        // the first row starts at 591 - 9 * 2 / 2 = 582 and the second at 591.
        auto row = area.reduced (kBoxTextInset, 0).withHeight (rowHeight).withY (area.getCentreY() - rowHeight * lines.size() / 2);

        for (const auto& line : lines)
        {
            g.drawFittedText (line, row, juce::Justification::centred, 1);
            row.translate (0, rowHeight);
        }
    }

    void drawBox (juce::Graphics& g, const DiagramBox& box)
    {
        // The inactive case is tested first, so highlight has no effect on a box that is off.
        if (! box.active)
            g.setColour (kInactiveBoxFill);
        else if (box.highlight)
            g.setColour (kDiagramOnLine.withAlpha (0.18f));
        else
            g.setColour (kActiveBoxFill);

        g.fillRoundedRectangle (box.area, 3.0f);

        g.setColour (box.active ? kDiagramOnLine : kDiagramOffLine);
        g.drawRoundedRectangle (box.area, 3.0f, 1.0f);

        g.setColour (box.active ? kDiagramOnText : kDiagramOffText);
        // Must be set before drawBoxLabel, which takes its row height from the current font.
        g.setFont (font (9.0f, true, 0.04f));
        const juce::Rectangle<int> textArea (juce::roundToInt (box.area.getX()), juce::roundToInt (box.area.getY()),
                                             juce::roundToInt (box.area.getWidth()), juce::roundToInt (box.area.getHeight()));
        drawBoxLabel (g, box.label, textArea);
    }

    void drawLink (juce::Graphics& g, const DiagramLink& link)
    {
        // The link bends halfway between its ends. From (312, 591) to (320, 628) it runs level to
        // x = 316, drops to 628 and runs level again to 320. Ends at the same height give a
        // straight line.
        const auto middleX = (link.a.x + link.b.x) / 2.0f;

        juce::Path path;
        path.startNewSubPath (link.a);
        path.lineTo (middleX, link.a.y);
        path.lineTo (middleX, link.b.y);
        path.lineTo (link.b);
        strokeDiagramPath (g, path, link.active);

        if (link.active)
        {
            // The dot is 4 across and centred on b, so b is the end the signal arrives at and the
            // order of a link's two points matters.
            g.setColour (kDiagramOnLine);
            g.fillEllipse (link.b.x - 2.0f, link.b.y - 2.0f, 4.0f, 4.0f);
        }
    }

    void paintFeedbackLoop (juce::Graphics& g, const DiagramInfo& info)
    {
        const auto colour = info.tapeActive() ? kDiagramOnLine.withAlpha (0.7f) : kDiagramOffLine;

        // Runs from the middle of the TONE box's top edge (248 + 32 = 280, 579) up and back to the
        // middle of the tape box's top edge (172 + 32 = 204, 568).
        juce::Path loop;
        loop.startNewSubPath (280.0f, 579.0f);
        loop.lineTo (280.0f, 558.0f);
        loop.lineTo (204.0f, 558.0f);
        loop.lineTo (204.0f, 568.0f);

        g.setColour (colour);
        g.strokePath (loop, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        g.setFont (font (7.5f, true, 0.0f));
        g.drawText ("INTENSITY", juce::Rectangle<float> (204.0f, 546.0f, 76.0f, 10.0f), juce::Justification::centred);
    }

    void paintDryPath (juce::Graphics& g, const DiagramInfo& info)
    {
        const auto active = info.directActive();

        // Leaves the MIC AMP box at the middle of its bottom edge (96 + 31 = 127, 22 below its
        // top), passes under the other boxes and enters the AMP box from below at (350, 650). The
        // start follows inputY(), as that box does.
        juce::Path dry;
        dry.startNewSubPath (127.0f, info.inputY() + 22.0f);
        dry.lineTo (127.0f, 750.0f);
        dry.lineTo (350.0f, 750.0f);
        dry.lineTo (350.0f, 650.0f);
        strokeDiagramPath (g, dry, active);

        g.setColour (active ? kDiagramOnLine : kDiagramOffLine);
        g.setFont (font (8.0f, true, 0.05f));
        g.drawText (dryPathLabel (info), juce::Rectangle<float> (133.0f, 737.0f, 140.0f, 11.0f),
                    juce::Justification::centredLeft);
    }

    void paintCard (juce::Graphics& g, juce::Rectangle<float> card)
    {
        g.setColour (kDarkCard);
        g.fillRoundedRectangle (card, 8.0f);
        g.setColour (kDarkLine);
        // Moved in by half a unit on each side, so the one unit wide outline lies wholly inside
        // the card.
        g.drawRoundedRectangle (card.getX() + 0.5f, card.getY() + 0.5f,
                                card.getWidth() - 1.0f, card.getHeight() - 1.0f, 8.0f, 1.0f);
    }

    // Fitted rather than cut: a wide system font would otherwise end "MOTOR TORQUE" in dots.
    void drawCardTitle (juce::Graphics& g, const juce::String& title, juce::Rectangle<int> area)
    {
        g.setColour (kDarkText);
        g.setFont (font (11.0f, true, 0.08f));
        g.drawFittedText (title, area, juce::Justification::centred, 1);
    }

    // Each card is painted before its own titles, since its fill would cover them.
    void paintControlCards (juce::Graphics& g)
    {
        paintCard (g, layout::rateCard.toFloat());
        drawCardTitle (g, "RATE RANGE", layout::rateRangeTitle);

        paintCard (g, layout::lfoCard.toFloat());
        drawCardTitle (g, "TAPE SPEED LFO", layout::lfoTitle);
        drawCardTitle (g, "RATE", layout::lfoRateTitle);
        drawCardTitle (g, "WAVEFORM", layout::lfoWaveTitle);
        drawCardTitle (g, "DEPTH", layout::lfoDepthTitle);

        paintCard (g, layout::tapeCard.toFloat());
        drawCardTitle (g, "CONDITION", layout::conditionTitle);
        drawCardTitle (g, "W/F", layout::wfTitle);
        drawCardTitle (g, "MOTOR TORQUE", layout::torqueTitle);

        paintCard (g, layout::filterCard.toFloat());
        drawCardTitle (g, "LOW CUT", layout::lowCutTitle);
        drawCardTitle (g, "HIGH CUT", layout::highCutTitle);
        drawCardTitle (g, "MASTER", layout::masterTitle);
    }

    // The card titles that follow the bus width and tempo sync.
    void paintCardMarks (juce::Graphics& g, const DiagramInfo& info)
    {
        if (info.stereoBus && g.clipRegionIntersects (layout::stereoModeTitle))
            drawCardTitle (g, "STEREO MODE", layout::stereoModeTitle);

        // The clip is tested against the dot's area rather than the dot itself, so that area has
        // to enclose the dot for partial repaints to include it.
        if (info.tempoSync && g.clipRegionIntersects (layout::tempoSyncDotArea))
        {
            g.setColour (juce::Colour (0xFFF2A541));
            g.fillEllipse (layout::tempoSyncDot);
        }
    }

    // Fills the whole lower panel, so it has to run before anything else drawn there.
    void paintPanelGround (juce::Graphics& g)
    {
        const auto panel = layout::lowerPanel.toFloat();
        g.setColour (kDarkBg);
        g.fillRect (panel);
        g.setColour (juce::Colour (0xFF2A2F36));
        g.drawLine (panel.getX(), panel.getY() + 0.5f, panel.getRight(), panel.getY() + 0.5f, 1.0f);

        paintCard (g, layout::diagramCard.toFloat());
        drawCardTitle (g, "BLOCK DIAGRAM", layout::diagramTitle);
    }

    void paintDiagramGround (juce::Graphics& g)
    {
        g.setColour (kDiagramGround);
        g.fillRoundedRectangle (layout::diagramGround.toFloat(), 6.0f);
    }

    // Everything of the diagram that follows the settings, over its ground.
    void paintDiagramContents (juce::Graphics& g, const DiagramInfo& info)
    {
        // Every link starts and ends on a box edge, so drawing them after all boxes keeps
        // their end dots on top, as they would be if drawn box by box.
        for (const auto& box : diagramBoxes (info))
            drawBox (g, box);

        // Links share segments (both paths from the preamp leave it together): the unused
        // ones go first, so the lit path runs unbroken over them.
        const auto links = diagramLinks (info);

        // With the tape lit and the reverb off, both links leave the preamp from x = 158 to the
        // bend at 165. The dim reverb link is drawn in the first pass and the lit tape link covers
        // it there in the second.
        for (bool active : { false, true })
            for (const auto& link : links)
                if (link.active == active)
                    drawLink (g, link);

        paintFeedbackLoop (g, info);
        paintDryPath (g, info);

        g.setColour (kDiagramOffText.brighter (0.4f));
        g.setFont (font (8.5f, false, 0.0f));
        g.drawText (statusLine (info), juce::Rectangle<float> (34.0f, 748.0f, 384.0f, 16.0f),
                    juce::Justification::centredLeft);
    }
}

// Brings the values into the ranges the diagram relies on: input 0 to 2, one for each source box,
// and mode 1 to 12, so a mode of 12.6 rounds to 13 and is held at 12. Switches that arrive as
// numbers count as on above 0.5.
DiagramInfo makeDiagramInfo (const PanelValues& values) noexcept
{
    DiagramInfo info;
    info.input = juce::jlimit (0, 2, (int) values.input);
    info.mode = juce::jlimit (1, 12, juce::roundToInt (values.mode));

    info.head1 = values.heads.head1;
    info.head2 = values.heads.head2;
    info.head3 = values.heads.head3;
    info.reverb = values.heads.reverb;

    info.echoOn = values.echoOn > 0.5f;
    info.instEcho = values.instEcho > 0.5f;
    info.echoFed = values.echoFed;
    info.power = values.power > 0.5f;
    info.stereoBus = values.channelCount >= 2;
    // Needs stereoBus set first. A mono bus is not dual whatever the stereo mode says, which lets
    // the label functions test dual before the bus width.
    info.dual = info.stereoBus && values.stereoMode > 0.5f;
    info.tempoSync = values.tempoSync > 0.5f;
    return info;
}

// The leading space belongs to the suffix, because callers append it straight to the source name.
juce::String inputSuffix (const DiagramInfo& info)
{
    if (info.dual)
        return " L/R";

    return info.stereoBus ? " L+R" : "";
}

// Both results hold one line break, which drawBoxLabel splits into two rows. Heads 1 and 3 give
// "TESTINE 1+3" on the second row.
juce::String tapeBoxLabel (const DiagramInfo& info)
{
    juce::StringArray heads;

    if (info.head1) heads.add ("1");
    if (info.head2) heads.add ("2");
    if (info.head3) heads.add ("3");

    if (heads.isEmpty())
        return "ECHO\nTAPE -";

    return "ECHO TAPE\nTESTINE " + heads.joinIntoString ("+");
}

// Reads the same directActive() that lights the dry path, so the text and the line agree.
juce::String dryPathLabel (const DiagramInfo& info)
{
    return info.directActive() ? "DIRETTO" : "DIRETTO (escluso)";
}

juce::String statusLine (const DiagramInfo& info)
{
    if (! info.power)
        return "POWER OFF";

    juce::String status;

    if (info.dual)
        status = "STEREO - DUAL: eco e riverbero separati su L e R";
    else if (info.stereoBus)
        status = "STEREO - SINGLE: ingresso sommato, come l'originale";
    else
        status = "MONO";

    // A cancelled echo takes precedence: the INST note appears when the echo is on but not fed, as
    // in "MONO  |  INST: NORMAL". With the echo on and fed, nothing is added.
    if (! (info.echoOn && info.echoFed))
        status += info.echoOn ? "  |  INST: NORMAL" : "  |  ECHO CANCEL: NORMAL";

    return status;
}

// The first flag lights a box and the last picks the tinted fill. As input holds one value, at
// most one of the three source boxes is lit, and none when the power is off. The right output box
// stays in the list on a mono bus, unlit and labelled "-".
std::vector<DiagramBox> diagramBoxes (const DiagramInfo& info)
{
    const auto suffix = inputSuffix (info);
    const auto inputY = info.inputY();

    return {
        { { 34.0f, 538.0f, 54.0f, 22.0f }, "MIC" + suffix, info.power && info.input == 0, false },
        { { 34.0f, 620.0f, 54.0f, 22.0f }, "P.A." + suffix, info.power && info.input == 1, false },
        { { 34.0f, 702.0f, 54.0f, 22.0f }, "INST" + suffix, info.power && info.input == 2, false },
        { { 96.0f, inputY, 62.0f, 22.0f }, "MIC AMP", info.power, true },
        { { 172.0f, 568.0f, 64.0f, 46.0f }, tapeBoxLabel (info), info.tapeActive(), true },
        { { 172.0f, 656.0f, 64.0f, 24.0f }, "REVERB", info.reverbActive(), true },
        { { 248.0f, 579.0f, 64.0f, 24.0f }, "TONE\nBASS/TREB", info.tapeActive(), false },
        { { 320.0f, 620.0f, 60.0f, 30.0f }, "AMP\nH/M/L", info.power, true },
        // Kept off the edge of the diagram's ground.
        { { 388.0f, 612.0f, 34.0f, 20.0f }, "OUT L", info.power, false },
        { { 388.0f, 638.0f, 34.0f, 20.0f }, info.stereoBus ? "OUT R" : "-", info.power && info.stereoBus, false },
    };
}

std::vector<DiagramLink> diagramLinks (const DiagramInfo& info)
{
    // Half the 22 unit height of the source and MIC AMP boxes. The first link is level, so it
    // meets the selected source's right edge (34 + 54 = 88) only while inputY() gives that box's
    // top.
    const auto rowY = info.inputY() + 11.0f;

    std::vector<DiagramLink> links {
        { { 88.0f, rowY }, { 96.0f, rowY }, info.power },
        { { 158.0f, rowY }, { 172.0f, 591.0f }, info.tapeActive() },
        { { 158.0f, rowY }, { 172.0f, 668.0f }, info.reverbActive() },
        { { 236.0f, 591.0f }, { 248.0f, 591.0f }, info.tapeActive() },
        { { 312.0f, 591.0f }, { 320.0f, 628.0f }, info.tapeActive() },
        { { 236.0f, 668.0f }, { 320.0f, 642.0f }, info.reverbActive() },
        { { 380.0f, 635.0f }, { 388.0f, 622.0f }, info.power },
    };

    // A mono bus has no link to the right output, so its "-" box stands unconnected.
    if (info.stereoBus)
        links.push_back ({ { 380.0f, 635.0f }, { 388.0f, 648.0f }, info.power });

    return links;
}

// The ground goes first to cover the previous diagram, so old labels and lit lines do not show
// through when the settings change.
void paintBlockDiagram (juce::Graphics& g, const DiagramInfo& info)
{
    paintDiagramGround (g);
    paintDiagramContents (g, info);
}

void paintExpandedPanel (juce::Graphics& g, const DiagramInfo& info)
{
    paintPanelGround (g);

    // Skips building the box and link lists when the repaint lies elsewhere, such as over a
    // control card. The panel ground above has already painted the diagram's card and title.
    if (g.clipRegionIntersects (layout::diagramArea))
        paintBlockDiagram (g, info);

    paintControlCards (g);
    paintCardMarks (g, info);
}

} // namespace keloui

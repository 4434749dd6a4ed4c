#include "ExpandedPanel.h"

#include "Palette.h"

namespace keloui
{

namespace
{
    const juce::Colour kInactiveBoxFill { 0xFF1A1D22 };
    const juce::Colour kActiveBoxFill { 0xFF2A2F37 };
    const juce::Colour kDiagramGround { 0xFF121418 };

    void strokeDiagramPath (juce::Graphics& g, const juce::Path& path, bool active)
    {
        g.setColour (active ? kDiagramOnLine : kDiagramOffLine);
        g.strokePath (path, juce::PathStrokeType (active ? 1.6f : 1.0f,
                                                  juce::PathStrokeType::mitered,
                                                  juce::PathStrokeType::butt));
    }

    void drawBox (juce::Graphics& g, const DiagramBox& box)
    {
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
        g.setFont (font (9.0f, true, 0.04f));
        const juce::Rectangle<int> textArea (juce::roundToInt (box.area.getX()), juce::roundToInt (box.area.getY()),
                                             juce::roundToInt (box.area.getWidth()), juce::roundToInt (box.area.getHeight()));
        g.drawFittedText (box.label, textArea, juce::Justification::centred, 2);
    }

    void drawLink (juce::Graphics& g, const DiagramLink& link)
    {
        const auto middleX = (link.a.x + link.b.x) / 2.0f;

        juce::Path path;
        path.startNewSubPath (link.a);
        path.lineTo (middleX, link.a.y);
        path.lineTo (middleX, link.b.y);
        path.lineTo (link.b);
        strokeDiagramPath (g, path, link.active);

        if (link.active)
        {
            g.setColour (kDiagramOnLine);
            g.fillEllipse (link.b.x - 2.0f, link.b.y - 2.0f, 4.0f, 4.0f);
        }
    }

    void paintFeedbackLoop (juce::Graphics& g, const DiagramInfo& info)
    {
        const auto colour = info.tapeActive() ? kDiagramOnLine.withAlpha (0.7f) : kDiagramOffLine;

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

    void paintControlCards (juce::Graphics& g)
    {
        paintCard (g, { 444.0f, 486.0f, 256.0f, 158.0f });
        drawCardTitle (g, "RATE RANGE", { 584, 494, 104, 16 });

        paintCard (g, { 708.0f, 486.0f, 256.0f, 158.0f });
        drawCardTitle (g, "TAPE SPEED LFO", { 708, 494, 256, 16 });
        drawCardTitle (g, "RATE", { 724, 556, 80, 16 });
        drawCardTitle (g, "WAVEFORM", { 800, 556, 80, 16 });
        drawCardTitle (g, "DEPTH", { 876, 556, 80, 16 });

        paintCard (g, { 444.0f, 652.0f, 256.0f, 122.0f });
        drawCardTitle (g, "CONDITION", { 456, 664, 80, 16 });
        drawCardTitle (g, "W/F", { 536, 664, 80, 16 });
        drawCardTitle (g, "MOTOR TORQUE", { 610, 664, 92, 16 });

        paintCard (g, { 708.0f, 652.0f, 256.0f, 122.0f });
        drawCardTitle (g, "LOW CUT", { 720, 664, 80, 16 });
        drawCardTitle (g, "HIGH CUT", { 800, 664, 80, 16 });
        drawCardTitle (g, "MASTER", { 880, 664, 80, 16 });
    }

    // The card titles that follow the bus width and tempo sync.
    void paintCardMarks (juce::Graphics& g, const DiagramInfo& info)
    {
        if (info.stereoBus && g.clipRegionIntersects (kStereoModeTitleArea))
            drawCardTitle (g, "STEREO MODE", kStereoModeTitleArea);

        if (info.tempoSync && g.clipRegionIntersects (kTempoSyncDotArea))
        {
            g.setColour (juce::Colour (0xFFF2A541));
            g.fillEllipse (726.0f, 561.0f, 6.0f, 6.0f);
        }
    }

    void paintPanelGround (juce::Graphics& g)
    {
        g.setColour (kDarkBg);
        g.fillRect (0.0f, 474.0f, 980.0f, 314.0f);
        g.setColour (juce::Colour (0xFF2A2F36));
        g.drawLine (0.0f, 474.5f, 980.0f, 474.5f, 1.0f);

        paintCard (g, { 16.0f, 486.0f, 420.0f, 288.0f });
        drawCardTitle (g, "BLOCK DIAGRAM", { 16, 490, 420, 24 });
    }

    void paintDiagramGround (juce::Graphics& g)
    {
        g.setColour (kDiagramGround);
        g.fillRoundedRectangle (26.0f, 520.0f, 400.0f, 244.0f, 6.0f);
    }

    // Everything of the diagram that follows the settings, over its ground.
    void paintDiagramContents (juce::Graphics& g, const DiagramInfo& info)
    {
        // Every link starts and ends on a box edge, so drawing them after all boxes keeps
        // their end dots on top, as they would be if drawn box by box.
        for (const auto& box : diagramBoxes (info))
            drawBox (g, box);

        for (const auto& link : diagramLinks (info))
            drawLink (g, link);

        paintFeedbackLoop (g, info);
        paintDryPath (g, info);

        g.setColour (kDiagramOffText.brighter (0.4f));
        g.setFont (font (8.5f, false, 0.0f));
        g.drawText (statusLine (info), juce::Rectangle<float> (34.0f, 748.0f, 384.0f, 16.0f),
                    juce::Justification::centredLeft);
    }
}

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
    info.power = values.power > 0.5f;
    info.stereoBus = values.channelCount >= 2;
    info.dual = info.stereoBus && values.stereoMode > 0.5f;
    info.tempoSync = values.tempoSync > 0.5f;
    return info;
}

juce::String inputSuffix (const DiagramInfo& info)
{
    if (info.dual)
        return " L/R";

    return info.stereoBus ? " L+R" : "";
}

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

    if (! (info.echoOn && info.echoFed()))
        status += info.echoOn ? "  |  INST: NORMAL" : "  |  ECHO CANCEL: NORMAL";

    return status;
}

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
        { { 390.0f, 612.0f, 36.0f, 20.0f }, "OUT L", info.power, false },
        { { 390.0f, 638.0f, 36.0f, 20.0f }, info.stereoBus ? "OUT R" : "-", info.power && info.stereoBus, false },
    };
}

std::vector<DiagramLink> diagramLinks (const DiagramInfo& info)
{
    const auto rowY = info.inputY() + 11.0f;

    std::vector<DiagramLink> links {
        { { 88.0f, rowY }, { 96.0f, rowY }, info.power },
        { { 158.0f, rowY }, { 172.0f, 591.0f }, info.tapeActive() },
        { { 158.0f, rowY }, { 172.0f, 668.0f }, info.reverbActive() },
        { { 236.0f, 591.0f }, { 248.0f, 591.0f }, info.tapeActive() },
        { { 312.0f, 591.0f }, { 320.0f, 628.0f }, info.tapeActive() },
        { { 236.0f, 668.0f }, { 320.0f, 642.0f }, info.reverbActive() },
        { { 380.0f, 635.0f }, { 390.0f, 622.0f }, info.power },
    };

    if (info.stereoBus)
        links.push_back ({ { 380.0f, 635.0f }, { 390.0f, 648.0f }, info.power });

    return links;
}

void paintBlockDiagram (juce::Graphics& g, const DiagramInfo& info)
{
    paintDiagramGround (g);
    paintDiagramContents (g, info);
}

void paintExpandedPanel (juce::Graphics& g, const DiagramInfo& info)
{
    paintPanelGround (g);
    paintBlockDiagram (g, info);
    paintControlCards (g);
    paintCardMarks (g, info);
}

// The diagram and the control cards do not overlap, so painting the cards first and
// the diagram last changes no pixel.
void paintExpandedPanelStatic (juce::Graphics& g)
{
    paintPanelGround (g);
    paintDiagramGround (g);
    paintControlCards (g);
}

void paintExpandedPanelLive (juce::Graphics& g, const DiagramInfo& info)
{
    if (g.clipRegionIntersects (kDiagramArea))
        paintDiagramContents (g, info);

    paintCardMarks (g, info);
}

} // namespace keloui

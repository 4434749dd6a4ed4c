/*
 * Checks the expanded panel's block diagram and cards, both as data and as pixels. Tests start
 * from the parameter values of micIntoModeFour, change what they are about and turn them into a
 * DiagramInfo, mostly through diagramOf. From that info the keloui functions give the boxes, links
 * and labels to compare with written-out expectations, and paintPanel or paintDiagramMagnified
 * gives an image in which the same shapes are looked up. Panel images use one pixel per design
 * unit, the magnified diagram four.
 */
#include "engine/Modes.h"
#include "engine/PanelLaws.h"
#include "skin/ExpandedPanel.h"
#include "skin/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{
    // The common starting point: microphone input, mode 4, echo and power on, a stereo bus in
    // single mode. heads and echoFed are not set here because diagramOf fills them from the
    // engine, so values passed straight to makeDiagramInfo keep whatever those two held before.
    keloui::PanelValues micIntoModeFour()
    {
        keloui::PanelValues values;
        values.input = 0.0f;
        values.mode = 4.0f;
        values.echoOn = 1.0f;
        values.instEcho = 0.0f;
        values.power = 1.0f;
        values.stereoMode = 0.0f;
        values.channelCount = 2;
        return values;
    }

    // The editor hands the panel the heads that the engine's table gives the mode, and
    // whether the engine routes the selected input to the echo.
    keloui::DiagramInfo diagramOf (keloui::PanelValues values)
    {
        // values is a copy, so the heads written here do not reach the caller's struct. The mode
        // is rounded and the input cut, matching what the tests expect of makeDiagramInfo: 12.4
        // looks up mode 12, and 1.9 is input 1.
        const auto heads = keloecho::modeInfo (juce::roundToInt (values.mode));
        values.heads = { heads.head1, heads.head2, heads.head3, heads.reverb };
        values.echoFed = keloecho::inputFeedsEcho ((int) values.input, values.instEcho > 0.5f);
        return keloui::makeDiagramInfo (values);
    }

    juce::Image paintPanel (const keloui::DiagramInfo& info)
    {
        juce::Image image (juce::Image::ARGB, 980, 788, true);
        juce::Graphics g (image);
        keloui::paintExpandedPanel (g, info);
        return image;
    }

    // Collects labels in a set, so the order of the boxes does not matter, but two lit boxes with
    // the same label would count as one.
    std::set<juce::String> litLabels (const keloui::DiagramInfo& info)
    {
        std::set<juce::String> lit;

        for (const auto& box : keloui::diagramBoxes (info))
            if (box.active)
                lit.insert (box.label);

        return lit;
    }

    // A pixel just inside a box's corner shows its fill alone, clear of outline and label.
    juce::Colour boxFill (const juce::Image& image, const keloui::DiagramBox& box)
    {
        return image.getPixelAt ((int) box.area.getX() + 2, (int) box.area.getY() + 2);
    }

    // The active flag is tested first, so an unlit box is expected in the dark fill even if it is
    // marked as highlighted. A highlighted fill is the line colour at 18% blended over the
    // diagram's ground.
    juce::Colour expectedFill (const keloui::DiagramBox& box)
    {
        const juce::Colour ground (0xFF121418);

        if (! box.active)
            return juce::Colour (0xFF1A1D22);

        if (box.highlight)
            return ground.overlaidWith (keloui::kDiagramOnLine.withAlpha (0.18f));

        return juce::Colour (0xFF2A2F37);
    }

    // Allows 2 steps per channel for rounding when colours are blended, and leaves alpha out of
    // the comparison.
    bool nearlyEqual (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
            && std::abs (a.getBlue() - b.getBlue()) <= 2;
    }

    int pixelsOtherThan (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y) == ground ? 0 : 1;

        return count;
    }
}

TEST (DiagramInputs, ReadThePlainParameterValues)
{
    auto values = micIntoModeFour();
    values.input = 1.9f;        // cut, not rounded
    values.mode = 12.4f;
    auto info = diagramOf (values);
    EXPECT_EQ (info.input, 1);
    EXPECT_EQ (info.mode, 12);
    EXPECT_FALSE (info.head1 || info.head2 || info.head3);
    EXPECT_TRUE (info.reverb);

    // The heads come as given, whatever the mode number says.
    values.heads = { true, false, true, false };
    // Called directly, because diagramOf would replace these heads with the ones the engine gives
    // mode 12.
    info = keloui::makeDiagramInfo (values);
    EXPECT_TRUE (info.head1 && info.head3);
    EXPECT_FALSE (info.head2 || info.reverb);

    // Modes outside 1 to 12 are pulled to the nearer end: 0 becomes 1 and 15 becomes 12.
    values.mode = 0.0f;
    EXPECT_EQ (diagramOf (values).mode, 1);
    values.mode = 15.0f;
    EXPECT_EQ (diagramOf (values).mode, 12);

    // A mono bus never runs dual, whatever the stereo mode says.
    values.stereoMode = 1.0f;
    values.channelCount = 1;
    info = diagramOf (values);
    EXPECT_FALSE (info.stereoBus);
    EXPECT_FALSE (info.dual);

    values.channelCount = 2;
    EXPECT_TRUE (diagramOf (values).dual);

    values.echoOn = 0.5f;       // a switch is on only above its middle
    values.power = 0.51f;
    info = diagramOf (values);
    EXPECT_FALSE (info.echoOn);
    EXPECT_TRUE (info.power);
}

TEST (BlockDiagram, LightsThePathsTheSettingsUse)
{
    struct Case
    {
        const char* name;
        keloui::PanelValues values;
        std::set<juce::String> lit;
        const char* dryLabel;
        const char* status;
    };

    auto powerOff = micIntoModeFour();
    powerOff.power = 0.0f;

    auto fromPa = micIntoModeFour();
    fromPa.input = 1.0f;

    auto instNormal = micIntoModeFour();
    instNormal.input = 2.0f;
    instNormal.mode = 9.0f;
    instNormal.channelCount = 1;

    // Copied once instNormal is complete, so it keeps the instrument input, mode 9 and the mono
    // bus and differs in instEcho alone. The pair shows that setting deciding whether the tape,
    // reverb and tone boxes light.
    auto instEcho = instNormal;
    instEcho.instEcho = 1.0f;

    auto echoCancelled = micIntoModeFour();
    echoCancelled.echoOn = 0.0f;
    echoCancelled.stereoMode = 1.0f;

    auto reverbOnly = micIntoModeFour();
    reverbOnly.mode = 12.0f;

    // Some rules show only across the rows. The input label joins its channels with "+" in single
    // mode and "/" in dual. The tone box lights together with the tape and stays dark for reverb
    // alone. The dry path is marked as excluded both with the power off and with the P.A. input.
    const Case cases[] {
        { "power off", powerOff, {}, "DIRETTO (escluso)", "POWER OFF" },
        { "mic into mode 4", micIntoModeFour(),
          { "MIC L+R", "MIC AMP", "ECHO TAPE\nTESTINE 2+3", "TONE\nBASS/TREB", "AMP\nH/M/L", "OUT L", "OUT R" },
          "DIRETTO", "STEREO - SINGLE: ingresso sommato, come l'originale" },
        { "from P.A.", fromPa,
          { "P.A. L+R", "MIC AMP", "ECHO TAPE\nTESTINE 2+3", "TONE\nBASS/TREB", "AMP\nH/M/L", "OUT L", "OUT R" },
          "DIRETTO (escluso)", "STEREO - SINGLE: ingresso sommato, come l'originale" },
        { "instrument, normal", instNormal, { "INST", "MIC AMP", "AMP\nH/M/L", "OUT L" },
          "DIRETTO", "MONO  |  INST: NORMAL" },
        { "instrument, echo", instEcho,
          { "INST", "MIC AMP", "ECHO TAPE\nTESTINE 2+3", "REVERB", "TONE\nBASS/TREB", "AMP\nH/M/L", "OUT L" },
          "DIRETTO", "MONO" },
        { "echo cancelled", echoCancelled, { "MIC L/R", "MIC AMP", "AMP\nH/M/L", "OUT L", "OUT R" },
          "DIRETTO", "STEREO - DUAL: eco e riverbero separati su L e R  |  ECHO CANCEL: NORMAL" },
        { "reverb only", reverbOnly, { "MIC L+R", "MIC AMP", "REVERB", "AMP\nH/M/L", "OUT L", "OUT R" },
          "DIRETTO", "STEREO - SINGLE: ingresso sommato, come l'originale" },
    };

    for (const auto& c : cases)
    {
        const auto info = diagramOf (c.values);
        EXPECT_EQ (litLabels (info), c.lit) << c.name;
        EXPECT_EQ (keloui::dryPathLabel (info), juce::String (c.dryLabel)) << c.name;
        EXPECT_EQ (keloui::statusLine (info), juce::String (c.status)) << c.name;

        const auto image = paintPanel (info);

        // The boxes whose labels were just checked are looked up in the painted image, so a box
        // that is lit in the data but drawn dark fails here.
        for (const auto& box : keloui::diagramBoxes (info))
            EXPECT_TRUE (nearlyEqual (boxFill (image, box), expectedFill (box)))
                << c.name << ", box " << box.label << ": " << boxFill (image, box).toString();
    }
}

TEST (BlockDiagram, EchoCancelWinsOverTheInstrumentSetting)
{
    auto values = micIntoModeFour();
    values.input = 2.0f;
    values.echoOn = 0.0f;
    values.channelCount = 1;

    // instEcho is 0 here, so "INST: NORMAL" would apply as well; with the echo cancelled, the
    // status line gives that reason alone.
    EXPECT_EQ (keloui::statusLine (diagramOf (values)), "MONO  |  ECHO CANCEL: NORMAL");
}

TEST (BlockDiagram, TapeBoxNamesTheHeadsInUse)
{
    const std::pair<float, const char*> cases[] {
        { 1.0f, "ECHO TAPE\nTESTINE 1" },
        { 4.0f, "ECHO TAPE\nTESTINE 2+3" },
        { 10.0f, "ECHO TAPE\nTESTINE 1+3" },
        { 11.0f, "ECHO TAPE\nTESTINE 1+2+3" },
        { 12.0f, "ECHO\nTAPE -" },
    };

    for (const auto& [mode, label] : cases)
    {
        auto values = micIntoModeFour();
        values.mode = mode;
        EXPECT_EQ (keloui::tapeBoxLabel (diagramOf (values)), juce::String (label)) << mode;
    }
}

TEST (BlockDiagram, SelectedInputRowCarriesThePreamp)
{
    const float rows[] { 538.0f, 620.0f, 702.0f };

    for (int input = 0; input < 3; ++input)
    {
        auto values = micIntoModeFour();
        values.input = (float) input;
        // The boxes are kept in a variable because preamp is an iterator into them. The assertion
        // below has to end the test when the label is missing, since end() must not be
        // dereferenced.
        const auto boxes = keloui::diagramBoxes (diagramOf (values));
        const auto preamp = std::find_if (boxes.begin(), boxes.end(), [] (auto& b) { return b.label == "MIC AMP"; });

        ASSERT_NE (preamp, boxes.end());
        EXPECT_EQ (preamp->area, juce::Rectangle<float> (96.0f, rows[input], 62.0f, 22.0f)) << input;
    }
}

TEST (BlockDiagram, DryPathIsStrokedInItsState)
{
    // A point on the dry path's long vertical run, below every box.
    const auto sample = [] (const keloui::PanelValues& values)
    {
        return paintPanel (diagramOf (values)).getPixelAt (127, 730);
    };

    auto fromPa = micIntoModeFour();
    fromPa.input = 1.0f;

    // A lit stroke is strong in red and an unlit one is dark, so the red channel is enough to tell
    // them apart. The P.A. input is the case whose dry path is excluded.
    EXPECT_GT (sample (micIntoModeFour()).getRed(), 150);
    EXPECT_LT (sample (fromPa).getRed(), 80);
}

TEST (BlockDiagram, MonoBusDropsTheSecondOutput)
{
    auto mono = micIntoModeFour();
    mono.channelCount = 1;
    mono.stereoMode = 1.0f;
    const auto monoInfo = diagramOf (mono);
    const auto stereoInfo = diagramOf (micIntoModeFour());

    // The checks rely on the order of the boxes: the input row comes first and the second output
    // last. On a mono bus that last box stays in the list, unlit and labelled "-", while its link
    // is left out.
    const auto monoBoxes = keloui::diagramBoxes (monoInfo);
    EXPECT_EQ (monoBoxes[0].label, "MIC");
    EXPECT_EQ (monoBoxes.back().label, "-");
    EXPECT_FALSE (monoBoxes.back().active);
    EXPECT_EQ (keloui::diagramLinks (monoInfo).size() + 1, keloui::diagramLinks (stereoInfo).size());

    // The elbow down to the second output box, and the stereo title of its card.
    const juce::Rectangle<int> secondOutputLink { 383, 640, 4, 6 };
    const juce::Rectangle<int> stereoTitle { 452, 556, 120, 16 };
    const auto monoImage = paintPanel (monoInfo);
    const auto stereoImage = paintPanel (stereoInfo);

    // The stereo image is the control. It proves that each rectangle covers the place where the
    // link or the title is drawn, so a count of 0 in mono means the shape is gone and not that the
    // rectangle is misplaced.
    EXPECT_EQ (pixelsOtherThan (monoImage, secondOutputLink, juce::Colour (0xFF121418)), 0);
    EXPECT_GT (pixelsOtherThan (stereoImage, secondOutputLink, juce::Colour (0xFF121418)), 0);
    EXPECT_EQ (pixelsOtherThan (monoImage, stereoTitle, keloui::kDarkCard), 0);
    EXPECT_GT (pixelsOtherThan (stereoImage, stereoTitle, keloui::kDarkCard), 0);
}

TEST (LowerPanel, TempoSyncLightsADotBesideTheLfoRate)
{
    auto values = micIntoModeFour();
    // Checking the bare card first shows that nothing else colours this pixel, so the amber below
    // can be put down to tempoSync.
    EXPECT_EQ (paintPanel (diagramOf (values)).getPixelAt (729, 564), keloui::kDarkCard);

    values.tempoSync = 1.0f;
    EXPECT_EQ (paintPanel (diagramOf (values)).getPixelAt (729, 564), juce::Colour (0xFFF2A541));
}

TEST (LowerPanel, DiagramChangesStayInsideItsRepaintArea)
{
    auto off = micIntoModeFour();
    off.power = 0.0f;
    off.channelCount = 1;
    auto busy = micIntoModeFour();
    busy.input = 2.0f;
    busy.instEcho = 1.0f;
    busy.mode = 11.0f;
    busy.stereoMode = 1.0f;

    const auto paintDiagram = [] (const keloui::PanelValues& values)
    {
        juce::Image image (juce::Image::ARGB, 980, 788, true);
        juce::Graphics g (image);
        keloui::paintBlockDiagram (g, diagramOf (values));
        return image;
    };

    // The two settings differ in power, bus, input, mode and stereo mode, so many parts of the
    // diagram change between them. A pixel that changed outside diagramArea would stay stale if
    // that area alone were repainted. The assertion in the loop stops at the first such pixel, and
    // anyChange keeps two identical images from passing.
    const auto a = paintDiagram (off);
    const auto b = paintDiagram (busy);
    bool anyChange = false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                anyChange = true;
                ASSERT_TRUE (keloui::layout::diagramArea.contains (juce::Point<int> (x, y))) << x << ", " << y;
            }

    EXPECT_TRUE (anyChange);
}

namespace
{
    // A configuration of the panel for the paint tests: input, mode, bus.
    struct Setting
    {
        int input;
        int mode;
        int channels;
        bool dual;
        bool instEcho;
        bool echoOn;
    };

    // Crosses 3 inputs, 6 modes, 3 buses and both instrument settings, 108 in all, and adds two
    // with the echo cancelled. bus 0 is mono, 1 is stereo single and 2 is stereo dual, so dual is
    // not paired with one channel.
    std::vector<Setting> manySettings()
    {
        std::vector<Setting> settings;

        for (int input = 0; input < 3; ++input)
            for (int mode : { 1, 4, 5, 8, 11, 12 })
                for (int bus = 0; bus < 3; ++bus)
                    for (bool instEcho : { false, true })
                        settings.push_back ({ input, mode, bus == 0 ? 1 : 2, bus == 2, instEcho, true });

        settings.push_back ({ 0, 4, 2, false, false, false });
        settings.push_back ({ 2, 11, 2, true, true, false });
        return settings;
    }

    keloui::DiagramInfo diagramFor (const Setting& s)
    {
        auto values = micIntoModeFour();
        values.input = (float) s.input;
        values.mode = (float) s.mode;
        values.channelCount = s.channels;
        values.stereoMode = s.dual ? 1.0f : 0.0f;
        values.instEcho = s.instEcho ? 1.0f : 0.0f;
        values.echoOn = s.echoOn ? 1.0f : 0.0f;
        return diagramOf (values);
    }

    juce::String describe (const Setting& s)
    {
        return "input " + juce::String (s.input) + ", mode " + juce::String (s.mode) + ", " + juce::String (s.channels)
               + (s.dual ? " dual" : "") + (s.instEcho ? ", inst echo" : "") + (s.echoOn ? "" : ", echo cancel");
    }

    // The diagram alone, magnified so that its thin lines cover whole pixels.
    constexpr float kDiagramZoom = 4.0f;

    juce::Image paintDiagramMagnified (const keloui::DiagramInfo& info)
    {
        const auto area = keloui::layout::diagramCard;
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) area.getWidth() * kDiagramZoom),
                           juce::roundToInt ((float) area.getHeight() * kDiagramZoom), true);
        juce::Graphics g (image);
        // The card's corner moves to the origin first and the result is then scaled, so a design
        // point lands on (point - corner) * 4. diagramPixel repeats this sum and has to change
        // with it.
        g.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY())
                            .scaled (kDiagramZoom));
        keloui::paintBlockDiagram (g, info);
        return image;
    }

    // Maps a design point to the magnified pixel that covers it: 10.3 units right of the card's
    // edge gives 41.2 and so column 41.
    juce::Colour diagramPixel (const juce::Image& image, juce::Point<float> design)
    {
        const auto origin = keloui::layout::diagramCard.getPosition().toFloat();
        const auto p = (design - origin) * kDiagramZoom;
        return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
    }

    // Bright text: the label of a lit box or a card title, never an outline, a fill or the amber.
    bool isBrightInk (juce::Colour c)
    {
        // Requiring all three channels is what shuts out the amber: 0xFFF2A541 has plenty of red
        // but a blue of 65.
        return c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() > 150;
    }
}

TEST (BlockDiagram, ActivePathsAreAmberAlongTheirWholeLength)
{
    for (const auto& setting : manySettings())
    {
        const auto info = diagramFor (setting);
        const auto image = paintDiagramMagnified (info);

        for (const auto& link : keloui::diagramLinks (info))
        {
            if (! link.active)
                continue;

            // The elbow a -> (m, a.y) -> (m, b.y) -> b, walked a quarter unit at a time.
            const auto middleX = (link.a.x + link.b.x) / 2.0f;
            const juce::Point<float> corners[] { link.a, { middleX, link.a.y }, { middleX, link.b.y }, link.b };
            int greyed = 0;

            // Walking the whole elbow catches an unlit link painted over a stretch it shares with
            // a lit one, which a look at the ends could miss. A straight link has a middle leg of
            // no length, and the <= below still samples its single point.
            for (int leg = 0; leg < 3; ++leg)
            {
                const juce::Line<float> segment (corners[leg], corners[leg + 1]);

                for (float d = 0.0f; d <= segment.getLength(); d += 0.25f)
                    if (! nearlyEqual (diagramPixel (image, segment.getPointAlongLine (d)), keloui::kDiagramOnLine))
                        ++greyed;
            }

            EXPECT_EQ (greyed, 0) << describe (setting) << ": link " << link.a.toString() << " -> " << link.b.toString();
        }
    }
}

TEST (BlockDiagram, LabelsFitTheirBoxesOnOneRowPerLine)
{
    for (const auto& setting : manySettings())
    {
        const auto info = diagramFor (setting);
        const auto image = paintDiagramMagnified (info);

        for (const auto& box : keloui::diagramBoxes (info))
        {
            // Unlit boxes are skipped because isBrightInk is meant for the labels of lit ones.
            if (! box.active)
                continue;

            // Every pixel of the label's ink, in design units.
            juce::Rectangle<float> ink;
            bool any = false;
            // The search reaches 3 units past the box, so ink that spills over the edge is found
            // and then fails the containment check. Its steps of 0.25 units are one magnified
            // pixel each.
            const auto scan = box.area.expanded (3.0f);

            for (float y = scan.getY(); y < scan.getBottom(); y += 1.0f / kDiagramZoom)
                for (float x = scan.getX(); x < scan.getRight(); x += 1.0f / kDiagramZoom)
                    if (isBrightInk (diagramPixel (image, { x, y })))
                    {
                        const juce::Rectangle<float> spot (x, y, 1.0f / kDiagramZoom, 1.0f / kDiagramZoom);
                        ink = any ? ink.getUnion (spot) : spot;
                        any = true;
                    }

            // "ECHO TAPE\nTESTINE 2+3" counts as two lines and may be 18 units high, while a
            // one-line label that wraps goes over its 9.
            const auto lines = juce::StringArray::fromLines (box.label).size();
            ASSERT_TRUE (any) << describe (setting) << ": " << box.label;
            EXPECT_TRUE (box.area.reduced (1.5f).contains (ink)) << describe (setting) << ": " << box.label << " inked "
                                                                 << ink.toString();
            // A row of the 9-unit font per line of the label, none wrapped into another.
            EXPECT_LE (ink.getHeight(), 9.0f * (float) lines) << describe (setting) << ": " << box.label;
        }
    }
}

TEST (BlockDiagram, BoxesStayOffTheEdgeOfTheGround)
{
    // Taking 3 units off each side makes a box fail when it merely comes close to the edge, not
    // just when it crosses it.
    const auto ground = keloui::layout::diagramGround.toFloat().reduced (3.0f);

    for (const auto& setting : manySettings())
        for (const auto& box : keloui::diagramBoxes (diagramFor (setting)))
            EXPECT_TRUE (ground.contains (box.area)) << describe (setting) << ": " << box.label;
}

TEST (LowerPanel, CardTitlesStayInsideTheirCards)
{
    auto values = micIntoModeFour();
    values.tempoSync = 1.0f;
    const auto image = paintPanel (diagramOf (values));

    namespace layout = keloui::layout;

    for (const auto& card : { layout::diagramCard, layout::rateCard, layout::lfoCard, layout::tapeCard, layout::filterCard })
    {
        // The card's rim, three units deep, holds its outline and nothing of a title.
        int titleInk = 0;

        // The loops cover the whole card and skip what lies inside the reduced rectangle. In a
        // card of 100 by 50, the inner 94 by 44 would be left out and the rim around it tested.
        for (int y = card.getY(); y < card.getBottom(); ++y)
            for (int x = card.getX(); x < card.getRight(); ++x)
                if (! card.reduced (3).contains (x, y))
                    titleInk += isBrightInk (image.getPixelAt (x, y)) ? 1 : 0;

        EXPECT_EQ (titleInk, 0) << card.toString();
    }
}

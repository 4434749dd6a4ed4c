/*
 * Paints the header strip and faceplate into an off-screen image and checks the result by reading
 * pixels back. plainInfo supplies a fixed state, a test may change some fields, and paintBasicView
 * turns it into an image that the pixel helpers compare, search or count. Repaint tests paint two
 * states and require the box round all differences to lie inside one layout rectangle. Other tests
 * check text formatting, the embedded logo's bytes and lookup names, and the spacing of layout
 * rectangles without painting the plate.
 */
#include "skin/Faceplate.h"
#include "skin/KeloLook.h"
#include "skin/Layout.h"
#include "skin/Palette.h"

#include "KeloLogoData.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    juce::Image paintBasicView (const keloui::FaceplateInfo& info)
    {
        juce::Image image (juce::Image::ARGB, 980, 474, true);
        juce::Graphics g (image);
        keloui::paintHeaderStrip (g);
        keloui::paintFaceplate (g, info);
        return image;
    }

    // Leaves the logo unset, so paintings made from it show the fallback name unless a test
    // assigns a logo.
    keloui::FaceplateInfo plainInfo (bool aged = false)
    {
        keloui::FaceplateInfo info;
        info.aged = aged;
        info.modeValue = 4.0;
        info.repeatMs = 240.0f;
        info.tapeSpeed = 1.0f;
        return info;
    }

    juce::Image logoFromResource()
    {
        int size = 0;
        // getNamedResource writes the byte count into size, so it has to run before loadFrom reads
        // it. A failed decode gives a null image, which callers check with isValid.
        const auto* data = KeloLogoData::getNamedResource ("studio_logo_png", size);
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 1)
    {
        // The channels are promoted to int before subtracting, so a darker first colour gives a
        // negative difference instead of wrapping.
        return std::abs (a.getRed() - b.getRed()) <= tolerance
            && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance
            && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }

    // Every pixel that differs between two paintings, as one bounding box.
    juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
    {
        juce::Rectangle<int> area;
        bool any = false;

        // Compares exactly, with no tolerance, over the bounds of the first image, so both should
        // have the same size. Differences at (3, 5) and (10, 2) alone give x 3, y 2, width 8,
        // height 4.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                {
                    const juce::Rectangle<int> pixel (x, y, 1, 1);
                    area = any ? area.getUnion (pixel) : pixel;
                    any = true;
                }

        return area;
    }

    // The most strongly inked pixel of an area, judged by its red channel over the ground.
    juce::Colour brightestPixel (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Starts as transparent black. An area with no red in it returns that colour, which both
        // looksAmber and looksCream reject, so missing ink cannot pass as either.
        juce::Colour best;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getRed() > best.getRed())
                    best = image.getPixelAt (x, y);

        return best;
    }

    // Amber ink keeps far more red than blue; the cream legend keeps nearly as much of both.
    bool looksAmber (juce::Colour c) { return c.getRed() - c.getBlue() > 60; }
    // The floor of 90 matters because a dark neutral ground also has nearly equal red and blue and
    // would otherwise count as ink.
    bool looksCream (juce::Colour c) { return c.getRed() > 90 && c.getRed() - c.getBlue() < 40; }

    int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> test)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += test (image.getPixelAt (x, y)) ? 1 : 0;

        return count;
    }

    // Bands where the faceplate itself prints nothing and its gradients run only vertically.
    const juce::Rectangle<int> kPlateBorderBand { 60, 62, 860, 22 };   // above the inner panel
    const juce::Rectangle<int> kInnerPanelBand { 48, 131, 884, 6 };    // under the title bar

    // Pixels that differ from the first pixel of their row.
    int unevenPixels (const juce::Image& image, juce::Rectangle<int> band)
    {
        int uneven = 0;

        for (int y = band.getY(); y < band.getBottom(); ++y)
        {
            // Each row has its own reference, so a vertical gradient counts as even. If a mark
            // covers the first pixel, the unmarked rest of the row is counted instead, so the
            // total tells whether there is wear, not how much.
            const auto first = image.getPixelAt (band.getX(), y);

            for (int x = band.getX(); x < band.getRight(); ++x)
                uneven += sameColour (image.getPixelAt (x, y), first) ? 0 : 1;
        }

        return uneven;
    }
}

TEST (TapeWindow, ShowsTheSyncedNoteOrTheRepeatTime)
{
    struct Case { const char* syncNote; float repeatMs; const char* expected; };
    // A note wins over the time: the 500 ms beside each note must not appear. Times keep at most
    // three decimals and drop trailing zeros, so 123.4567 becomes 123.457 and 120 stays 120.
    const Case cases[] {
        { "1/4", 500.0f, "1/4" },
        { "1/2", 500.0f, "1/2" },
        { "1/32", 500.0f, "1/32" },
        { "", 120.0f, "120 ms" },
        { "", 123.4567f, "123.457 ms" },
        { "", 62.5f, "62.5 ms" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (keloui::tapeReadoutText (c.syncNote, c.repeatMs), juce::String (c.expected))
            << "note " << c.syncNote << ", " << c.repeatMs << " ms";
}

TEST (TapeWindow, ShowsTheSpeedWithTwoDecimals)
{
    EXPECT_EQ (keloui::tapeSpeedText (1.0f), "x1.00 SPEED");
    EXPECT_EQ (keloui::tapeSpeedText (0.5f), "x0.50 SPEED");
    EXPECT_EQ (keloui::tapeSpeedText (1.8f), "x1.80 SPEED");
    EXPECT_EQ (keloui::tapeSpeedText (0.0f), "x0.00 SPEED");
}

TEST (TapeWindow, LiveReadoutsRepaintOnlyInsideTheWindow)
{
    auto before = plainInfo();
    auto after = plainInfo();
    after.syncNote = "1/4";
    after.repeatMs = 123.4567f;
    after.tapeSpeed = 0.5f;

    const auto changed = differingArea (paintBasicView (before), paintBasicView (after));

    // An empty difference would mean the new readouts were not drawn at all, so that is ruled out
    // before their position is judged.
    ASSERT_FALSE (changed.isEmpty());
    EXPECT_TRUE (keloui::layout::tapeWindow.contains (changed)) << changed.toString();
}

TEST (ModeSelector, LightsOnlyTheSelectedPosition)
{
    // Covers both ends of the range, a middle position and a value between positions: 3.6 rounds
    // to 4, so it must light the same position as 4.0.
    for (double knob : { 4.0, 12.0, 1.0, 3.6 })
    {
        auto info = plainInfo();
        info.modeValue = knob;
        const auto image = paintBasicView (info);
        const auto lit = juce::roundToInt (knob);

        for (int mode = 1; mode <= 12; ++mode)
        {
            const auto dot = keloui::modeDotCentre (mode);
            // The cast picks the pixel that holds the dot's centre. It is compared exactly below,
            // so the dot has to cover that pixel fully, with no blended edge.
            const auto dotColour = image.getPixelAt ((int) dot.x, (int) dot.y);
            const auto centre = keloui::modeNumberCentre (mode).toInt();
            const auto label = mode < 12 ? juce::Rectangle<int> (centre.x - 10, centre.y - 7, 20, 14)
                                         : juce::Rectangle<int> (centre.x - 24, centre.y - 11, 48, 22);
            // Glyph edges blend with the ground, so the strongest pixel is used to judge the
            // colour of the ink.
            const auto ink = brightestPixel (image, label);

            if (mode == lit)
            {
                EXPECT_EQ (dotColour, keloui::palette (false).accent) << "knob " << knob << ", dot " << mode;
                EXPECT_TRUE (looksAmber (ink)) << "knob " << knob << ", number " << mode << ": " << ink.toString();
            }
            else
            {
                EXPECT_EQ (dotColour, keloui::palette (false).legend) << "knob " << knob << ", dot " << mode;
                EXPECT_TRUE (looksCream (ink)) << "knob " << knob << ", number " << mode << ": " << ink.toString();
            }
        }
    }
}

TEST (ModeSelector, TurningTheKnobRepaintsOnlyTheSurround)
{
    auto before = plainInfo();
    auto after = plainInfo();
    // Going from one end to the other changes the marks of both positions, so the box of
    // differences has to span them both.
    before.modeValue = 1.0;
    after.modeValue = 12.0;

    const auto changed = differingArea (paintBasicView (before), paintBasicView (after));

    ASSERT_FALSE (changed.isEmpty());
    EXPECT_TRUE (keloui::layout::modePlate.contains (changed)) << changed.toString();
}

TEST (StudioLogo, FillsTheRightOfTheTitleBar)
{
    auto info = plainInfo();
    info.logo = logoFromResource();
    ASSERT_TRUE (info.logo.isValid());

    const auto image = paintBasicView (info);
    const auto box = keloui::layout::logoBox.toNearestInt();

    // About 108 units wide, right edge at 906: ink starts left of 810, none left of 795.
    EXPECT_GT (countPixels (image, { 797, box.getY(), 13, box.getHeight() }, looksCream), 0);
    // These columns run from 716 to 793, so they stop short of the logo's start near 906 - 108 =
    // 798.
    EXPECT_EQ (countPixels (image, { 716, box.getY(), 78, box.getHeight() }, looksCream), 0);
    // Amber ink tells the bitmap from the fallback name, which is printed without any.
    EXPECT_GT (countPixels (image, box, looksAmber), 0);
}

TEST (StudioLogo, UndecodableImageFallsBackToTheStudioName)
{
    const auto image = paintBasicView (plainInfo());
    const auto box = keloui::layout::logoBox.toNearestInt();

    // "CORVANE" hugs the right edge of the box in the legend colour.
    EXPECT_GT (countPixels (image, box.withLeft (850), looksCream), 20);
    // withLeft keeps the right edge and withRight keeps the left one, so the two strips are
    // opposite ends of the box, with the columns from 820 to 849 left unchecked.
    EXPECT_EQ (countPixels (image, box.withRight (820), looksCream), 0);
    EXPECT_EQ (countPixels (image, box, looksAmber), 0);
}

TEST (Wear, PristinePlateIsCleanAndAgedPlateIsWorn)
{
    const auto pristine = paintBasicView (plainInfo (false));
    const auto aged = paintBasicView (plainInfo (true));

    EXPECT_EQ (unevenPixels (pristine, kPlateBorderBand), 0);
    EXPECT_EQ (unevenPixels (pristine, kInnerPanelBand), 0);
    EXPECT_GT (unevenPixels (aged, kPlateBorderBand), 0);
    EXPECT_GT (unevenPixels (aged, kInnerPanelBand), 0);
}

TEST (Wear, AgedPlateLooksTheSameOnEveryRepaint)
{
    // Each call paints a new image from scratch, so wear drawn from a changing random source would
    // show up as differences.
    const auto first = paintBasicView (plainInfo (true));
    const auto second = paintBasicView (plainInfo (true));

    EXPECT_TRUE (differingArea (first, second).isEmpty());
}

TEST (Wear, AgedSchemeRecoloursThePlate)
{
    // The middle of the mode plate takes the scheme's plate colour.
    const auto pristine = paintBasicView (plainInfo (false)).getPixelAt (446, 200);
    const auto aged = paintBasicView (plainInfo (true)).getPixelAt (446, 200);

    EXPECT_GT (aged.getRed(), pristine.getRed() + 20);
}

TEST (LogoResource, IsFoundOnlyByItsResourceName)
{
    // Three steps up from this source file lead past tests/skin and tests to the project root, so
    // the source tree must be present where the test runs.
    const auto logoFile = juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory()
                              .getChildFile ("resources/studio_logo.png");
    ASSERT_TRUE (logoFile.existsAsFile());

    int size = -1;
    const auto* data = KeloLogoData::getNamedResource ("studio_logo_png", size);
    ASSERT_NE (data, nullptr);
    EXPECT_EQ ((juce::int64) size, logoFile.getSize());

    juce::MemoryBlock onDisk;
    ASSERT_TRUE (logoFile.loadFileAsData (onDisk));
    EXPECT_EQ (onDisk, juce::MemoryBlock (data, (size_t) size));

    for (const char* wrongName : { "studio_logo.png", "", "STUDIO_LOGO_PNG" })
    {
        // Reset before each lookup, so the 0 checked below must have been written by the failed
        // call itself.
        size = -1;
        EXPECT_EQ (KeloLogoData::getNamedResource (wrongName, size), nullptr) << wrongName;
        EXPECT_EQ (size, 0) << wrongName;
    }

    size = -1;
    EXPECT_EQ (KeloLogoData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (LogoResource, ListsOneResourceWithItsOriginalFileName)
{
    ASSERT_EQ (KeloLogoData::namedResourceListSize, 1);
    EXPECT_STREQ (KeloLogoData::namedResourceList[0], "studio_logo_png");
    EXPECT_STREQ (KeloLogoData::getNamedResourceOriginalFilename ("studio_logo_png"), "studio_logo.png");
    // The lookup is keyed by resource name only; a file name is no key and gives null.
    EXPECT_EQ (KeloLogoData::getNamedResourceOriginalFilename ("studio_logo.png"), nullptr);
}

TEST (LogoResource, DecodesToTheLogoSizeWithAlpha)
{
    const auto logo = logoFromResource();

    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getWidth(), 963);
    EXPECT_EQ (logo.getHeight(), 232);
    EXPECT_TRUE (logo.hasAlphaChannel());
    // Transparent ground: the corners carry no ink.
    EXPECT_EQ (logo.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (logo.getPixelAt (962, 231).getAlpha(), 0);
}

TEST (KnobLegends, EndAboveTheReachOfTheirKnobsScale)
{
    namespace layout = keloui::layout;

    const struct
    {
        const char* name;
        juce::Rectangle<int> knob, legend;
    } legends[] {
        { "MIC VOLUME", layout::micVolKnob, layout::micVolLegend },
        { "FROM P.A. VOLUME", layout::paVolKnob, layout::paVolLegend },
        { "INSTRUMENT VOLUME", layout::instVolKnob, layout::instVolLegend },
        { "BASS", layout::bassKnob, layout::bassLegend },
        { "TREBLE", layout::trebleKnob, layout::trebleLegend },
        { "REVERB VOLUME", layout::reverbVolKnob, layout::reverbVolLegend },
        { "REPEAT RATE", layout::repeatRateKnob, layout::repeatRateLegend },
        { "INTENSITY", layout::intensityKnob, layout::intensityLegend },
        { "ECHO VOLUME", layout::echoVolKnob, layout::echoVolLegend },
    };

    for (const auto& l : legends)
    {
        // The scale's ticks lie on a circle round the knob's centre; the legend's box keeps out of it.
        const auto centre = l.knob.toFloat().getCentre();
        const auto reach = keloui::KeloLook::classicScaleRadius ((float) l.knob.getWidth());
        const auto box = l.legend.toFloat();
        // Clamping the centre into the box gives the box's closest point to it. For a centre of
        // (100, 100) and a box spanning x 60 to 140 and y 40 to 55, that is (100, 55) at distance
        // 45, which passes for a reach of up to 45.
        const juce::Point<float> nearest (juce::jlimit (box.getX(), box.getRight(), centre.x),
                                          juce::jlimit (box.getY(), box.getBottom(), centre.y));

        EXPECT_GE (nearest.getDistanceFrom (centre), reach) << l.name << " " << l.legend.toString();
        // Centred over its knob, so it reads as the knob's name.
        EXPECT_EQ (l.legend.getCentreX(), l.knob.getCentreX()) << l.name;
    }
}

TEST (PilotLamp, SitsInsideTheEchoPlateClearOfItsBorderLine)
{
    // The lamp's socket fills its box shrunk by 2; the plate's outline is a one-unit line
    // along the plate's top edge.
    const auto socket = keloui::layout::powerLamp.toFloat().reduced (2.0f);
    const auto plate = keloui::layout::echoPlate.toFloat();

    // Shrinking the plate by one unit keeps the socket off the border on all four sides; the next
    // check is stricter along the top.
    EXPECT_TRUE (plate.reduced (1.0f).contains (socket));
    // The outline takes the first unit below the plate's top edge, and the extra 0.5 leaves a gap
    // so the socket does not touch it.
    EXPECT_GE (socket.getY(), plate.getY() + 1.0f + 0.5f);
}

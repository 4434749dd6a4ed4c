/*
 * Checks the skin's colours and fonts against literal values, and its wave icons through the
 * pixels they leave. The icon tests draw into a small transparent image with waveImage, then
 * either find the stroke's height in chosen columns with strokeRowAt or compare whole images with
 * sameImage. Rows count downwards, so a high point of a wave has a small row number.
 */
#include "SkinTestHelpers.h"

#include "skin/Palette.h"

#include <vector>

using namespace skintest;

namespace
{
std::vector<juce::Colour> fieldsOf (const keloui::Palette& p)
{
    // The order here fixes the index a failed check prints: "field 8" is accent. A colour left out
    // of this list escapes the opacity and ageing checks.
    return { p.panelBottom, p.panelTop, p.insetBottom, p.insetTop, p.plate, p.plateEdge,
             p.legend, p.legendDim, p.accent, p.pointer, p.chrome };
}

juce::Image waveImage (int wave)
{
    // The last argument clears the image to full transparency, so alpha found later comes from the
    // icon's stroke.
    juce::Image image (juce::Image::ARGB, 60, 40, true);
    juce::Graphics g (image);
    keloui::drawWaveIcon (g, { 0.0f, 0.0f, 60.0f, 40.0f }, wave, juce::Colours::white);
    return image;
}

// The row of the most opaque pixel in a column: where the stroke crosses it.
int strokeRowAt (const juce::Image& image, int x)
{
    int best = -1;
    // Starting at 0 with a strict comparison gives -1 for a blank column, and the topmost row
    // among equally opaque ones.
    int bestAlpha = 0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        if (image.getPixelAt (x, y).getAlpha() > bestAlpha)
        {
            bestAlpha = image.getPixelAt (x, y).getAlpha();
            best = y;
        }
    }

    return best;
}
}

TEST (Palette, AccentIsAmberInBothSchemesButWornWhenAged)
{
    EXPECT_EQ (keloui::palette (false).accent, juce::Colour (0xFFF2A541));
    EXPECT_EQ (keloui::palette (true).accent, juce::Colour (0xFFD99A45));
}

TEST (Palette, EveryColourIsOpaqueAndTheAgedSchemeChangesEachOne)
{
    const auto pristine = fieldsOf (keloui::palette (false));
    const auto aged = fieldsOf (keloui::palette (true));

    for (size_t i = 0; i < pristine.size(); ++i)
    {
        EXPECT_TRUE (pristine[i].isOpaque()) << "field " << i;
        EXPECT_TRUE (aged[i].isOpaque()) << "field " << i;
        EXPECT_NE (pristine[i], aged[i]) << "field " << i;
    }

    EXPECT_EQ (keloui::palette (false).panelTop, juce::Colour (0xFF26282B));
    EXPECT_EQ (keloui::palette (true).chrome, juce::Colour (0xFFB3ADA2));
}

TEST (Palette, DarkColoursOfTheModernParts)
{
    EXPECT_EQ (keloui::kDarkBg, juce::Colour (0xFF15171A));
    EXPECT_EQ (keloui::kDarkCard, juce::Colour (0xFF1F2227));
    EXPECT_EQ (keloui::kDarkLine, juce::Colour (0xFF353A42));
    EXPECT_EQ (keloui::kDarkText, juce::Colour (0xFFD9DDE3));
}

TEST (Fonts, HeightStyleAndKerningAsAsked)
{
    const auto plain = keloui::font (14.0f, false, 0.0f);
    EXPECT_FLOAT_EQ (plain.getHeight(), 14.0f);
    EXPECT_FALSE (plain.isBold());
    EXPECT_FLOAT_EQ (plain.getExtraKerningFactor(), 0.0f);

    const auto spaced = keloui::font (9.5f, true, 0.06f);
    EXPECT_FLOAT_EQ (spaced.getHeight(), 9.5f);
    EXPECT_TRUE (spaced.isBold());
    EXPECT_FLOAT_EQ (spaced.getExtraKerningFactor(), 0.06f);
}

TEST (WaveIcon, FallingSawStartsHighAndDropsTwice)
{
    // Each ramp is 24 wide: columns 8 and 32 lie 2 past a start, 28 and 52 lie 2 before an end.
    const auto image = waveImage (3);
    // Span 6..54; the ramps restart at the middle.
    EXPECT_LT (strokeRowAt (image, 8), 14);
    EXPECT_GT (strokeRowAt (image, 28), 26);
    EXPECT_LT (strokeRowAt (image, 32), 14);
    EXPECT_GT (strokeRowAt (image, 52), 26);
}

TEST (WaveIcon, SineRisesFirstAndUnknownIndicesDrawASine)
{
    // One period fills the 48 units from 6, so its quarters fall at 6 + 12 = 18 and 6 + 36 = 42.
    const auto sine = waveImage (0);
    EXPECT_LT (strokeRowAt (sine, 18), 12);   // quarter period: the crest
    EXPECT_GT (strokeRowAt (sine, 42), 28);   // three quarters: the trough

    EXPECT_TRUE (sameImage (waveImage (9), sine));
    EXPECT_TRUE (sameImage (waveImage (-1), sine));
}

TEST (WaveIcon, EachWaveformLooksDifferent)
{
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b)
            EXPECT_FALSE (sameImage (waveImage (a), waveImage (b))) << a << " vs " << b;
}

TEST (WaveIcon, SquareSitsOnTheTopThenTheBottomLine)
{
    const auto image = waveImage (4);
    // 0.28 * 40 = 11.2 is cut to 11, giving rows 9 and 31. The tolerance of 1 covers a line that
    // straddles two pixel rows.
    const auto top = 20 - (int) (0.28f * 40.0f);
    const auto bottom = 20 + (int) (0.28f * 40.0f);
    EXPECT_NEAR (strokeRowAt (image, 16), top, 1);
    EXPECT_NEAR (strokeRowAt (image, 24), bottom, 1);
}

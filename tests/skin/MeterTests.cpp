/*
 * Paints the VU meter, the lamp and the header meter without a window and compares pixels with
 * positions and colours worked out from their geometry. For the VU meter, needleAngle is first
 * checked against a table and then reused to find where the needle must and must not appear. The
 * lamp is read in the coordinates of its 22 x 22 box, although its component is larger to leave
 * room for the glow. Header meter tests set four levels, paint once and probe above and below the
 * expected fill heights.
 */
#include "SkinTestHelpers.h"

#include "skin/HeaderMeter.h"
#include "skin/KeloLook.h"
#include "skin/Lamp.h"
#include "skin/VUMeter.h"

using namespace skintest;

namespace
{
const juce::Colour kEmptyBar (0xFF0D0F12);
const juce::Colour kGreen (0xFF59C27A);
const juce::Colour kAmber (0xFFF2A541);
const juce::Colour kRed (0xFFF04A3A);
const juce::Colour kNeedle (0xFF111111);

// 170 x 74 like the faceplate's meter: face 162 x 66, pivot (85, 106.3), scale radius 77.88.
constexpr float kVuScale = 4.0f;
// The pivot lies below the 74-unit component, so the needle is visible only where it crosses the
// face.
const juce::Point<float> kPivot (85.0f, 4.0f + 1.55f * 66.0f);
constexpr float kScaleRadius = 1.18f * 66.0f;

// Builds a new meter for each call, so no state carries over. The look is passed as a plain
// pointer and has to stay alive until painting is done.
juce::Image paintVu (float db, float brightness = 1.0f, const keloui::KeloLook* look = nullptr)
{
    keloui::VUMeter vu;
    vu.setSize (170, 74);
    vu.db = db;
    vu.brightness = brightness;
    vu.look = look;
    return paintMagnified (vu, kVuScale);
}

juce::Colour needleSpot (const juce::Image& image, float angle)
{
    // Eighty percent of the scale radius, about 62.3 units, stays short of the arc yet inside the
    // face even at the stops, where the spot is near y = 64 and the face ends at 70.
    return pixelAt (image, kVuScale, polar (kPivot, angle, 0.8f * kScaleRadius));
}
}

TEST (VUMeter, NeedleAngleAtTheScaleMarks)
{
    struct Case
    {
        float db;
        float angle;
    };

    // The angles are linear in amplitude, 10^(dB/20), from -0.78 at -20 dB to 0.78 at +3 dB. For 0
    // dB, (1 - 0.1) / (1.4125 - 0.1) = 0.6857, and 0.6857 * 1.56 - 0.78 = 0.2897. The stops lie 6
    // percent past the ends; -40 dB would give about -0.887 and is held at -0.8268.
    const Case cases[] {
        { -20.0f, -0.78f }, { -10.0f, -0.52301f }, { -7.0f, -0.36795f }, { -5.0f, -0.23049f },
        { -3.0f, -0.05743f }, { -2.0f, 0.04524f }, { -1.0f, 0.16043f }, { 0.0f, 0.28968f },
        { 1.0f, 0.43471f }, { 2.0f, 0.59743f }, { 3.0f, 0.78f },
        { 6.0f, 0.8268f },     // pinned just past the end of the scale
        { -40.0f, -0.8268f },  // resting at the left stop
        { -100.0f, -0.8268f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (keloui::VUMeter::needleAngle (c.db), c.angle, 1.0e-4f) << c.db << " dB";

    // Just below -20 dB the needle still follows the level, left of the -20 mark.
    EXPECT_LT (keloui::VUMeter::needleAngle (-21.0f), -0.78f);
    EXPECT_GT (keloui::VUMeter::needleAngle (-21.0f), -0.8268f);
}

TEST (VUMeter, NeedleIsDrawnWhereTheLevelPointsAndNowhereElse)
{
    const float levels[] { -40.0f, -20.0f, 0.0f, 3.0f, 6.0f };

    for (auto db : levels)
    {
        const auto image = paintVu (db);

        for (auto other : levels)
        {
            const auto angle = keloui::VUMeter::needleAngle (other);

            const auto apart = std::abs (angle - keloui::VUMeter::needleAngle (db));

            // The closest different positions, such as those for 3 and 6 dB, are 0.0468 apart, so
            // each pair of levels falls into one of the two branches.
            if (apart < 0.01f)
            {
                EXPECT_EQ (needleSpot (image, angle), kNeedle) << db << " dB";
            }
            else if (apart > 0.04f)
            {
                EXPECT_GT (needleSpot (image, angle).getBrightness(), 0.5f) << db << " dB seen at " << other;
            }
        }
    }
}

TEST (VUMeter, FaceDimsWithTheLampAndYellowsWhenAged)
{
    keloui::KeloLook agedLook;
    agedLook.aged = true;

    // Near the bottom of the face the gradient has reached face darkened by 0.25.
    const auto faceAtBottom = [] (const juce::Image& image) { return pixelAt (image, kVuScale, { 85.0f, 69.6f }); };
    // A quarter of the way from the unlit to the lit face: red goes from 58 to 105, where full
    // light would give 246.
    const auto dimFace = juce::Colour (0xFF3A342A).interpolatedWith (juce::Colour (0xFFF6E3B0), 0.25f);

    // At -20 dB the needle leans left and crosses this height near x = 49, so it does not cover
    // the probe at x = 85.
    EXPECT_TRUE (colourNear (faceAtBottom (paintVu (-20.0f)), juce::Colour (0xFFF6E3B0).darker (0.25f), 3));
    EXPECT_TRUE (colourNear (faceAtBottom (paintVu (-20.0f, 1.0f, &agedLook)), juce::Colour (0xFFE9CF96).darker (0.25f), 3));
    EXPECT_TRUE (colourNear (faceAtBottom (paintVu (-20.0f, 0.25f)), dimFace.darker (0.25f), 3));
}

TEST (VUMeter, ScaleTurnsRedAboveZero)
{
    // The needle rests at the left stop, away from both probed angles.
    const auto image = paintVu (-40.0f);
    const auto arcAt = [&image] (float angle) { return pixelAt (image, kVuScale, polar (kPivot, angle, kScaleRadius)); };

    // 0.6 lies near the +2 mark, past 0 dB at 0.29, while -0.4 lies between the -10 and -7 marks.
    const auto red = arcAt (0.6f);
    const auto ink = arcAt (-0.4f);
    EXPECT_GT (red.getRed(), 2 * red.getGreen());
    EXPECT_LT (ink.getBrightness(), 0.4f);
    EXPECT_LT (std::abs (ink.getRed() - ink.getGreen()), 30);
}

// A lamp showing in a 22 x 22 box, as the peak lamp; pixels are given in that box.
struct LampIn22
{
    explicit LampIn22 (float level) { lamp.setBounds (keloui::Lamp::boundsFor ({ 0, 0, 22, 22 })); lamp.level = level; }

    // Adding room turns box coordinates into component coordinates. Each call paints again, so it
    // shows the level at that moment.
    juce::Colour at (int x, int y) { return pixel (paintToImage (lamp), x + room, y + room); }

    static constexpr int room = keloui::Lamp::kGlowRoom;
    keloui::Lamp lamp { juce::Colour (0xFFFF3B2F) };
};

TEST (Lamp, GlowsOnlyAboveFivePercent)
{
    struct Case
    {
        float level;
        int glowAlpha;   // -1: any visible glow
    };

    // The limit of 0.05 itself gives no glow. Above it the expected alpha is 0.35 * level * 255,
    // which is 44.6 at half level and 89.25 at full. At 0.06 it is only about 5, so there the test
    // asks just for a visible glow.
    const Case cases[] { { 0.0f, 0 }, { 0.05f, 0 }, { 0.06f, -1 }, { 0.5f, 45 }, { 1.0f, 89 } };

    for (const auto& c : cases)
    {
        LampIn22 lamp (c.level);

        // Centre (11, 11), lamp radius 9, glow radius 12.6: (11, 0) is glow only.
        const auto alpha = lamp.at (11, 0).getAlpha();

        if (c.glowAlpha < 0)
        {
            EXPECT_GT (alpha, 0) << c.level;
        }
        else
        {
            EXPECT_NEAR (alpha, c.glowAlpha, 2) << c.level;
        }
    }
}

TEST (Lamp, LensIsDarkRedWhenOffAndItsColourWhenLit)
{
    LampIn22 off (0.0f);
    const auto offLens = off.at (11, 11);
    EXPECT_GT (offLens.getRed(), offLens.getGreen() + 20);
    EXPECT_GT (offLens.getRed(), offLens.getBlue() + 20);
    EXPECT_LT (offLens.getBrightness(), 0.4f);

    LampIn22 lit (1.0f);
    EXPECT_GT (lit.at (11, 11).getRed(), 0xD0);
    EXPECT_GT (lit.at (11, 11).getRed(), 2 * lit.at (11, 11).getGreen());

    // Between lens and edge: the black socket under the glow.
    EXPECT_TRUE (colourNear (lit.at (11, 18), juce::Colour (0xFF0A0A0A).overlaidWith (juce::Colour (0xFFFF3B2F).withAlpha (0.35f))));
}

TEST (HeaderMeter, StereoBarsFillFromTheBottomByLevel)
{
    // 58 x 36: bars 26 high; IN bars x 3..13.5 and 15.5..26, OUT bars 32..42.5 and 44.5..55.
    keloui::HeaderMeter meter;
    meter.setSize (58, 36);
    // The order is left and right input, then left and right output.
    meter.levels = { 0.5f, 0.0f, 1.0f, 0.25f };
    const auto image = paintToImage (meter);

    struct Spot
    {
        int x, y;
        bool lit;
    };

    // A level of 0.5 fills from y = 13 down, so y 20 is lit and y 8 is not; 0.25 fills from 19.5,
    // between the probes at 22 and 17. The silent bar is probed near its bottom, where a fill
    // would show first.
    for (const auto& s : { Spot { 7, 20, true }, Spot { 7, 8, false }, Spot { 20, 24, false }, Spot { 36, 1, true },
                           Spot { 49, 22, true }, Spot { 49, 17, false } })
    {
        const auto seen = pixel (image, s.x, s.y);

        if (s.lit)
        {
            EXPECT_GT (channelDistance (seen, kEmptyBar), 60) << s.x << ", " << s.y;
        }
        else
        {
            EXPECT_EQ (seen, kEmptyBar) << s.x << ", " << s.y;
        }
    }
}

TEST (HeaderMeter, BarColourFollowsTheLevelZonesRedOnlyNearFullScale)
{
    // 58 x 36: bars 26 high, so a level l reaches up to y = 26 - 26 l. The scale is -60..+3 dBFS.
    // Painted magnified: the red zone is under three units high.
    constexpr float scale = 4.0f;
    // Maps -60 dB to 0 and +3 dB to 1. The red limit of -3 dB becomes 57/63, which heightOf places
    // at y = 2.48.
    const auto barLevel = [] (float db) { return (db + 60.0f) / 63.0f; };
    const auto heightOf = [&barLevel] (float db) { return 26.0f - 26.0f * barLevel (db); };

    const auto paintBar = [&] (float level)
    {
        keloui::HeaderMeter meter;
        meter.setSize (58, 36);
        meter.levels = { level, 0.0f, 0.0f, 0.0f };
        return paintMagnified (meter, scale);
    };

    struct Case
    {
        const char* name;
        float db;
        juce::Colour top;
    };

    const Case cases[] {
        { "quiet", -40.0f, kGreen },
        { "just below amber", -13.0f, kGreen },
        { "loud but clean", -5.0f, kAmber },
        { "just below red", -4.0f, kAmber },
        { "near full scale", -1.0f, kRed },
        { "full scale", 0.0f, kRed },
    };

    for (const auto& c : cases)
    {
        const auto image = paintBar (barLevel (c.db));
        const auto top = heightOf (c.db);

        // For -1 dB the bar ends at y = 1.65, so this probe at 1.95 is inside the fill and still
        // above the red limit at 2.48.
        EXPECT_TRUE (colourNear (pixelAt (image, scale, { 7.0f, top + 0.3f }), c.top, 6)) << c.name;
        // Zones are fixed by height, so the bottom stays green however high the level; the bar is
        // not recoloured as a whole.
        EXPECT_TRUE (colourNear (pixelAt (image, scale, { 7.0f, 25.5f }), kGreen, 6)) << c.name;
        EXPECT_EQ (pixelAt (image, scale, { 7.0f, top - 0.5f }), kEmptyBar) << c.name;
    }

    // A full bar shows all three zones, green up to -12 dBFS, amber up to -3 dBFS.
    const auto full = paintBar (1.0f);

    EXPECT_TRUE (colourNear (pixelAt (full, scale, { 7.0f, heightOf (-13.0f) }), kGreen, 6));
    EXPECT_TRUE (colourNear (pixelAt (full, scale, { 7.0f, heightOf (-8.0f) }), kAmber, 6));
    EXPECT_TRUE (colourNear (pixelAt (full, scale, { 7.0f, heightOf (1.0f) }), kRed, 6));
}

TEST (HeaderMeter, MonoShowsOneWideBarPerGroupFromTheLeftChannels)
{
    keloui::HeaderMeter meter;
    meter.setSize (58, 36);
    meter.stereo = false;
    // With both right channels full, any use of them would light the input spots or the upper
    // output spot, which must stay empty. The left output at 0.5 fills from y = 13 down.
    meter.levels = { 0.0f, 1.0f, 0.5f, 1.0f };
    const auto image = paintToImage (meter);

    EXPECT_EQ (pixel (image, 20, 20), kEmptyBar);   // where the right input bar would be
    EXPECT_EQ (pixel (image, 14, 20), kEmptyBar);   // no gap between bars
    EXPECT_GT (channelDistance (pixel (image, 40, 20), kEmptyBar), 60);
    EXPECT_GT (channelDistance (pixel (image, 52, 20), kEmptyBar), 60);   // one bar spans the group
    EXPECT_EQ (pixel (image, 52, 8), kEmptyBar);
}

TEST (HeaderMeter, GroupsAreLabelledAtTheBottom)
{
    keloui::HeaderMeter meter;
    meter.setSize (58, 36);
    const auto image = paintToImage (meter);

    // Returns the strongest alpha in the label rows, because blended glyph edges are weaker than
    // the ink itself.
    const auto inkIn = [&image] (int x0, int x1)
    {
        int maxAlpha = 0;

        for (int y = 26; y < 36; ++y)
            for (int x = x0; x < x1; ++x)
                maxAlpha = juce::jmax (maxAlpha, (int) image.getPixelAt (x, y).getAlpha());

        return maxAlpha;
    };

    EXPECT_NEAR (inkIn (3, 26), 0x99, 3);
    EXPECT_NEAR (inkIn (32, 55), 0x99, 3);
    // The gap between the groups must hold no ink, so neither label may spill into it.
    EXPECT_EQ (inkIn (27, 31), 0);
}

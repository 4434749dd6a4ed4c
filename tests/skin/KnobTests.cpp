/*
 * Draws real sliders through KeloLook into magnified images and reads single pixels at an angle
 * and radius from the knob's centre. Each Knob owns its look and slider, and the slider's style
 * property picks the vintage, mode or modern drawing. A test builds the knob, may age the look or
 * disable the slider, and only then paints, because the image shows the state at that moment.
 * Probe radii lie between the edges of the drawn parts, where colours are not blended.
 */
#include "SkinTestHelpers.h"

#include "skin/KeloLook.h"

using namespace skintest;

namespace
{
constexpr float kScale = 4.0f;
// These repeat JUCE's default rotary range, since Knob sets none of its own. Angles run clockwise
// from twelve o'clock: 1.2 pi is 216 degrees, 2.8 pi is 504 or 144 degrees, and kMiddle is 2 pi,
// straight up.
constexpr float kStart = 1.2f * juce::MathConstants<float>::pi;
constexpr float kEnd = 2.8f * juce::MathConstants<float>::pi;
constexpr float kMiddle = (kStart + kEnd) / 2.0f;
const juce::Colour kAmber (0xFFF2A541);
const juce::Colour kBackground (0xFF0000FF);

struct Knob
{
    Knob (const juce::String& style, int size, double minimum, double maximum, double value)
        : slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
    {
        slider.setLookAndFeel (&look);
        slider.getProperties().set ("style", style);
        slider.setRange (minimum, maximum);
        // Follows setRange because setValue clamps to the range in force at the time.
        slider.setValue (value, juce::dontSendNotification);
        slider.setSize (size, size);
    }

    // The slider refers to the look without owning it, so the link is cut before either member is
    // destroyed.
    ~Knob() { slider.setLookAndFeel (nullptr); }

    juce::Image paint() { return paintMagnified (slider, kScale, kBackground); }

    juce::Point<float> centre() const
    {
        return { (float) slider.getWidth() / 2.0f, (float) slider.getHeight() / 2.0f };
    }

    // Declared before slider so that it is built first and destroyed last.
    keloui::KeloLook look;
    juce::Slider slider;
};

bool isAmber (juce::Colour c)
{
    // Tight match for solid colour at a chosen spot. hasAmber is looser because it must also find
    // a tiny arc whose pixels are blended.
    return channelDistance (c, kAmber) <= 2;
}

bool hasAmber (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (channelDistance (image.getPixelAt (x, y), kAmber) < 40)
                return true;

    return false;
}
}

TEST (ClassicKnob, MajorTicksAtBothEndsAndTheMiddleReachFurther)
{
    // 68 x 68: r = 26, minor ticks 29..31.5, major ticks 29..33.5.
    Knob knob ("vintage", 68, 0.0, 10.0, 5.0);
    const auto image = knob.paint();
    const auto legend = keloui::palette (false).legend.withAlpha (0.85f);
    const auto expectedInk = kBackground.overlaidWith (legend);

    for (int i = 0; i <= 10; ++i)
    {
        // Eleven ticks split the sweep into ten steps of 0.16 pi, so tick 5 lands on 2 pi, the
        // top.
        const auto angle = kStart + (float) i * (kEnd - kStart) / 10.0f;
        const auto major = i == 0 || i == 5 || i == 10;

        // Radius 30 is inside both kinds of tick, 32.7 lies past the minor end at 31.5 but short
        // of the major end at 33.5, and 34 is beyond both.
        EXPECT_TRUE (colourNear (pixelAt (image, kScale, polar (knob.centre(), angle, 30.0f)), expectedInk, 3)) << "tick " << i;
        EXPECT_EQ (pixelAt (image, kScale, polar (knob.centre(), angle, 32.7f)) != kBackground, major) << "tick " << i;
        EXPECT_EQ (pixelAt (image, kScale, polar (knob.centre(), angle, 34.0f)), kBackground) << "tick " << i;
    }
}

TEST (ClassicKnob, PointerShowsTheValueFromSevenToFiveOClock)
{
    struct Case
    {
        double value;
        float angle;
    };

    for (const auto& c : { Case { 0.0, kStart }, Case { 5.0, kMiddle }, Case { 10.0, kEnd } })
    {
        for (auto aged : { false, true })
        {
            Knob knob ("vintage", 68, 0.0, 10.0, c.value);
            knob.look.aged = aged;
            const auto image = knob.paint();
            const auto pointer = keloui::palette (aged).pointer;

            // The pointer runs from 23.5 to 11.02 from the centre.
            EXPECT_EQ (pixelAt (image, kScale, polar (knob.centre(), c.angle, 20.0f)), pointer) << c.value;
            EXPECT_EQ (pixelAt (image, kScale, polar (knob.centre(), c.angle, 13.0f)), pointer) << c.value;
            EXPECT_NE (pixelAt (image, kScale, polar (knob.centre(), c.angle + 0.5f, 17.0f)), pointer) << c.value;
        }
    }
}

TEST (ClassicKnob, AgedSchemeChangesTicksAndPointerButNotTheBody)
{
    // Value 0 puts the pointer at kStart, so one angle serves both probes below: radius 30 hits
    // the first tick and radius 17 the pointer.
    Knob pristine ("vintage", 68, 0.0, 10.0, 0.0);
    Knob aged ("vintage", 68, 0.0, 10.0, 0.0);
    aged.look.aged = true;
    const auto a = pristine.paint();
    const auto b = aged.paint();
    const auto c = pristine.centre();

    EXPECT_NE (pixelAt (a, kScale, polar (c, kStart, 30.0f)), pixelAt (b, kScale, polar (c, kStart, 30.0f)));
    EXPECT_NE (pixelAt (a, kScale, polar (c, kStart, 17.0f)), pixelAt (b, kScale, polar (c, kStart, 17.0f)));

    // Skirt between the knurling and the cap, and the cap itself.
    for (auto angle : { 0.0f, 1.6f, 3.1f })
    {
        // The angles stay at least 0.67 radians from the pointer at 3.77, and radius 8 is inside
        // its inner end at 11.02.
        EXPECT_EQ (pixelAt (a, kScale, polar (c, angle, 20.0f)), pixelAt (b, kScale, polar (c, angle, 20.0f))) << angle;
        EXPECT_EQ (pixelAt (a, kScale, polar (c, angle, 8.0f)), pixelAt (b, kScale, polar (c, angle, 8.0f))) << angle;
    }
}

TEST (ClassicKnob, DisabledLooksUnchanged)
{
    Knob enabled ("vintage", 68, 0.0, 10.0, 7.0);
    Knob disabled ("vintage", 68, 0.0, 10.0, 7.0);
    disabled.slider.setEnabled (false);
    EXPECT_TRUE (sameImage (enabled.paint(), disabled.paint()));

    Knob mode ("mode", 116, 1.0, 12.0, 4.0);
    const auto before = mode.paint();
    mode.slider.setEnabled (false);
    EXPECT_TRUE (sameImage (before, mode.paint()));
}

TEST (ModeKnob, ChickenHeadIndicatorOnOneEndOfABarAcrossTheKnob)
{
    // 116 x 116: r = 56; the indicator runs from 52.08 to 28.56 from the centre.
    for (auto [value, angle] : { std::pair { 1.0, kStart }, std::pair { 12.0, kEnd } })
    {
        Knob knob ("mode", 116, 1.0, 12.0, value);
        const auto image = knob.paint();
        const auto pointer = keloui::palette (false).pointer;

        EXPECT_EQ (pixelAt (image, kScale, polar (knob.centre(), angle, 40.0f)), pointer) << value;

        // The other end of the bar is dark, with no indicator.
        const auto tail = pixelAt (image, kScale, polar (knob.centre(), angle + juce::MathConstants<float>::pi, 40.0f));
        // The blue ground has full brightness, so a dark reading also proves that the bar reaches
        // this side.
        EXPECT_LT (tail.getBrightness(), 0.3f) << value;
    }
}

TEST (ModernKnob, ValueArcGrowsFromTheStartOrFromTheMiddle)
{
    struct Case
    {
        const char* name;
        double minimum, maximum, value;
        bool nearStart, beforeMiddle, afterMiddle, nearEnd;
    };

    // Only the range tells the two kinds of knob apart. On 0..10, 3 sits at 1.68 pi and its arc
    // starts at kStart. On -10..10, -6 sits at 1.52 pi and its arc runs from there to the middle
    // at 2 pi, missing the probe near the start but covering the one before the middle.
    const Case cases[] {
        { "0..10 at minimum", 0, 10, 0, false, false, false, false },
        { "0..10 at 3", 0, 10, 3, true, false, false, false },
        { "0..10 at maximum", 0, 10, 10, true, true, true, true },
        { "centred at 0", -10, 10, 0, false, false, false, false },
        { "centred at -6", -10, 10, -6, false, true, false, false },
        { "centred at +10", -10, 10, 10, false, false, true, true },
        { "centred at -10", -10, 10, -10, true, true, false, false },
    };

    for (const auto& c : cases)
    {
        Knob knob ("modern", 56, c.minimum, c.maximum, c.value);
        const auto image = knob.paint();
        const auto onTrack = [&] (float angle) { return pixelAt (image, kScale, polar (knob.centre(), angle, 25.0f)); };

        EXPECT_EQ (isAmber (onTrack (kStart + 0.15f)), c.nearStart) << c.name;
        EXPECT_EQ (isAmber (onTrack (kMiddle - 0.15f)), c.beforeMiddle) << c.name;
        EXPECT_EQ (isAmber (onTrack (kMiddle + 0.15f)), c.afterMiddle) << c.name;
        EXPECT_EQ (isAmber (onTrack (kEnd - 0.15f)), c.nearEnd) << c.name;

        // Wherever there is no value arc, the track shows.
        if (! c.afterMiddle)
        {
            EXPECT_EQ (onTrack (kMiddle + 0.15f), keloui::kDarkLine) << c.name;
        }
    }
}

TEST (ModernKnob, CentredArcAppearsOnlyBeyondOneHundredthOfARadian)
{
    // 20 units of range over 1.6 pi radians: 0.01 rad is about 0.04 units.
    Knob still ("modern", 56, -10.0, 10.0, 0.03);
    // 0.03 turns the knob by 0.0075 radians, under the limit, and 0.06 below turns it by 0.015. At
    // radius 25 that arc is under half a unit long, so the whole image is searched rather than one
    // spot.
    EXPECT_FALSE (hasAmber (still.paint()));

    Knob moved ("modern", 56, -10.0, 10.0, 0.06);
    EXPECT_TRUE (hasAmber (moved.paint()));
}

TEST (ModernKnob, DisabledKnobIsVeiled)
{
    Knob enabled ("modern", 60, 0.0, 10.0, 4.0);
    Knob disabled ("modern", 60, 0.0, 10.0, 4.0);
    disabled.slider.setEnabled (false);

    const auto clear = enabled.paint();
    const auto veiled = disabled.paint();
    const auto veil = keloui::kDarkCard.withAlpha ((juce::uint8) 0x99);
    const auto c = enabled.centre();

    // Each veiled pixel is predicted from the same spot on the enabled knob, so the check does not
    // depend on what is drawn there. The tolerance allows for rounding in the blend.
    for (auto p : { c, polar (c, kStart + 0.2f, 27.0f), polar (c, 1.0f, 15.0f) })
        EXPECT_TRUE (colourNear (pixelAt (veiled, kScale, p), pixelAt (clear, kScale, p).overlaidWith (veil), 3));

    // The veil is round: the corners stay untouched.
    EXPECT_EQ (pixel (veiled, 1, 1), kBackground);
}

/*
 * Renders single buttons through keloui::KeloLook and checks fills, outlines, label ink, icons and
 * tab chevrons at chosen pixels. Apart from the font and colour checks, a test builds a
 * LookedButton, sets its state or its properties, and paints it in one of two ways: paintToImage
 * takes the whole button, textLayer just what drawButtonText adds. The sampled coordinates follow
 * from the button sizes given in the tests and have to be worked out again when a size changes.
 */
#include "SkinTestHelpers.h"

#include "skin/KeloLook.h"

using namespace skintest;

namespace
{
// These are written out, so changing one of them in the look fails the tests here. Expectations
// built on keloui::kDarkLine or kDarkText follow the skin's own constants instead.
const juce::Colour kOff (0xFF2A2E35);
const juce::Colour kOn (0xFFF2A541);
const juce::Colour kBypass (0xFFE0533D);

// Ties a button to a look of its own. The destructor detaches the look first, because JUCE expects
// a LookAndFeel to have no component still using it when it is destroyed; look is also declared
// before button, so the button goes first.
struct LookedButton
{
    explicit LookedButton (const juce::String& text = {}, int width = 80, int height = 28)
        : button (text)
    {
        button.setLookAndFeel (&look);
        button.setSize (width, height);
    }

    ~LookedButton() { button.setLookAndFeel (nullptr); }

    keloui::KeloLook look;
    juce::TextButton button;
};

// Only the text layer of a button, on a transparent image.
juce::Image textLayer (LookedButton& b)
{
    // The image starts fully transparent and the background is not painted, so whatever has alpha
    // above 0 came from the text or icon.
    juce::Image image (juce::Image::ARGB, b.button.getWidth(), b.button.getHeight(), true);
    juce::Graphics g (image);
    b.look.drawButtonText (g, b.button, false, false);
    return image;
}

bool anyInk (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return true;

    return false;
}

// Finds the pixel that best shows the true ink colour: glyph edges are antialiased and carry
// partial alpha, so the most opaque pixel is the least diluted. An image without ink gives
// transparent black.
juce::Colour mostOpaqueInk (const juce::Image& image)
{
    juce::Colour best = juce::Colours::transparentBlack;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);

    return best;
}
}

TEST (ButtonLook, FillAndOutlineFollowToggleStyleAndMouse)
{
    struct Case
    {
        const char* name;
        bool on;
        const char* style;
        juce::Button::ButtonState state;
        bool enabled;
        juce::Colour fill;
        juce::Colour outline;
    };

    // The fill is built in a fixed order: base colour, brighter by 0.12 under the mouse, then
    // darker by 0.15 when pressed, so a pressed button has both steps. A lit outline is the
    // finished fill brightened by 0.3, while an unlit one stays kDarkLine even when hovered.
    const Case cases[] {
        { "off", false, "", juce::Button::buttonNormal, true, kOff, keloui::kDarkLine },
        { "on", true, "", juce::Button::buttonNormal, true, kOn, kOn.brighter (0.3f) },
        { "hovered off", false, "", juce::Button::buttonOver, true, kOff.brighter (0.12f), keloui::kDarkLine },
        { "hovered on", true, "", juce::Button::buttonOver, true, kOn.brighter (0.12f), kOn.brighter (0.12f).brighter (0.3f) },
        { "pressed on", true, "", juce::Button::buttonDown, true, kOn.brighter (0.12f).darker (0.15f),
          kOn.brighter (0.12f).darker (0.15f).brighter (0.3f) },
        { "disabled on", true, "", juce::Button::buttonNormal, false, kOn, kOn.brighter (0.3f) },
        { "bypass off", false, "bypass", juce::Button::buttonNormal, true, kOff, keloui::kDarkLine },
        { "bypass on", true, "bypass", juce::Button::buttonNormal, true, kBypass, kBypass.brighter (0.3f) },
        { "bypass on hovered", true, "bypass", juce::Button::buttonOver, true, kBypass.brighter (0.12f),
          kBypass.brighter (0.12f).brighter (0.3f) },
    };

    for (const auto& c : cases)
    {
        for (auto aged : { false, true })
        {
            LookedButton b ("SET");
            b.look.aged = aged;
            b.button.setToggleState (c.on, juce::dontSendNotification);
            b.button.getProperties().set ("style", c.style);
            b.button.setState (c.state);
            b.button.setEnabled (c.enabled);

            // Row 14 is half of the 28-pixel height. Column 0 falls on the outline and column 3 on
            // the fill, left of the centred label.
            const auto image = paintToImage (b.button, juce::Colours::white);
            EXPECT_EQ (pixel (image, 3, 14), c.fill) << c.name << (aged ? " aged" : "");
            EXPECT_EQ (pixel (image, 0, 14), c.outline) << c.name << (aged ? " aged" : "");
        }
    }
}

TEST (ButtonLook, TextIsBlackOnLitButtonsAndFadesWhenDisabled)
{
    struct Case
    {
        bool on;
        bool enabled;
        bool parentEnabled;
        juce::Colour ink;
    };

    // 0x59 is 89 of 255, about 35% alpha. The last row leaves the button itself enabled and
    // disables its parent; a JUCE component counts as disabled when its parent is, so the text
    // must fade there too.
    const Case cases[] {
        { false, true, true, keloui::kDarkText },
        { true, true, true, juce::Colours::black },
        { true, false, true, juce::Colours::black.withAlpha ((juce::uint8) 0x59) },
        { false, false, true, keloui::kDarkText.withAlpha ((juce::uint8) 0x59) },
        { true, true, false, juce::Colours::black.withAlpha ((juce::uint8) 0x59) },
    };

    for (const auto& c : cases)
    {
        juce::Component parent;
        LookedButton b ("MMMM");
        parent.addAndMakeVisible (b.button);
        b.button.setToggleState (c.on, juce::dontSendNotification);
        b.button.setEnabled (c.enabled);
        parent.setEnabled (c.parentEnabled);

        EXPECT_TRUE (colourNear (mostOpaqueInk (textLayer (b)), c.ink, 3)) << "on " << c.on << " enabled " << c.enabled
                                                         << " parent " << c.parentEnabled;
    }
}

TEST (ButtonLook, TextButtonFontIsBoldAndCappedAtThirteen)
{
    LookedButton b;
    // The checked heights fit 0.52 of the button height: 22 gives 11.44, while 28 would give 14.56
    // and is cut to 13.
    EXPECT_FLOAT_EQ (b.look.getTextButtonFont (b.button, 28).getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (b.look.getTextButtonFont (b.button, 22).getHeight(), 11.44f);
    EXPECT_TRUE (b.look.getTextButtonFont (b.button, 22).isBold());
    EXPECT_FLOAT_EQ (b.look.getTextButtonFont (b.button, 22).getExtraKerningFactor(), 0.04f);

    EXPECT_FLOAT_EQ (b.look.getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_FALSE (b.look.getPopupMenuFont().isBold());
}

TEST (ButtonLook, LeftAlignedTextStartsAtTheInset)
{
    LookedButton centred ("Default Setting", 290, 28);
    LookedButton left ("Default Setting", 290, 28);
    left.button.getProperties().set ("left", true);

    // Scans column by column, so the first hit is the leftmost ink whatever its row. A blank image
    // gives -1, which fails both checks below.
    const auto firstInkColumn = [] (const juce::Image& image)
    {
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return x;

        return -1;
    };

    EXPECT_NEAR (firstInkColumn (textLayer (left)), 8, 2);
    EXPECT_GT (firstInkColumn (textLayer (centred)), 60);
}

TEST (ButtonLook, TabShowsOnlyAChevronThatPointsUpWhenOpen)
{
    for (auto open : { false, true })
    {
        LookedButton tab ("OPEN ME", 160, 22);
        tab.button.getProperties().set ("style", "tab");
        tab.button.getProperties().set ("open", open);

        EXPECT_FALSE (anyInk (textLayer (tab)));

        const auto image = paintToImage (tab.button);
        const auto fill = keloui::palette (false).panelTop.brighter (0.1f);
        EXPECT_EQ (pixel (image, 4, 11), fill);

        // Centre (80, 11): the chevron's middle point is 3 above or below it.
        const auto apexUp = channelDistance (pixel (image, 80, 8), fill) > 60;
        const auto apexDown = channelDistance (pixel (image, 80, 14), fill) > 60;
        // Open wants the apex at row 8 and plain fill at row 14, closed the reverse. Checking both
        // rows also fails a missing chevron and a block that covers both.
        EXPECT_EQ (apexUp, open) << "open " << open;
        EXPECT_EQ (apexDown, ! open) << "open " << open;

        // The arms end 8 to the side, on the other line.
        EXPECT_GT (channelDistance (pixel (image, 72, open ? 13 : 8), fill), 40) << "open " << open;
    }
}

TEST (ButtonLook, TabBrightensUnderTheMouse)
{
    LookedButton tab ({}, 160, 22);
    tab.button.getProperties().set ("style", "tab");
    tab.button.setState (juce::Button::buttonOver);
    EXPECT_EQ (pixel (paintToImage (tab.button), 4, 11), keloui::palette (false).panelTop.brighter (0.25f));

    // The same look is painted again with just this flag changed, so the palette has to be chosen
    // while painting and not once at construction.
    tab.look.aged = true;
    EXPECT_EQ (pixel (paintToImage (tab.button), 4, 11), keloui::palette (true).panelTop.brighter (0.25f));
}

TEST (ButtonLook, IconsReplaceTheTextAndUnknownIconsShowIt)
{
    LookedButton plain ("TXT", 40, 28);
    const auto textOnly = textLayer (plain);
    // The reference must hold ink, or the comparisons with unknown icons could pass on two blank
    // images.
    ASSERT_TRUE (anyInk (textOnly));

    for (auto icon : { "menu", "undo", "redo", "copy", "left", "right", "wave", "wave3", "wave9" })
    {
        LookedButton b ("TXT", 40, 28);
        b.button.getProperties().set ("icon", icon);
        const auto image = textLayer (b);
        EXPECT_TRUE (anyInk (image)) << icon;
        EXPECT_FALSE (sameImage (image, textOnly)) << icon;
    }

    for (auto notAnIcon : { "play", "" })
    {
        LookedButton b ("TXT", 40, 28);
        b.button.getProperties().set ("icon", notAnIcon);
        EXPECT_TRUE (sameImage (textLayer (b), textOnly)) << notAnIcon;
    }
}

TEST (ButtonLook, WaveIconsPickTheirWaveformFromTheTrailingNumber)
{
    const auto iconImage = [] (const juce::String& icon)
    {
        LookedButton b ({}, 38, 24);
        b.button.getProperties().set ("icon", icon);
        return textLayer (b);
    };

    // A missing number and one without a waveform of its own, here 9, both fall back to waveform
    // 0. The unequal pairs fail an icon that ignores its number.
    EXPECT_TRUE (sameImage (iconImage ("wave"), iconImage ("wave0")));
    EXPECT_TRUE (sameImage (iconImage ("wave9"), iconImage ("wave0")));
    EXPECT_FALSE (sameImage (iconImage ("wave3"), iconImage ("wave0")));
    EXPECT_FALSE (sameImage (iconImage ("wave3"), iconImage ("wave2")));
}

TEST (ButtonLook, MenuIconIsThreeBars)
{
    LookedButton b ({}, 32, 28);
    b.button.getProperties().set ("icon", "menu");
    const auto image = textLayer (b);

    // Centre (16, 14): bars cover rows 8-9, 13-14 and 18-19.
    for (auto [y, lit] : { std::pair { 8, true }, std::pair { 11, false }, std::pair { 13, true },
                           std::pair { 16, false }, std::pair { 18, true }, std::pair { 21, false } })
        EXPECT_EQ (pixel (image, 16, y).getAlpha() > 200, lit) << "row " << y;
}

TEST (ButtonLook, ArrowIconsPointTheirWay)
{
    for (auto [icon, tipSide] : { std::pair { "left", -1 }, std::pair { "right", 1 } })
    {
        LookedButton b ({}, 26, 28);
        b.button.getProperties().set ("icon", icon);
        const auto image = textLayer (b);

        // Centre (13, 14): the base is 3 behind the centre, 10 high; the tip 4 ahead.
        const auto baseX = 13 - 3 * tipSide - (tipSide > 0 ? 0 : 1);
        // Row 10 lies near the top of the base. For "right" baseX is 13 - 3 = 10; for "left" it is
        // 13 + 3 - 1 = 15, since the base edge at 16 is the right border of pixel 15. Three pixels
        // ahead of the centre the triangle is less than a pixel either side of its axis, so row 10
        // is empty.
        EXPECT_GT (pixel (image, baseX, 10).getAlpha(), 100) << icon;
        EXPECT_EQ (pixel (image, 13 + 3 * tipSide, 10).getAlpha(), 0) << icon;
    }
}

TEST (ButtonLook, LookColoursForMenusDialogsAndEditors)
{
    keloui::KeloLook look;
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xFF1D2025));
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xFFF2A541));
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colours::black);
    EXPECT_EQ (look.findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xFF1D2025));
    EXPECT_EQ (look.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xFF111316));
    EXPECT_EQ (look.findColour (juce::TextEditor::outlineColourId), keloui::kDarkLine);
    EXPECT_EQ (look.findColour (juce::Label::textColourId), keloui::kDarkText);
    // The tab tests compare with palette (false) without setting aged first, which relies on this
    // default.
    EXPECT_FALSE (look.aged);
}

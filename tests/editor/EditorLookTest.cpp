/*
 * Checks that menus, message boxes and knob readouts are drawn with the plugin's look. The window
 * tests open real popups or dialogs, compare their look object with the editor's, and then take
 * snapshots and count pixels of expected colours. The last test paints the faceplate by itself and
 * looks for printed ink in the area a readout would cover. Popups must be closed between passes,
 * because the next pass searches the open windows again.
 */
#include "EditorTestSupport.h"
#include "skin/Faceplate.h"
#include "skin/Layout.h"

#include <functional>
#include <map>

using namespace editortest;

namespace
{
// Expected colours are written out here instead of being read from the look, so a change in the
// look's palette makes these tests fail.
const juce::Colour kMenuBackground (0xFF1D2025);
const juce::Colour kMenuHighlight (0xFFF2A541);
const juce::Colour kOffButton (0xFF2A2E35);

// The open popup menu windows on the desktop (the framework names them "menu").
std::vector<juce::Component*> openMenuWindows()
{
    std::vector<juce::Component*> menus;
    auto& desktop = juce::Desktop::getInstance();

    // Visibility is part of the condition, so a menu window that still exists but is hidden does
    // not count as open.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            menus.push_back (c);

    return menus;
}

juce::Image snapshotOf (juce::Component& c)
{
    // The scale is fixed at 1, so the pixel counts do not depend on the display's scaling.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// The colour most pixels of an image have: a window's background.
juce::Colour commonestColour (const juce::Image& image)
{
    std::map<juce::uint32, int> counts;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];

    // The image needs at least one pixel, since the first entry is the starting candidate. On a
    // tie the lower ARGB value wins, because a later entry must have a strictly larger count.
    auto best = counts.begin();

    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > best->second)
            best = it;

    return juce::Colour (best->first);
}

// Counts a pixel when its largest difference in red, green or blue is within the tolerance; alpha
// is ignored. For the amber (242, 165, 65) and tolerance 2, (240, 167, 65) counts and (239, 165,
// 65) does not.
int countColour (const juce::Image& image, juce::Colour colour, int tolerance)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            count += juce::jmax (std::abs (c.getRed() - colour.getRed()), std::abs (c.getGreen() - colour.getGreen()),
                                 std::abs (c.getBlue() - colour.getBlue()))
                             <= tolerance
                         ? 1
                         : 0;
        }

    return count;
}
} // namespace

class EditorLookWindow : public EditorWindowTest
{
protected:
    // A failed ASSERT leaves the test early with its menu still open. Menus are dismissed and
    // messages pumped before the base teardown, while the editor whose look they use is still
    // there.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (30);
        EditorWindowTest::TearDown();
    }
};

TEST_F (EditorLookWindow, MenusOpenedFromTheHeaderUseThePluginsLook)
{
    const struct
    {
        const char* name;
        std::function<void (KeloTapeEchoEditor&)> open;
    } menus[] {
        { "main menu", [] (KeloTapeEchoEditor& ed) { ed.showMenu(); } },
        { "preset menu", [] (KeloTapeEchoEditor& ed) { ed.showPresetMenu(); } },
    };

    for (const auto& m : menus)
    {
        // Looked at straight away: a menu closes itself when the pointer is not around it.
        m.open (*editor);
        const auto open = openMenuWindows();
        ASSERT_EQ (open.size(), 1u) << m.name;
        auto& window = *open.front();

        // The cast brings both sides to the same base class pointer, so the comparison is one of
        // object identity.
        EXPECT_EQ (&window.getLookAndFeel(), static_cast<juce::LookAndFeel*> (&editor->look)) << m.name;
        EXPECT_EQ (commonestColour (snapshotOf (window)), kMenuBackground) << m.name;
        // No amber may be present before the key press, so the amber counted afterwards must come
        // from the highlighted row.
        EXPECT_EQ (countColour (snapshotOf (window), kMenuHighlight, 2), 0) << m.name;

        // The first item lit from the keyboard: amber with black text.
        window.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        const auto highlighted = snapshotOf (window);
        // The limits are low bounds that show a filled row and readable text, not exact areas. The
        // wider tolerance for black lets in some of the softened edges of the letters.
        EXPECT_GT (countColour (highlighted, kMenuHighlight, 2), 300) << m.name;
        EXPECT_GT (countColour (highlighted, juce::Colours::black, 30), 20) << m.name;

        // The next pass expects exactly one open menu, so this one has to be gone first.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (60);
        ASSERT_TRUE (openMenuWindows().empty()) << m.name;
    }
}

class EditorLook : public EditorTest
{
};

TEST_F (EditorLook, MessageBoxesAndTheSaveDialogUseThePluginsLook)
{
    // Two entries open boxes with the same title. Each pass therefore closes its box at the end,
    // or the search by title could find the earlier one.
    const struct
    {
        KeloTapeEchoEditor::MainMenuId entry;
        const char* title;
    } boxes[] {
        { KeloTapeEchoEditor::guideId, "Kelo-Tape Echo - Guida rapida" },
        { KeloTapeEchoEditor::aboutId, "Kelo-Tape Echo" },
        { KeloTapeEchoEditor::saveDefaultId, "Kelo-Tape Echo" },
        { KeloTapeEchoEditor::savePresetId, "Salva preset" },
    };

    auto& ed = openEditor();

    for (const auto& b : boxes)
    {
        ed.handleMainMenuResult (b.entry);
        auto* box = findAlertWindow (b.title);
        ASSERT_NE (box, nullptr) << b.title;

        EXPECT_EQ (&box->getLookAndFeel(), static_cast<juce::LookAndFeel*> (&ed.look)) << b.title;
        const auto image = snapshotOf (*box);
        // The background being the commonest colour also shows that the snapshot holds a painted
        // box, not an empty image.
        EXPECT_EQ (commonestColour (image), kMenuBackground) << b.title;
        // The message in the look's text colour, the buttons as its switched-off buttons.
        EXPECT_GT (countColour (image, keloui::kDarkText, 12), 20) << b.title;
        EXPECT_GT (countColour (image, kOffButton, 1), 400) << b.title;

        // The box's text fits inside it, above its buttons.
        for (auto* child : box->getChildren())
            EXPECT_TRUE (box->getLocalBounds().contains (child->getBounds())) << b.title;

        closeAlertWindows();
    }
}

TEST_F (EditorLook, ClosingTheEditorClosesItsMessageBoxes)
{
    auto& ed = openEditor();
    ed.handleMainMenuResult (KeloTapeEchoEditor::guideId);
    ed.handleMainMenuResult (KeloTapeEchoEditor::aboutId);
    // Both boxes must be open together, so that closing the editor is shown to remove more than
    // the latest one.
    ASSERT_EQ (openAlertWindows().size(), 2u);

    editor.reset();
    pumpMessages();
    EXPECT_TRUE (openAlertWindows().empty());
}

//==============================================================================
namespace
{
// Printed ink of the faceplate: the cream legends and the amber of the lit position.
bool looksLikeLegendInk (juce::Colour c)
{
    // Cream is fairly bright with red and blue close together: (220, 210, 190) differs by 30 and
    // counts. Amber is told by red far above blue: (242, 165, 65) differs by 177. A dark grey such
    // as (42, 46, 53) meets neither test.
    const bool cream = c.getRed() > 90 && c.getRed() - c.getBlue() < 40;
    const bool amber = c.getRed() - c.getBlue() > 60;
    return cream || amber;
}
} // namespace

TEST_F (EditorLook, NoKnobReadoutCoversALegend)
{
    auto& ed = openEditor();
    ed.stopTimer();

    // The faceplate alone, as it lies under the readouts, at two zooms.
    const auto paintPlate = [] (double modeValue, float zoom)
    {
        // The mode value decides which position is painted as lit, so it has to match the knob
        // whose readout is being checked.
        keloui::FaceplateInfo info;
        info.modeValue = modeValue;
        juce::Image plate (juce::Image::ARGB, juce::roundToInt (980 * zoom), juce::roundToInt (474 * zoom), true);
        juce::Graphics g (plate);
        g.addTransform (juce::AffineTransform::scale (zoom));
        keloui::paintFaceplate (g, info);
        return plate;
    };

    const auto inkUnder = [] (const juce::Image& plate, juce::Rectangle<int> readout, float zoom)
    {
        // Readout bounds are in unscaled units and the plate is painted at the zoom, so the area
        // is scaled to match: (100, 50, 40, 16) at zoom 2 covers (200, 100, 80, 32).
        const auto covered = (readout.toFloat() * zoom).toNearestInt();
        int ink = 0;

        for (int y = covered.getY(); y < covered.getBottom(); ++y)
            for (int x = covered.getX(); x < covered.getRight(); ++x)
                ink += looksLikeLegendInk (plate.getPixelAt (x, y)) ? 1 : 0;

        return ink;
    };

    // An ASSERT in this lambda leaves the lambda alone, so a readout that fails to appear ends the
    // check of that knob and the loops go on to the next.
    const auto check = [&] (keloui::KeloSlider& knob, const juce::String& name)
    {
        ed.showValueReadout (knob);
        const auto readout = ed.valueLabel.getBounds();
        ASSERT_TRUE (ed.valueLabel.isVisible()) << name;
        // One unit of slack allows for whole-number bounds when the widths of knob and readout
        // differ in parity.
        EXPECT_NEAR (readout.getCentreX(), knob.getBounds().getCentreX(), 1) << name;
        EXPECT_GE ((float) readout.getWidth(), ed.valueLabel.getFont().getStringWidthFloat (ed.valueLabel.getText()))
            << name;

        for (float zoom : { 1.0f, 2.0f })
            EXPECT_EQ (inkUnder (paintPlate (ed.modeKnob->getValue(), zoom), readout, zoom), 0)
                << name << " at zoom " << zoom << ", readout " << readout.toString();
    };

    // The selector's readout in every position: it must leave the whole scale in sight.
    for (int mode = 1; mode <= 12; ++mode)
    {
        // The value is set on the parameter and reaches the knob through the message queue. The
        // assertion confirms that it arrived, since the plate is painted from the knob's value.
        setPlain (*proc, "mode", (float) mode);
        pumpMessages (10);
        ASSERT_EQ (juce::roundToInt (ed.modeKnob->getValue()), mode);
        check (*ed.modeKnob, "mode " + juce::String (mode));
    }

    // These are checked at the values they hold, with the mode still at 12 from the loop above.
    // The painted plate is 474 units high, so the knobs of the lower panel are not in this list.
    for (auto* knob : { ed.micVolKnob.get(), ed.paVolKnob.get(), ed.instVolKnob.get(), ed.bassKnob.get(),
                        ed.trebleKnob.get(), ed.reverbVolKnob.get(), ed.repeatRateKnob.get(), ed.intensityKnob.get(),
                        ed.echoVolKnob.get() })
        check (*knob, knob->getBounds().toString());
}

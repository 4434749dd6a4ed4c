// Contact sheet of the skin: every widget in every state, pristine and aged, at 1x
// and 2x. Usage: KeloSkinSheet <out.png>   (also writes <out>@2x.png)

#include "skin/ChoiceButtons.h"
#include "skin/HeaderMeter.h"
#include "skin/JackButton.h"
#include "skin/KeloLook.h"
#include "skin/Lamp.h"
#include "skin/Palette.h"
#include "skin/PowerSwitch.h"
#include "skin/SlideSwitch.h"
#include "skin/VUMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
constexpr int kSheetWidth = 1000;
constexpr int kSectionHeight = 580;

// One scheme's worth of widgets, each with a caption under it.
class Section : public juce::Component
{
public:
    explicit Section (bool isAged)
    {
        look.aged = isAged;
        setLookAndFeel (&look);
        setSize (kSheetWidth, kSectionHeight);

        addButtonRow();
        addKnobRow();
        addSwitchRow();
        addMeterRow();
        addModernRow();
    }

    ~Section() override
    {
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        const auto p = keloui::palette (look.aged);

        g.setGradientFill (juce::ColourGradient (p.panelTop, 0.0f, 0.0f, p.panelBottom, 0.0f, (float) darkTop, false));
        g.fillRect (0, 0, getWidth(), darkTop);
        g.setColour (keloui::kDarkBg);
        g.fillRect (0, darkTop, getWidth(), getHeight() - darkTop);

        g.setColour (p.legend);
        g.setFont (keloui::font (14.0f, true, 0.05f));
        g.drawText (look.aged ? "AGED" : "PRISTINE", 10, 4, 200, 18, juce::Justification::centredLeft);

        g.setFont (keloui::font (8.5f, false, 0.0f));

        for (const auto& c : captions)
        {
            g.setColour (c.dark ? keloui::kDarkText.withAlpha (0.6f) : p.legendDim);
            g.drawFittedText (c.text, c.area, juce::Justification::centredTop, 2);
        }
    }

private:
    struct Caption
    {
        juce::String text;
        juce::Rectangle<int> area;
        bool dark;
    };

    juce::RangedAudioParameter& makeChoice (int numChoices, int value)
    {
        juce::StringArray names;

        for (int i = 0; i < numChoices; ++i)
            names.add (juce::String (i));

        auto* p = parameters.add (new juce::AudioParameterChoice ("p" + juce::String (parameters.size()), "p", names, value));
        return *p;
    }

    template <typename C>
    C& place (C* component, int x, int y, int w, int h, const juce::String& caption, bool dark = false)
    {
        owned.add (component);
        addAndMakeVisible (component);
        component->setBounds (x, y, w, h);
        captions.push_back ({ caption, { x - 14, y + h + 2, w + 28, 22 }, dark });
        return *component;
    }

    juce::TextButton& button (int x, int y, int w, const juce::String& text, const juce::String& caption,
                              bool on, juce::Button::ButtonState state = juce::Button::buttonNormal, bool enabled = true)
    {
        auto& b = place (new juce::TextButton (text), x, y, w, 28, caption, true);
        b.setToggleState (on, juce::dontSendNotification);
        b.setState (state);
        b.setEnabled (enabled);
        return b;
    }

    void addButtonRow()
    {
        constexpr int y = 30;
        button (10, y, 70, "OFF", "off", false);
        button (90, y, 70, "ON", "on", true);
        button (170, y, 70, "OFF", "hover off", false, juce::Button::buttonOver);
        button (250, y, 70, "ON", "hover on", true, juce::Button::buttonOver);
        button (330, y, 70, "ON", "down on", true, juce::Button::buttonDown);
        button (410, y, 70, "OFF", "disabled off", false, juce::Button::buttonNormal, false);
        button (490, y, 70, "ON", "disabled on", true, juce::Button::buttonNormal, false);
        button (570, y, 90, "BYPASS", "bypass off", false).getProperties().set ("style", "bypass");
        button (670, y, 90, "BYPASS", "bypass on", true).getProperties().set ("style", "bypass");
        button (770, y, 90, "BYPASS", "bypass hover", true, juce::Button::buttonOver).getProperties().set ("style", "bypass");
        button (870, y, 120, "Default Setting", "left aligned", false).getProperties().set ("left", true);

        constexpr int y2 = 84;
        int x = 10;

        for (auto icon : { "menu", "undo", "redo", "copy", "left", "right", "play" })
        {
            auto& b = button (x, y2, 32, "X", icon, false);
            b.getProperties().set ("icon", icon);
            x += 44;
        }

        auto& onIcon = button (x, y2, 32, "", "undo on", true);
        onIcon.getProperties().set ("icon", "undo");
        x += 44;
        auto& offIcon = button (x, y2, 32, "", "redo disabled", false, juce::Button::buttonNormal, false);
        offIcon.getProperties().set ("icon", "redo");
        x += 52;

        auto& waves = place (new keloui::ChoiceButtons (makeChoice (6, 3), juce::StringArray ("", "", "", "", "", ""), nullptr, false),
                             x, y2 + 2, 232, 24, "wave icons 0..5 (3 lit)", true);

        for (int i = 0; i < waves.getNumButtons(); ++i)
            waves.getButton (i)->getProperties().set ("icon", "wave" + juce::String (i));

        x += 244;
        button (x, y2, 40, "", "wave9", false).getProperties().set ("icon", "wave9");
        x += 52;

        for (auto [open, state, caption] : { std::tuple { false, juce::Button::buttonNormal, "tab closed" },
                                             std::tuple { true, juce::Button::buttonNormal, "tab open" },
                                             std::tuple { false, juce::Button::buttonOver, "tab hover" } })
        {
            auto& tab = place (new juce::TextButton ("hidden"), x, y2 + 3, 60, 22, caption, true);
            tab.getProperties().set ("style", "tab");
            tab.getProperties().set ("open", open);
            tab.setState (state);
            x += 70;
        }
    }

    juce::Slider& knob (int x, int y, int size, const juce::String& style, double min, double max, double value,
                        const juce::String& caption, bool enabled = true, bool dark = false)
    {
        auto& s = place (new juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
                         x, y, size, size, caption, dark);
        s.getProperties().set ("style", style);
        s.setRange (min, max);
        s.setValue (value, juce::dontSendNotification);
        s.setEnabled (enabled);
        return s;
    }

    void addKnobRow()
    {
        constexpr int y = 140;
        knob (10, y + 24, 68, "vintage", 0, 10, 0, "classic 0");
        knob (90, y + 24, 68, "vintage", 0, 10, 5, "classic 5");
        knob (170, y + 24, 68, "vintage", 0, 10, 10, "classic 10");
        knob (250, y + 24, 68, "vintage", 0, 10, 7, "classic disabled", false);
        knob (340, y, 116, "mode", 1, 12, 1, "mode 1");
        knob (470, y, 116, "mode", 1, 12, 7, "mode 7");
        knob (600, y, 116, "mode", 1, 12, 12, "mode 12");
    }

    void addSwitchRow()
    {
        constexpr int y = 290;
        const juce::StringArray echo ("ECHO", "NORMAL");
        const juce::StringArray input ("MIC", "P.A.", "INST");
        const juce::StringArray hml ("H", "M", "L");

        place (new keloui::SlideSwitch (makeChoice (2, 1), echo, { 1.0f, 0.0f }, nullptr), 10, y, 92, 40, "2-pos at 0");
        place (new keloui::SlideSwitch (makeChoice (2, 0), echo, { 1.0f, 0.0f }, nullptr), 112, y, 92, 40, "2-pos at 1");
        place (new keloui::SlideSwitch (makeChoice (3, 0), input, { 0.0f, 1.0f, 2.0f }, nullptr), 214, y, 112, 40, "3-pos at 0");
        place (new keloui::SlideSwitch (makeChoice (3, 1), input, { 0.0f, 1.0f, 2.0f }, nullptr), 336, y, 112, 40, "3-pos at 1");
        place (new keloui::SlideSwitch (makeChoice (3, 2), input, { 0.0f, 1.0f, 2.0f }, nullptr), 458, y, 112, 40, "3-pos at 2");
        place (new keloui::SlideSwitch (makeChoice (3, 2), hml, { 2.0f, 1.0f, 0.0f }, nullptr), 580, y, 96, 40, "H/M/L at H");

        // Sockets and lamps show in their box and keep room round it for their glow.
        for (auto [x, index, displayOnly, caption] : { std::tuple { 700, 0, false, "jack unlit" },
                                                       std::tuple { 760, 1, false, "jack lit" },
                                                       std::tuple { 820, -1, true, "output jack" } })
        {
            auto& jack = place (new keloui::JackButton (makeChoice (3, 1), index, nullptr, displayOnly), x, y + 8, 30, 30, caption);
            jack.setBounds (keloui::JackButton::boundsFor ({ x, y + 8, 30, 30 }));
        }

        place (new keloui::PowerSwitch (makeChoice (2, 1), nullptr), 870, y - 14, 60, 60, "power on");
        place (new keloui::PowerSwitch (makeChoice (2, 0), nullptr), 935, y - 14, 60, 60, "power off");
    }

    void addMeterRow()
    {
        constexpr int y = 360;
        int x = 10;

        for (auto [db, brightness, caption] : { std::tuple { -20.0f, 1.0f, "VU -20 dB" },
                                                std::tuple { 0.0f, 1.0f, "VU 0 dB" },
                                                std::tuple { 3.0f, 1.0f, "VU +3 dB" },
                                                std::tuple { -40.0f, 0.25f, "VU -40 dB, dim" } })
        {
            auto& vu = place (new keloui::VUMeter(), x, y, 170, 74, caption);
            vu.db = db;
            vu.brightness = brightness;
            x += 180;
        }

        for (auto [level, colour, caption] : { std::tuple { 0.0f, 0xFFFF3B2Fu, "lamp 0" },
                                               std::tuple { 0.05f, 0xFFFF3B2Fu, "lamp 0.05" },
                                               std::tuple { 0.5f, 0xFFFF3B2Fu, "lamp 0.5" },
                                               std::tuple { 1.0f, 0xFFFF3B2Fu, "lamp 1" },
                                               std::tuple { 1.0f, 0xFFFF4A2Au, "pilot 1" } })
        {
            auto& lamp = place (new keloui::Lamp (juce::Colour (colour)), x, y + 10, 22, 22, caption);
            lamp.setBounds (keloui::Lamp::boundsFor ({ x, y + 10, 22, 22 }));
            lamp.level = level;
            x += 58;
        }

        darkTop = y + 110;
    }

    void addModernRow()
    {
        const int y = darkTop + 10;
        knob (10, y, 56, "modern", 0, 10, 0, "0..10 at 0", true, true);
        knob (80, y, 56, "modern", 0, 10, 3, "0..10 at 3", true, true);
        knob (150, y, 56, "modern", 0, 10, 10, "0..10 at 10", true, true);
        knob (230, y, 56, "modern", -10, 10, 0, "centred 0", true, true);
        knob (300, y, 56, "modern", -10, 10, -6, "centred -6", true, true);
        knob (370, y, 56, "modern", -10, 10, 10, "centred 10", true, true);
        knob (450, y, 60, "modern", 0, 10, 5, "disabled", false, true);

        auto& stereoMeter = place (new keloui::HeaderMeter(), 540, y + 6, 58, 36, "header stereo", true);
        stereoMeter.levels = { 0.2f, 0.5f, 0.8f, 1.0f };
        auto& monoMeter = place (new keloui::HeaderMeter(), 620, y + 6, 58, 36, "header mono", true);
        monoMeter.levels = { 0.5f, 0.9f, 0.95f, 0.3f };
        monoMeter.stereo = false;

        place (new keloui::ChoiceButtons (makeChoice (3, 1), juce::StringArray ("SLOW", "NORMAL", "FAST"), nullptr, true),
               700, y - 6, 104, 80, "rate range (vertical)", true);
        place (new keloui::ChoiceButtons (makeChoice (2, 0), juce::StringArray ("SINGLE", "DUAL"), nullptr, true),
               820, y - 6, 108, 52, "stereo mode", true);
    }

    keloui::KeloLook look;
    juce::OwnedArray<juce::RangedAudioParameter> parameters;   // outlives the widgets bound to it
    juce::OwnedArray<juce::Component> owned;
    std::vector<Caption> captions;
    int darkTop = 0;
};

class Sheet : public juce::Component
{
public:
    Sheet()
    {
        addAndMakeVisible (pristine);
        addAndMakeVisible (aged);
        pristine.setTopLeftPosition (0, 0);
        aged.setTopLeftPosition (0, kSectionHeight);
        setSize (kSheetWidth, 2 * kSectionHeight);
    }

private:
    Section pristine { false };
    Section aged { true };
};

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: KeloSkinSheet <out.png>   (also writes <out>@2x.png)\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto retina = target.getSiblingFile (target.getFileNameWithoutExtension() + "@2x" + target.getFileExtension());

    Sheet sheet;
    const auto ok = writePng (sheet.createComponentSnapshot (sheet.getLocalBounds(), true, 1.0f), target)
                    && writePng (sheet.createComponentSnapshot (sheet.getLocalBounds(), true, 2.0f), retina);

    std::cout << (ok ? "wrote " : "could not write ") << target.getFullPathName() << " and " << retina.getFileName() << "\n";
    return ok ? 0 : 1;
}

#pragma once

#include "KeloSlider.h"
#include "core/PluginProcessor.h"
#include "skin/CachedLayer.h"
#include "skin/ChoiceButtons.h"
#include "skin/ExpandedPanel.h"
#include "skin/Faceplate.h"
#include "skin/HeaderMeter.h"
#include "skin/JackButton.h"
#include "skin/KeloLook.h"
#include "skin/Lamp.h"
#include "skin/PowerSwitch.h"
#include "skin/SlideSwitch.h"
#include "skin/VUMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The editor window. Every control lives in `content`, laid out once in design units
// (980 wide, 474 high basic, 788 expanded); zoom scales `content` as a whole.
//
// The controls are public so that tools and tests can reach them as a user would.
// Members are declared in an order that destroys every attachment before its control
// and the look after every component that draws with it.
class KeloTapeEchoEditor : public juce::AudioProcessorEditor,
                           public juce::Timer
{
public:
    explicit KeloTapeEchoEditor (KeloTapeEchoProcessor&);
    ~KeloTapeEchoEditor() override;

    //==========================================================================
    // Shell, layout and zoom.
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    void setExpanded (bool shouldExpand, bool resizeWindow);
    bool isExpanded() const noexcept { return expanded; }

    static constexpr int kDesignWidth = 980;
    static constexpr int kBasicHeight = 474;
    static constexpr int kExpandedHeight = 788;
    static int designHeight (bool isExpanded) noexcept { return isExpanded ? kExpandedHeight : kBasicHeight; }

    //==========================================================================
    // Header.
    void refreshHeader();
    void showPresetMenu();
    juce::PopupMenu buildPresetMenu() const;
    void handlePresetMenuResult (int itemId);

    // Preset menu item IDs; the library entries take 1, 2, ...
    static constexpr int kSavePresetMenuId = 9001;

    //==========================================================================
    // Main menu and dialogs.
    enum MainMenuId
    {
        pristineLookId = 1,
        agedLookId,
        savePresetId,
        saveDefaultId,
        openFolderId,
        flipWheelId,
        zoomResetId,
        guideId,
        aboutId
    };

    void showMenu();
    juce::PopupMenu buildMainMenu() const;
    void handleMainMenuResult (int itemId);
    void savePresetDialog();
    void handleSaveDialogResult (int result, const juce::String& typedName);
    void saveDefaultSetting();

    //==========================================================================
    // Live refresh, once per tick of the 33 ms timer.
    void timerCallback() override;

    // Shows the readout of the knob under the label, hung over its lower edge.
    void showValueReadout (keloui::KeloSlider& knob);

    // The note value the tape window names for a published note index; empty (the window
    // then shows the time) without tempo sync or for an index outside the table.
    static juce::String syncNoteName (int syncNoteIndex);

    //==========================================================================
    class Content : public juce::Component
    {
    public:
        explicit Content (KeloTapeEchoEditor& ownerEditor);
        void paint (juce::Graphics&) override;

        KeloTapeEchoEditor& owner;
        juce::Image grain;
        juce::Image logo;

        // Everything the content paints, kept in an image painted whole once per look, view
        // and scale; an area whose readout, lit mode or diagram changed is painted again
        // on its own. The controls paint themselves over it.
        keloui::CachedLayer layer;
        // Off, every paint draws everything directly: the reference the cached paint must match.
        bool paintFromCache = true;

    private:
        void markChangedAreas (const keloui::FaceplateInfo&, const keloui::DiagramInfo&);

        // What the layer's live areas show.
        int paintedLitMode = 0;
        juce::String paintedTapeTexts;
        keloui::DiagramInfo paintedDiagram;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

    KeloTapeEchoProcessor& proc;
    keloui::KeloLook look;
    Content content;

    juce::TextButton presetButton, prevButton { "<" }, nextButton { ">" }, menuButton, undoButton, redoButton,
        abButton { "A" }, copyButton, bypassButton { "BYPASS" };
    keloui::HeaderMeter headerMeter;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    std::unique_ptr<keloui::KeloSlider> micVolKnob, paVolKnob, instVolKnob, modeKnob, bassKnob, trebleKnob,
        reverbVolKnob, repeatRateKnob, intensityKnob, echoVolKnob;
    std::unique_ptr<keloui::SlideSwitch> instEchoSwitch, inputSwitch, hmlSwitch, echoOnSwitch;
    std::unique_ptr<keloui::JackButton> micJack, paJack, instJack, outJack;
    std::unique_ptr<keloui::PowerSwitch> powerSwitch;
    keloui::VUMeter vuMeter;
    keloui::Lamp peakLamp { juce::Colour (0xFFFF3B2F) };
    keloui::Lamp powerLamp { juce::Colour (0xFFFF4A2A) };
    juce::TextButton expandButton;

    juce::TextButton tempoSyncButton { "TEMPO SYNC" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> tempoSyncAttachment;
    std::unique_ptr<keloui::ChoiceButtons> rateRangeButtons, stereoModeButtons, lfoWaveButtons;
    std::unique_ptr<keloui::KeloSlider> conditionKnob, wfKnob, torqueKnob, lfoRateKnob, lfoWaveKnob, lfoDepthKnob,
        lowCutKnob, highCutKnob, masterKnob;

    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachments;
    juce::Array<keloui::KeloSlider*> knobs;
    juce::Label valueLabel;
    juce::TooltipWindow tooltipWindow { this, 700 };

private:
    bool expanded = false;
    int lastDiagramKey = -1;
    int lastPanelTitleKey = -1;   // stereo bus and tempo sync, shown in card titles outside the diagram
    juce::String lastHeaderKey;
    juce::String lastTapeTexts;   // both lines of the tape window as last repainted

    // Construction, one concern each.
    void setUpHeader();
    void setUpBasicControls();
    void setUpLowerPanel();
    void installReadouts();
    void decorateWaveButtons();
    void setUpValueLabel();
    void layOutControls();

    void makeKnob (std::unique_ptr<keloui::KeloSlider>& slot, const char* parameterId, const juce::String& style);
    juce::RangedAudioParameter& parameter (const char* parameterId) const;
    float currentValue (const char* parameterId) const;
    bool tempoSyncOn() const;

    // Shows a menu in the editor's look, attached to a header button; the handler gets the chosen ID.
    void showMenuAttachedTo (juce::Component& target, juce::PopupMenu menu, void (KeloTapeEchoEditor::*handler) (int));
    // Closes the dialogs and message boxes drawn with the editor's look, so none outlives it.
    void closeWindowsDrawnWithLook();

    void applyLookFromProcessor();
    void repaintEverything();
    void showMessage (juce::MessageBoxIconType icon, const juce::String& text);

    // Timer steps.
    void updateHeaderMeter();
    void updateVuMeterAndLamps();
    void updateTapeWindow();
    void updateValueReadout();
    void updateHeaderAndUndo();
    void updateDiagram();

    // Painting, delegated to the skin's painters.
    void paintContent (juce::Graphics&, const keloui::FaceplateInfo&, const keloui::DiagramInfo&);
    void paintBasic (juce::Graphics&, const keloui::FaceplateInfo&);
    void paintExpanded (juce::Graphics&, const keloui::DiagramInfo&);
    keloui::FaceplateInfo faceplateInfo() const;
    keloui::DiagramInfo diagramInfo() const;
    // Both lines of the tape window, as one text that changes whenever either line does.
    static juce::String tapeWindowTexts (const keloui::FaceplateInfo&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeloTapeEchoEditor)
};

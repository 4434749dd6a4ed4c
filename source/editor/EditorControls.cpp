#include "EditorTexts.h"
#include "PluginEditor.h"
#include "Readouts.h"
#include "skin/Faceplate.h"
#include "skin/Palette.h"

namespace
{
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
} // namespace

//==============================================================================
juce::RangedAudioParameter& KeloTapeEchoEditor::parameter (const char* parameterId) const
{
    auto* found = proc.apvts.getParameter (parameterId);
    jassert (found != nullptr);
    return *found;
}

float KeloTapeEchoEditor::currentValue (const char* parameterId) const
{
    if (auto* value = proc.apvts.getRawParameterValue (parameterId))
        return value->load();

    return 0.0f;
}

bool KeloTapeEchoEditor::tempoSyncOn() const
{
    return currentValue ("tempoSync") > 0.5f;
}

//==============================================================================
void KeloTapeEchoEditor::makeKnob (std::unique_ptr<keloui::KeloSlider>& slot, const char* parameterId,
                                   const juce::String& style)
{
    auto knob = std::make_unique<keloui::KeloSlider>();
    knob->flipScrollFlag = &proc.preferences.flipScroll;
    knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob->getProperties().set ("style", style);
    knob->setMouseDragSensitivity (220);
    // The editor's floating label is the readout, not the slider's own popup.
    knob->setPopupDisplayEnabled (false, false, nullptr);

    slot = std::move (knob);
    content.addAndMakeVisible (*slot);

    sliderAttachments.add (new SliderAttachment (proc.apvts, parameterId, *slot));

    if (auto* param = proc.apvts.getParameter (parameterId))
        slot->setDoubleClickReturnValue (true, (double) param->convertFrom0to1 (param->getDefaultValue()));

    knobs.add (slot.get());
}

void KeloTapeEchoEditor::setUpBasicControls()
{
    makeKnob (micVolKnob, "micVol", "vintage");
    makeKnob (paVolKnob, "paVol", "vintage");
    makeKnob (instVolKnob, "instVol", "vintage");
    makeKnob (modeKnob, "mode", "mode");
    makeKnob (bassKnob, "bass", "vintage");
    makeKnob (trebleKnob, "treble", "vintage");
    makeKnob (reverbVolKnob, "reverbVol", "vintage");
    makeKnob (repeatRateKnob, "repeatRate", "vintage");
    makeKnob (intensityKnob, "intensity", "vintage");
    makeKnob (echoVolKnob, "echoVol", "vintage");

    // The selector has twelve detents; a longer throw makes each one easier to hit.
    modeKnob->setMouseDragSensitivity (300);
    modeKnob->onValueChange = [this] { content.repaint (keloui::kModeSurroundArea); };

    auto* um = &proc.undoManager;
    instEchoSwitch = std::make_unique<keloui::SlideSwitch> (parameter ("instEcho"), juce::StringArray { "ECHO", "NORMAL" },
                                                            juce::Array<float> { 1.0f, 0.0f }, um);
    inputSwitch = std::make_unique<keloui::SlideSwitch> (parameter ("input"), juce::StringArray { "MIC", "P.A.", "INST" },
                                                         juce::Array<float> { 0.0f, 1.0f, 2.0f }, um);
    hmlSwitch = std::make_unique<keloui::SlideSwitch> (parameter ("hml"), juce::StringArray { "H", "M", "L" },
                                                       juce::Array<float> { 2.0f, 1.0f, 0.0f }, um);
    echoOnSwitch = std::make_unique<keloui::SlideSwitch> (parameter ("echoOn"), juce::StringArray { "ECHO", "NORMAL" },
                                                          juce::Array<float> { 1.0f, 0.0f }, um);

    micJack = std::make_unique<keloui::JackButton> (parameter ("input"), 0, um, false);
    paJack = std::make_unique<keloui::JackButton> (parameter ("input"), 1, um, false);
    instJack = std::make_unique<keloui::JackButton> (parameter ("input"), 2, um, false);
    outJack = std::make_unique<keloui::JackButton> (parameter ("input"), -1, um, true);
    powerSwitch = std::make_unique<keloui::PowerSwitch> (parameter ("power"), um);

    for (auto* component : std::initializer_list<juce::Component*> {
             instEchoSwitch.get(), inputSwitch.get(), hmlSwitch.get(), echoOnSwitch.get(), micJack.get(), paJack.get(),
             instJack.get(), outJack.get(), powerSwitch.get(), &vuMeter, &peakLamp, &powerLamp, &expandButton })
        content.addAndMakeVisible (component);

    for (auto* slideSwitch : { instEchoSwitch.get(), inputSwitch.get(), hmlSwitch.get(), echoOnSwitch.get() })
        slideSwitch->look = &look;

    for (auto* jack : { micJack.get(), paJack.get(), instJack.get(), outJack.get() })
        jack->look = &look;

    powerSwitch->look = &look;
    vuMeter.look = &look;

    micJack->setTooltip (EditorTexts::get (EditorTexts::kMicJackTip));
    paJack->setTooltip (EditorTexts::get (EditorTexts::kPaJackTip));
    instJack->setTooltip (EditorTexts::get (EditorTexts::kInstJackTip));

    expandButton.getProperties().set ("style", "tab");
    expandButton.onClick = [this] { setExpanded (! expanded, true); };
}

void KeloTapeEchoEditor::setUpLowerPanel()
{
    content.addAndMakeVisible (tempoSyncButton);
    tempoSyncButton.setClickingTogglesState (true);
    tempoSyncAttachment = std::make_unique<ButtonAttachment> (proc.apvts, "tempoSync", tempoSyncButton);

    auto* um = &proc.undoManager;
    rateRangeButtons = std::make_unique<keloui::ChoiceButtons> (parameter ("rateRange"),
                                                                juce::StringArray { "SLOW", "NORMAL", "FAST" }, um, true);
    stereoModeButtons = std::make_unique<keloui::ChoiceButtons> (parameter ("stereoMode"),
                                                                 juce::StringArray { "SINGLE", "DUAL" }, um, true);
    lfoWaveButtons = std::make_unique<keloui::ChoiceButtons> (parameter ("lfoWave"),
                                                              juce::StringArray { "", "", "", "", "", "" }, um, false);

    content.addAndMakeVisible (*rateRangeButtons);
    content.addAndMakeVisible (*stereoModeButtons);
    content.addAndMakeVisible (*lfoWaveButtons);

    makeKnob (conditionKnob, "condition", "modern");
    makeKnob (wfKnob, "wf", "modern");
    makeKnob (torqueKnob, "torque", "modern");
    makeKnob (lfoRateKnob, "lfoRate", "modern");
    makeKnob (lfoWaveKnob, "lfoWave", "modern");
    makeKnob (lfoDepthKnob, "lfoDepth", "modern");
    makeKnob (lowCutKnob, "lowCut", "modern");
    makeKnob (highCutKnob, "highCut", "modern");
    makeKnob (masterKnob, "master", "modern");
}

void KeloTapeEchoEditor::installReadouts()
{
    for (auto* knob : knobs)
        knob->formatter = oneDecimalReadout;

    for (auto* knob : { conditionKnob.get(), wfKnob.get(), lowCutKnob.get(), highCutKnob.get() })
        knob->formatter = signedReadout;

    torqueKnob->formatter = torqueReadout;
    lfoDepthKnob->formatter = lfoDepthReadout;
    lfoWaveKnob->formatter = lfoWaveReadout;
    masterKnob->formatter = masterReadout;
    modeKnob->formatter = modeReadout;

    // Both depend on the tempo-sync switch and the rate range at the moment they are shown.
    repeatRateKnob->formatter = [this] (double value)
    { return repeatRateReadout (value, tempoSyncOn(), (double) currentValue ("rateRange")); };
    lfoRateKnob->formatter = [this] (double value) { return lfoRateReadout (value, tempoSyncOn()); };
}

void KeloTapeEchoEditor::decorateWaveButtons()
{
    for (int i = 0; i < lfoWaveButtons->getNumChildComponents(); ++i)
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (lfoWaveButtons->getChildComponent (i)))
        {
            button->getProperties().set ("icon", "wave" + juce::String (i));

            if (i < (int) std::size (kWaveNames))
                button->setTooltip (kWaveNames[i]);
        }
    }
}

void KeloTapeEchoEditor::setUpValueLabel()
{
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setFont (keloui::font (12.0f, true, 0.0f));
    valueLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xEE111316));
    valueLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFF2A541));
    valueLabel.setColour (juce::Label::outlineColourId, juce::Colour (0xFF3A3F47));
    valueLabel.setInterceptsMouseClicks (false, false);
    content.addChildComponent (valueLabel);
}

void KeloTapeEchoEditor::layOutControls()
{
    presetButton.setBounds (12, 8, 290, 28);
    prevButton.setBounds (306, 8, 26, 28);
    nextButton.setBounds (334, 8, 26, 28);
    menuButton.setBounds (366, 8, 32, 28);
    undoButton.setBounds (408, 8, 30, 28);
    redoButton.setBounds (440, 8, 30, 28);
    abButton.setBounds (480, 8, 40, 28);
    copyButton.setBounds (524, 8, 32, 28);
    headerMeter.setBounds (790, 4, 58, 36);
    bypassButton.setBounds (858, 8, 110, 28);

    peakLamp.setBounds (70, 160, 22, 22);
    vuMeter.setBounds (120, 146, 170, 74);
    micVolKnob->setBounds (68, 248, 68, 68);
    paVolKnob->setBounds (158, 248, 68, 68);
    instVolKnob->setBounds (248, 248, 68, 68);
    modeKnob->setBounds (388, 184, 116, 116);
    bassKnob->setBounds (552, 160, 68, 68);
    trebleKnob->setBounds (636, 160, 68, 68);
    reverbVolKnob->setBounds (728, 160, 68, 68);
    repeatRateKnob->setBounds (552, 248, 68, 68);
    intensityKnob->setBounds (636, 248, 68, 68);
    echoVolKnob->setBounds (728, 248, 68, 68);
    powerLamp.setBounds (850, 232, 18, 18);
    powerSwitch->setBounds (840, 256, 70, 60);
    micJack->setBounds (86, 350, 30, 30);
    paJack->setBounds (176, 350, 30, 30);
    instJack->setBounds (266, 350, 30, 30);
    instEchoSwitch->setBounds (316, 342, 92, 40);
    inputSwitch->setBounds (414, 342, 112, 40);
    hmlSwitch->setBounds (600, 342, 96, 40);
    outJack->setBounds (728, 350, 30, 30);
    echoOnSwitch->setBounds (790, 342, 112, 40);
    expandButton.setBounds (410, 440, 160, 22);

    tempoSyncButton.setBounds (458, 514, 108, 26);
    stereoModeButtons->setBounds (458, 578, 108, 52);
    rateRangeButtons->setBounds (584, 514, 104, 80);
    lfoWaveButtons->setBounds (722, 516, 232, 24);
    lfoRateKnob->setBounds (736, 576, 56, 56);
    lfoWaveKnob->setBounds (812, 576, 56, 56);
    lfoDepthKnob->setBounds (888, 576, 56, 56);
    conditionKnob->setBounds (466, 692, 60, 60);
    wfKnob->setBounds (546, 692, 60, 60);
    torqueKnob->setBounds (626, 692, 60, 60);
    lowCutKnob->setBounds (730, 692, 60, 60);
    highCutKnob->setBounds (810, 692, 60, 60);
    masterKnob->setBounds (890, 692, 60, 60);
}

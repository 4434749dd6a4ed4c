/*
 * Creates the editor's knobs, switches, jacks and buttons, ties them to the processor's
 * parameters, gives the knobs their readout texts and places the controls. The two set-up methods
 * add the controls to content, and makeKnob also lists each knob in knobs, which the timer scans
 * to choose a readout. Installing readouts, decorating the wave buttons and laying out all
 * dereference these objects, so they must run after both set-up methods.
 */
#include "EditorTexts.h"
#include "PluginEditor.h"
#include "Readouts.h"
#include "skin/Faceplate.h"
#include "skin/Layout.h"
#include "skin/Palette.h"

namespace
{
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
} // namespace

//==============================================================================
juce::RangedAudioParameter& KeloTapeEchoEditor::parameter (const char* parameterId) const
{
    // The ID has to name an existing parameter, because callers receive a reference and have no
    // null to test. currentValue is the tolerant way to read one.
    auto* found = proc.apvts.getParameter (parameterId);
    jassert (found != nullptr);
    return *found;
}

float KeloTapeEchoEditor::currentValue (const char* parameterId) const
{
    // The raw value is in the parameter's own units, not normalised to 0..1, so the input choice
    // reads as 0, 1 or 2. An unknown ID falls through to 0, which the switch tests take as off.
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
    // The knob is configured while still local, then moved into the slot, which owns it from there
    // on. The knobs list only refers to it.
    auto knob = std::make_unique<keloui::KeloSlider>();
    // The knob gets a pointer to the preference, not a copy, so the menu's wheel item affects
    // knobs that already exist. The preference must therefore outlive them.
    knob->flipScrollFlag = &proc.preferences.flipScroll;
    knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob->getProperties().set ("style", style);
    knob->setMouseDragSensitivity (220);
    // The editor's floating label is the readout, not the slider's own popup.
    knob->setPopupDisplayEnabled (false, false, nullptr);

    slot = std::move (knob);
    content.addAndMakeVisible (*slot);

    // The attachment sets the slider's range and value from the parameter and then keeps the two
    // in step. It refers to the slider, so it must be destroyed before the slider is.
    sliderAttachments.add (new SliderAttachment (proc.apvts, parameterId, *slot));

    // getDefaultValue is normalised while the slider works in real units, hence the conversion: on
    // a linear range of 0 to 10, a default of 0.5 becomes 5.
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
    // The mode plate is painted by content, not by the knob, so a turn has to request a repaint of
    // that area. When the cache is in use, markChangedAreas then checks whether the lit number
    // really changed.
    modeKnob->onValueChange = [this] { content.repaint (keloui::layout::modePlate); };

    auto* um = &proc.undoManager;
    instEchoSwitch = std::make_unique<keloui::SlideSwitch> (parameter ("instEcho"), juce::StringArray { "ECHO", "NORMAL" },
                                                            juce::Array<float> { 1.0f, 0.0f }, um);
    inputSwitch = std::make_unique<keloui::SlideSwitch> (parameter ("input"), juce::StringArray { "MIC", "P.A.", "INST" },
                                                         juce::Array<float> { 0.0f, 1.0f, 2.0f }, um);
    // Labels and values are listed in matching order. The values descend, so H, the first label,
    // goes with 2 and L, the last, with 0.
    hmlSwitch = std::make_unique<keloui::SlideSwitch> (parameter ("hml"), juce::StringArray { "H", "M", "L" },
                                                       juce::Array<float> { 2.0f, 1.0f, 0.0f }, um);
    echoOnSwitch = std::make_unique<keloui::SlideSwitch> (parameter ("echoOn"), juce::StringArray { "ECHO", "NORMAL" },
                                                          juce::Array<float> { 1.0f, 0.0f }, um);

    // The input jacks share one parameter with inputSwitch and must use its numbering: 0 for MIC,
    // 1 for P.A., 2 for INST.
    micJack = std::make_unique<keloui::JackButton> (parameter ("input"), 0, um, false);
    paJack = std::make_unique<keloui::JackButton> (parameter ("input"), 1, um, false);
    instJack = std::make_unique<keloui::JackButton> (parameter ("input"), 2, um, false);
    // -1 matches none of the three input values, so this jack never stands for a selected input.
    outJack = std::make_unique<keloui::JackButton> (parameter ("input"), -1, um, true);
    powerSwitch = std::make_unique<keloui::PowerSwitch> (parameter ("power"), um);

    for (auto* component : std::initializer_list<juce::Component*> {
             instEchoSwitch.get(), inputSwitch.get(), hmlSwitch.get(), echoOnSwitch.get(), micJack.get(), paJack.get(),
             instJack.get(), outJack.get(), powerSwitch.get(), &vuMeter, &peakLamp, &powerLamp, &expandButton })
        content.addAndMakeVisible (component);

    // Each control gets a pointer to the editor's one look object, so a change made in that object
    // reaches them without being handed out again. The object has to outlive them.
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
    // The flag is read at the moment of the click, so one handler both opens and closes the panel.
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
    // Bound to the same parameter as lfoWaveButtons, so a change made with either one shows on the
    // other.
    makeKnob (lfoWaveKnob, "lfoWave", "modern");
    makeKnob (lfoDepthKnob, "lfoDepth", "modern");
    makeKnob (lowCutKnob, "lowCut", "modern");
    makeKnob (highCutKnob, "highCut", "modern");
    makeKnob (masterKnob, "master", "modern");
}

void KeloTapeEchoEditor::installReadouts()
{
    // Every registered knob first gets the plain one-decimal text, and the assignments below
    // replace it where another form is needed. Running this loop last would wipe them out.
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
    // The lambda captures the editor rather than the switch's state, so a readout already on
    // screen follows a sync change at the next timer tick.
    lfoRateKnob->formatter = [this] (double value) { return lfoRateReadout (value, tempoSyncOn()); };
}

void KeloTapeEchoEditor::decorateWaveButtons()
{
    // The child index doubles as the wave number, so the buttons must stay in wave order. A child
    // of another type is skipped but still uses up an index.
    for (int i = 0; i < lfoWaveButtons->getNumChildComponents(); ++i)
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (lfoWaveButtons->getChildComponent (i)))
        {
            button->getProperties().set ("icon", "wave" + juce::String (i));

            // Buttons past the end of kWaveNames keep their icon and get no tooltip.
            if (i < (int) std::size (kWaveNames))
                button->setTooltip (kWaveNames[i]);
        }
    }
}

void KeloTapeEchoEditor::setUpValueLabel()
{
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setFont (keloui::font (12.0f, true, 0.0f));
    // The leading two hex digits are alpha: 0xEE is 238 of 255, so the background lets a little of
    // the panel through, while text and outline are fully opaque.
    valueLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xEE111316));
    valueLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFF2A541));
    valueLabel.setColour (juce::Label::outlineColourId, juce::Colour (0xFF3A3F47));
    // Mouse events pass through to whatever lies beneath. If the label caught them, covering a
    // knob would end the hover that summoned it and the readout would flicker.
    valueLabel.setInterceptsMouseClicks (false, false);
    content.addChildComponent (valueLabel);
}

void KeloTapeEchoEditor::layOutControls()
{
    namespace layout = keloui::layout;

    // Bounds are in content's coordinates and come from keloui::layout, the same source the
    // partial repaints use for their areas.
    presetButton.setBounds (layout::presetButton);
    prevButton.setBounds (layout::prevButton);
    nextButton.setBounds (layout::nextButton);
    menuButton.setBounds (layout::menuButton);
    undoButton.setBounds (layout::undoButton);
    redoButton.setBounds (layout::redoButton);
    abButton.setBounds (layout::abButton);
    copyButton.setBounds (layout::copyButton);
    headerMeter.setBounds (layout::headerMeter);
    bypassButton.setBounds (layout::bypassButton);

    // For lamps and jacks the layout entry is not the final rectangle; boundsFor works that out
    // from it.
    peakLamp.setBounds (keloui::Lamp::boundsFor (layout::peakLamp));
    vuMeter.setBounds (layout::vuMeter);
    micVolKnob->setBounds (layout::micVolKnob);
    paVolKnob->setBounds (layout::paVolKnob);
    instVolKnob->setBounds (layout::instVolKnob);
    modeKnob->setBounds (layout::modeKnob);
    bassKnob->setBounds (layout::bassKnob);
    trebleKnob->setBounds (layout::trebleKnob);
    reverbVolKnob->setBounds (layout::reverbVolKnob);
    repeatRateKnob->setBounds (layout::repeatRateKnob);
    intensityKnob->setBounds (layout::intensityKnob);
    echoVolKnob->setBounds (layout::echoVolKnob);
    powerLamp.setBounds (keloui::Lamp::boundsFor (layout::powerLamp));
    powerSwitch->setBounds (layout::powerSwitch);
    micJack->setBounds (keloui::JackButton::boundsFor (layout::micJack));
    paJack->setBounds (keloui::JackButton::boundsFor (layout::paJack));
    instJack->setBounds (keloui::JackButton::boundsFor (layout::instJack));
    instEchoSwitch->setBounds (layout::instEchoSwitch);
    inputSwitch->setBounds (layout::inputSwitch);
    hmlSwitch->setBounds (layout::hmlSwitch);
    outJack->setBounds (keloui::JackButton::boundsFor (layout::outJack));
    echoOnSwitch->setBounds (layout::echoOnSwitch);
    expandButton.setBounds (layout::expandButton);

    tempoSyncButton.setBounds (layout::tempoSyncButton);
    stereoModeButtons->setBounds (layout::stereoModeButtons);
    rateRangeButtons->setBounds (layout::rateRangeButtons);
    lfoWaveButtons->setBounds (layout::lfoWaveButtons);
    lfoRateKnob->setBounds (layout::lfoRateKnob);
    lfoWaveKnob->setBounds (layout::lfoWaveKnob);
    lfoDepthKnob->setBounds (layout::lfoDepthKnob);
    conditionKnob->setBounds (layout::conditionKnob);
    wfKnob->setBounds (layout::wfKnob);
    torqueKnob->setBounds (layout::torqueKnob);
    lowCutKnob->setBounds (layout::lowCutKnob);
    highCutKnob->setBounds (layout::highCutKnob);
    masterKnob->setBounds (layout::masterKnob);
}

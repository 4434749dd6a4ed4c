#include "PluginEditor.h"
#include "skin/ExpandedPanel.h"
#include "skin/Faceplate.h"

void KeloTapeEchoEditor::Content::paint (juce::Graphics& g)
{
    keloui::paintHeaderStrip (g);
    owner.paintBasic (g);

    if (owner.expanded)
        owner.paintExpanded (g);
}

void KeloTapeEchoEditor::paintBasic (juce::Graphics& g)
{
    keloui::FaceplateInfo info;
    info.aged = look.aged;
    info.grain = content.grain;
    info.logo = content.logo;
    info.modeValue = modeKnob != nullptr ? modeKnob->getValue() : 1.0;
    info.repeatMs = proc.repeatMs.load();
    info.syncNoteIndex = proc.syncNoteIndex.load();
    info.tapeSpeed = proc.tapeSpeed.load();
    keloui::paintFaceplate (g, info);
}

void KeloTapeEchoEditor::paintExpanded (juce::Graphics& g)
{
    keloui::PanelValues values;
    values.input = currentValue ("input");
    values.mode = currentValue ("mode");
    values.echoOn = currentValue ("echoOn");
    values.instEcho = currentValue ("instEcho");
    values.power = currentValue ("power");
    values.stereoMode = currentValue ("stereoMode");
    values.tempoSync = currentValue ("tempoSync");
    values.channelCount = proc.channelCount.load();
    keloui::paintExpandedPanel (g, keloui::makeDiagramInfo (values));
}

#include "PluginEditor.h"
#include "engine/Modes.h"
#include "engine/TempoTables.h"
#include "skin/ExpandedPanel.h"
#include "skin/Faceplate.h"

KeloTapeEchoEditor::Content::Content (KeloTapeEchoEditor& ownerEditor) : owner (ownerEditor)
{
    // The header strip, the cabinet and the lower panel cover every pixel.
    setOpaque (true);
}

void KeloTapeEchoEditor::Content::paint (juce::Graphics& g)
{
    if (paintFromCache)
    {
        const auto key = (owner.look.aged ? 1 : 0) + (owner.expanded ? 2 : 0);
        staticLayer.draw (g, key, { kDesignWidth, designHeight (owner.expanded) },
                          [this] (juce::Graphics& layer) { owner.paintStatic (layer); });
    }

    owner.paintBasic (g);

    if (owner.expanded)
        owner.paintExpanded (g);
}

void KeloTapeEchoEditor::paintStatic (juce::Graphics& g)
{
    keloui::paintHeaderStrip (g);
    keloui::paintFaceplateStatic (g, faceplateInfo());

    if (expanded)
        keloui::paintExpandedPanelStatic (g);
}

// Over the cached static layer only the live parts are drawn; without it, everything.
void KeloTapeEchoEditor::paintBasic (juce::Graphics& g)
{
    const auto info = faceplateInfo();

    if (content.paintFromCache)
    {
        keloui::paintFaceplateLive (g, info);
        return;
    }

    keloui::paintHeaderStrip (g);
    keloui::paintFaceplate (g, info);
}

void KeloTapeEchoEditor::paintExpanded (juce::Graphics& g)
{
    if (content.paintFromCache)
        keloui::paintExpandedPanelLive (g, diagramInfo());
    else
        keloui::paintExpandedPanel (g, diagramInfo());
}

juce::String KeloTapeEchoEditor::syncNoteName (int syncNoteIndex)
{
    // The index arrives from the audio thread; one outside the table reads as unsynced.
    if (syncNoteIndex >= 0 && syncNoteIndex < keloecho::kNumTempoNotes)
        return keloecho::kRepeatNotes[syncNoteIndex];

    return {};
}

keloui::FaceplateInfo KeloTapeEchoEditor::faceplateInfo() const
{
    keloui::FaceplateInfo info;
    info.aged = look.aged;
    info.grain = content.grain;
    info.logo = content.logo;
    info.modeValue = modeKnob != nullptr ? modeKnob->getValue() : 1.0;
    info.repeatMs = proc.repeatMs.load();
    info.syncNote = syncNoteName (proc.syncNoteIndex.load());
    info.tapeSpeed = proc.tapeSpeed.load();
    return info;
}

keloui::DiagramInfo KeloTapeEchoEditor::diagramInfo() const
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

    const auto heads = keloecho::modeInfo (juce::roundToInt (values.mode));
    values.heads = { heads.head1, heads.head2, heads.head3, heads.reverb };
    return keloui::makeDiagramInfo (values);
}

/*
 * Paints the editor's background and gathers the values it shows. Content::paint takes one
 * snapshot of faceplate and diagram data, then either paints directly or draws through a cached
 * layer in which only changed areas are marked for renewal. The snapshots combine parameters,
 * values published by the processor and the state of the look.
 */
#include "PluginEditor.h"
#include "engine/Modes.h"
#include "engine/PanelLaws.h"
#include "engine/TempoTables.h"

KeloTapeEchoEditor::Content::Content (KeloTapeEchoEditor& ownerEditor) : owner (ownerEditor)
{
    // The header strip, the cabinet and the lower panel cover every pixel.
    setOpaque (true);
}

void KeloTapeEchoEditor::Content::paint (juce::Graphics& g)
{
    const auto faceplate = owner.faceplateInfo();
    const auto diagram = owner.diagramInfo();

    if (! paintFromCache)
    {
        owner.paintContent (g, faceplate, diagram);
        return;
    }

    // Changed areas have to be marked before draw, or the layer would show its old pixels there.
    markChangedAreas (faceplate, diagram);

    // Bit 0 holds the look and bit 1 the panel state, giving four distinct keys: aged and expanded
    // makes 1 + 2 = 3.
    const auto key = (faceplate.aged ? 1 : 0) + (owner.expanded ? 2 : 0);
    layer.draw (g, key, { kDesignWidth, designHeight (owner.expanded) },
                [&] (juce::Graphics& layerGraphics) { owner.paintContent (layerGraphics, faceplate, diagram); });
}

// Marks the areas of the layer whose live content differs from what they show.
void KeloTapeEchoEditor::Content::markChangedAreas (const keloui::FaceplateInfo& faceplate,
                                                    const keloui::DiagramInfo& diagram)
{
    // The lit number is compared, not the raw knob value, so a movement that lights the same
    // number leaves the layer alone.
    const auto litMode = keloui::litModeNumber (faceplate.modeValue);
    const auto tapeTexts = tapeWindowTexts (faceplate);

    if (litMode != paintedLitMode)
        layer.invalidate (keloui::layout::modePlate);

    if (tapeTexts != paintedTapeTexts)
        layer.invalidate (keloui::layout::tapeWindow);

    if (diagram != paintedDiagram)
    {
        // The title and the sync dot lie outside the diagram but are drawn from the same data, so
        // all three areas go stale together.
        layer.invalidate (keloui::layout::diagramArea);
        layer.invalidate (keloui::layout::stereoModeTitle);
        layer.invalidate (keloui::layout::tempoSyncDotArea);
    }

    paintedLitMode = litMode;
    paintedTapeTexts = tapeTexts;
    paintedDiagram = diagram;
}

void KeloTapeEchoEditor::paintContent (juce::Graphics& g, const keloui::FaceplateInfo& faceplate,
                                       const keloui::DiagramInfo& diagram)
{
    paintBasic (g, faceplate);

    if (expanded)
        paintExpanded (g, diagram);
}

void KeloTapeEchoEditor::paintBasic (juce::Graphics& g, const keloui::FaceplateInfo& info)
{
    keloui::paintHeaderStrip (g);
    keloui::paintFaceplate (g, info);
}

void KeloTapeEchoEditor::paintExpanded (juce::Graphics& g, const keloui::DiagramInfo& info)
{
    keloui::paintExpandedPanel (g, info);
}

juce::String KeloTapeEchoEditor::tapeWindowTexts (const keloui::FaceplateInfo& info)
{
    // Joined into one string so that a single comparison detects a change in either text. The line
    // break keeps the two parts apart.
    return keloui::tapeReadoutText (info.syncNote, info.repeatMs) + "\n" + keloui::tapeSpeedText (info.tapeSpeed);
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
    // A snapshot can be taken before the knob exists; the mode then counts as 1.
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

    // Heads and echo feed are derived from the values just copied, not read again, so they agree
    // with the mode and input stored beside them.
    const auto heads = keloecho::modeInfo (juce::roundToInt (values.mode));
    values.heads = { heads.head1, heads.head2, heads.head3, heads.reverb };
    values.echoFed = keloecho::inputFeedsEcho ((int) values.input, values.instEcho > 0.5f);
    return keloui::makeDiagramInfo (values);
}

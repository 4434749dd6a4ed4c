/*
 * Refreshes the live parts of the editor on each timer tick: meters, lamps, tape window, floating
 * readout, header captions and diagram. Each step reads the processor's current values, compares
 * them with what was last shown and asks for a repaint only where something differs. The last-seen
 * texts and keys are kept in the editor between ticks.
 */
#include "LiveRefresh.h"
#include "PluginEditor.h"
#include "engine/PanelLaws.h"
#include "skin/ExpandedPanel.h"
#include "skin/Faceplate.h"
#include "skin/Layout.h"

#include <cmath>

namespace
{
void setLampLevel (keloui::Lamp& lamp, float level)
{
    // The stored level changes only together with a repaint request, so the comparison is against
    // the level last sent to the screen.
    if (LiveRefresh::lampNeedsUpdate (lamp.level, level))
    {
        lamp.level = level;
        lamp.repaint();
    }
}
} // namespace

void KeloTapeEchoEditor::timerCallback()
{
    updateHeaderMeter();
    updateVuMeterAndLamps();
    updateTapeWindow();

    // Dual stereo needs two channels, so the choice is hidden on a mono layout. While the panel is
    // closed, this tick leaves its visibility alone.
    if (expanded)
        stereoModeButtons->setVisible (proc.channelCount.load() >= 2);

    updateValueReadout();
    updateHeaderAndUndo();

    if (expanded)
        updateDiagram();
}

void KeloTapeEchoEditor::updateHeaderMeter()
{
    // The previous bar level is fed back in at every tick, so the movement depends on the timer
    // rate. The processor must publish at least as many levels as the meter has bars.
    for (size_t i = 0; i < headerMeter.levels.size(); ++i)
        headerMeter.levels[i] = LiveRefresh::nextHeaderBar (headerMeter.levels[i],
                                                            LiveRefresh::headerBarTarget (proc.meterLevels[i].load()));

    headerMeter.stereo = proc.channelCount.load() >= 2;

    if (headerMeter.needsRepaint())
        headerMeter.repaint();
}

void KeloTapeEchoEditor::updateVuMeterAndLamps()
{
    const bool power = currentValue ("power") > 0.5f;
    const bool echoOn = currentValue ("echoOn") > 0.5f;
    const int input = (int) currentValue ("input");
    const bool instEcho = currentValue ("instEcho") > 0.5f;

    const auto target = LiveRefresh::vuTarget (power, echoOn, input, instEcho, keloecho::vuDecibels (proc.recordLevel.load()));
    // Needle and brightness move on from their current values towards the target, while active
    // switches at once.
    vuMeter.db = LiveRefresh::nextNeedle (vuMeter.db, target.db);
    vuMeter.brightness = LiveRefresh::nextBrightness (vuMeter.brightness, target.brightness);
    vuMeter.active = target.active;

    if (vuMeter.needsRepaint())
        vuMeter.repaint();

    // The && binds before the ?:, so a peak flag that is set while the power is off still gives 0.
    setLampLevel (peakLamp, power && proc.peakFlag.load() ? 1.0f : 0.0f);
    setLampLevel (powerLamp, power ? 1.0f : 0.0f);
}

// The tape window follows the audio side, repainted only when one of its texts changes.
void KeloTapeEchoEditor::updateTapeWindow()
{
    const auto texts = tapeWindowTexts (faceplateInfo());

    if (texts != lastTapeTexts)
    {
        lastTapeTexts = texts;
        content.repaint (keloui::layout::tapeWindow);
    }
}

void KeloTapeEchoEditor::updateValueReadout()
{
    const int picked = LiveRefresh::pickReadoutKnob (knobs.size(), [this] (int i)
    {
        auto* knob = knobs.getUnchecked (i);
        return LiveRefresh::KnobTouch { knob->isVisible(), knob->isMouseButtonDown(), knob->isMouseOver (false) };
    });

    // Array's operator[] returns a null pointer for an index out of range, so a result that names
    // no knob ends in the hiding branch below.
    auto* knob = knobs[picked];

    if (knob == nullptr || ! knob->formatter)
    {
        valueLabel.setVisible (false);
        return;
    }

    showValueReadout (*knob);
}

void KeloTapeEchoEditor::showValueReadout (keloui::KeloSlider& knob)
{
    if (! knob.formatter)
        return;

    const auto text = knob.formatter (knob.getValue());
    // The label is only a display, so the change is made without notifying listeners.
    valueLabel.setText (text, juce::dontSendNotification);
    auto bounds = LiveRefresh::readoutBounds (knob.getBounds(), valueLabel.getFont().getStringWidthFloat (text));

    // Hung under the selector it would hide the ends of its scale, the positions aimed at.
    if (&knob == modeKnob.get())
        bounds.setY (keloui::layout::modeReadoutRow.getY());

    valueLabel.setBounds (bounds);
    valueLabel.setVisible (true);
    // Raised above the other controls; false keeps it from taking the keyboard focus.
    valueLabel.toFront (false);
}

void KeloTapeEchoEditor::updateHeaderAndUndo()
{
    // Catches every change of preset or memory, whoever made it.
    const auto key = proc.getPresetName() + juce::String (proc.getSlot());

    if (key != lastHeaderKey)
    {
        lastHeaderKey = key;
        refreshHeader();
    }

    undoButton.setEnabled (proc.undoManager.canUndo());
    redoButton.setEnabled (proc.undoManager.canRedo());
}

void KeloTapeEchoEditor::updateDiagram()
{
    // Tempo sync is not part of this key; it is covered by titleKey below.
    const int key = LiveRefresh::diagramKey (currentValue ("mode"), (int) currentValue ("input"),
                                             currentValue ("instEcho") > 0.5f, currentValue ("echoOn") > 0.5f,
                                             proc.channelCount.load() >= 2, currentValue ("power") > 0.5f,
                                             currentValue ("stereoMode") > 0.5f);

    // Redrawn once per change, not every tick.
    if (key != lastDiagramKey)
    {
        lastDiagramKey = key;
        content.repaint (keloui::layout::diagramArea);
    }

    // The "STEREO MODE" title and the tempo-sync dot sit in the cards, outside the diagram.
    const int titleKey = (proc.channelCount.load() >= 2 ? 1 : 0) + (currentValue ("tempoSync") > 0.5f ? 2 : 0);
    if (titleKey != lastPanelTitleKey)
    {
        lastPanelTitleKey = titleKey;
        content.repaint (keloui::layout::stereoModeTitle);
        content.repaint (keloui::layout::tempoSyncDotArea);
    }
}

#pragma once

#include "Layout.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace keloui
{

// The playback heads and the reverb that a mode switches on.
struct ModeHeads
{
    bool head1 = true, head2 = false, head3 = false, reverb = false;
};

// Plain parameter values the lower panel reads at paint time, plus the
// published channel count of the bus and what the mode switches on.
struct PanelValues
{
    float input = 0.0f;         // 0 MIC, 1 FROM P.A., 2 INSTRUMENT
    float mode = 1.0f;          // 1..12
    ModeHeads heads;            // of the mode, as the engine's mode table gives them
    bool echoFed = true;        // the selected input is routed to the echo, as the engine routes it
    float echoOn = 1.0f;
    float instEcho = 0.0f;
    float power = 1.0f;
    float stereoMode = 0.0f;    // 0 SINGLE, 1 DUAL
    float tempoSync = 0.0f;
    int channelCount = 2;
};

// What the block diagram shows, derived once from the panel values.
struct DiagramInfo
{
    int input = 0;              // 0..2
    int mode = 1;               // 1..12
    bool head1 = true, head2 = false, head3 = false, reverb = false;
    bool echoOn = true, instEcho = false, power = true;
    bool echoFed = true;        // the selected input is routed to the echo
    bool stereoBus = true, dual = false, tempoSync = false;

    bool echoActive() const noexcept   { return power && echoOn && echoFed; }
    bool tapeActive() const noexcept   { return echoActive() && (head1 || head2 || head3); }
    bool reverbActive() const noexcept { return echoActive() && reverb; }
    // The FROM P.A. input has no dry path.
    bool directActive() const noexcept { return power && input != 1; }

    // Row of the selected input in the diagram.
    float inputY() const noexcept      { return input == 0 ? 538.0f : (input == 1 ? 620.0f : 702.0f); }

    bool operator== (const DiagramInfo& other) const noexcept
    {
        return input == other.input && mode == other.mode && head1 == other.head1 && head2 == other.head2
            && head3 == other.head3 && reverb == other.reverb && echoOn == other.echoOn
            && instEcho == other.instEcho && power == other.power && echoFed == other.echoFed
            && stereoBus == other.stereoBus
            && dual == other.dual && tempoSync == other.tempoSync;
    }
    bool operator!= (const DiagramInfo& other) const noexcept { return ! operator== (other); }
};

DiagramInfo makeDiagramInfo (const PanelValues& values) noexcept;

// One box of the diagram, in design units.
struct DiagramBox
{
    juce::Rectangle<float> area;
    juce::String label;
    bool active = false;
    bool highlight = false;
};

// One elbow link of the diagram: a, across to the middle, up or down, across to b.
struct DiagramLink
{
    juce::Point<float> a, b;
    bool active = false;
};

std::vector<DiagramBox> diagramBoxes (const DiagramInfo& info);
std::vector<DiagramLink> diagramLinks (const DiagramInfo& info);

// Label of the tape box: the heads in use, or "ECHO\nTAPE -" when the mode uses none.
juce::String tapeBoxLabel (const DiagramInfo& info);

// " L/R", " L+R" or nothing, appended to the input names.
juce::String inputSuffix (const DiagramInfo& info);

juce::String dryPathLabel (const DiagramInfo& info);
juce::String statusLine (const DiagramInfo& info);

// Fixed colours of the diagram.
inline const juce::Colour kDiagramOnLine { 0xFFF2A541 };
inline const juce::Colour kDiagramOffLine { 0xFF3A3F47 };
inline const juce::Colour kDiagramOnText { 0xFFEEF0F3 };
inline const juce::Colour kDiagramOffText { 0xFF5D636D };

// The block diagram alone, inside its card (16, 486, 420, 288).
void paintBlockDiagram (juce::Graphics& g, const DiagramInfo& info);

// The whole lower panel (0, 474, 980, 314): background, diagram card with the
// diagram, and the four cards of the lower controls. Cards that cannot reach the clip
// are skipped, so painting one area again under a small clip is cheap.
void paintExpandedPanel (juce::Graphics& g, const DiagramInfo& info);

} // namespace keloui

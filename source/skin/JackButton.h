#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace keloui
{

class KeloLook;

// A round input socket: a click selects the choice value index, and the socket
// lights up amber while that value is selected. A display-only socket is always
// lit, shows no glow ring and ignores clicks.
class JackButton : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    JackButton (juce::RangedAudioParameter& parameter, int index, juce::UndoManager* undoManager, bool displayOnly);
    ~JackButton() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    // Only the socket's box takes clicks, not the room kept for the glow.
    bool hitTest (int x, int y) override;

    // The glow ring reaches 2.5 units beyond the rim; the socket keeps this margin around its
    // box so the ring is never cut by the bounds.
    static constexpr int kGlowRoom = 4;

    // The bounds that show a socket in a box, with room for its glow.
    static juce::Rectangle<int> boundsFor (juce::Rectangle<int> socketBox) noexcept { return socketBox.expanded (kGlowRoom); }

    bool isLit() const noexcept { return displayOnly || current == index; }
    int getCurrent() const noexcept { return current; }

    // Set by the editor; only read for the aged flag. May stay null.
    const KeloLook* look = nullptr;

private:
    std::unique_ptr<juce::ParameterAttachment> attachment;
    int index = 0;
    int current = -1;
    bool displayOnly = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackButton)
};

} // namespace keloui

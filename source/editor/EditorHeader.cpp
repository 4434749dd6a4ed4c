/*
 * Sets up the header's buttons and meter, keeps the captions current and runs the preset menu.
 * Clicks go to the processor, and refreshHeader copies the resulting preset name and memory letter
 * back onto the buttons. The menu is built afresh each time it opens, and the choice returns
 * through handlePresetMenuResult.
 */
#include "EditorTexts.h"
#include "PluginEditor.h"
#include "presets/FactoryPresets.h"

void KeloTapeEchoEditor::setUpHeader()
{
    for (auto* button : { &presetButton, &prevButton, &nextButton, &menuButton, &undoButton, &redoButton, &abButton,
                          &copyButton, &bypassButton })
        content.addAndMakeVisible (button);

    presetButton.getProperties().set ("left", true);
    prevButton.getProperties().set ("icon", "left");
    nextButton.getProperties().set ("icon", "right");
    menuButton.getProperties().set ("icon", "menu");
    undoButton.getProperties().set ("icon", "undo");
    redoButton.getProperties().set ("icon", "redo");
    copyButton.getProperties().set ("icon", "copy");
    bypassButton.getProperties().set ("style", "bypass");

    presetButton.setTooltip (EditorTexts::get (EditorTexts::kPresetTip));
    abButton.setTooltip (EditorTexts::get (EditorTexts::kAbTip));
    undoButton.setTooltip (EditorTexts::get (EditorTexts::kUndoTip));
    redoButton.setTooltip (EditorTexts::get (EditorTexts::kRedoTip));

    presetButton.onClick = [this] { showPresetMenu(); };
    prevButton.onClick = [this]
    {
        proc.stepPreset (-1);
        refreshHeader();
    };
    nextButton.onClick = [this]
    {
        proc.stepPreset (+1);
        refreshHeader();
    };
    menuButton.onClick = [this] { showMenu(); };
    // Undo and redo do not refresh the captions themselves; if the preset name changes,
    // updateHeaderAndUndo notices on a later timer tick.
    undoButton.onClick = [this] { proc.undo(); };
    redoButton.onClick = [this] { proc.redo(); };
    abButton.onClick = [this]
    {
        proc.switchAbMemory();
        refreshHeader();
    };
    copyButton.onClick = [this] { proc.copyAbMemory(); };

    // The attachment sends the button's toggle state, so a click has to flip that state first.
    bypassButton.setClickingTogglesState (true);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (proc.apvts, "bypass",
                                                                                              bypassButton);

    content.addAndMakeVisible (headerMeter);
}

void KeloTapeEchoEditor::refreshHeader()
{
    const auto name = proc.getPresetName();

    // Comparing first means repeated calls cause no repaint of the button while the name stays the
    // same.
    if (presetButton.getButtonText() != name)
    {
        presetButton.setButtonText (name);
        presetButton.repaint();
    }

    const bool memoryA = proc.getSlot() == 0;
    const juce::String slotText (memoryA ? "A" : "B");

    if (abButton.getButtonText() != slotText)
    {
        abButton.setButtonText (slotText);
        abButton.repaint();
    }

    copyButton.setTooltip (EditorTexts::get (memoryA ? EditorTexts::kCopyAToBTip : EditorTexts::kCopyBToATip));
}

juce::PopupMenu KeloTapeEchoEditor::buildPresetMenu() const
{
    const auto names = proc.getAllPresetNames();
    const int numFactory = (int) keloecho::factoryPresets().size();
    const auto current = proc.getPresetName();

    juce::PopupMenu menu;
    menu.addSectionHeader (EditorTexts::get (EditorTexts::kFactorySection));

    for (int i = 0; i < names.size(); ++i)
    {
        // The second heading relies on names listing the factory presets first. With 10 factory
        // presets and no user ones, i stops at 9 and no empty section appears.
        if (i == numFactory)
            menu.addSectionHeader (EditorTexts::get (EditorTexts::kUserSection));

        // IDs start at 1 because JUCE reports 0 for a dismissed menu. The preset at index 2 gets
        // ID 3, and the handler subtracts the 1 again.
        menu.addItem (i + 1, names[i], true, names[i] == current);
    }

    menu.addSeparator();
    menu.addItem (kSavePresetMenuId, EditorTexts::get (EditorTexts::kSavePresetItem), true, false);
    return menu;
}

void KeloTapeEchoEditor::showPresetMenu()
{
    showMenuAttachedTo (presetButton, buildPresetMenu(), &KeloTapeEchoEditor::handlePresetMenuResult);
}

void KeloTapeEchoEditor::handlePresetMenuResult (int itemId)
{
    // Tested before the general case, which would take a positive ID for a preset number. A
    // dismissed menu gives 0 and matches neither branch.
    if (itemId == kSavePresetMenuId)
    {
        savePresetDialog();
    }
    else if (itemId > 0)
    {
        // An ID beyond the list (the folder changed meanwhile) is left to the library to refuse.
        proc.loadPresetByIndex (itemId - 1);
        refreshHeader();
    }
}

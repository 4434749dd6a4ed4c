/*
 * Builds the main menu, shows the editor's popup menus and carries out the chosen commands,
 * including the dialogs for saving. Menus and dialogs are asynchronous: each call returns at once
 * and the answer comes back later through a handler method. Callbacks that use the editor
 * therefore hold a safe pointer to it. showMenuAttachedTo is shared with the preset menu, which
 * passes its own handler.
 */
#include "EditorTexts.h"
#include "FolderBrowser.h"
#include "PluginEditor.h"

juce::PopupMenu KeloTapeEchoEditor::buildMainMenu() const
{
    using namespace EditorTexts;
    // Read once, so that exactly one of the two look items is ticked even if the preference
    // changes while the menu is being built.
    const bool isAged = proc.preferences.aged.load();

    juce::PopupMenu menu;
    menu.addItem (pristineLookId, get (kPristineItem), true, ! isAged);
    menu.addItem (agedLookId, get (kAgedItem), true, isAged);
    menu.addSeparator();
    menu.addItem (savePresetId, get (kSavePresetItem), true, false);
    menu.addItem (saveDefaultId, get (kSaveDefaultItem), true, false);
    menu.addItem (openFolderId, get (kOpenFolderItem), true, false);
    menu.addSeparator();
    menu.addItem (flipWheelId, get (kFlipWheelItem), true, proc.preferences.flipScroll.load());
    menu.addItem (zoomResetId, get (kZoomResetItem), true, false);
    menu.addSeparator();
    menu.addItem (guideId, get (kGuideItem), true, false);
    menu.addItem (aboutId, get (kAboutItem), true, false);
    return menu;
}

void KeloTapeEchoEditor::showMenu()
{
    showMenuAttachedTo (menuButton, buildMainMenu(), &KeloTapeEchoEditor::handleMainMenuResult);
}

void KeloTapeEchoEditor::showMenuAttachedTo (juce::Component& target, juce::PopupMenu menu,
                                             void (KeloTapeEchoEditor::*handler) (int))
{
    // A menu window is a desktop window of its own: without a look of its own it would take
    // the framework's default one, not the editor's. Submenus take their parent's.
    menu.setLookAndFeel (&look);

    // The choice may arrive after the editor has been closed. The safe pointer is null by then and
    // the result is dropped.
    juce::Component::SafePointer<KeloTapeEchoEditor> safeThis (this);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        [safeThis, handler] (int itemId)
                        {
                            if (safeThis != nullptr)
                                (safeThis.getComponent()->*handler) (itemId);
                        });
}

void KeloTapeEchoEditor::handleMainMenuResult (int itemId)
{
    switch (itemId)
    {
        case pristineLookId:
        case agedLookId:
            // The comparison yields the new flag directly: agedLookId stores true, pristineLookId
            // false. It is stored before the look is applied, so that the new value is the one in
            // force.
            proc.preferences.aged = itemId == agedLookId;
            applyLookFromProcessor();
            break;

        case savePresetId:
            savePresetDialog();
            break;

        case saveDefaultId:
            saveDefaultSetting();
            break;

        case openFolderId:
        {
            const auto folder = proc.getPresetFolder();

            // When the folder does not exist the command does nothing; it is not created here.
            if (folder.isDirectory())
                showFolderInFileBrowser (folder);

            break;
        }

        case flipWheelId:
            // Knobs read the flag at every wheel event; nothing needs repainting.
            proc.preferences.flipScroll = ! proc.preferences.flipScroll.load();
            break;

        case zoomResetId:
            // The height depends on the expanded flag, so resetting the zoom leaves the lower
            // panel open or closed as it was.
            setSize (kDesignWidth, designHeight (expanded));
            break;

        case guideId:
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon,
                                                    EditorTexts::get (EditorTexts::kGuideTitle),
                                                    EditorTexts::guideText(), {}, this);
            break;

        case aboutId:
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon,
                                                    EditorTexts::get (EditorTexts::kProductName),
                                                    EditorTexts::aboutText(), {}, this);
            break;

        // A menu closed without a choice reports 0 and ends here.
        default:
            break;
    }
}

//==============================================================================
void KeloTapeEchoEditor::savePresetDialog()
{
    using namespace EditorTexts;

    // Nothing here deletes the window: the final true passed to enterModalState makes JUCE delete
    // it once it is dismissed.
    auto* window = new juce::AlertWindow (get (kSaveDialogTitle), get (kSaveDialogMessage),
                                          juce::MessageBoxIconType::NoIcon, this);
    window->setLookAndFeel (&look);
    window->addTextEditor ("name", proc.getPresetName(), {});
    // Return gives 1 and Escape gives 0; handleSaveDialogResult goes on only for 1.
    window->addButton (get (kSaveButton), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (get (kCancelButton), 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<KeloTapeEchoEditor> safeThis (this);
    // Either object may be gone when the callback runs, so both are checked. On an ordinary
    // dismissal JUCE runs the callback before deleting the window, which is why the text field can
    // still be read.
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);

    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([safeThis, safeWindow] (int result)
                             {
                                 if (safeThis != nullptr && safeWindow != nullptr)
                                     safeThis->handleSaveDialogResult (result,
                                                                       safeWindow->getTextEditorContents ("name"));
                             }),
                             true);
}

void KeloTapeEchoEditor::handleSaveDialogResult (int result, const juce::String& typedName)
{
    if (result != 1)
        return;

    // The processor decides whether the typed name can be saved, and false leads to the warning.
    // The header is refreshed after either outcome.
    if (! proc.saveUserPreset (typedName))
        showMessage (juce::MessageBoxIconType::WarningIcon, EditorTexts::get (EditorTexts::kPresetSaveFailed));

    refreshHeader();
}

void KeloTapeEchoEditor::saveDefaultSetting()
{
    // The save finishes before the text is chosen, so the message reports the actual outcome.
    const bool saved = proc.saveDefaultSetting();
    showMessage (juce::MessageBoxIconType::InfoIcon,
                 EditorTexts::get (saved ? EditorTexts::kDefaultSaved : EditorTexts::kDefaultSaveFailed));
}

void KeloTapeEchoEditor::showMessage (juce::MessageBoxIconType icon, const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (icon, EditorTexts::get (EditorTexts::kProductName), text, {}, this);
}

/*
 * Exercises the editor's main menu without showing the popup: the tests read the entries that
 * buildMainMenu returns and pass ids straight to handleMainMenuResult. The effects are checked in
 * the processor's preferences, the preset folder on disk, the editor itself and the open alert
 * windows. The fixture supplies a fresh processor and an empty preset folder but no editor, so
 * openEditor has to come first in tests that use one. The two folder browser tests at the end need
 * none of this.
 */
#include "EditorTestSupport.h"
#include "editor/FolderBrowser.h"

using namespace editortest;

class EditorMenu : public EditorTest
{
protected:
    // The pointer leads into the given vector and is valid only as long as that lives, so a check
    // that passes a temporary must use it within the same expression. Separators and headers never
    // match, whatever their id; an absent id gives null.
    static const MenuEntry* entryWithId (const std::vector<MenuEntry>& entries, int id)
    {
        for (const auto& entry : entries)
            if (entry.id == id && ! entry.header && ! entry.separator)
                return &entry;

        return nullptr;
    }

    // Needs an open editor. The window is looked up by title straight after the menu call, and
    // null means it did not appear. TearDown closes a dialog that is left open.
    juce::AlertWindow* openSaveDialog()
    {
        editor->handleMainMenuResult (KeloTapeEchoEditor::savePresetId);
        return findAlertWindow ("Salva preset");
    }
};

TEST_F (EditorMenu, ListsItsEntriesInOrderWithSeparators)
{
    auto& ed = openEditor();
    const auto entries = entriesOf (ed.buildMainMenu());

    // A null text marks a separator, whose id is not compared. The ids are written as numbers
    // rather than through the editor's constants, so renumbering those shows up here.
    const struct
    {
        int id;
        const char* text;
    } expected[] {
        { 1, "Aspetto Pristine (nuovo)" },
        { 2, "Aspetto Aged (vissuto)" },
        { 0, nullptr },
        { 3, "Salva preset..." },
        { 4, "Salva come Default Setting" },
        { 5, "Apri cartella preset" },
        { 0, nullptr },
        { 6, "Inverti direzione rotella" },
        { 7, "Zoom 100%" },
        { 0, nullptr },
        { 8, "Guida..." },
        { 9, "Informazioni..." },
    };

    // Has to stop the test on a mismatch: the loop below runs to entries.size() and would read
    // past the end of the table if the menu were longer.
    ASSERT_EQ (entries.size(), std::size (expected));

    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (expected[i].text == nullptr)
        {
            EXPECT_TRUE (entries[i].separator) << i;
            continue;
        }

        EXPECT_EQ (entries[i].id, expected[i].id);
        EXPECT_EQ (entries[i].text, expected[i].text);
        EXPECT_TRUE (entries[i].enabled);
    }
}

TEST_F (EditorMenu, TicksTheActiveLookAndSwitchesIt)
{
    proc->preferences.aged = true;
    auto& ed = openEditor();

    auto entries = entriesOf (ed.buildMainMenu());
    EXPECT_FALSE (entryWithId (entries, 1)->ticked);
    EXPECT_TRUE (entryWithId (entries, 2)->ticked);

    ed.handleMainMenuResult (KeloTapeEchoEditor::pristineLookId);
    EXPECT_FALSE (proc->preferences.aged.load());
    EXPECT_FALSE (ed.look.aged);

    // The entries are copies taken when the menu was built, so the new tick needs a new menu.
    entries = entriesOf (ed.buildMainMenu());
    EXPECT_TRUE (entryWithId (entries, 1)->ticked);
    EXPECT_FALSE (entryWithId (entries, 2)->ticked);

    ed.handleMainMenuResult (KeloTapeEchoEditor::agedLookId);
    EXPECT_TRUE (proc->preferences.aged.load());
    EXPECT_TRUE (ed.look.aged);
}

TEST_F (EditorMenu, SwitchingTheLookRepaintsTheWholeFaceplate)
{
    auto& ed = openEditor();
    const auto before = ed.createComponentSnapshot (ed.getLocalBounds());

    ed.handleMainMenuResult (KeloTapeEchoEditor::agedLookId);
    const auto after = ed.createComponentSnapshot (ed.getLocalBounds());

    // A spot of bare faceplate, away from every control.
    EXPECT_NE (before.getPixelAt (30, 420), after.getPixelAt (30, 420));
}

TEST_F (EditorMenu, WheelDirectionTicksAndUnticks)
{
    auto& ed = openEditor();
    EXPECT_FALSE (entryWithId (entriesOf (ed.buildMainMenu()), 6)->ticked);

    ed.handleMainMenuResult (KeloTapeEchoEditor::flipWheelId);
    EXPECT_TRUE (proc->preferences.flipScroll.load());
    EXPECT_TRUE (entryWithId (entriesOf (ed.buildMainMenu()), 6)->ticked);

    ed.handleMainMenuResult (KeloTapeEchoEditor::flipWheelId);
    EXPECT_FALSE (proc->preferences.flipScroll.load());
    EXPECT_FALSE (entryWithId (entriesOf (ed.buildMainMenu()), 6)->ticked);
}

TEST_F (EditorMenu, ZoomHundredPercentRestoresTheDesignSize)
{
    proc->preferences.expanded = true;
    auto& ed = openEditor();
    ed.setTopLeftPosition (30, 20);
    // One and a half times the design size: 980 x 1.5 = 1470 and 788 x 1.5 = 1182.
    ed.setSize (1470, 1182);

    ed.handleMainMenuResult (KeloTapeEchoEditor::zoomResetId);
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (30, 20, 980, 788));
    EXPECT_FLOAT_EQ (proc->preferences.uiScale.load(), 1.0f);

    // The scale is kept in the processor and outlives the editor. The old editor goes first
    // because openEditor builds the new one before it releases the one it replaces; ed dangles
    // from here on.
    editor.reset();
    EXPECT_EQ (openEditor().getWidth(), 980);
}

TEST_F (EditorMenu, UnknownOrDismissedEntriesDoNothing)
{
    auto& ed = openEditor();
    const auto bounds = ed.getBounds();

    for (int id : { 0, 10, 9001, -1 })
        ed.handleMainMenuResult (id);

    EXPECT_EQ (ed.getBounds(), bounds);
    EXPECT_FALSE (proc->preferences.flipScroll.load());
    EXPECT_FALSE (proc->preferences.aged.load());
    EXPECT_TRUE (openAlertWindows().empty());
}

TEST_F (EditorMenu, SaveDialogStartsFromTheCurrentPresetName)
{
    openEditor();
    proc->setPresetName ("Slow Tape");
    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr);

    EXPECT_EQ (messageOf (*dialog), "Nome del preset:");
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Slow Tape");
    EXPECT_EQ (dialog->getNumButtons(), 2);
    // Compared by address: the dialog borrows the editor's own look object. TearDown closes the
    // alert windows before it destroys the editor, so that the look outlives them.
    EXPECT_EQ (&dialog->getLookAndFeel(), &editor->look);
    EXPECT_EQ (dialog->getAlertType(), juce::MessageBoxIconType::NoIcon);
}

TEST_F (EditorMenu, ReturnSavesUnderTheTypedName)
{
    openEditor();
    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr);

    // The colon, the question mark and the outer spaces are dropped and the inner space stays,
    // which leaves "My Echo" for both file and button.
    dialog->getTextEditor ("name")->setText ("  My: Echo?  ");
    ASSERT_NE (dialog->getPeer(), nullptr);
    dialog->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    // The dialog's result is delivered through the message loop, so the checks have to wait until
    // it has run.
    pumpMessages();

    EXPECT_EQ (findAlertWindow ("Salva preset"), nullptr);
    EXPECT_TRUE (proc->getPresetFolder().getChildFile ("My Echo.kelopreset").existsAsFile());
    EXPECT_EQ (editor->presetButton.getButtonText(), "My Echo");
    EXPECT_EQ (findAlertWindow ("Kelo-Tape Echo"), nullptr) << "a successful save shows no message";
}

TEST_F (EditorMenu, EscapeCancelsWithoutWriting)
{
    openEditor();
    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr);

    dialog->getTextEditor ("name")->setText ("Never Saved");
    ASSERT_NE (dialog->getPeer(), nullptr);
    dialog->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessages();

    EXPECT_EQ (findAlertWindow ("Salva preset"), nullptr);
    EXPECT_FALSE (proc->getPresetFolder().getChildFile ("Never Saved.kelopreset").exists());
    EXPECT_EQ (editor->presetButton.getButtonText(), "Default Setting");
}

TEST_F (EditorMenu, AnUnusableNameIsReportedAndTheOldNameStays)
{
    openEditor();
    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr);

    dialog->getTextEditor ("name")->setText (" ?*:| ");
    dialog->triggerButtonClick ("Salva");
    pumpMessages();

    auto* message = findAlertWindow ("Kelo-Tape Echo");
    ASSERT_NE (message, nullptr);
    EXPECT_EQ (messageOf (*message), "Impossibile salvare il preset.");
    EXPECT_EQ (message->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (editor->presetButton.getButtonText(), "Default Setting");
    EXPECT_EQ (proc->getUserPresetFiles().size(), 0);
}

TEST_F (EditorMenu, SavingTheDefaultSettingConfirmsIt)
{
    auto& ed = openEditor();
    setPlain (*proc, "master", 3.0f);

    ed.handleMainMenuResult (KeloTapeEchoEditor::saveDefaultId);

    EXPECT_TRUE (proc->getPresetFolder().getChildFile ("Default Setting.kelopreset").existsAsFile());
    // The box is looked for without running the message loop first: it must be open when the menu
    // call returns.
    auto* message = findAlertWindow ("Kelo-Tape Echo");
    ASSERT_NE (message, nullptr);
    EXPECT_EQ (messageOf (*message),
               "Impostazioni salvate come \"Default Setting\": le ritroverai a ogni nuova istanza.");
    EXPECT_EQ (message->getAlertType(), juce::MessageBoxIconType::InfoIcon);
}

TEST_F (EditorMenu, AFailedDefaultSettingWriteIsReported)
{
    auto& ed = openEditor();
    // A folder, not empty, where the file should go makes the write fail.
    const auto blocker = proc->getPresetFolder().getChildFile ("Default Setting.kelopreset");
    // create() makes the missing parent folders as well, so this one call turns the preset's file
    // name into a folder with something in it.
    blocker.getChildFile ("keep").create();
    ASSERT_TRUE (blocker.isDirectory());

    ed.handleMainMenuResult (KeloTapeEchoEditor::saveDefaultId);

    auto* message = findAlertWindow ("Kelo-Tape Echo");
    ASSERT_NE (message, nullptr);
    EXPECT_EQ (messageOf (*message), "Impossibile salvare il Default Setting.");
    EXPECT_EQ (message->getAlertType(), juce::MessageBoxIconType::InfoIcon);
}

TEST_F (EditorMenu, TheQuickGuideKeepsItsAccentedLetters)
{
    auto& ed = openEditor();
    ed.handleMainMenuResult (KeloTapeEchoEditor::guideId);

    auto* guide = findAlertWindow ("Kelo-Tape Echo - Guida rapida");
    ASSERT_NE (guide, nullptr);
    const auto text = messageOf (*guide);

    EXPECT_TRUE (text.contains (juce::String (juce::CharPointer_UTF8 ("velocit\xc3\xa0 del nastro"))));
    EXPECT_TRUE (text.contains (juce::String (juce::CharPointer_UTF8 ("perch\xc3\xa9 il VU"))));
    // U+00E0 is one character but two bytes in UTF-8, C3 A0. Text decoded one byte at a time would
    // hold U+00C3 followed by U+00A0 instead, which the next check rules out.
    EXPECT_TRUE (text.containsChar ((juce::juce_wchar) 0xE0));
    EXPECT_FALSE (text.contains (juce::String::charToString ((juce::juce_wchar) 0xC3)));

    auto lines = juce::StringArray::fromLines (text);
    ASSERT_EQ (lines.size(), 9);
    EXPECT_EQ (lines[0], "MODE SELECTOR: 1-4 solo eco, 5-11 eco + riverbero, REVERB ONLY.");
    EXPECT_TRUE (lines[7].isEmpty());
    EXPECT_EQ (lines[8], "Manuale completo: LEGGIMI.md nella cartella del progetto.");
    EXPECT_FALSE (text.endsWith ("\n"));
    EXPECT_EQ (guide->getAlertType(), juce::MessageBoxIconType::NoIcon);
}

TEST_F (EditorMenu, TheInformationBoxNamesVersionAndStudio)
{
    auto& ed = openEditor();
    ed.handleMainMenuResult (KeloTapeEchoEditor::aboutId);

    // The save messages use this title too, so the lookup relies on no such box being open
    // already.
    auto* about = findAlertWindow ("Kelo-Tape Echo");
    ASSERT_NE (about, nullptr);
    const auto lines = juce::StringArray::fromLines (messageOf (*about));
    ASSERT_EQ (lines.size(), 4);
    EXPECT_EQ (lines[0], "Kelo-Tape Echo 1.0");
    EXPECT_EQ (lines[1], "Corvane - \"Tessivane\"");
    EXPECT_TRUE (lines[2].isNotEmpty());
    EXPECT_TRUE (lines[3].startsWith ("https://"));
}

TEST (FolderBrowser, TheFolderPathTravelsAsOneArgument)
{
    // The name holds spaces, backquotes, a semicolon and a $(...) group, which a shell would split
    // or expand. It has to arrive unchanged as the second argument.
    const auto folder = juce::File ("/tmp/odd $(touch gotcha) `name`; rm -rf x");
    const auto command = folderBrowserCommand (folder);

    ASSERT_EQ (command.size(), 2);
    EXPECT_EQ (command[0], "xdg-open");
    EXPECT_EQ (command[1], folder.getFullPathName());
}

TEST (FolderBrowser, AMissingFolderOpensNothing)
{
    EXPECT_FALSE (showFolderInFileBrowser (juce::File ("/nonexistent/kelo/presets")));
}

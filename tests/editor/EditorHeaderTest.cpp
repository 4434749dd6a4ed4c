/*
 * Checks the editor's header row: the preset menu, the arrows, the A/B and copy buttons, and how
 * the row follows the processor. Each test opens an editor through the shared fixture, acts on it
 * by a click or a menu result id, lets queued messages run where the effect arrives later, and
 * then compares button texts with the processor's state. Menus are flattened into entries, so the
 * tests can check ids, order and ticks without showing a menu.
 */
#include "EditorTestSupport.h"
#include "presets/FactoryPresets.h"

using namespace editortest;

class EditorHeader : public EditorTest
{
protected:
    // Keeps the selectable rows in menu order, so a tick check does not trip over headings or
    // separators.
    static std::vector<MenuEntry> items (const std::vector<MenuEntry>& entries)
    {
        std::vector<MenuEntry> result;

        for (const auto& entry : entries)
            if (! entry.header && ! entry.separator)
                result.push_back (entry);

        return result;
    }
};

TEST_F (EditorHeader, PresetMenuListsTheFactoryPresetsThenSave)
{
    auto& ed = openEditor();
    const auto entries = entriesOf (ed.buildPresetMenu());
    const auto& factory = keloecho::factoryPresets();
    ASSERT_EQ (factory.size(), 18u);

    // One heading, 18 presets, a separator and the save entry make 21 rows, so the last index is
    // 20. The u suffix makes the sum unsigned, to match size().
    ASSERT_EQ (entries.size(), 1 + 18 + 1 + 1u);
    EXPECT_TRUE (entries.front().header);
    EXPECT_EQ (entries.front().text, "PRESET DI FABBRICA");

    for (int i = 0; i < 18; ++i)
    {
        // The heading takes row 0, so factory[0] is row 1 with id 1, and factory[17] is row 18
        // with id 18.
        const auto& entry = entries[(size_t) i + 1];
        EXPECT_EQ (entry.id, i + 1);
        EXPECT_EQ (entry.text, juce::String (factory[(size_t) i].name));
        EXPECT_TRUE (entry.enabled);
        EXPECT_EQ (entry.ticked, i == 0) << "only the current preset, Default Setting, is ticked";
    }

    EXPECT_TRUE (entries[19].separator);
    EXPECT_EQ (entries[20].id, KeloTapeEchoEditor::kSavePresetMenuId);
    EXPECT_EQ (entries[20].id, 9001);
    EXPECT_EQ (entries[20].text, "Salva preset...");
    EXPECT_FALSE (entries[20].ticked);

    // With no user presets stored, their heading must be absent rather than stand above an empty
    // list.
    for (const auto& entry : entries)
        EXPECT_NE (entry.text, "I MIEI PRESET");
}

TEST_F (EditorHeader, UserPresetsFollowUnderTheirOwnHeading)
{
    writeUserPreset ("b");
    writeUserPreset ("A");
    writeUserPreset ("Echo 10");
    auto& ed = openEditor();
    const auto entries = entriesOf (ed.buildPresetMenu());

    // Two headings, 18 factory presets, 3 user presets, a separator and the save entry make 25
    // rows. The second heading uses a row but no id, so from there an id is its row minus one: row
    // 20 has id 19.
    ASSERT_EQ (entries.size(), 1 + 18 + 1 + 3 + 1 + 1u);
    EXPECT_EQ (entries[18].id, 18);
    EXPECT_TRUE (entries[19].header);
    EXPECT_EQ (entries[19].text, "I MIEI PRESET");
    EXPECT_EQ (entries[20].id, 19);
    // The files were written as b, A, Echo 10. A before b before Echo 10 is an order that ignores
    // case; by character code, Echo 10 would come before b.
    EXPECT_EQ (entries[20].text, "A");
    EXPECT_EQ (entries[21].id, 20);
    EXPECT_EQ (entries[21].text, "b");
    EXPECT_EQ (entries[22].id, 21);
    EXPECT_EQ (entries[22].text, "Echo 10");
    EXPECT_TRUE (entries[23].separator);
    EXPECT_EQ (entries[24].id, 9001);
}

TEST_F (EditorHeader, ChoosingAUserPresetLoadsItAndShowsItsName)
{
    writeUserPreset ("Tape Room");
    auto& ed = openEditor();

    // Ids 1 to 18 belong to the factory presets, so 19 is the first user preset.
    ed.handlePresetMenuResult (19);
    EXPECT_EQ (proc->getPresetName(), "Tape Room");
    EXPECT_EQ (ed.presetButton.getButtonText(), "Tape Room");
    EXPECT_FLOAT_EQ (plain (*proc, "master"), 3.0f);

    const auto ticked = items (entriesOf (ed.buildPresetMenu()));
    for (const auto& entry : ticked)
        EXPECT_EQ (entry.ticked, entry.text == "Tape Room") << entry.text;

    // A dismissed menu changes nothing.
    ed.handlePresetMenuResult (0);
    EXPECT_EQ (proc->getPresetName(), "Tape Room");
}

TEST_F (EditorHeader, ArrowsStepThroughTheLibrary)
{
    auto& ed = openEditor();
    const auto& factory = keloecho::factoryPresets();

    // triggerClick posts the click as a message, so nothing has happened until the queue is
    // pumped.
    ed.nextButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (ed.presetButton.getButtonText(), juce::String (factory[1].name));

    // From index 1, two steps back go to 0 and then wrap round to the last preset.
    ed.prevButton.triggerClick();
    ed.prevButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (ed.presetButton.getButtonText(), juce::String (factory.back().name));
}

TEST_F (EditorHeader, SwitchingMemoriesKeepsTheEditsOfEach)
{
    auto& ed = openEditor();
    ASSERT_EQ (ed.abButton.getButtonText(), "A");

    ed.handlePresetMenuResult (3);   // memory A now holds a factory preset and an edit on top
    setPlain (*proc, "echoVol", 8.0f);
    const auto nameInA = proc->getPresetName();

    ed.abButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (ed.abButton.getButtonText(), "B");
    EXPECT_EQ (ed.presetButton.getButtonText(), "Default Setting");
    EXPECT_EQ (ed.copyButton.getTooltip(), "Copia B in A");
    // B must still hold its own 5.0; the 8.0 set in A would show here if the memories shared
    // values.
    EXPECT_FLOAT_EQ (plain (*proc, "echoVol"), 5.0f);

    ed.abButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (ed.abButton.getButtonText(), "A");
    EXPECT_EQ (ed.presetButton.getButtonText(), nameInA);
    EXPECT_EQ (ed.copyButton.getTooltip(), "Copia A in B");
    EXPECT_FLOAT_EQ (plain (*proc, "echoVol"), 8.0f);
}

TEST_F (EditorHeader, CopyingThenSwitchingChangesNothingAudible)
{
    auto& ed = openEditor();
    ed.handlePresetMenuResult (2);
    setPlain (*proc, "repeatRate", 7.25f);
    const auto nameInA = proc->getPresetName();
    // Taken after the edit, so the later comparison covers the changed repeatRate as well as the
    // preset's values.
    const auto valuesInA = proc->captureValues();

    ed.copyButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (ed.abButton.getButtonText(), "A") << "a copy does not switch";

    ed.abButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (ed.abButton.getButtonText(), "B");
    EXPECT_EQ (ed.presetButton.getButtonText(), nameInA);
    EXPECT_TRUE (proc->captureValues().isEquivalentTo (valuesInA));
}

TEST_F (EditorHeader, TheHeaderFollowsAStateChangeReportedByTheProcessor)
{
    auto& ed = openEditor();
    // Both changes are made on the processor, past the editor's controls, so the header can learn
    // of them only through the notification.
    proc->preferences.aged = true;
    proc->setPresetName ("Restored Song");
    proc->notifyStateChanged();
    pumpMessages();

    EXPECT_EQ (ed.presetButton.getButtonText(), "Restored Song");
    EXPECT_TRUE (ed.look.aged);
}

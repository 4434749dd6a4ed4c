/*
 * Drives a real KeloTapeEchoProcessor against preset files in a temporary home folder and checks
 * how presets are listed, loaded, stepped through, undone and saved. The fixture points HOME at
 * that folder before a test body runs, so files that should shape the start values must be written
 * before the processor is constructed. Tests then act through the processor and read back
 * parameter values, the preset name and the files on disk. Indexes run through one list in which
 * 18 built-in entries, with "Default Setting" at 0, come before the user's files, so the first
 * user preset is 18.
 */
#include "PresetTestSupport.h"

using namespace presettest;

namespace
{
    class PresetLibrary : public PresetHome
    {
    protected:
        // Every file below the home folder, hidden ones included.
        juce::Array<juce::File> filesUnderHome() const
        {
            // Folders are not returned, so an empty result means that no file was written even
            // when the processor has made its preset folder.
            return home.findChildFiles (juce::File::findFiles, true, "*");
        }
    };

    // The names keep the order of the directory search, which is not sorted. Compare the result
    // with a list of one name, or sort it first.
    juce::StringArray fileNames (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& file : files)
            names.add (file.getFileName());
        return names;
    }
} // namespace

//==============================================================================
TEST_F (PresetLibrary, NewInstanceCreatesTheFolderAndStartsFromTheDefaults)
{
    // SetUp makes only the home folder itself, so the preset folder found below must come from the
    // constructor.
    ASSERT_FALSE (presetFolder().exists());
    KeloTapeEchoProcessor processor;

    EXPECT_TRUE (presetFolder().isDirectory());
    EXPECT_EQ (processor.getPresetFolder(), presetFolder());
    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_EQ (value (processor, kIds[i]), defaultOf (processor, kIds[i])) << kIds[i];
    EXPECT_EQ (processor.getPresetName(), "Default Setting");
    EXPECT_TRUE (processor.getUserPresetFiles().isEmpty());
    EXPECT_EQ (processor.getAllPresetNames().size(), 18);
}

// The file holds master alone, so intensity shows what a parameter missing from it gets at start:
// 4.0, not zero. Both memories take the start values, not just the current one.
TEST_F (PresetLibrary, DefaultSettingFileGivesTheStartValuesAndIsNotListed)
{
    writePreset ("Default Setting", "master=\"3.0\"");
    KeloTapeEchoProcessor processor;
    pumpMessages (600);   // long enough for the parameter tree's own flush

    EXPECT_EQ (value (processor, "master"), 3.0f);
    EXPECT_EQ (value (processor, "intensity"), 4.0f);
    EXPECT_EQ (processor.getPresetName(), "Default Setting");
    EXPECT_EQ ((float) processor.getSlotValues (0)["master"], 3.0f);
    EXPECT_EQ ((float) processor.getSlotValues (1)["master"], 3.0f);
    EXPECT_TRUE (processor.getUserPresetFiles().isEmpty());
    // This has to come after the wait: a flush that recorded an undo step would not have run yet
    // straight after construction, and the check would pass without proving anything.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

// Loading entry 0 differs from starting up. Master goes from 5.0 to the file's 3.0, while
// intensity and bass, which the file lacks, keep 9.0 and 1.0 instead of returning to their
// defaults.
TEST_F (PresetLibrary, DefaultSettingEntryAppliesOnlyWhatTheUserFileHolds)
{
    writePreset ("Default Setting", "master=\"3.0\"");
    KeloTapeEchoProcessor processor;
    set (processor, "master", 5.0f);
    set (processor, "intensity", 9.0f);
    set (processor, "bass", 1.0f);
    processor.setPresetName ("Elsewhere");

    processor.loadPresetByIndex (0);

    EXPECT_EQ (value (processor, "master"), 3.0f);
    EXPECT_EQ (value (processor, "intensity"), 9.0f);
    EXPECT_EQ (value (processor, "bass"), 1.0f);
    EXPECT_EQ (processor.getPresetName(), "Default Setting");
}

TEST_F (PresetLibrary, UserPresetsFollowTheFactoryOnesInNaturalOrder)
{
    // Each preset's intensity is the length of its name, so a loaded value tells which file was
    // read: "Echo 10" has 7 characters and gives 7.0, "Echo 2" would give 6.0.
    for (const auto* name : { "b", "A", "Echo 10", "Echo 2" })
        writePreset (name, juce::String ("intensity=\"") + juce::String (juce::String (name).length()) + "\"");
    // Three things that must not be listed: a file with another extension, a folder with the
    // preset extension, and a preset file one folder further down. The list therefore has 18 + 4 =
    // 22 names.
    writeRaw ("notes.txt", "not a preset");
    ASSERT_TRUE (presetFolder().getChildFile ("Folder.kelopreset").createDirectory().wasOk());
    ASSERT_TRUE (presetFolder().getChildFile ("Sub").getChildFile ("Deep.kelopreset").create().wasOk());

    KeloTapeEchoProcessor processor;
    const auto names = processor.getAllPresetNames();

    ASSERT_EQ (names.size(), 22);
    EXPECT_EQ (names[0], "Default Setting");
    EXPECT_EQ (names[17], "Tape Stop Sweep");
    // Case is ignored, so "A" comes before "b" and both before "Echo". Digits compare as numbers,
    // so 2 comes before 10, where plain character order would put "Echo 10" first.
    EXPECT_EQ (names[18], "A");
    EXPECT_EQ (names[19], "b");
    EXPECT_EQ (names[20], "Echo 2");
    EXPECT_EQ (names[21], "Echo 10");

    processor.loadPresetByIndex (21);
    EXPECT_EQ (processor.getPresetName(), "Echo 10");
    EXPECT_EQ (value (processor, "intensity"), 7.0f);
}

// The two names differ only in case and are separate files only on a file system that tells case
// apart. The exact name supplies the start value 1.0 and stays hidden; the other is an ordinary
// user preset at index 18.
TEST_F (PresetLibrary, OnlyTheExactDefaultSettingNameIsKeptOutOfTheList)
{
    writePreset ("Default Setting", "intensity=\"1.0\"");
    writePreset ("default setting", "intensity=\"2.0\"");
    KeloTapeEchoProcessor processor;

    const auto names = processor.getAllPresetNames();
    ASSERT_EQ (names.size(), 19);
    EXPECT_EQ (names[18], "default setting");
    EXPECT_EQ (value (processor, "intensity"), 1.0f);
}

TEST_F (PresetLibrary, FileReaderTakesTheFirstValuesChildOfAnyRoot)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool loads;
    };
    // The root's tag does not matter, but VALUES must be its direct child, and the first one
    // counts: "Foreign root" gives 2.5, not 9. "Nested" has the same element one level too deep
    // and loads nothing.
    const Case cases[] {
        { "Foreign root", "<SomethingElse><OTHER/><VALUES master=\"2.5\" bypass=\"1\"/><VALUES master=\"9\"/></SomethingElse>", true },
        { "Nested", "<KeloTapeEchoPreset version=\"1\"><GROUP><VALUES master=\"2.5\"/></GROUP></KeloTapeEchoPreset>", false },
        { "No values", "<KeloTapeEchoPreset version=\"1\"/>", false },
        { "Malformed", "<KeloTapeEchoPreset version=\"1\"><VALUES master=\"2.5\"", false },
        { "Empty", "", false },
        { "Binary", "\x01\x02\x03\xff", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The text is a const char*, which picks the writeRaw overload that writes bytes as they
        // are. The "Binary" case thus reaches the disk undecoded, and "Empty" leaves a file of
        // zero length.
        writeRaw (juce::String (c.name) + ".kelopreset", c.text);
        KeloTapeEchoProcessor processor;
        processor.setPresetName ("Before");

        processor.loadPresetFile (presetFile (c.name));

        // 7.0 is the value master starts with, so it stands for "nothing was applied". Bypass
        // stays 0 even for the case whose file sets it to 1, because presets do not carry it.
        EXPECT_EQ (value (processor, "master"), c.loads ? 2.5f : 7.0f);
        EXPECT_EQ (value (processor, "bypass"), 0.0f);
        EXPECT_EQ (processor.getPresetName(), c.loads ? juce::String (c.name) : juce::String ("Before"));
    }

    KeloTapeEchoProcessor processor;
    // A path with no file and a path that is a folder are both ignored, and the name stays as it
    // was.
    processor.loadPresetFile (presetFile ("Missing"));
    processor.loadPresetFile (presetFolder());
    EXPECT_EQ (processor.getPresetName(), "Default Setting");
}

// Files that hung the framework's parser or made it read past its input or overflow are
// skipped like any other broken file, listed or not, and as the user's "Default Setting".
TEST_F (PresetLibrary, FilesThatBreakTheParserAreSkipped)
{
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    // The argument is pasted in unescaped, so a case can also close the VALUES tag itself and put
    // content after it.
    auto preset = [&] (const std::string& valuesAttributes)
    { return header + "<KeloTapeEchoPreset version=\"1\">\r\n  <VALUES " + valuesAttributes + "/>\r\n</KeloTapeEchoPreset>\r\n"; };

    struct Case
    {
        const char* name;
        // A std::string, because two cases contain zero bytes. They pass their length explicitly
        // (11 and 10); built from the literal alone, the "UTF-16" text would end after 3 bytes.
        std::string bytes;
        bool loads;
    };
    // A file is taken whole or not at all. Many refused cases hold a good master="2.5", so a
    // reader that kept what it had parsed before the fault would show 2.5 instead of 7.0. The two
    // that load mark the limits of what is tolerated: a byte-order mark, and comments outside the
    // tags with an extra numeric attribute. A comment is fine after the XML declaration, which is
    // why substr cuts the header off there, but not before it.
    const Case cases[] {
        { "Processing instruction", "<a><?x?>b</a>", false },
        { "Processing instruction in values", preset ("master=\"2.5\"><?x?>b</VALUES") , false },
        { "Unterminated reference", std::string ("<p n=\"&#x\0\xFF", 11), false },
        { "Invalid UTF-8", "<o>\xFF", false },
        { "Exponent past any number", preset ("master=\"2.5\" wf=\"1e9999999999\""), false },
        { "Duplicate value", preset ("master=\"2.5\" master=\"9\""), false },
        { "Value as a word", preset ("master=\"2.5\" mode=\"abc\""), false },
        { "Larger than a preset can be", preset ("master=\"2.5\" note=\"" + std::string (70000, 'x') + "\""), false },
        { "UTF-16", std::string ("\xFF\xFE<\0a\0/\0>\0", 10), false },
        { "Byte-order mark", "\xEF\xBB\xBF" + preset ("master=\"2.5\""), true },
        { "Comment inside a tag", preset ("master=\"2.5\" <!-- not here --> note=\"1\""), false },
        { "Declaration after a comment", "<!-- mine -->" + preset ("master=\"2.5\""), false },
        { "Comments and extra numbers", header + "<!-- mine -->" + preset ("master=\"2.5\" note=\"1\"").substr (header.size()) + "<!-- end -->", true },
        { "Extra text that is no number", preset ("master=\"2.5\" note=\"by hand\""), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Removes the file the previous round left, so that this processor starts from the
        // built-in defaults. In the first round there is nothing to delete.
        presetFile ("Default Setting").deleteFile();
        writeBytes (juce::String (c.name) + ".kelopreset", c.bytes);
        KeloTapeEchoProcessor processor;
        processor.setPresetName ("Before");
        const auto names = processor.getAllPresetNames();
        const auto index = names.indexOf (c.name);
        // A broken file is still listed, as listing does not depend on its content. indexOf gives
        // -1 for a missing name, which would otherwise make the load below do nothing and let the
        // refused cases pass.
        ASSERT_GE (index, 18);

        processor.loadPresetByIndex (index);

        EXPECT_EQ (value (processor, "master"), c.loads ? 2.5f : 7.0f);
        EXPECT_EQ (processor.getPresetName(), c.loads ? juce::String (c.name) : juce::String ("Before"));
        presetFile (c.name).deleteFile();

        // The same bytes now act as the start values. A refused file must leave the defaults in
        // place, with master at 7.0, and must not stop the processor from being constructed.
        writeBytes ("Default Setting.kelopreset", c.bytes);
        KeloTapeEchoProcessor fresh;
        EXPECT_EQ (value (fresh, "master"), c.loads ? 2.5f : 7.0f);
        EXPECT_EQ (fresh.getPresetName(), "Default Setting");
    }
}

// With 20 entries, a step forward from 19 goes to 0 and a step back from 0 goes to 19.
TEST_F (PresetLibrary, SteppingWrapsAroundTheLibrary)
{
    writePreset ("First", "intensity=\"1.0\"");
    writePreset ("Last", "intensity=\"2.0\"");
    KeloTapeEchoProcessor processor;
    ASSERT_EQ (processor.getAllPresetNames().size(), 20);

    processor.loadPresetByIndex (19);
    ASSERT_EQ (processor.getPresetName(), "Last");
    processor.stepPreset (+1);
    EXPECT_EQ (processor.getPresetName(), "Default Setting");
    processor.stepPreset (-1);
    EXPECT_EQ (processor.getPresetName(), "Last");
    EXPECT_EQ (value (processor, "intensity"), 2.0f);
    processor.stepPreset (-1);
    EXPECT_EQ (processor.getPresetName(), "First");

    // The position is looked up from the preset name, so a name that is not listed loses it.
    // Stepping then behaves as if entry 0 were current: back wraps to "Last", and forward passes
    // "Default Setting" instead of landing on it.
    processor.setPresetName ("Not in the library");
    processor.stepPreset (+1);
    EXPECT_EQ (processor.getPresetName(), "Slapback Rockabilly");
    processor.setPresetName ("Not in the library");
    processor.stepPreset (-1);
    EXPECT_EQ (processor.getPresetName(), "Last");
}

// One user file makes 19 entries, so -1 and 19 are the nearest indexes outside 0 to 18.
TEST_F (PresetLibrary, IndexOutsideTheLibraryLoadsNothingButStillRefreshes)
{
    writePreset ("Only", "intensity=\"1.0\"");
    KeloTapeEchoProcessor processor;
    set (processor, "intensity", 9.0f);
    processor.setPresetName ("Mine");
    int refreshes = 0;
    processor.setStateChangedCallback ([&] { ++refreshes; });

    for (const int index : { -1, 19, 1000 })
        processor.loadPresetByIndex (index);

    // No messages are pumped before this, so the callback has to run before loadPresetByIndex
    // returns when it is called on the message thread.
    EXPECT_EQ (refreshes, 3);
    EXPECT_EQ (value (processor, "intensity"), 9.0f);
    EXPECT_EQ (processor.getPresetName(), "Mine");

    processor.loadPresetByIndex (18);
    EXPECT_EQ (refreshes, 4);
    EXPECT_EQ (value (processor, "intensity"), 1.0f);
    // The callback refers to the local counter, which is declared after the processor and so
    // destroyed before it. Clearing it keeps the processor from calling into a dead variable while
    // it is torn down; the other tests that count refreshes do this for the same reason.
    processor.setStateChangedCallback (nullptr);
}

TEST_F (PresetLibrary, LoadingAPresetIsOneUndoStep)
{
    KeloTapeEchoProcessor processor;
    // Gives the knob change a transaction of its own. If the load did not begin another, its
    // changes would join this one, and the single undo below would go back past 9.0.
    processor.undoManager.beginNewTransaction ("Knob");
    set (processor, "intensity", 9.0f);

    processor.loadPresetByIndex (6);

    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Preset");
    processor.undoManager.undo();
    EXPECT_EQ (value (processor, "intensity"), 9.0f);
    EXPECT_EQ (value (processor, "mode"), 4.0f);
}

//==============================================================================
TEST_F (PresetLibrary, SavingCleansTheTypedNameAndWritesAPresetFile)
{
    KeloTapeEchoProcessor processor;
    set (processor, "intensity", 6.5f);
    // Set so that the saved file could give it away: the second processor must still read 0.0,
    // since bypass is not among the saved parameters.
    set (processor, "bypass", 1.0f);
    int refreshes = 0;
    processor.setStateChangedCallback ([&] { ++refreshes; });

    // Trimming gives "My: Echo?", then removing the colon and the question mark gives "My Echo".
    ASSERT_TRUE (processor.saveUserPreset ("  My: Echo? "));

    EXPECT_EQ (processor.getPresetName(), "My Echo");
    EXPECT_EQ (refreshes, 1);
    EXPECT_EQ (fileNames (filesUnderHome()), juce::StringArray ("My Echo.kelopreset"));

    const auto text = presetFile ("My Echo").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KeloTapeEchoPreset version=\"1\">\r\n  <VALUES"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "KeloTapeEchoPreset");
    ASSERT_EQ (xml->getNumAttributes(), 1);
    EXPECT_EQ (xml->getStringAttribute ("version"), "1");
    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* values = xml->getChildElement (0);
    EXPECT_EQ (values->getTagName(), "VALUES");
    ASSERT_EQ (values->getNumAttributes(), kNumSnapshotParameters);
    // The saved parameters are the first kNumSnapshotParameters entries of kIds, in that order.
    // Reordering kIds changes the files written and fails here.
    for (int i = 0; i < kNumSnapshotParameters; ++i)
        EXPECT_EQ (values->getAttributeName (i), kIds[i]);

    KeloTapeEchoProcessor other;
    other.loadPresetByIndex (18);
    EXPECT_EQ (other.getPresetName(), "My Echo");
    EXPECT_EQ (value (other, "intensity"), 6.5f);
    EXPECT_EQ (value (other, "bypass"), 0.0f);
    processor.setStateChangedCallback (nullptr);
}

TEST_F (PresetLibrary, UnusableNamesWriteNothing)
{
    KeloTapeEchoProcessor processor;
    processor.setPresetName ("Kept");
    int refreshes = 0;
    processor.setStateChangedCallback ([&] { ++refreshes; });

    // Whether a name is usable is judged after the forbidden characters are gone: "/.." becomes
    // ".." and ": :" becomes a single blank, and both are refused. An empty clean name is what
    // makes saveUserPreset return false.
    for (const auto* typed : { "", "   ", "?", " :: ", "\"#@,;:<>*^|?\\/", ".", "..", " . ", "/..", "../", "\\..", ": :" })
    {
        SCOPED_TRACE (typed);
        EXPECT_TRUE (keloecho::PresetLibrary::cleanName (typed).isEmpty());
        EXPECT_FALSE (processor.saveUserPreset (typed));
    }

    EXPECT_TRUE (filesUnderHome().isEmpty());
    EXPECT_EQ (processor.getPresetName(), "Kept");
    EXPECT_EQ (refreshes, 0);
    processor.setStateChangedCallback (nullptr);
}

TEST_F (PresetLibrary, SavedNamesNeverLeaveThePresetFolder)
{
    struct Case
    {
        const char* typed;
        const char* saved;
    };
    // Only the separators are removed, and the dots beside them stay: "../Evil" becomes "..Evil",
    // a plain file name. Three dots are accepted, unlike one or two.
    const Case cases[] {
        { "../Evil", "..Evil" }, { "a/b", "ab" },   { "..\\..\\x", "....x" },
        { "~", "~" },            { "~root", "~root" }, { "~/x", "~x" }, { "...", "..." },
    };

    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    KeloTapeEchoProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        ASSERT_TRUE (processor.saveUserPreset (c.typed));
        EXPECT_EQ (processor.getPresetName(), c.saved);
        EXPECT_TRUE (presetFile (c.saved).existsAsFile());
        // A name starting with '~' can be taken for a path of its own and end up outside the
        // preset folder, so the working folder is checked as well.
        EXPECT_FALSE (juce::File (workingFolder.getFullPathName() + "/" + c.saved + ".kelopreset").exists());
    }

    for (const auto& file : filesUnderHome())
        EXPECT_EQ (file.getParentDirectory(), presetFolder()) << file.getFullPathName();
    // The loop above would pass on an empty list. The count closes that gap and, as the seven
    // saved names all differ, shows that no save replaced another.
    EXPECT_EQ (filesUnderHome().size(), (int) std::size (cases));
}

// The limit is 128 characters. Of 130 letters plus ".txt", 124 letters remain, since 124 + 4 =
// 128. A tail of 21 characters is too long to count as an extension, so that name is simply cut.
TEST_F (PresetLibrary, LongNamesAreShortenedKeepingATrailingExtension)
{
    const auto longName = juce::String::repeatedString ("a", 140);
    EXPECT_EQ (keloecho::PresetLibrary::cleanName (longName), longName.substring (0, 128));

    const auto withShortTail = juce::String::repeatedString ("a", 130) + ".txt";
    EXPECT_EQ (keloecho::PresetLibrary::cleanName (withShortTail), juce::String::repeatedString ("a", 124) + ".txt");

    const auto withLongTail = juce::String::repeatedString ("a", 130) + "." + juce::String::repeatedString ("b", 20);
    EXPECT_EQ (keloecho::PresetLibrary::cleanName (withLongTail), withLongTail.substring (0, 128));

    // Cleaning trims before it removes, so blanks left behind by a removed character stay.
    EXPECT_EQ (keloecho::PresetLibrary::cleanName ("? Echo"), " Echo");
}

TEST_F (PresetLibrary, SavingAgainOverwritesAndLeavesNoTemporaryFiles)
{
    KeloTapeEchoProcessor processor;
    set (processor, "master", 2.0f);
    ASSERT_TRUE (processor.saveUserPreset ("Echo"));
    set (processor, "master", 8.0f);
    ASSERT_TRUE (processor.saveUserPreset ("Echo"));

    EXPECT_EQ (fileNames (filesUnderHome()), juce::StringArray ("Echo.kelopreset"));
    KeloTapeEchoProcessor other;
    other.loadPresetFile (presetFile ("Echo"));
    EXPECT_EQ (value (other, "master"), 8.0f);
}

TEST_F (PresetLibrary, FailedWritesReportFailureAndChangeNothing)
{
    // Folders sitting where the files should go make both writes fail. They must still be there
    // afterwards, and no temporary file may remain from the attempt.
    ASSERT_TRUE (presetFolder().getChildFile ("Taken.kelopreset").createDirectory().wasOk());
    ASSERT_TRUE (presetFolder().getChildFile ("Default Setting.kelopreset").createDirectory().wasOk());
    KeloTapeEchoProcessor processor;
    processor.setPresetName ("Kept");
    int refreshes = 0;
    processor.setStateChangedCallback ([&] { ++refreshes; });

    EXPECT_FALSE (processor.saveUserPreset ("Taken"));
    EXPECT_FALSE (processor.saveDefaultSetting());

    EXPECT_TRUE (presetFolder().getChildFile ("Taken.kelopreset").isDirectory());
    EXPECT_TRUE (filesUnderHome().isEmpty());
    EXPECT_EQ (processor.getPresetName(), "Kept");
    EXPECT_EQ (refreshes, 0);
    processor.setStateChangedCallback (nullptr);
}

TEST_F (PresetLibrary, FolderThatCannotBeMadeLeavesAnEmptyLibraryAndFailedWrites)
{
    // A plain file named "Library" blocks the first part of the preset path, so no folder can be
    // created below it. The built-in entries remain available.
    ASSERT_TRUE (home.getChildFile ("Library").replaceWithText ("in the way"));
    KeloTapeEchoProcessor processor;

    EXPECT_EQ (processor.getAllPresetNames().size(), 18);
    EXPECT_FALSE (processor.saveUserPreset ("Echo"));
    EXPECT_FALSE (processor.saveDefaultSetting());
    EXPECT_EQ (processor.getPresetName(), "Default Setting");
}

TEST_F (PresetLibrary, DefaultSettingIsSavedWithoutTouchingNameOrMemories)
{
    KeloTapeEchoProcessor processor;
    processor.setPresetName ("Alpha");
    set (processor, "master", 2.0f);
    // Taken after master was changed, so that any difference found later can only come from the
    // save.
    const auto memories = valuesText (processor.getSlotValues (0)) + valuesText (processor.getSlotValues (1));
    int refreshes = 0;
    processor.setStateChangedCallback ([&] { ++refreshes; });

    ASSERT_TRUE (processor.saveDefaultSetting());

    EXPECT_EQ (processor.getPresetName(), "Alpha");
    EXPECT_EQ (valuesText (processor.getSlotValues (0)) + valuesText (processor.getSlotValues (1)), memories);
    EXPECT_EQ (refreshes, 0);
    EXPECT_TRUE (processor.getUserPresetFiles().isEmpty());

    KeloTapeEchoProcessor next;
    EXPECT_EQ (value (next, "master"), 2.0f);
    EXPECT_EQ (next.getPresetName(), "Default Setting");
    processor.setStateChangedCallback (nullptr);
}

TEST_F (PresetLibrary, HostProgramNameFollowsLoadsSavesAndSwitches)
{
    writePreset ("Tape Dream", "intensity=\"1.0\"");
    KeloTapeEchoProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default Setting");

    processor.loadPresetByIndex (6);
    EXPECT_EQ (processor.getProgramName (0), "Spring Only");
    processor.loadPresetByIndex (18);
    EXPECT_EQ (processor.getProgramName (0), "Tape Dream");
    ASSERT_TRUE (processor.saveUserPreset ("Mine"));
    EXPECT_EQ (processor.getProgramName (0), "Mine");
    // Each memory keeps its own preset name. The loads and the save renamed only the current one,
    // so the other still says "Default Setting", and switching back brings "Mine" again.
    processor.switchAbMemory();
    // The index passed in makes no difference: the host sees one program, named after the current
    // preset. Selecting or renaming a program below has no effect either.
    EXPECT_EQ (processor.getProgramName (3), "Default Setting");
    processor.switchAbMemory();
    EXPECT_EQ (processor.getProgramName (0), "Mine");

    processor.setCurrentProgram (5);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Mine");
}

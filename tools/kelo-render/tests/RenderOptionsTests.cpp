/*
 * Checks parseArguments and parseNumber without touching audio or a processor. Command lines are
 * written as single strings and cut into arguments by a small helper, then the parsed options or
 * the error text are compared with what is expected. Larger sets of inputs sit in tables whose
 * rows carry the input into the failure message, so a failing row can be told from its neighbours.
 */
#include "RenderOptions.h"

#include <gtest/gtest.h>

using kelorender::parseArguments;
using kelorender::RenderOptions;

namespace
{
// Stands in for the shell. addTokens keeps a quoted stretch together but leaves its quotes on, so
// "Space Wash 11" arrives as one token and unquoted() then strips the marks. Empty tokens are
// dropped, which turns an empty line into an empty list; an empty argument therefore cannot be
// expressed here.
juce::StringArray split (const char* commandLine)
{
    juce::StringArray arguments;
    arguments.addTokens (commandLine, " ", "\"");
    arguments.removeEmptyStrings();
    arguments.trim();
    for (auto& argument : arguments)
        argument = argument.unquoted();
    return arguments;
}
} // namespace

TEST (CommandLine, RenderWithEveryOptionKeepsWhatWasTyped)
{
    const auto parsed = parseArguments (split ("in.wav out.aiff --preset \"Space Wash 11\" --set mode=5 "
                                               "--set intensity=7.5 --tempo 96.5 --block 64 --tail 2.5"));
    // ASSERT rather than EXPECT: after a parse error the options are incomplete, and the checks
    // below would only add noise.
    ASSERT_TRUE (parsed.ok()) << parsed.error;

    const auto& options = parsed.options;
    EXPECT_EQ (options.command, RenderOptions::Command::render);
    EXPECT_EQ (options.input, juce::File::getCurrentWorkingDirectory().getChildFile ("in.wav"));
    EXPECT_EQ (options.output, juce::File::getCurrentWorkingDirectory().getChildFile ("out.aiff"));
    EXPECT_EQ (options.preset, "Space Wash 11");
    // Guards the indexing that follows. The order matters too, since settings are applied in the
    // order typed.
    ASSERT_EQ (options.settings.size(), 2u);
    EXPECT_EQ (options.settings[0].id, "mode");
    EXPECT_EQ (options.settings[0].value, "5");
    EXPECT_EQ (options.settings[1].id, "intensity");
    EXPECT_EQ (options.settings[1].value, "7.5");
    EXPECT_DOUBLE_EQ (options.tempoBpm, 96.5);
    EXPECT_EQ (options.blockSize, 64);
    // Reading an empty optional is undefined, so the test has to stop here if the tail was not
    // set.
    ASSERT_TRUE (options.tailSeconds.has_value());
    EXPECT_DOUBLE_EQ (*options.tailSeconds, 2.5);
}

TEST (CommandLine, DefaultsAreThoseOfATypicalHost)
{
    const auto parsed = parseArguments (split ("/tmp/a.wav /tmp/b.wav"));
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    EXPECT_DOUBLE_EQ (parsed.options.tempoBpm, 120.0);
    EXPECT_EQ (parsed.options.blockSize, 512);
    // An unset tail is different from 0: unset lets the output's level decide the end, while 0
    // asks for no tail at all.
    EXPECT_FALSE (parsed.options.tailSeconds.has_value());
    EXPECT_TRUE (parsed.options.preset.isEmpty());
    // The absolute path must come through without the working directory in front of it.
    EXPECT_EQ (parsed.options.input.getFullPathName(), "/tmp/a.wav");
}

TEST (CommandLine, InlineValuesAndFileNamesAfterDoubleDash)
{
    // "--set=master=6" is cut twice, first into "--set" and "master=6", then into the ID and the
    // value. After the bare "--", a name starting with dashes is a file.
    const auto parsed = parseArguments (split ("--tempo=140 --set=master=6 -- --odd-name.wav out.wav"));
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    EXPECT_DOUBLE_EQ (parsed.options.tempoBpm, 140.0);
    ASSERT_EQ (parsed.options.settings.size(), 1u);
    EXPECT_EQ (parsed.options.settings[0].id, "master");
    EXPECT_EQ (parsed.options.input.getFileName(), "--odd-name.wav");
}

TEST (CommandLine, ListingsAndDemoNeedNoFiles)
{
    struct Case
    {
        const char* line;
        RenderOptions::Command command;
    };
    // The third row shows that the 3 after --preset is taken as its value and not as a stray file
    // name. The fifth shows that help succeeds although the output file is missing.
    const Case cases[] { { "--list-presets", RenderOptions::Command::listPresets },
                         { "--list-params", RenderOptions::Command::listParams },
                         { "--list-params --preset 3 --set mode=2", RenderOptions::Command::listParams },
                         { "--demo demo-out", RenderOptions::Command::demo },
                         { "in.wav --help", RenderOptions::Command::help },
                         { "-h", RenderOptions::Command::help } };

    for (const auto& c : cases)
    {
        const auto parsed = parseArguments (split (c.line));
        ASSERT_TRUE (parsed.ok()) << c.line << ": " << parsed.error;
        EXPECT_EQ (parsed.options.command, c.command) << c.line;
    }

    EXPECT_EQ (parseArguments (split ("--demo out/demo")).options.demoFolder,
               juce::File::getCurrentWorkingDirectory().getChildFile ("out/demo"));
}

TEST (CommandLine, MistakesAreRefusedWithAMessageNamingThem)
{
    struct Case
    {
        const char* line;
        const char* messagePart;
    };
    // Each row holds one mistake and a part of the message it must produce. "--tempo -20" has to
    // reach the range check even though its value starts with a dash. "nan" and "inf" are texts
    // strtod accepts, so they test the finite check, while "120bpm" and "64.5" test that the whole
    // text is used. 99999999999999 is too large for an int and must not be cut down to some valid
    // block size.
    const Case cases[] {
        { "", "no input and output files" },
        { "in.wav", "no output file" },
        { "in.wav out.wav extra.wav", "extra argument 'extra.wav'" },
        { "in.wav out.wav --bogus", "unknown option --bogus" },
        { "in.wav out.wav -x", "unknown option -x" },
        { "in.wav out.wav --preset", "--preset needs a value" },
        { "in.wav out.wav --preset a --preset b", "more than once" },
        { "in.wav out.wav --set mode", "ID=VALUE" },
        { "in.wav out.wav --set =4", "the ID is missing" },
        { "in.wav out.wav --set mode=", "has no value" },
        { "in.wav out.wav --tempo fast", "--tempo" },
        { "in.wav out.wav --tempo 0", "--tempo" },
        { "in.wav out.wav --tempo -20", "--tempo" },
        { "in.wav out.wav --tempo 120bpm", "--tempo" },
        { "in.wav out.wav --tempo nan", "--tempo" },
        { "in.wav out.wav --tempo inf", "--tempo" },
        { "in.wav out.wav --block 0", "--block" },
        { "in.wav out.wav --block 100000", "--block" },
        { "in.wav out.wav --block 64.5", "--block" },
        { "in.wav out.wav --block 99999999999999", "--block" },
        { "in.wav out.wav --tail -1", "--tail" },
        { "in.wav out.wav --tail 1e9", "--tail" },
        { "in.wav out.wav --tail soon", "--tail" },
        { "--list-presets in.wav", "unexpected file argument" },
        { "--list-presets --list-params", "choose one" },
        { "--demo", "--demo needs a value" },
        { "--list-params=yes", "takes no value" },
    };

    for (const auto& c : cases)
    {
        const auto parsed = parseArguments (split (c.line));
        // EXPECT lets the loop go on, so one run shows all the rows that fail.
        EXPECT_FALSE (parsed.ok()) << "accepted: " << c.line;
        EXPECT_TRUE (parsed.error.contains (c.messagePart))
            << c.line << " -> \"" << parsed.error << "\" lacks \"" << c.messagePart << "\"";
    }
}

TEST (CommandLine, NumbersMustBeWholeAndFinite)
{
    struct Case
    {
        const char* text;
        bool valid;
        double value;
    };
    // Blanks around a number are allowed, as in " -3 ". "1e999" overflows a double, and "1,5"
    // stops at the comma.
    const Case cases[] { { "1.5", true, 1.5 }, { " -3 ", true, -3.0 }, { "1e2", true, 100.0 },
                         { "", false, 0 },     { "1.5x", false, 0 },    { "nan", false, 0 },
                         { "inf", false, 0 },  { "1e999", false, 0 },   { "1,5", false, 0 } };

    for (const auto& c : cases)
    {
        // A marker that no row expects as its value, so any write by a refused parse shows up.
        double value = -12345.0;
        EXPECT_EQ (kelorender::parseNumber (c.text, value), c.valid) << "'" << c.text << "'";
        if (c.valid)
            EXPECT_DOUBLE_EQ (value, c.value) << c.text;
        else
            EXPECT_EQ (value, -12345.0) << "a refused number must not change the result: " << c.text;
    }
}

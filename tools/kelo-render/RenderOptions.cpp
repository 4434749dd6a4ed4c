/*
 * Turns the command line into a RenderOptions value and supplies the help text. One pass over the
 * arguments collects file names, flags and option values, and checks each value as it is met; the
 * checks on combinations and on the number of files wait until the pass is over, because options
 * and files may come in any order. The first mistake ends parsing, and its message in
 * ParseResult::error is what marks the result as failed. Preset names and parameter IDs are passed
 * on as text, since they can be checked against a processor but not here.
 */
#include "RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kelorender
{
namespace
{
// getChildFile returns an absolute path as it is, so the working directory matters for relative
// paths alone.
juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Splits "--name=value" into its two halves; other arguments come back unchanged.
void splitInlineValue (const juce::String& argument, juce::String& name, std::optional<juce::String>& inlineValue)
{
    // The cut is at the first "=", so "--set=master=6" gives the name "--set" and the value
    // "master=6", whose own "=" is left for the --set branch. An argument with a single dash is
    // not split: "-x=3" stays whole and is reported as an unknown option.
    if (argument.startsWith ("--") && argument.containsChar ('='))
    {
        name = argument.upToFirstOccurrenceOf ("=", false, false);
        inlineValue = argument.fromFirstOccurrenceOf ("=", false, false);
        return;
    }

    name = argument;
    inlineValue.reset();
}
} // namespace

bool parseNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod (utf8.c_str(), &end);

    // strtod stops at the first character it cannot use, so "1.5x" leaves end short of the text's
    // end and is refused. "nan" and "inf" are read in full and fail at isfinite, while "1e999"
    // sets ERANGE. The result is written after these checks, so a refused text leaves the caller's
    // value alone.
    if (end != utf8.c_str() + utf8.size() || errno == ERANGE || ! std::isfinite (value))
        return false;

    result = value;
    return true;
}

bool parseInteger (const juce::String& text, int& result)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    // strtol does not clear errno on success, so an ERANGE left by an earlier call would make a
    // good number look out of range.
    errno = 0;
    const long value = std::strtol (utf8.c_str(), &end, 10);

    // Both range checks are needed because long may be wider than int. With a 64-bit long,
    // 99999999999999 is read without ERANGE and is caught by the int limits; with a 32-bit long,
    // ERANGE catches it. "64.5" stops at the dot and is refused.
    if (end != utf8.c_str() + utf8.size() || errno == ERANGE
        || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;

    result = (int) value;
    return true;
}

ParseResult parseArguments (const juce::StringArray& arguments)
{
    ParseResult parsed;
    auto& options = parsed.options;
    juce::StringArray positional;
    juce::StringArray seen;
    bool listPresets = false, listParams = false, demo = false;
    bool optionsEnded = false;   // after "--" every argument is a file name

    // Returns a copy of parsed, so a caller can write "return fail (...)" from any depth of the
    // loop. The options read so far stay in the result; ok() looks at the message alone.
    auto fail = [&parsed] (const juce::String& message)
    {
        parsed.error = message;
        return parsed;
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // Help drops what was parsed before it, so "in.wav --help" succeeds without an output
        // file. A mistake further left is still reported first, and "--preset --help" takes
        // "--help" as the preset because values are consumed below without being examined.
        if (! optionsEnded && (argument == "--help" || argument == "-h"))
        {
            options = {};
            options.command = RenderOptions::Command::help;
            return parsed;
        }

        if (argument == "--" && ! optionsEnded)
        {
            optionsEnded = true;
            continue;
        }

        // A lone "-" counts as a file name, not as an option.
        if (optionsEnded || ! argument.startsWith ("-") || argument == "-")
        {
            if (argument.isEmpty())
                return fail ("an empty file name was given");
            positional.add (argument);
            continue;
        }

        juce::String name;
        std::optional<juce::String> inlineValue;
        splitInlineValue (argument, name, inlineValue);

        const bool takesValue = name == "--preset" || name == "--set" || name == "--tempo" || name == "--block"
                                || name == "--tail" || name == "--demo";
        const bool isFlag = name == "--list-presets" || name == "--list-params";

        if (! takesValue && ! isFlag)
            return fail ("unknown option " + name);

        if (isFlag && inlineValue.has_value())
            return fail (name + " takes no value");

        // --set may be repeated, and its settings are kept in order. For the others a second use
        // is an error, also across the two spellings, since "--tempo=90" and "--tempo 96" both
        // arrive here as "--tempo".
        if (name != "--set")
        {
            if (seen.contains (name))
                return fail (name + " was given more than once");
            seen.add (name);
        }

        juce::String value;
        if (takesValue)
        {
            // The separate form takes the next argument whatever it looks like, so "--tempo -20"
            // fails on its range and not as an unknown option "-20". An inline value may be empty,
            // as in "--preset=", which is why the branches below check for that themselves.
            if (inlineValue.has_value())
                value = *inlineValue;
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                return fail (name + " needs a value");
        }

        if (name == "--list-presets")
            listPresets = true;
        else if (name == "--list-params")
            listParams = true;
        else if (name == "--demo")
        {
            if (value.isEmpty())
                return fail ("--demo needs a folder");
            demo = true;
            options.demoFolder = fileFromArgument (value);
        }
        else if (name == "--preset")
        {
            if (value.trim().isEmpty())
                return fail ("--preset needs a name, an index or a .kelopreset file");
            options.preset = value;
        }
        else if (name == "--set")
        {
            if (! value.containsChar ('='))
                return fail ("--set expects ID=VALUE, got '" + value + "'");
            // Split at the first "=" again, so a value may contain further ones. Trimming comes
            // before the empty checks, so an ID or value made of blanks counts as missing.
            ParameterSetting setting { value.upToFirstOccurrenceOf ("=", false, false).trim(),
                                       value.fromFirstOccurrenceOf ("=", false, false).trim() };
            if (setting.id.isEmpty())
                return fail ("--set expects ID=VALUE, the ID is missing in '" + value + "'");
            if (setting.value.isEmpty())
                return fail ("--set " + setting.id + "= has no value");
            options.settings.push_back (setting);
        }
        else if (name == "--tempo")
        {
            if (! parseNumber (value, options.tempoBpm) || options.tempoBpm <= 0.0 || options.tempoBpm > 999.0)
                return fail ("--tempo expects beats per minute above 0 and up to 999, got '" + value + "'");
        }
        else if (name == "--block")
        {
            if (! parseInteger (value, options.blockSize) || options.blockSize < kMinBlockSize
                || options.blockSize > kMaxBlockSize)
                return fail ("--block expects a whole number of samples from " + juce::String (kMinBlockSize) + " to "
                             + juce::String (kMaxBlockSize) + ", got '" + value + "'");
        }
        else if (name == "--tail")
        {
            double seconds = 0.0;
            if (! parseNumber (value, seconds) || seconds < 0.0 || seconds > kMaxTailSeconds)
                return fail ("--tail expects seconds from 0 to " + juce::String ((int) kMaxTailSeconds) + ", got '"
                             + value + "'");
            options.tailSeconds = seconds;
        }
    }

    // Each flag counts as 0 or 1, so a sum above 1 means that two modes were asked for.
    if ((int) listPresets + (int) listParams + (int) demo > 1)
        return fail ("choose one of --list-presets, --list-params and --demo");

    // These modes take no file names but keep the other options, which lets --list-params work
    // with --preset and --set.
    if (listPresets || listParams || demo)
    {
        if (! positional.isEmpty())
            return fail ("unexpected file argument '" + positional[0] + "'");

        if (listPresets)
            options.command = RenderOptions::Command::listPresets;
        else if (listParams)
            options.command = RenderOptions::Command::listParams;
        else
            options.command = RenderOptions::Command::demo;

        return parsed;
    }

    if (positional.size() < 2)
        return fail (positional.isEmpty() ? "no input and output files given" : "no output file given");
    if (positional.size() > 2)
        return fail ("unexpected extra argument '" + positional[2] + "'");

    options.command = RenderOptions::Command::render;
    options.input = fileFromArgument (positional[0]);
    options.output = fileFromArgument (positional[1]);
    return parsed;
}

juce::String usageText()
{
    return "Usage:\n"
           "  kelo-render IN OUT [--preset NAME|INDEX|FILE.kelopreset] [--set ID=VALUE ...]\n"
           "                     [--tempo BPM] [--block N] [--tail SECONDS]\n"
           "  kelo-render --list-presets\n"
           "  kelo-render --list-params [--preset ...] [--set ...]\n"
           "  kelo-render --demo OUTDIR\n"
           "  kelo-render --help\n"
           "\n"
           "Renders IN (WAV or AIFF, mono or stereo, any sample rate) through Kelo-Tape Echo\n"
           "exactly as a host would and writes OUT at the same sample rate and channel count,\n"
           "24-bit; the format follows OUT's extension (.wav, .aif, .aiff).\n"
           "\n"
           "  --preset P     a factory or user preset by name (as --list-presets shows it),\n"
           "                 by library index, or a .kelopreset file\n"
           "  --set ID=V     a parameter's plain value by ID (see --list-params); choices also\n"
           "                 take their label (--set lfoWave=Random). Applied after --preset.\n"
           "                 Out-of-range values are clamped, with a note on stderr.\n"
           "  --tempo BPM    host tempo with a running transport (default 120)\n"
           "  --block N      block size in samples (default 512)\n"
           "  --tail S       render S seconds after the input ends (default: until the output\n"
           "                 has stayed below -90 dBFS for 0.5 s, at most 8 s)\n"
           "  --demo OUTDIR  renders a built-in phrase through a few factory presets\n"
           "\n"
           "A mono file is rendered mono in, mono out; a stereo file stereo in, stereo out.\n"
           "The processor starts from the user's \"Default Setting\" preset when one is saved.\n"
           "Exit status: 0 on success, 1 when the render fails, 2 for a bad command line.\n";
}

} // namespace kelorender

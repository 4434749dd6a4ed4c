// The LV2 bundle as a host finds it: the manifest names the plug-in by URI, and the
// binary must answer to exactly that URI, or the host cannot instantiate it.

#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The leading fields of the LV2 descriptor, enough to read its URI.
struct Lv2DescriptorHead
{
    // The descriptor is only ever reached through a pointer that the binary returns, so the rest
    // of the struct need not be declared. The URI must stay the first field, because it is read at
    // offset zero.
    const char* uri;
};
using DescriptorFunction = const Lv2DescriptorHead* (*) (unsigned int);

// Both constants come from preprocessor definitions that have to expand to string literals. The
// folder of this path is where bundleFile looks for the Turtle files.
const std::string kBinary = KELO_LV2_BINARY;
const std::string kExpectedUri = KELO_LV2_URI;

// Keeps the path up to and including its last slash, so "/b/x.lv2/x.so" with "dsp.ttl" gives
// "/b/x.lv2/dsp.ttl". Without a slash, npos + 1 wraps to 0 and the bare name is left, relative to
// the working directory.
std::string bundleFile (const std::string& name)
{
    return kBinary.substr (0, kBinary.find_last_of ('/') + 1) + name;
}

// A file that cannot be opened reads as an empty string, the same as an empty file. That is why
// several tests assert that the text is not empty before they look into it.
std::string readText (const std::string& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Puts a backslash before each regex metacharacter, so that a URI or type name matches literally:
// "a.b" becomes "a\.b". In the replacement, $& stands for the matched character and the backslash
// before it is plain text.
std::string escaped (const std::string& text)
{
    return std::regex_replace (text, std::regex (R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// Subjects declared with "a <type>" in a Turtle document.
std::vector<std::string> subjectsOfType (const std::string& turtle, const std::string& type)
{
    std::vector<std::string> subjects;
    // The type must be followed directly by ";" or ".", so a subject declared with a list such as
    // "a lv2:Plugin , doap:Project ;" is not found. Subjects come back without their angle
    // brackets, in document order, with repeats kept.
    const std::regex pattern ("<([^>]+)>\\s+a\\s+" + escaped (type) + "\\s*[;.]");
    for (auto it = std::sregex_iterator (turtle.begin(), turtle.end(), pattern); it != std::sregex_iterator(); ++it)
        subjects.push_back ((*it)[1]);
    return subjects;
}

struct ScalePoint
{
    std::string label;
    double value;
};

// A field whose line is missing from the block keeps its default, so an absent minimum or maximum
// reads as 0 and an absent label as an empty string.
struct Lv2Parameter
{
    std::string label;
    double minimum = 0.0;
    double maximum = 0.0;
    std::vector<ScalePoint> scalePoints;
    std::vector<std::string> portProperties;   // e.g. "lv2:enumeration"

    bool has (const std::string& property) const
    {
        return std::find (portProperties.begin(), portProperties.end(), property) != portProperties.end();
    }
};

// The lv2:Parameter statements of a description, as the bundle writes them: one per
// blank-line-separated block.
std::vector<Lv2Parameter> parametersOf (const std::string& turtle)
{
    // The newline and single tab tie this to the parameter's own label. Labels of scale points sit
    // deeper, inside brackets, and must not be taken for it.
    static const std::regex label ("\n\trdfs:label \"([^\"]*)\"");
    static const std::regex minimum ("\n\tlv2:minimum ([^ \t\n;]+)");
    static const std::regex maximum ("\n\tlv2:maximum ([^ \t\n;]+)");
    // Matches one bracketed point with its label before its value, each closed by ";". A point
    // written in the other order would not be counted.
    static const std::regex point ("\\[\\s*rdfs:label \"([^\"]*)\"\\s*;\\s*rdf:value ([^ \t\n;]+)\\s*;\\s*\\]");
    // Captures the whole list up to its semicolon; the name pattern then splits it, so
    // "lv2:enumeration , lv2:integer" yields two entries in their written order.
    static const std::regex properties ("\n\tlv2:portProperty ([^;]*);");
    static const std::regex name ("[a-z0-9]+:[A-Za-z]+");

    std::vector<Lv2Parameter> parameters;
    std::size_t start = 0;
    while (start < turtle.size())
    {
        // For a last block with no blank line after it, find returns npos and min cuts that to the
        // text's size. Then start = end + 2 lies past the end and the loop stops.
        const auto end = std::min (turtle.find ("\n\n", start), turtle.size());
        // The added newline lets patterns that begin with one match on the block's first line too.
        // The block must be a named string, since the match results and iterators below point into
        // it.
        const auto block = "\n" + turtle.substr (start, end - start);
        start = end + 2;
        if (block.find ("a lv2:Parameter") == std::string::npos)
            continue;

        Lv2Parameter parameter;
        std::smatch match;
        if (std::regex_search (block, match, label))
            parameter.label = match[1];
        if (std::regex_search (block, match, minimum))
            parameter.minimum = std::stod (match[1]);
        if (std::regex_search (block, match, maximum))
            parameter.maximum = std::stod (match[1]);
        for (auto it = std::sregex_iterator (block.begin(), block.end(), point); it != std::sregex_iterator(); ++it)
            parameter.scalePoints.push_back ({ (*it)[1], std::stod ((*it)[2]) });
        // The inner loop walks only the captured list, not the whole block, so prefixed names
        // elsewhere, such as atom:Float, do not end up among the properties.
        if (std::regex_search (block, match, properties))
            for (auto it = std::sregex_iterator (match[1].first, match[1].second, name); it != std::sregex_iterator(); ++it)
                parameter.portProperties.push_back ((*it)[0]);
        parameters.push_back (std::move (parameter));
    }
    return parameters;
}

// Returns the first parameter with this label, or null. The pointer goes into the caller's vector,
// so that vector must outlive it and stay unchanged; the tests hold it in a local variable for
// this reason.
const Lv2Parameter* findParameter (const std::vector<Lv2Parameter>& parameters, const std::string& label)
{
    for (const auto& parameter : parameters)
        if (parameter.label == label)
            return &parameter;
    return nullptr;
}

// Runs the bundle's Turtle fix over a folder; true when it succeeded.
bool runTurtleFix (const std::filesystem::path& folder, const std::string& pluginClasses = {})
{
    // CMake's script mode sees only the -D definitions given before -P, so this order matters.
    // Each argument is quoted for the shell, and an empty class list leaves its definition out
    // altogether instead of passing an empty one.
    const auto command = std::string ("\"") + KELO_CMAKE_COMMAND + "\" \"-DLV2_BUNDLE_DIR=" + folder.string() + "\""
                         + (pluginClasses.empty() ? "" : " \"-DLV2_PLUGIN_CLASSES=" + pluginClasses + "\"")
                         + " -P \"" + KELO_FIX_LV2_TURTLE + "\" > /dev/null 2>&1";
    // Only exit status 0 counts as success. The script's messages are discarded, so a failing test
    // shows just that the run failed.
    return std::system (command.c_str()) == 0;
}

// What a command prints on its standard output and standard error.
std::string outputOf (const std::string& command)
{
    std::string output;
    if (auto* pipe = popen ((command + " 2>&1").c_str(), "r"))
    {
        // The output is gathered in chunks until fread returns 0, at the end of the stream or on
        // an error. If the pipe cannot be opened, the result is empty.
        char buffer[4096];
        while (const auto read = std::fread (buffer, 1, sizeof (buffer), pipe))
            output.append (buffer, read);
        pclose (pipe);
    }
    return output;
}

// The statement (up to its closing " .") about `subject` in a Turtle document.
std::string statementAbout (const std::string& turtle, const std::string& subject)
{
    // The subject has to stand alone on its line with a newline before it, so "<u>" inside another
    // statement's object list is not picked up, nor is a subject on the document's very first
    // line.
    const auto start = turtle.find ("\n" + subject + "\n");
    if (start == std::string::npos)
        return {};
    const auto end = turtle.find (" .\n", start);
    // The text starts at the subject, past the newline that was searched for. With start 10 and
    // end 50 it takes characters 11 to 50, ending with the space before the dot. Without a closing
    // dot it runs to the end of the document.
    return turtle.substr (start + 1, end == std::string::npos ? std::string::npos : end - start);
}

// A temporary folder that lives as long as the object. Its name joins the process id and the
// running test's name, so parallel test processes do not collide. Objects made one after another
// in a test share the path, so only one may exist at a time, and it can only be made while a test
// runs.
struct ScratchFolder
{
    ScratchFolder()
        : path (std::filesystem::temp_directory_path() / ("kelo-lv2-" + std::to_string (::getpid()) + "-"
                                                            + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        // A folder left by an earlier process with the same id would bring old files into the
        // test, so it is cleared before being created again.
        std::filesystem::remove_all (path);
        std::filesystem::create_directories (path);
    }
    ~ScratchFolder() { std::filesystem::remove_all (path); }

    // The temporary stream is flushed and closed at the end of this statement, so the script
    // started next finds the complete file.
    void write (const std::string& name, const std::string& text) const { std::ofstream (path / name) << text; }
    std::string read (const std::string& name) const { return readText ((path / name).string()); }

    std::filesystem::path path;
};

// A description as JUCE writes it: plain range, scale points at i / (count - 1).
std::string normalisedDescription (const std::string& label, int minimum, int maximum, const std::vector<std::string>& values)
{
    // The values arrive as text, so a rounded number such as 0.0909091 reaches the script exactly
    // as the test spells it. The tab after the maximum is part of the layout under test, and the
    // blank line at the end is what parametersOf splits on.
    std::string text = "plug:p\n\ta lv2:Parameter ;\n\trdfs:label \"" + label + "\" ;\n\trdfs:range atom:Float ;\n"
                       "\tlv2:default " + std::to_string (minimum) + " ;\n\tlv2:minimum " + std::to_string (minimum)
                       + " ;\n\tlv2:maximum " + std::to_string (maximum) + "\t ;\n\tlv2:portProperty lv2:enumeration ;\n\tlv2:scalePoint ";
    // Labels are the plain positions "0", "1" and so on, which lets a test check that the labels
    // stay with their points while the values change.
    for (std::size_t i = 0; i < values.size(); ++i)
        text += std::string (i == 0 ? "" : ", ") + "[\n\t\trdfs:label \"" + std::to_string (i) + "\" ;\n\t\trdf:value " + values[i] + " ;\n\t]";
    return text + " .\n\n";
}

} // namespace

TEST (Lv2Bundle, ManifestNamesOnePluginByItsWebAddress)
{
    const auto manifest = readText (bundleFile ("manifest.ttl"));
    ASSERT_FALSE (manifest.empty()) << "no manifest.ttl next to " << kBinary;

    const auto plugins = subjectsOfType (manifest, "lv2:Plugin");
    ASSERT_EQ (plugins.size(), 1u);
    EXPECT_EQ (plugins[0], kExpectedUri);
    // With position 0, rfind can match only at the very start, which makes this a prefix test.
    EXPECT_EQ (plugins[0].rfind ("https://", 0), 0u) << "a URI made from the product name is no web address";
}

TEST (Lv2Bundle, PluginDescriptionUsesTheSameUri)
{
    const auto dsp = readText (bundleFile ("dsp.ttl"));
    ASSERT_FALSE (dsp.empty());

    // The URI must open a line and be followed by white space, so it has to be the subject of a
    // statement and not merely an object mentioned in one.
    EXPECT_TRUE (std::regex_search (dsp, std::regex ("(^|\\n)<" + escaped (kExpectedUri) + ">\\s")))
        << "dsp.ttl does not describe <" << kExpectedUri << ">";
    EXPECT_NE (dsp.find ("<" + kExpectedUri + ":>"), std::string::npos) << "parameter prefix";
}

TEST (Lv2Bundle, BinaryAnswersToTheManifestUri)
{
    // RTLD_NOW resolves all undefined functions at load time, so a missing one fails here with a
    // message from dlerror and not later in a call. RTLD_LOCAL keeps the plug-in's symbols from
    // serving libraries loaded afterwards.
    void* library = dlopen (kBinary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();

    auto descriptor = reinterpret_cast<DescriptorFunction> (dlsym (library, "lv2_descriptor"));
    ASSERT_NE (descriptor, nullptr) << "no lv2_descriptor entry point";

    const auto* first = descriptor (0);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (first->uri, nullptr);
    EXPECT_EQ (std::string (first->uri), kExpectedUri);
    // A host counts the index up from 0 until it gets null, so null at 1 means that the list ends
    // after the first plug-in.
    EXPECT_EQ (descriptor (1), nullptr) << "the bundle holds one plug-in";

    const auto manifest = readText (bundleFile ("manifest.ttl"));
    const auto plugins = subjectsOfType (manifest, "lv2:Plugin");
    ASSERT_EQ (plugins.size(), 1u);
    EXPECT_EQ (plugins[0], std::string (first->uri));

    // The URI text belongs to the library, so unloading has to come after the last use of
    // first->uri.
    dlclose (library);
}

// A host labels a choice by the scale point equal to the value it holds, and sends the value of
// the point picked from its menu: both are plain values in the parameter's range.
TEST (Lv2Bundle, ChoiceScalePointsCarryPlainValues)
{
    const auto parameters = parametersOf (readText (bundleFile ("dsp.ttl")));
    ASSERT_FALSE (parameters.empty());

    const std::vector<std::pair<std::string, std::vector<ScalePoint>>> expected {
        { "Output H/M/L", { { "L", 0.0 }, { "M", 1.0 }, { "H", 2.0 } } },
        { "Input Select", { { "MIC", 0.0 }, { "FROM P.A.", 1.0 }, { "INSTRUMENT", 2.0 } } },
    };
    for (const auto& [label, points] : expected)
    {
        SCOPED_TRACE (label);
        const auto* parameter = findParameter (parameters, label);
        ASSERT_NE (parameter, nullptr);
        // The sizes are asserted first because the loop indexes both lists by the same position.
        ASSERT_EQ (parameter->scalePoints.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_EQ (parameter->scalePoints[i].label, points[i].label);
            EXPECT_DOUBLE_EQ (parameter->scalePoints[i].value, points[i].value) << parameter->scalePoints[i].label;
        }
    }
}

TEST (Lv2Bundle, EveryScalePointIsADistinctValueInsideItsRange)
{
    const auto parameters = parametersOf (readText (bundleFile ("dsp.ttl")));
    // Counts the parameters that were really checked. Without it the test would pass on a file in
    // which no scale point was recognised.
    auto withScalePoints = 0;
    for (const auto& parameter : parameters)
    {
        if (parameter.scalePoints.empty())
            continue;
        ++withScalePoints;
        SCOPED_TRACE (parameter.label);
        for (std::size_t i = 0; i < parameter.scalePoints.size(); ++i)
        {
            const auto& point = parameter.scalePoints[i];
            EXPECT_GE (point.value, parameter.minimum) << point.label;
            EXPECT_LE (point.value, parameter.maximum) << point.label;
            // Strictly rising values are also distinct. Together with the two checks on the ends
            // this catches normalised points: 0, 0.5, 1 in a range of 0 to 2 lie inside it and
            // rise, but the last one is not 2.
            if (i > 0)
                EXPECT_GT (point.value, parameter.scalePoints[i - 1].value) << point.label;
        }
        EXPECT_DOUBLE_EQ (parameter.scalePoints.front().value, parameter.minimum);
        EXPECT_DOUBLE_EQ (parameter.scalePoints.back().value, parameter.maximum);
    }
    EXPECT_GT (withScalePoints, 0) << "no parameter in dsp.ttl has scale points";
}

// The fix runs after every link; a bundle it has already corrected must come out byte for byte.
TEST (Lv2Bundle, ScalePointFixLeavesACorrectedDescriptionAlone)
{
    const auto original = readText (bundleFile ("dsp.ttl"));
    ASSERT_FALSE (original.empty());

    ScratchFolder folder;
    folder.write ("dsp.ttl", original);
    ASSERT_TRUE (runTurtleFix (folder.path));
    // Comparing inside EXPECT_TRUE keeps two whole documents out of the failure message.
    EXPECT_TRUE (folder.read ("dsp.ttl") == original) << "a second run changed the corrected description";
}

TEST (Lv2Bundle, ScalePointFixStepsAWholeNumberRangeByOne)
{
    ScratchFolder folder;
    // The prefix line forms a block of its own, which parametersOf skips. "Twelve" has a range
    // that does not start at 0, "Centred" a negative minimum, and in "Toggle" the normalised and
    // the plain values are the same.
    folder.write ("dsp.ttl", "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n\n"
                                 + normalisedDescription ("Twelve", 1, 12, { "0", "0.0909091", "0.181818", "0.272727", "0.363636", "0.454545",
                                                                             "0.545455", "0.636364", "0.727273", "0.818182", "0.909091", "1" })
                                 + normalisedDescription ("Centred", -1, 1, { "0", "0.5", "1" })
                                 + normalisedDescription ("Toggle", 0, 1, { "0", "1" }));
    ASSERT_TRUE (runTurtleFix (folder.path));

    const auto parameters = parametersOf (folder.read ("dsp.ttl"));
    const std::vector<std::pair<std::string, std::vector<double>>> expected {
        { "Twelve", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } },
        { "Centred", { -1, 0, 1 } },
        { "Toggle", { 0, 1 } },
    };
    for (const auto& [label, values] : expected)
    {
        SCOPED_TRACE (label);
        const auto* parameter = findParameter (parameters, label);
        ASSERT_NE (parameter, nullptr);
        ASSERT_EQ (parameter->scalePoints.size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            EXPECT_EQ (parameter->scalePoints[i].label, std::to_string (i));
            // Scaling the rounded text is not enough: 1 + 0.0909091 * 11 gives 2.0000001, far
            // outside the few units in the last place allowed here. The script has to write whole
            // numbers.
            EXPECT_DOUBLE_EQ (parameter->scalePoints[i].value, values[i]);
        }
    }
}

// A list that is neither normalised nor plain, or a range the points cannot step through by
// one, is not guessed at: the build stops and the file is left as it was.
TEST (Lv2Bundle, ScalePointFixRefusesPointsItCannotPlace)
{
    // In "Odd" the middle point would be 0.5 if normalised and 1 if plain, and 0.7 is neither. In
    // "Sparse" the points are properly normalised, but steps of one from 0 to 4 need five points
    // and there are three.
    const std::vector<std::pair<std::string, std::string>> cases {
        { "unknown value", normalisedDescription ("Odd", 0, 2, { "0", "0.7", "1" }) },
        { "range wider than the points", normalisedDescription ("Sparse", 0, 4, { "0", "0.5", "1" }) },
    };
    for (const auto& [name, description] : cases)
    {
        SCOPED_TRACE (name);
        ScratchFolder folder;
        folder.write ("dsp.ttl", description);
        EXPECT_FALSE (runTurtleFix (folder.path));
        EXPECT_TRUE (folder.read ("dsp.ttl") == description) << "a refused description was rewritten";
    }
}

// Hosts offer a menu for an enumeration, a switch for a toggle and whole steps for an integer.
TEST (Lv2Bundle, SwitchesAndChoicesCarryTheirKindAndPositionTexts)
{
    const auto parameters = parametersOf (readText (bundleFile ("dsp.ttl")));

    struct Expected
    {
        const char* label;
        std::vector<std::string> properties;
        std::vector<std::string> texts;
    };
    // The lists are compared as vectors, so the order of the properties counts as well as their
    // names.
    const std::vector<std::string> choice { "lv2:enumeration", "lv2:integer" };
    const std::vector<std::string> toggle { "lv2:enumeration", "lv2:toggled" };
    // The last two entries are continuous controls: they must have neither port properties nor
    // scale points, or a host would offer a menu in place of a knob.
    const std::vector<Expected> cases {
        { "Mode Selector", choice, { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "REVERB ONLY" } },
        { "LFO Waveform", choice, { "Sine", "Triangle", "Saw Up", "Saw Down", "Square", "Random" } },
        { "Rate Range", choice, { "SLOW", "NORMAL", "FAST" } },
        { "Stereo Mode", choice, { "SINGLE", "DUAL" } },
        { "Power", toggle, { "Off", "On" } },
        { "Tempo Sync", toggle, { "Off", "On" } },
        { "Bypass", toggle, { "Off", "On" } },
        { "Master", {}, {} },
        { "Condition", {}, {} },
    };
    for (const auto& expected : cases)
    {
        SCOPED_TRACE (expected.label);
        const auto* parameter = findParameter (parameters, expected.label);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->portProperties, expected.properties);
        std::vector<std::string> texts;
        for (const auto& point : parameter->scalePoints)
            texts.push_back (point.label);
        EXPECT_EQ (texts, expected.texts);
    }

    const auto* mode = findParameter (parameters, "Mode Selector");
    ASSERT_NE (mode, nullptr);
    ASSERT_EQ (mode->scalePoints.size(), 12u);
    // The range of this parameter starts at 1, so the value is the list position plus one: index
    // 11 carries 12.
    EXPECT_DOUBLE_EQ (mode->scalePoints.back().value, 12.0) << "REVERB ONLY is position 12";
}

TEST (Lv2Bundle, PluginIsADelayWithAMaintainerReachableByMail)
{
    const auto plugin = statementAbout (readText (bundleFile ("dsp.ttl")), "<" + kExpectedUri + ">");
    ASSERT_FALSE (plugin.empty());

    EXPECT_NE (plugin.find ("\ta lv2:Plugin , lv2:DelayPlugin , doap:Project ;"), std::string::npos) << plugin;
    std::smatch mail;
    // The match points into the searched text, so the statement must be a named string that is
    // still alive when mail[1] is read.
    ASSERT_TRUE (std::regex_search (plugin, mail, std::regex ("foaf:mbox <([^>]*)>"))) << plugin;
    // regex_match has to cover the whole address, so extra text before or after it fails, as does
    // an address without "mailto:".
    EXPECT_TRUE (std::regex_match (mail[1].str(), std::regex ("mailto:[a-z]+@corvane\\.example\\.com"))) << mail[1];
}

// The factory presets, in library order, each carrying a whole state; nothing restores only a
// host program number.
TEST (Lv2Bundle, ManifestListsTheFactoryPresetsInLibraryOrder)
{
    const auto manifest = readText (bundleFile ("manifest.ttl"));
    const auto presets = readText (bundleFile ("presets.ttl"));
    ASSERT_FALSE (presets.empty()) << "no presets.ttl in the bundle";
    EXPECT_EQ (manifest.find (":Program>"), std::string::npos) << "a preset that restores a host program";

    const auto uris = subjectsOfType (manifest, "pset:Preset");
    const auto& factory = keloecho::factoryPresets();
    ASSERT_EQ (uris.size(), factory.size());
    // This is plain character order, in which "10" comes before "9"; numbers inside the URIs keep
    // library order only if they have equal width.
    EXPECT_TRUE (std::is_sorted (uris.begin(), uris.end())) << "hosts that sort by URI would change the order";

    // The state must be digits, a dot and at least one more character, so an empty one such as
    // "0." does not pass.
    const std::regex stateString ("<" + escaped (kExpectedUri) + ":StateString> \"[0-9]+\\.[.A-Za-z0-9+]+\"");
    for (std::size_t i = 0; i < uris.size(); ++i)
    {
        SCOPED_TRACE (factory[i].name);
        const auto declared = statementAbout (manifest, "<" + uris[i] + ">");
        // The quotes on both sides make the name match in full, so a preset whose name merely
        // begins the same way is not accepted. A missing statement comes back empty and fails here
        // too.
        EXPECT_NE (declared.find ("rdfs:label \"" + std::string (factory[i].name) + "\""), std::string::npos) << declared;
        EXPECT_NE (declared.find ("rdfs:seeAlso <presets.ttl>"), std::string::npos) << declared;

        const auto described = statementAbout (presets, "<" + uris[i] + ">");
        EXPECT_NE (described.find ("lv2:appliesTo <" + kExpectedUri + ">"), std::string::npos);
        EXPECT_TRUE (std::regex_search (described, stateString)) << "no state in " << uris[i];
    }
}

// What the validator still reports are the port properties written on parameters: LV2 has no
// other way to mark a parameter as an enumeration, a toggle or an integer, and hosts read them.
TEST (Lv2Bundle, TurtleValidatesButForPortPropertiesOnParameters)
{
    // The vocabularies (lv2-dev installs them beside any plug-ins), not other plug-ins.
    std::string command = "sord_validate";
    for (const auto& entry : std::filesystem::directory_iterator ("/usr/lib/lv2"))
    {
        const auto manifest = readText ((entry.path() / "manifest.ttl").string());
        // An entry without a manifest reads as empty text and is skipped by the same test as an
        // ordinary plug-in.
        if (manifest.find ("Specification") == std::string::npos && manifest.find ("Ontology") == std::string::npos)
            continue;
        for (const auto& file : std::filesystem::directory_iterator (entry.path()))
            if (file.path().extension() == ".ttl")
                command += " '" + file.path().string() + "'";
    }
    for (const auto* name : { "manifest.ttl", "dsp.ttl", "ui.ttl", "presets.ttl" })
        command += " '" + bundleFile (name) + "'";

    const auto report = outputOf (command);
    // The validator's summary contains this word. If the tool cannot be started, the report holds
    // only the shell's message, and with no error lines in it the loop below would pass.
    ASSERT_NE (report.find ("Found "), std::string::npos) << "sord_validate did not run:\n" << report;

    std::istringstream lines (report);
    std::string line, subject, predicate;
    while (std::getline (lines, line))
    {
        if (line.rfind ("error:", 0) != 0)
            continue;
        // An error takes three lines: the message, then the subject, then the predicate. Reading
        // the other two here keeps the outer loop in step and gives the condition below the
        // predicate it needs.
        std::getline (lines, subject);
        std::getline (lines, predicate);
        EXPECT_TRUE (line == "error: Subject not in domain <http://lv2plug.in/ns/lv2core#Port>"
                     && predicate.find ("lv2core#portProperty") != std::string::npos)
            << line << "\n" << subject << "\n" << predicate;
    }
}

TEST (Lv2Bundle, TurtleFixCorrectsTheDescriptionsAroundTheParameters)
{
    struct Case
    {
        const char* name;
        std::string before, after;
    };
    // Where before and after are equal, the script must recognise text that needs no change. The
    // two plug-in statements begin alike, but only the one that goes on with doap:name gains the
    // classes; the one with lv2:binary stays as it is.
    const std::vector<Case> cases {
        { "choice becomes integer", "\tlv2:portProperty lv2:enumeration ;\n", "\tlv2:portProperty lv2:enumeration , lv2:integer ;\n" },
        { "toggle stays", "\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n", "\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n" },
        { "plugin class", "<u>\n\ta lv2:Plugin ;\n\tdoap:name \"x\" .\n", "<u>\n\ta lv2:Plugin , lv2:DelayPlugin , doap:Project ;\n\tdoap:name \"x\" .\n" },
        { "other plugin statement", "<u>\n\ta lv2:Plugin ;\n\tlv2:binary <b.so> .\n", "<u>\n\ta lv2:Plugin ;\n\tlv2:binary <b.so> .\n" },
        { "empty e-mail", "\t\tfoaf:name \"C\" ;\n\t\tfoaf:mbox <> ;\n\t] ;\n", "\t\tfoaf:name \"C\" ;\n\t] ;\n" },
        { "bare e-mail", "\t\tfoaf:name \"C\" ;\n\t\tfoaf:mbox <a@b.example.com> ;\n", "\t\tfoaf:name \"C\" ;\n\t\tfoaf:mbox <mailto:a@b.example.com> ;\n" },
        { "mail address", "\t\tfoaf:name \"C\" ;\n\t\tfoaf:mbox <mailto:a@b.example.com> ;\n", "\t\tfoaf:name \"C\" ;\n\t\tfoaf:mbox <mailto:a@b.example.com> ;\n" },
        { "UI features", "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;\n\n\tlv2:requiredFeature\n\t\turid:map ;\n\n\tlv2:optionalFeature\n\t\tui:resize ,\n\t\topts:interface ,\n\t\topts:options ;\n",
          "\t\topts:interface ,\n\t\tui:resize ;\n\n\tlv2:requiredFeature\n\t\turid:map ;\n\n\tlv2:optionalFeature\n\t\tui:resize ,\n\t\topts:options ;\n" },
    };
    for (const auto& [name, before, after] : cases)
    {
        SCOPED_TRACE (name);
        ScratchFolder folder;
        folder.write ("x.ttl", before);
        ASSERT_TRUE (runTurtleFix (folder.path, "lv2:DelayPlugin"));
        EXPECT_EQ (folder.read ("x.ttl"), after);
        // The second run gets the corrected text and the same class list, so a script that simply
        // appended would now write lv2:DelayPlugin twice.
        ASSERT_TRUE (runTurtleFix (folder.path, "lv2:DelayPlugin"));
        EXPECT_EQ (folder.read ("x.ttl"), after) << "a second run changed it";
    }
}

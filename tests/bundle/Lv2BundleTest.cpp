// The LV2 bundle as a host finds it: the manifest names the plug-in by URI, and the
// binary must answer to exactly that URI, or the host cannot instantiate it.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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
    const char* uri;
};
using DescriptorFunction = const Lv2DescriptorHead* (*) (unsigned int);

const std::string kBinary = KELO_LV2_BINARY;
const std::string kExpectedUri = KELO_LV2_URI;

std::string bundleFile (const std::string& name)
{
    return kBinary.substr (0, kBinary.find_last_of ('/') + 1) + name;
}

std::string readText (const std::string& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string escaped (const std::string& text)
{
    return std::regex_replace (text, std::regex (R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// Subjects declared with "a <type>" in a Turtle document.
std::vector<std::string> subjectsOfType (const std::string& turtle, const std::string& type)
{
    std::vector<std::string> subjects;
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

struct Lv2Parameter
{
    std::string label;
    double minimum = 0.0;
    double maximum = 0.0;
    std::vector<ScalePoint> scalePoints;
};

// The lv2:Parameter statements of a description, as the bundle writes them: one per
// blank-line-separated block.
std::vector<Lv2Parameter> parametersOf (const std::string& turtle)
{
    static const std::regex label ("\n\trdfs:label \"([^\"]*)\"");
    static const std::regex minimum ("\n\tlv2:minimum ([^ \t\n;]+)");
    static const std::regex maximum ("\n\tlv2:maximum ([^ \t\n;]+)");
    static const std::regex point ("\\[\\s*rdfs:label \"([^\"]*)\"\\s*;\\s*rdf:value ([^ \t\n;]+)\\s*;\\s*\\]");

    std::vector<Lv2Parameter> parameters;
    std::size_t start = 0;
    while (start < turtle.size())
    {
        const auto end = std::min (turtle.find ("\n\n", start), turtle.size());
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
        parameters.push_back (std::move (parameter));
    }
    return parameters;
}

const Lv2Parameter* findParameter (const std::vector<Lv2Parameter>& parameters, const std::string& label)
{
    for (const auto& parameter : parameters)
        if (parameter.label == label)
            return &parameter;
    return nullptr;
}

// Runs the bundle's scale point fix over a folder; true when it succeeded.
bool runScalePointFix (const std::filesystem::path& folder)
{
    const auto command = std::string ("\"") + KELO_CMAKE_COMMAND + "\" \"-DLV2_BUNDLE_DIR=" + folder.string()
                         + "\" -P \"" + KELO_FIX_LV2_SCALE_POINTS + "\" > /dev/null 2>&1";
    return std::system (command.c_str()) == 0;
}

struct ScratchFolder
{
    ScratchFolder()
        : path (std::filesystem::temp_directory_path() / ("kelo-lv2-" + std::to_string (::getpid()) + "-"
                                                            + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::remove_all (path);
        std::filesystem::create_directories (path);
    }
    ~ScratchFolder() { std::filesystem::remove_all (path); }

    void write (const std::string& name, const std::string& text) const { std::ofstream (path / name) << text; }
    std::string read (const std::string& name) const { return readText ((path / name).string()); }

    std::filesystem::path path;
};

// A description as JUCE writes it: plain range, scale points at i / (count - 1).
std::string normalisedDescription (const std::string& label, int minimum, int maximum, const std::vector<std::string>& values)
{
    std::string text = "plug:p\n\ta lv2:Parameter ;\n\trdfs:label \"" + label + "\" ;\n\trdfs:range atom:Float ;\n"
                       "\tlv2:default " + std::to_string (minimum) + " ;\n\tlv2:minimum " + std::to_string (minimum)
                       + " ;\n\tlv2:maximum " + std::to_string (maximum) + "\t ;\n\tlv2:portProperty lv2:enumeration ;\n\tlv2:scalePoint ";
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
    EXPECT_EQ (plugins[0].rfind ("https://", 0), 0u) << "a URI made from the product name is no web address";
}

TEST (Lv2Bundle, PluginDescriptionUsesTheSameUri)
{
    const auto dsp = readText (bundleFile ("dsp.ttl"));
    ASSERT_FALSE (dsp.empty());

    EXPECT_TRUE (std::regex_search (dsp, std::regex ("(^|\\n)<" + escaped (kExpectedUri) + ">\\s")))
        << "dsp.ttl does not describe <" << kExpectedUri << ">";
    EXPECT_NE (dsp.find ("<" + kExpectedUri + ":>"), std::string::npos) << "parameter prefix";
}

TEST (Lv2Bundle, BinaryAnswersToTheManifestUri)
{
    void* library = dlopen (kBinary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();

    auto descriptor = reinterpret_cast<DescriptorFunction> (dlsym (library, "lv2_descriptor"));
    ASSERT_NE (descriptor, nullptr) << "no lv2_descriptor entry point";

    const auto* first = descriptor (0);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (first->uri, nullptr);
    EXPECT_EQ (std::string (first->uri), kExpectedUri);
    EXPECT_EQ (descriptor (1), nullptr) << "the bundle holds one plug-in";

    const auto manifest = readText (bundleFile ("manifest.ttl"));
    const auto plugins = subjectsOfType (manifest, "lv2:Plugin");
    ASSERT_EQ (plugins.size(), 1u);
    EXPECT_EQ (plugins[0], std::string (first->uri));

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
    ASSERT_TRUE (runScalePointFix (folder.path));
    EXPECT_TRUE (folder.read ("dsp.ttl") == original) << "a second run changed the corrected description";
}

TEST (Lv2Bundle, ScalePointFixStepsAWholeNumberRangeByOne)
{
    ScratchFolder folder;
    folder.write ("dsp.ttl", "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n\n"
                                 + normalisedDescription ("Twelve", 1, 12, { "0", "0.0909091", "0.181818", "0.272727", "0.363636", "0.454545",
                                                                             "0.545455", "0.636364", "0.727273", "0.818182", "0.909091", "1" })
                                 + normalisedDescription ("Centred", -1, 1, { "0", "0.5", "1" })
                                 + normalisedDescription ("Toggle", 0, 1, { "0", "1" }));
    ASSERT_TRUE (runScalePointFix (folder.path));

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
            EXPECT_DOUBLE_EQ (parameter->scalePoints[i].value, values[i]);
        }
    }
}

// A list that is neither normalised nor plain, or a range the points cannot step through by
// one, is not guessed at: the build stops and the file is left as it was.
TEST (Lv2Bundle, ScalePointFixRefusesPointsItCannotPlace)
{
    const std::vector<std::pair<std::string, std::string>> cases {
        { "unknown value", normalisedDescription ("Odd", 0, 2, { "0", "0.7", "1" }) },
        { "range wider than the points", normalisedDescription ("Sparse", 0, 4, { "0", "0.5", "1" }) },
    };
    for (const auto& [name, description] : cases)
    {
        SCOPED_TRACE (name);
        ScratchFolder folder;
        folder.write ("dsp.ttl", description);
        EXPECT_FALSE (runScalePointFix (folder.path));
        EXPECT_TRUE (folder.read ("dsp.ttl") == description) << "a refused description was rewritten";
    }
}

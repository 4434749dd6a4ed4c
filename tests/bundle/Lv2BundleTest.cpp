// The LV2 bundle as a host finds it: the manifest names the plug-in by URI, and the
// binary must answer to exactly that URI, or the host cannot instantiate it.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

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

#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace kelorender
{

// One --set ID=VALUE as typed; the value is resolved against the parameter later.
struct ParameterSetting
{
    juce::String id;
    juce::String value;
};

struct RenderOptions
{
    enum class Command
    {
        render,
        listPresets,
        listParams,
        demo,
        help
    };

    Command command = Command::render;
    juce::File input;
    juce::File output;
    juce::File demoFolder;
    juce::String preset;   // empty: keep what the processor starts with
    std::vector<ParameterSetting> settings;
    double tempoBpm = 120.0;
    int blockSize = 512;
    std::optional<double> tailSeconds;   // unset: until the output has gone quiet
};

struct ParseResult
{
    RenderOptions options;
    juce::String error;   // empty on success

    bool ok() const noexcept { return error.isEmpty(); }
};

// Parses the command line without its program name. Relative paths are taken from
// the current working directory.
ParseResult parseArguments (const juce::StringArray& arguments);

// A whole-string number; false for empty text, trailing garbage, infinities and NaN.
bool parseNumber (const juce::String& text, double& result);
bool parseInteger (const juce::String& text, int& result);

juce::String usageText();

inline constexpr int kMinBlockSize = 1;
inline constexpr int kMaxBlockSize = 65536;
inline constexpr double kMaxTailSeconds = 3600.0;

} // namespace kelorender

/*
 * Turns the factory presets into the Turtle text of an LV2 bundle. captureFactoryPresets loads
 * each one into a processor and keeps the saved state as text. The resulting list goes to
 * presetsTurtle, which writes the full presets, and to manifestWithPresets, which adds short
 * entries pointing at presets.ttl. Both need the same list and plug-in URI, as matching URIs are
 * what ties an entry to its preset. The functions return strings and write no files.
 */
#include "Lv2PresetBundle.h"

#include "core/PluginProcessor.h"
#include "presets/FactoryPresets.h"

namespace kelolv2
{
namespace
{
    juce::String quoted (const juce::String& text)
    {
        // Backslashes go first. In the other order the backslash put before a quote would itself
        // be doubled, and the quote would end the literal early.
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }

    bool isPresetStatement (const juce::String& statement)
    {
        // Matches the exact spelling that manifestWithPresets writes, so a second run replaces its
        // own entries instead of doubling them.
        return statement.contains ("a pset:Preset");
    }
} // namespace

std::vector<BundlePreset> captureFactoryPresets (const juce::String& pluginUri)
{
    std::vector<BundlePreset> presets;
    const auto& factory = keloecho::factoryPresets();
    for (size_t i = 0; i < factory.size(); ++i)
    {
        // A new processor for every preset, so nothing set by the one before can leak into the
        // captured state.
        KeloTapeEchoProcessor processor;
        processor.loadPresetByIndex ((int) i);

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        // Numbered from 01, so that hosts listing presets by URI keep the library's order.
        const auto number = juce::String (i + 1).paddedLeft ('0', 2);
        // MemoryBlock's own text form, with the byte count and a dot in front, not standard
        // Base64; fromBase64Encoding is its counterpart.
        presets.push_back ({ pluginUri + ":preset" + number, factory[i].name, state.toBase64Encoding() });
    }
    return presets;
}

juce::String presetsTurtle (const std::vector<BundlePreset>& presets, const juce::String& pluginUri,
                            const juce::String& stateProperty)
{
    juce::String text;
    text << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
            "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
            "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
            "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
            "\n<" << stateProperty << ">\n"
            "\ta rdf:Property ;\n"
            "\trdfs:label \"state\" ;\n"
            "\trdfs:comment \"The plug-in's whole host state, as it restores it.\" .\n";

    for (const auto& preset : presets)
        text << "\n<" << preset.uri << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:label " << quoted (preset.label) << " ;\n"
             << "\tstate:state [\n"
             << "\t\t<" << stateProperty << "> " << quoted (preset.state) << "\n"
             << "\t] .\n";
    return text;
}

juce::String manifestWithPresets (const juce::String& manifest, const std::vector<BundlePreset>& presets,
                                  const juce::String& pluginUri)
{
    // The manifest's statements are separated by blank lines.
    juce::String result;
    int start = 0;
    // Windows line ends would hide the blank lines that the search below looks for.
    const auto text = manifest.replace ("\r\n", "\n");
    while (start < text.length())
    {
        auto end = text.indexOf (start, "\n\n");
        // The separator stays with its statement, so kept ones are copied unchanged. In "A\n\nB"
        // the pieces are 0 to 3 and 3 to 4, the last one ending with the text.
        end = end < 0 ? text.length() : end + 2;
        const auto statement = text.substring (start, end);
        if (! isPresetStatement (statement))
            result << statement;
        start = end;
    }

    // Leaves one line end whatever was removed. Every preset below starts with another, which
    // makes the blank line that the next run splits on.
    result = result.trimEnd() + "\n";
    // Turtle needs a prefix declared before its use, so missing ones go in front. The comparison
    // stops at the ">", which ignores the spacing before the final dot.
    for (const auto& prefix : { "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n",
                                "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n",
                                "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n" })
        if (! result.contains (juce::String (prefix).upToFirstOccurrenceOf (">", true, false)))
            result = prefix + result;

    for (const auto& preset : presets)
        result << "\n<" << preset.uri << ">\n"
               << "\ta pset:Preset ;\n"
               << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
               << "\trdfs:label " << quoted (preset.label) << " ;\n"
               << "\trdfs:seeAlso <presets.ttl> .\n";
    return result;
}
} // namespace kelolv2

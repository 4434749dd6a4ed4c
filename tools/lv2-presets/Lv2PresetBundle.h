#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The factory presets as LV2 presets: a host lists them from the bundle's manifest and
// restores each one through the plug-in's state interface.
namespace kelolv2
{
    struct BundlePreset
    {
        juce::String uri;
        juce::String label;
        juce::String state;   // the host state blob, in the text form the plug-in restores from
    };

    // One entry per factory preset, in library order, each holding what the plug-in saves
    // right after loading it into a fresh instance.
    std::vector<BundlePreset> captureFactoryPresets (const juce::String& pluginUri);

    // The statements of presets.ttl.
    juce::String presetsTurtle (const std::vector<BundlePreset>& presets, const juce::String& pluginUri,
                                const juce::String& stateProperty);

    // The manifest with every preset statement replaced by short declarations that point at
    // presets.ttl; the rest of the manifest is kept as it is.
    juce::String manifestWithPresets (const juce::String& manifest, const std::vector<BundlePreset>& presets,
                                      const juce::String& pluginUri);
} // namespace kelolv2

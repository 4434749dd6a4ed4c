// kelo-lv2-presets <LV2 bundle folder>
// Writes presets.ttl with the factory presets and points the bundle's manifest at it,
// replacing the host-program preset the framework declares (which restores nothing).

#include "Lv2PresetBundle.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kelo-lv2-presets <LV2 bundle folder>\n";
        return 2;
    }
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto manifestFile = bundle.getChildFile ("manifest.ttl");
    const auto manifest = manifestFile.loadFileAsString();
    if (manifest.isEmpty())
    {
        std::cerr << "kelo-lv2-presets: no manifest.ttl in " << bundle.getFullPathName() << "\n";
        return 1;
    }

    // A new instance loads the user's own "Default Setting" file and creates the preset
    // folder: the presets are taken in an empty home of their own.
    const auto home = juce::File::createTempFile ("kelo-lv2-presets-home");
    if (! home.createDirectory() || setenv ("HOME", home.getFullPathName().toRawUTF8(), 1) != 0)
    {
        std::cerr << "kelo-lv2-presets: cannot make a temporary home\n";
        return 1;
    }

    bool written = false;
    {
        const juce::ScopedJuceInitialiser_GUI framework;
        const juce::String uri (JucePlugin_LV2URI);
        const auto presets = kelolv2::captureFactoryPresets (uri);
        const auto writeTurtle = [] (const juce::File& file, const juce::String& text)
        { return file.replaceWithText (text, false, false, "\n"); };
        written = writeTurtle (bundle.getChildFile ("presets.ttl"), kelolv2::presetsTurtle (presets, uri, uri + ":StateString"))
                  && writeTurtle (manifestFile, kelolv2::manifestWithPresets (manifest, presets, uri));
    }
    home.deleteRecursively();

    if (! written)
    {
        std::cerr << "kelo-lv2-presets: cannot write into " << bundle.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}

#pragma once

#include "FactoryPresets.h"

#include <juce_data_structures/juce_data_structures.h>

namespace keloecho
{
    // The preset library: the factory presets, then the user's preset files in one folder.
    // Nothing is cached: every listing scans the folder again, so files added or removed
    // outside the plug-in show up at the next call.
    class PresetLibrary
    {
    public:
        // The user's preset folder under the home directory, asked to be created on every
        // call; a folder that cannot be made shows up as an empty library and failed writes.
        static juce::File userFolder();

        explicit PresetLibrary (juce::File folder);

        const juce::File& getFolder() const noexcept { return folder; }
        juce::File defaultSettingFile() const;

        // The folder's preset files but the "Default Setting" one, in natural name order.
        juce::Array<juce::File> userPresetFiles() const;
        // Factory names in list order, then the user files' names.
        juce::StringArray allPresetNames() const;

        // Where a preset with a cleaned name is saved; invalid for a name that would not
        // land directly in the folder.
        juce::File fileFor (const juce::String& cleanName) const;

        // The library index one step away from the named preset, wrapping around; a name
        // not in the library steps as if the first entry were current.
        static int steppedIndex (const juce::StringArray& names, const juce::String& current, int step);

        // The file name a typed preset name is saved under, without extension; empty when unusable.
        static juce::String cleanName (const juce::String& typedName);

        // The first VALUES child of a preset file's root; invalid when the file is missing,
        // unreadable, fails the strict check before parsing or has none.
        static juce::ValueTree readValues (const juce::File& file);
        // Writes a preset file through a temporary file that then replaces the target.
        static bool writeValues (const juce::File& target, const juce::ValueTree& values);

        // A factory preset's values as a VALUES snapshot.
        static juce::ValueTree valuesOf (const FactoryPreset& preset);

    private:
        juce::File folder;
    };
} // namespace keloecho

#pragma once

#include <utility>
#include <vector>

namespace keloecho
{
    // A built-in preset: a name and the plain values it sets. Parameters it does not
    // list return to their defaults when it is loaded.
    struct FactoryPreset
    {
        const char* name;
        std::vector<std::pair<const char*, float>> values;
    };

    // The built-in presets in library order, "Default Setting" first. Never changes.
    const std::vector<FactoryPreset>& factoryPresets();
} // namespace keloecho

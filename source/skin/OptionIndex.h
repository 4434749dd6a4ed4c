#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace keloui
{

// The index of the entry closest to value; the lower index wins a tie, 0 when empty.
inline int nearestOptionIndex (const juce::Array<float>& values, float value) noexcept
{
    int best = 0;
    float bestDistance = 0.0f;

    for (int i = 0; i < values.size(); ++i)
    {
        const auto distance = std::abs (values.getUnchecked (i) - value);

        if (i == 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }

    return best;
}

} // namespace keloui

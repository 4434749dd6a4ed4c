#pragma once

#include <cmath>
#include <limits>

namespace keloecho
{
    // A stored double as a float, without letting a NaN through or overflowing the float range.
    inline float clampedToFloat (double value, float fallback) noexcept
    {
        if (std::isnan (value))
            return fallback;
        constexpr double largest = std::numeric_limits<float>::max();
        return (float) (value < -largest ? -largest : value > largest ? largest : value);
    }
} // namespace keloecho

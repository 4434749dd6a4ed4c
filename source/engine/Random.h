#pragma once

#include <cstdint>

namespace keloecho
{

// 32-bit xorshift generator: the single source of randomness of the echo engine, so a
// render is reproducible draw for draw.
struct XorShift32
{
    static constexpr std::uint32_t kDefaultSeed = 0xC0FFEE;

    std::uint32_t state = kDefaultSeed;

    void seed (std::uint32_t newState) noexcept { state = newState; }

    // Uniform in [-1, 1).
    double next() noexcept
    {
        std::uint32_t x = state;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        state = x;
        return (double) x * (1.0 / 2147483648.0) - 1.0;
    }
};

} // namespace keloecho

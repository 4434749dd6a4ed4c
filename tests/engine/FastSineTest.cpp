/*
 * Compares sinTwoPi, which takes its angle in turns, with std::sin across six turns and at
 * quarter-turn points.
 */
#include "engine/FastSine.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (FastSine, MatchesTheLibrarySineOverManyTurns)
{
    const double twoPi = 6.283185307179586476925286766559;
    double worst = 0.0;
    // The extra 1e-9 slowly shifts the points off multiples of 1/4096.
    for (double x = -3.0; x <= 3.0; x += 1.0 / 4096.0 + 1e-9)
        worst = std::max (worst, std::abs (keloecho::sinTwoPi (x) - std::sin (twoPi * x)));
    EXPECT_LT (worst, 1e-10);

    for (double x : { 0.0, 0.25, 0.5, 0.75, 1.0, -0.25, 1000.25 })
        EXPECT_NEAR (keloecho::sinTwoPi (x), std::sin (twoPi * x), 1e-10) << x;
}

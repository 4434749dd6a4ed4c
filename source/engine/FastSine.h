#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace keloecho
{

// Two doubles side by side; with GCC and Clang an operation on both is one instruction.
#if defined(__GNUC__) || defined(__clang__)
typedef double DoublePair __attribute__ ((vector_size (16)));
 #if defined(__AVX__)
// Four doubles in one AVX register (without AVX they would take two of everything).
typedef double DoubleQuad __attribute__ ((vector_size (32)));
  #define KELO_DOUBLE_QUADS 1
 #endif
#else
struct DoublePair
{
    double lane[2];
    double operator[] (int i) const noexcept { return lane[i]; }
};
inline DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return { a[0] + b[0], a[1] + b[1] }; }
inline DoublePair operator- (DoublePair a, DoublePair b) noexcept { return { a[0] - b[0], a[1] - b[1] }; }
inline DoublePair operator* (DoublePair a, DoublePair b) noexcept { return { a[0] * b[0], a[1] * b[1] }; }
#endif

// c in every lane of a Value (a double, a DoublePair or a DoubleQuad).
template <typename Value>
inline Value splat (double c) noexcept
{
    if constexpr (std::is_same_v<Value, double>)
        return c;
    else if constexpr (sizeof (Value) == 2 * sizeof (double))
        return Value { c, c };
    else
        return Value { c, c, c, c };
}

// x less the whole turns turns, folded to a quarter turn.
inline double foldedQuarterTurn (double x, double turns) noexcept
{
    double y = 4.0 * (x - turns);
    if (y > 1.0)
        y = 2.0 - y;
    else if (y < -1.0)
        y = -2.0 - y;
    return y;
}

// x folded to a quarter turn: y in [-1, 1] with sin (2 pi x) = sin (pi / 2 * y).
inline double quarterTurnOf (double x) noexcept
{
    return foldedQuarterTurn (x, (double) (long long) (x + (x >= 0.0 ? 0.5 : -0.5)));
}

// quarterTurnOf for x in [0, 1.5), where the nearest whole turn is 0 or 1: the same
// turns, without the conversions.
inline double quarterTurnWithinATurn (double x) noexcept
{
    return foldedQuarterTurn (x, x + 0.5 >= 1.0 ? 1.0 : 0.0);
}

// quarterTurnOf of both lanes.
inline DoublePair quarterTurnsOf (DoublePair x) noexcept
{
    return DoublePair { quarterTurnOf (x[0]), quarterTurnOf (x[1]) };
}

// quarterTurnWithinATurn of every lane of a DoublePair or DoubleQuad; with GCC and Clang
// in lanes, without branches.
template <typename Lanes>
inline Lanes quarterTurnsWithinATurn (Lanes x) noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    using Mask = decltype (x < x);
    const auto pick = [] (Mask where, Lanes a, Lanes b) { return (Lanes) (((Mask) a & where) | ((Mask) b & ~where)); };
    const Lanes one = splat<Lanes> (1.0), two = splat<Lanes> (2.0);
    const Lanes turns = (Lanes) ((Mask) (x + splat<Lanes> (0.5) >= one) & (Mask) one);
    const Lanes y = splat<Lanes> (4.0) * (x - turns);
    const Lanes folded = pick (y > one, two - y, y);
    return pick (y < -one, -two - y, folded);
#else
    return Lanes { quarterTurnWithinATurn (x[0]), quarterTurnWithinATurn (x[1]) };
#endif
}

// sin (pi / 2 * y) for y in [-1, 1]: the odd Taylor series of sin (z) up to z^15. Written
// once for a double and for a pair of them, lane by lane the same operations.
template <typename Value>
inline Value sinOfQuarterTurn (Value y) noexcept
{
    const auto k = [] (double c) { return splat<Value> (c); };
    const Value z = k (1.5707963267948966192313216916398) * y;
    const Value z2 = z * z;
    Value p = k (-7.6471637318198164759e-13);         // -1 / 15!
    p = p * z2 + k (1.6059043836821614599e-10);       //  1 / 13!
    p = p * z2 - k (2.5052108385441718775e-8);        // -1 / 11!
    p = p * z2 + k (2.7557319223985890653e-6);        //  1 / 9!
    p = p * z2 - k (1.9841269841269841270e-4);        // -1 / 7!
    p = p * z2 + k (8.3333333333333333333e-3);        //  1 / 5!
    p = p * z2 - k (1.6666666666666666667e-1);        // -1 / 3!
    return z + z * z2 * p;
}

// sin (2 pi x) for |x| below 2^62, within about 1e-11 of the library sine and several
// times cheaper: the modulation oscillators need one every sample.
inline double sinTwoPi (double x) noexcept
{
    return sinOfQuarterTurn (quarterTurnOf (x));
}

// Whether two floats or doubles have the same bits (unlike ==, which equates 0 and -0
// and never NaN).
template <typename Value>
inline bool sameBits (Value a, Value b) noexcept
{
    using Bits = std::conditional_t<sizeof (Value) == sizeof (std::uint64_t), std::uint64_t, std::uint32_t>;
    static_assert (sizeof (Value) == sizeof (Bits));
    Bits x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x == y;
}

// sin (2 pi phase) of a steadily advancing phase by rotation, two multiply-adds a
// step. Synchronised to the exact phase now and then, so rounding cannot build up.
struct PhaseRotor
{
    double s = 0.0, c = 1.0;     // sine and cosine of the current phase
    double ds = 0.0, dc = 1.0;   // of the increment
    double syncedIncrement = std::numeric_limits<double>::quiet_NaN();   // the one ds and dc are for

    void sync (double phase, double increment) noexcept { syncBy<quarterTurnsOf> (phase, increment); }

    // sync for a phase in [0, 1.25) and an increment in [0, 1.5).
    void syncWithinATurn (double phase, double increment) noexcept { syncBy<quarterTurnsWithinATurn<DoublePair>> (phase, increment); }

    template <DoublePair (*folds) (DoublePair)>
    void syncBy (double phase, double increment) noexcept
    {
        // Each pair of sines through one series, side by side.
        const DoublePair sc = sinOfQuarterTurn (folds (DoublePair { phase, phase + 0.25 }));
        s = sc[0];
        c = sc[1];
        if (sameBits (increment, syncedIncrement))
            return;

        const DoublePair d = sinOfQuarterTurn (folds (DoublePair { increment, 0.5 * increment }));
        takeStep (increment, d[0], d[1]);
    }

    // The step of increment from the sines of it and of its half.
    void takeStep (double increment, double sinOfIncrement, double sinOfHalf) noexcept
    {
        syncedIncrement = increment;
        ds = sinOfIncrement;
        // The increment's cosine from its half angle: the series is at its least exact
        // near a quarter turn, and an error there would grow the amplitude every step.
        dc = 1.0 - 2.0 * sinOfHalf * sinOfHalf;
    }

    void advance() noexcept
    {
        const double nextS = s * dc + c * ds;
        c = c * dc - s * ds;
        s = nextS;
    }
};

// Two PhaseRotors advancing together: lane by lane the same operations as advance().
struct PhaseRotorPair
{
    DoublePair s, c, ds, dc;

    PhaseRotorPair (const PhaseRotor& a, const PhaseRotor& b) noexcept
        : s { a.s, b.s }, c { a.c, b.c }, ds { a.ds, b.ds }, dc { a.dc, b.dc }
    {
    }

    void advance() noexcept
    {
        const DoublePair nextS = s * dc + c * ds;
        c = c * dc - s * ds;
        s = nextS;
    }

    // b in the second lanes, after a sync of b.
    void replaceSecond (const PhaseRotor& b) noexcept
    {
        s = DoublePair { s[0], b.s };
        c = DoublePair { c[0], b.c };
        ds = DoublePair { ds[0], b.ds };
        dc = DoublePair { dc[0], b.dc };
    }

    void putBack (PhaseRotor& a, PhaseRotor& b) const noexcept
    {
        a.s = s[0];
        a.c = c[0];
        b.s = s[1];
        b.c = c[1];
    }
};

} // namespace keloecho

#pragma once

#include <cstring>
#include <tuple>

namespace keloecho
{

// The result of a pure function for the arguments it was last asked for, worked out again
// only when one of them changes bit for bit: a block's library calls (powers,
// exponentials) cost nothing while the settings stand still.
template <typename Result, typename... Args>
class LastResult
{
public:
    template <typename Function>
    Result operator() (Function&& compute, Args... args) noexcept
    {
        const std::tuple<Args...> now { args... };
        if (! valid || ! sameBits (now, last))
        {
            last = now;
            result = compute (args...);
            valid = true;
        }
        return result;
    }

    void forget() noexcept { valid = false; }

private:
    std::tuple<Args...> last {};
    Result result {};
    bool valid = false;

    template <std::size_t... I>
    static bool sameBits (const std::tuple<Args...>& a, const std::tuple<Args...>& b, std::index_sequence<I...>) noexcept
    {
        return (sameValueBits (std::get<I> (a), std::get<I> (b)) && ...);
    }

    static bool sameBits (const std::tuple<Args...>& a, const std::tuple<Args...>& b) noexcept
    {
        return sameBits (a, b, std::index_sequence_for<Args...> {});
    }

    template <typename T>
    static bool sameValueBits (const T& a, const T& b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (T)) == 0;
    }
};

} // namespace keloecho

#pragma once

namespace keloecho
{

#if defined(__GNUC__) || defined(__clang__)
// Four float lanes in one SSE register, and their masks: each operation on them rounds
// lane by lane as the scalar one does.
typedef float FloatLanes __attribute__ ((vector_size (16)));
typedef int LaneMask __attribute__ ((vector_size (16)));

// Lanes picked out of a (0..3) and b (4..7).
template <int I0, int I1, int I2, int I3>
inline FloatLanes shuffleLanes (FloatLanes a, FloatLanes b) noexcept
{
 #if defined(__clang__) || __GNUC__ >= 12
    return __builtin_shufflevector (a, b, I0, I1, I2, I3);
 #else
    return __builtin_shuffle (a, b, LaneMask { I0, I1, I2, I3 });
 #endif
}
#endif

} // namespace keloecho

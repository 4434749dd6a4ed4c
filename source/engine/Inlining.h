#pragma once

// Where the compiler's own choice costs time on the audio thread: code that must sit inline
// in its caller, and rare paths that must stay out of the way of a hot loop's registers.
#if defined(__GNUC__) || defined(__clang__)
 #define KELO_ALWAYS_INLINE __attribute__ ((always_inline)) inline
 #define KELO_NEVER_INLINE __attribute__ ((noinline))
#else
 #define KELO_ALWAYS_INLINE inline
 #define KELO_NEVER_INLINE
#endif

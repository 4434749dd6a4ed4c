/*
 * Replaces the global allocation functions with versions that note the call for the current thread
 * and then pass it on to the C library. Operator new and delete are replaced on every platform,
 * the C functions on glibc alone. An AllocationCount switches the noting on for its thread and
 * reports how far the thread's counter has moved since it was made. Frees are passed on without
 * being counted.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

// The counters live in thread-local storage of the executable itself, which the C
// library reserves at start-up, so reading them never allocates. Only the thread
// under test counts: the framework's timer thread may allocate at any moment.
namespace
{
// This is not reset between uses; each AllocationCount measures from its own starting value.
thread_local long allocationsOnThisThread = 0;
thread_local bool countingOnThisThread = false;

inline void noteAllocation() noexcept
{
    if (countingOnThisThread)
        ++allocationsOnThisThread;
}
} // namespace

namespace kelotest
{

// Remembers whether counting was already on, so that objects can nest. If the outer one has seen 2
// allocations when an inner one starts and 3 more follow, the inner reports 3 and the outer 5.
AllocationCount::AllocationCount() noexcept
    : startCount (allocationsOnThisThread),
      wasCounting (countingOnThisThread)
{
    countingOnThisThread = true;
}

AllocationCount::~AllocationCount()
{
    // Restoring the former state, not just switching off, lets an outer object go on counting.
    // This relies on the objects ending in the reverse order of their creation, as local variables
    // do.
    countingOnThisThread = wasCounting;
}

long AllocationCount::count() const noexcept
{
    return allocationsOnThisThread - startCount;
}

} // namespace kelotest

//==============================================================================
// The C allocation functions: the framework's heap blocks and audio buffers use them.
#if defined(__GLIBC__)
extern "C"
{
// The C library's own entry points. The replacements below must call these, since calling malloc
// by its usual name would lead back into the replacement without end.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void* __libc_valloc (size_t);
void* __libc_pvalloc (size_t);
void __libc_free (void*);

// Keeps the functions visible outside the executable even in a build that hides symbols by
// default, so that shared libraries can bind to them.
#define KELO_EXPORT __attribute__ ((visibility ("default")))

KELO_EXPORT void* malloc (size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

KELO_EXPORT void* calloc (size_t count, size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (count, size);
}

KELO_EXPORT void* realloc (void* pointer, size_t size) noexcept
{
    // Each call counts as one, also when the block shrinks or can grow where it is.
    noteAllocation();
    return __libc_realloc (pointer, size);
}

KELO_EXPORT void* memalign (size_t alignment, size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

KELO_EXPORT void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

KELO_EXPORT int posix_memalign (void** result, size_t alignment, size_t size) noexcept
{
    // POSIX asks for a power of two that is a multiple of the pointer size. 24 fails, as 24 & 23
    // is 16; 32 passes, as 32 & 31 is 0. A refused call isn't counted.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    noteAllocation();
    void* pointer = __libc_memalign (alignment, size);
    // Failure is told by the return value, and the caller's pointer is left as it was.
    if (pointer == nullptr)
        return ENOMEM;
    *result = pointer;
    return 0;
}

KELO_EXPORT void* valloc (size_t size) noexcept
{
    noteAllocation();
    return __libc_valloc (size);
}

KELO_EXPORT void* pvalloc (size_t size) noexcept
{
    noteAllocation();
    return __libc_pvalloc (size);
}

KELO_EXPORT void free (void* pointer) noexcept
{
    // Blocks from all the functions above come from the same C library heap, so this one call can
    // take any of them back.
    __libc_free (pointer);
}
}
#endif

//==============================================================================
// operator new and delete in every form. They go straight to the C library so that
// one allocation counts once.
namespace
{
void* allocateOrNull (std::size_t size) noexcept
{
    noteAllocation();
#if defined(__GLIBC__)
    // A request for 0 bytes becomes 1, because operator new must give a non-null pointer while
    // malloc may answer 0 bytes with null, which allocateOrThrow would take for a failure.
    return __libc_malloc (size == 0 ? 1 : size);
#else
    // Here malloc is not replaced, so the note above is the one that counts.
    return std::malloc (size == 0 ? 1 : size);
#endif
}

void* allocateAlignedOrNull (std::size_t size, std::align_val_t alignment) noexcept
{
    noteAllocation();
    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at 64 become 128, and 0 bytes become 64.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
#if defined(__GLIBC__)
    return __libc_memalign (align, rounded);
#else
    return std::aligned_alloc (align, rounded);
#endif
}

void* allocateOrThrow (std::size_t size)
{
    if (void* pointer = allocateOrNull (size))
        return pointer;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    if (void* pointer = allocateAlignedOrNull (size, alignment))
        return pointer;
    throw std::bad_alloc();
}

void release (void* pointer) noexcept
{
#if defined(__GLIBC__)
    __libc_free (pointer);
#else
    std::free (pointer);
#endif
}
} // namespace

// The plain forms report failure by throwing, the nothrow forms by returning null; both count in
// the same helpers.
void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedOrNull (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedOrNull (size, alignment);
}

// The size and alignment arguments are not needed, as free takes plain and aligned blocks alike.
// Every form ends in release, so a block goes back to the heap that the operators above took it
// from.
void operator delete (void* pointer) noexcept { release (pointer); }
void operator delete[] (void* pointer) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }

/*
 * Reads memory and CPU time from the system and reduces block timings to the few figures a soak
 * run keeps. Times are divided by the duration of the samples they cover, or by their number, so
 * blocks of different sizes can be compared. A reading that cannot be had comes back as 0.
 */
#include "SoakMeasures.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
 #define KELO_SOAK_ASAN 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define KELO_SOAK_ASAN 1
 #endif
#endif

bool heapIsMeasurable()
{
#if KELO_SOAK_ASAN
    return false;
#else
    return true;
#endif
}

std::size_t heapBytesInUse()
{
    if (! heapIsMeasurable())
        return 0;
    const auto info = mallinfo2();
    // Large allocations that malloc maps separately are counted only in hblkhd.
    return info.uordblks + info.hblkhd;
}

std::size_t residentBytes()
{
    long pages = 0, resident = 0;
    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (statm);
    }
    return (std::size_t) resident * (std::size_t) sysconf (_SC_PAGESIZE);
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

void BlockTimes::add (double wallSeconds, double cpuSeconds, int numSamples, double sampleRate)
{
    if (numSamples <= 0)
        return;
    ++blocks;
    // 256 samples at 192 kHz last 1.33 ms; a block taking 2 ms scores 1.5 and counts as over
    // budget.
    const double budget = numSamples / sampleRate;
    if (wallSeconds > budget)
        ++overBudget;
    wall.offer (wallSeconds / budget, numSamples);
    cpu.offer (cpuSeconds / budget, numSamples);
    if (numSamples >= kLargeBlock)
    {
        wallLarge.offer (wallSeconds / budget, numSamples);
        cpuLarge.offer (cpuSeconds / budget, numSamples);
    }
}

double CostSampler::medianSecondsPerSample()
{
    if (costs.empty())
        return 0.0;
    auto middle = costs.begin() + (std::ptrdiff_t) (costs.size() / 2);
    // Reorders costs; with an even count the upper middle is taken, the third smallest of four.
    std::nth_element (costs.begin(), middle, costs.end());
    return *middle;
}

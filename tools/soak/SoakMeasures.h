#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Heap bytes in use, from the C library's allocator; 0 where it cannot be measured
// (under AddressSanitizer, whose allocator the C library does not see).
std::size_t heapBytesInUse();
// Resident set size in bytes.
std::size_t residentBytes();
bool heapIsMeasurable();

// The slowest block, as a fraction of the time its samples last: in wall-clock time,
// which is what a host's deadline sees, and in the thread's CPU time, which leaves out
// the moments other programs had the core.
struct BlockTimes
{
    double worstFraction = 0.0;
    int worstSize = 0;
    double worstFractionLarge = 0.0;   // among blocks of at least kLargeBlock samples
    int worstSizeLarge = 0;
    double worstCpuFraction = 0.0;
    int worstCpuSize = 0;
    double worstCpuFractionLarge = 0.0;
    int worstCpuSizeLarge = 0;
    std::int64_t overBudget = 0, blocks = 0;

    static constexpr int kLargeBlock = 256;

    void add (double wallSeconds, double cpuSeconds, int numSamples, double sampleRate);
};

// CPU time of the calling thread: what a block cost, without the time other programs
// had the core.
double threadCpuSeconds();

// Per-sample cost of fixed-size blocks over a stretch of audio, in thread CPU time; the
// median resists what remains of other programs' interference (caches, shared cores).
class CostSampler
{
public:
    void add (double seconds, int numSamples) { costs.push_back (seconds / numSamples); }
    double medianSecondsPerSample();
    void clear() { costs.clear(); }

private:
    std::vector<double> costs;
};

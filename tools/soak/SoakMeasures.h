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

// The slowest block seen, as a fraction of the time its samples last.
struct WorstBlock
{
    double fraction = 0.0;
    int size = 0;

    void offer (double blockFraction, int numSamples)
    {
        if (blockFraction > fraction)
        {
            fraction = blockFraction;
            size = numSamples;
        }
    }
};

// Block times in wall-clock time, which is what a host's deadline sees, and in the
// thread's CPU time, which leaves out the moments other programs had the core; over
// every block and over the blocks of at least kLargeBlock samples.
struct BlockTimes
{
    WorstBlock wall, wallLarge, cpu, cpuLarge;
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

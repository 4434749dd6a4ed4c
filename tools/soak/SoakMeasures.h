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

// The slowest block, as a fraction of the time its samples last.
struct BlockTimes
{
    double worstFraction = 0.0;
    int worstSize = 0;
    double worstFractionLarge = 0.0;   // among blocks of at least kLargeBlock samples
    int worstSizeLarge = 0;
    std::int64_t overBudget = 0, blocks = 0;

    static constexpr int kLargeBlock = 256;

    void add (double seconds, int numSamples, double sampleRate);
};

// Per-sample cost of fixed-size blocks over a stretch of audio; the median resists
// the scheduler's interruptions.
class CostSampler
{
public:
    void add (double seconds, int numSamples) { costs.push_back (seconds / numSamples); }
    double medianSecondsPerSample();
    void clear() { costs.clear(); }

private:
    std::vector<double> costs;
};

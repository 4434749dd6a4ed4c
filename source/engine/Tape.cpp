#include "Tape.h"

namespace keloecho
{

void Tape::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    size = static_cast<std::int64_t> (sampleRate * kTapeLengthSeconds) + 16;

    const auto n = static_cast<std::size_t> (size);
    leftTrack.assign (n, 0.0f);
    rightTrack.assign (n, 0.0f);
    stamps.resize (n);

    for (std::int64_t i = 0; i < size; ++i)
        stamps[static_cast<std::size_t> (i)] = -static_cast<double> (size - i) / sampleRate;

    writeCount = size;
    writeSlot = 0;
    tapePosition = 0.0;
    headPos.fill (size - 1);
    headSlot.fill (size - 1);

    // Each head starts where it reads, so that the first block has no long search to make.
    for (int head = 0; head < 3; ++head)
        search (head, kHeadDistanceSeconds[head]);
}

} // namespace keloecho

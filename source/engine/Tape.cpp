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
    tapePosition = 0.0;
    headPos.fill (size - 1);
}

void Tape::write (float sampleL, float sampleR, double speed) noexcept
{
    const auto i = static_cast<std::size_t> (writeCount % size);
    leftTrack[i] = sampleL;
    rightTrack[i] = sampleR;
    stamps[i] = tapePosition;
    ++writeCount;
    tapePosition += speed / sampleRate;
}

void Tape::read (int head, double distance, float& outLeft, float& outRight) noexcept
{
    const auto slot = [this] (std::int64_t k) { return static_cast<std::size_t> (k % size); };

    const double target = stamps[slot (writeCount - 1)] - distance;

    // Keeps all four interpolation taps inside the stored span.
    const std::int64_t lo = writeCount - size + 3;
    const std::int64_t hi = writeCount - 3;

    std::int64_t s = headPos[static_cast<std::size_t> (head)];
    if (s > writeCount - 4)
        s = writeCount - 4;
    if (s < lo)
        s = lo;

    while (s + 1 <= hi && stamps[slot (s + 1)] <= target)
        ++s;
    while (s > lo && stamps[slot (s)] > target)
        --s;

    headPos[static_cast<std::size_t> (head)] = s;

    const double t0 = stamps[slot (s)];
    const double t1 = stamps[slot (s + 1)];
    float f = t1 > t0 ? static_cast<float> ((target - t0) / (t1 - t0)) : 0.0f;
    f = f < 1.0f ? f : 1.0f;
    f = f > 0.0f ? f : 0.0f;

    const auto im1 = slot (s - 1), i0 = slot (s), i1 = slot (s + 1), i2 = slot (s + 2);

    // Catmull-Rom in Horner form.
    const auto hermite = [f] (float ym1, float y0, float y1, float y2)
    {
        const float v = y0 - y1;
        const float m = 0.5f * (y1 - ym1);
        const float w = m + v;
        const float a = w + v + 0.5f * (y2 - y0);
        const float b = w + a;
        return ((a * f - b) * f + m) * f + y0;
    };

    outLeft = hermite (leftTrack[im1], leftTrack[i0], leftTrack[i1], leftTrack[i2]);
    outRight = hermite (rightTrack[im1], rightTrack[i0], rightTrack[i1], rightTrack[i2]);
}

} // namespace keloecho

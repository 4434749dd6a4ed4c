#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace keloecho
{

// Playback head distances behind the record head, in seconds of tape at nominal speed.
inline constexpr double kHeadDistanceSeconds[3] { 0.12, 0.234, 0.348 };

// Seconds of tape the loop holds at nominal speed.
inline constexpr double kTapeLengthSeconds = 7.0;

// Two-track tape loop. Every slot is stamped with the tape position at which it was
// recorded, so a change of speed changes the delay and the pitch of what is already
// on the tape while the heads keep their spacing along it.
struct Tape
{
    std::vector<float> leftTrack;
    std::vector<float> rightTrack;
    std::vector<double> stamps;
    std::int64_t size = 0;
    std::int64_t writeCount = 0;
    std::array<std::int64_t, 3> headPos { 0, 0, 0 };
    double tapePosition = 0.0;
    double sampleRate = 48000.0;

    // Sizes and clears the loop; it looks as if it had run at nominal speed up to position 0.
    void prepare (double newSampleRate);

    // Records one sample pair and advances the tape by speed / fs seconds of tape.
    void write (float sampleL, float sampleR, double speed) noexcept;

    // Reads both tracks at `distance` seconds of tape behind the newest recorded slot,
    // starting the search where head `head` (0..2) found its previous read.
    void read (int head, double distance, float& outLeft, float& outRight) noexcept;
};

} // namespace keloecho

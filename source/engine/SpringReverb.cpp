#include "SpringReverb.h"

#include <algorithm>
#include <cmath>

namespace keloecho
{

namespace
{
    inline constexpr double kSpringLengthSeconds[2] { 0.0331, 0.0417 };
    inline constexpr double kSpringDampCornerHz[2] { 3800.0, 3200.0 };
    inline constexpr double kSpringModRateHz = 0.71;
    inline constexpr double kSpringModRateRatio[2] { 1.0, 1.13 };
    inline constexpr double kSpringModStartPhase[2] { 0.0, 0.37 };
    inline constexpr double kSpringModDepthSeconds = 0.0006;
    inline constexpr float kSpringInputGain[2] { 0.7f, -0.7f };   // opposite signs decorrelate the springs
    inline constexpr int kSpringMinLengthSamples = 8;
    inline constexpr int kSpringTapOffsetSamples = 4;

    inline constexpr double kInHighPassHz = 280.0;
    inline constexpr double kInLowPassHz = 4800.0;
    inline constexpr double kOutHighPassHz = 120.0;
    inline constexpr double kOutLowPassHz = 6500.0;
    inline constexpr double kButterworthQ = 0.7071;
    inline constexpr double kMaxCornerOfRate = 0.45;

    inline constexpr float kDrive = 1.3f;
    inline constexpr float kOutputGain = 0.9f;
    inline constexpr float kAllpassBaseCoefficient = 0.62f;
    inline constexpr float kAllpassSpreadPerSection = 0.012f;

    double cappedCorner (double hz, double sampleRate) noexcept
    {
        return std::min (kMaxCornerOfRate * sampleRate, hz);
    }
} // namespace

float springDrive (float x) noexcept
{
    const float v = std::clamp (kDrive * x, -4.0f, 4.0f);
    return v * (27.0f + v * v) / (27.0f + 9.0f * v * v) / kDrive;
}

void SpringReverb::prepare (double newSampleRate, unsigned newSeed)
{
    sampleRate = newSampleRate;
    seed = newSeed;

    // Reads reach up to L - 4 + depth samples back, plus the interpolation's neighbour.
    const int modulationReachSamples = static_cast<int> (std::ceil (kSpringModDepthSeconds * sampleRate));

    for (std::size_t k = 0; k < lines.size(); ++k)
    {
        auto& line = lines[k];
        line.length = std::max (kSpringMinLengthSamples, static_cast<int> (sampleRate * kSpringLengthSeconds[k]));
        line.buffer.assign (static_cast<std::size_t> (line.length + modulationReachSamples + 16), 0.0f);
        line.writeIndex = 0;
        line.allpass.fill (0.0f);
        line.dampPole = static_cast<float> (std::exp (-kTwoPi * cappedCorner (kSpringDampCornerHz[k], sampleRate) / sampleRate));
        line.dampState = 0.0f;
        line.modPhase = kSpringModStartPhase[k];
    }

    designBiquad (inHighPass, BiquadShape::highPass, cappedCorner (kInHighPassHz, sampleRate), kButterworthQ, 0.0, sampleRate);
    designBiquad (inLowPass, BiquadShape::lowPass, cappedCorner (kInLowPassHz, sampleRate), kButterworthQ, 0.0, sampleRate);
    designBiquad (outHighPass, BiquadShape::highPass, cappedCorner (kOutHighPassHz, sampleRate), kButterworthQ, 0.0, sampleRate);
    designBiquad (outLowPass, BiquadShape::lowPass, cappedCorner (kOutLowPassHz, sampleRate), kButterworthQ, 0.0, sampleRate);

    inHighPass.reset();
    inLowPass.reset();
    outHighPass.reset();
    outLowPass.reset();
}

float SpringReverb::process (float input) noexcept
{
    const float e = springDrive (inLowPass.process (inHighPass.process (input)));

    const double step = kSpringModRateHz / sampleRate;
    const float depthSamples = static_cast<float> (kSpringModDepthSeconds * sampleRate);
    float sum = 0.0f;

    for (std::size_t k = 0; k < lines.size(); ++k)
    {
        auto& line = lines[k];
        const int ringSize = static_cast<int> (line.buffer.size());

        line.modPhase += step * kSpringModRateRatio[k];
        if (line.modPhase >= 1.0)
            line.modPhase -= 1.0;

        const float offset = static_cast<float> (std::sin (kTwoPi * line.modPhase)) * depthSamples;

        float p = static_cast<float> (line.writeIndex - line.length + kSpringTapOffsetSamples) + offset;
        while (p < 0.0f)
            p += static_cast<float> (ringSize);

        const int i = static_cast<int> (p);
        const float f = p - static_cast<float> (i);
        const float w = (1.0f - f) * line.buffer[static_cast<std::size_t> (i % ringSize)]
                      + f * line.buffer[static_cast<std::size_t> ((i + 1) % ringSize)];

        line.dampState = (line.dampState - w) * line.dampPole + w;
        const float delivered = line.dampState;

        float u = feedback * delivered + kSpringInputGain[k] * e;

        for (std::size_t s = 0; s < line.allpass.size(); ++s)
        {
            const float g = kAllpassBaseCoefficient + dispersion * kAllpassSpreadPerSection * static_cast<float> (s);
            const float y = line.allpass[s] - g * u;
            line.allpass[s] = u + g * y;
            u = y;
        }

        line.buffer[static_cast<std::size_t> (line.writeIndex)] = u;
        line.writeIndex = (line.writeIndex + 1) % ringSize;

        sum += delivered;
    }

    return outLowPass.process (outHighPass.process (kOutputGain * sum));
}

} // namespace keloecho

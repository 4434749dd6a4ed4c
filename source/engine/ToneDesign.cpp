/*
 * Turns the tone knobs, tape wear and tape speed into the filter coefficients of an echo voice.
 * toneSettings gathers the inputs, toneKey condenses them for comparison, and designVoice sends
 * the corners from toneCorners through one frequency cap into the biquads. Nothing is kept between
 * calls. The sample rate is not part of the key, so a change of rate does not show in it.
 */
#include "ToneDesign.h"

#include "EngineParams.h"

#include <algorithm>
#include <cmath>

namespace keloecho
{

namespace
{
    constexpr double kSpeedStepsPerOctave = 48.0;
    constexpr float kMaxToneSpeed = 3.0f;
    constexpr double kMinToneSpeed = 0.25;

    constexpr double kTapeTopHz = 5200.0;
    constexpr double kLowCutHz = 75.0;
    constexpr double kLowCutMinHz = 12.0;
    constexpr double kLowCutMaxHz = 900.0;
    constexpr double kHighCutMinHz = 900.0;
    constexpr double kHighCutMaxFraction = 0.42;   // of the sample rate
    constexpr double kHeadBumpHz = 90.0;
    constexpr double kCeilingFraction = 0.45;      // of the sample rate
    constexpr double kBassShelfHz = 160.0;
    constexpr double kTrebleShelfHz = 2600.0;
    constexpr double kRecordHighPassHz = 35.0;
    constexpr double kOutputHighPassHz = 8.0;
    constexpr double kHissCornerHz = 7000.0;
    constexpr double kToneDbPerStep = 2.4;         // bass and treble, per knob unit from 5
}

ToneSettings toneSettings (const EngineParams& params, float wear, float speed) noexcept
{
    ToneSettings s;
    s.bass = params.bass;
    s.treble = params.treble;
    s.lowCut = params.lowCut;
    s.highCut = params.highCut;
    s.wear = wear;
    s.speed = speed;
    return s;
}

ToneKey toneKey (const ToneSettings& s) noexcept
{
    // Speed 1 gives step 0 and speed 2 gives 48; 1.007 still rounds to 0, while 1.01 gives 1. The
    // speed must be above 0 for the logarithm.
    const long speedStep = std::lround ((float) kSpeedStepsPerOctave * std::log2 (s.speed));
    return { s.bass, s.treble, s.lowCut, s.highCut, s.wear, speedStep };
}

ToneCorners toneCorners (const ToneSettings& s, double fs) noexcept
{
    // Narrower than the transport's range: a crawl at 0.06 gets the corners of speed 0.25.
    const double speed = std::max ((double) std::min (s.speed, kMaxToneSpeed), kMinToneSpeed);
    const double wear = s.wear;

    ToneCorners c {};
    c.tapeTopHz = kTapeTopHz * std::pow (speed, 0.55);
    // Every 3.5 knob units double the corner, and full wear (1) adds a quarter octave, from 75 to
    // about 89 Hz.
    c.lowCutHz = std::max (std::min (kLowCutHz * std::exp2 (s.lowCut / 3.5) * std::exp2 (0.25 * wear), kLowCutMaxHz),
                           kLowCutMinHz);
    // A highCut of 5 halves the corner. The floor is applied last: 5200 Hz at highCut 10 and wear
    // 1 falls to about 800 and comes out as 900.
    c.highCutHz = std::max (std::min (c.tapeTopHz * std::exp2 (-0.7 * wear) * std::exp2 (-s.highCut / 5.0),
                                      kHighCutMaxFraction * fs),
                            kHighCutMinHz);
    c.headBumpHz = kHeadBumpHz * std::pow (speed, 0.8);
    c.ceilingHz = kCeilingFraction * fs;
    return c;
}

void designVoice (EchoVoice& voice, const ToneSettings& s, double fs) noexcept
{
    const ToneCorners c = toneCorners (s, fs);
    // Needed by the second loss filter above all: at 16 kHz a highCut corner of 6720 Hz times 1.35
    // is 9072, beyond half the rate, and becomes 7200.
    auto capped = [&c] (double hz) { return std::min (hz, c.ceilingHz); };
    auto* b = voice.biquads;

    designBiquad (b[kHeadBump], BiquadShape::peaking, capped (c.headBumpHz), 1.1, 2.5 + (double) s.wear, fs);
    designBiquad (b[kTapeLoss], BiquadShape::lowPass, capped (c.highCutHz), 0.62, 0.0, fs);
    designBiquad (b[kTapeLoss2], BiquadShape::lowPass, capped (1.35 * c.highCutHz), 0.55, 0.0, fs);
    designBiquad (b[kLowCut], BiquadShape::highPass, capped (c.lowCutHz), 0.6, 0.0, fs);
    // Knob 0 gives -12 dB, 5 is flat and 10 gives +12 dB.
    designBiquad (b[kBass], BiquadShape::lowShelf, capped (kBassShelfHz), 1.0, kToneDbPerStep * (s.bass - 5.0), fs);
    designBiquad (b[kTreble], BiquadShape::highShelf, capped (kTrebleShelfHz), 1.0, kToneDbPerStep * (s.treble - 5.0), fs);
    designBiquad (b[kRecordHighPass], BiquadShape::highPass, capped (kRecordHighPassHz), 0.7, 0.0, fs);
    designBiquad (b[kOutputHighPass], BiquadShape::highPass, capped (kOutputHighPassHz), 0.7, 0.0, fs);

    voice.noisePole = (float) std::exp (-kTwoPi * capped (kHissCornerHz) / fs);
}

} // namespace keloecho

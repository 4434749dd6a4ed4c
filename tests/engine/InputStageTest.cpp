/*
 * Follows a sample from the input gain and the microphone curve through the mix gains to the
 * output. The first tests call the gain and input functions directly, then step the smoothed gains
 * by hand. The later ones render sines through a whole engine and compare the result with a
 * reference built from the same input stage and a high-pass, or with a level worked out
 * beforehand.
 */
#include "EngineTestSupport.h"

#include "engine/Gains.h"
#include "engine/InputStage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace keloecho;
using namespace kelotest;

namespace
{
    // Sets the three volume knobs alike, so a difference in gain can come only from the selected
    // input.
    EngineParams withInput (int input, float volume)
    {
        EngineParams p;
        p.input = input;
        p.micVol = p.paVol = p.instVol = volume;
        return p;
    }

    // What the direct path should deliver: the input-stage output through the output high-pass.
    std::vector<float> directReference (const std::vector<float>& x, double fs, float gain, bool isMic)
    {
        // The filter carries state from sample to sample and starts empty, so the reference
        // matches only an engine that is freshly prepared and fed from its first sample.
        Biquad highPass;
        designBiquad (highPass, BiquadShape::highPass, 8.0, 0.7, 0.0, fs);
        std::vector<float> y (x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            y[i] = highPass.process (inputStage (x[i], gain, isMic));
        return y;
    }
}

TEST (InputStage, EachInputHasItsOwnGainLaw)
{
    struct Case { int input; float volume; float gain; };
    // The gain is (volume / 5)^2, and four times that for the microphone: 2.5 on the instrument
    // gives 0.25, while 10 on the microphone gives 4 * 4 = 16.
    const Case cases[] {
        { kInputMic, 5.0f, 4.0f },  { kInputMic, 10.0f, 16.0f },  { kInputMic, 0.0f, 0.0f },
        { kInputPa, 5.0f, 1.0f },   { kInputPa, 10.0f, 4.0f },
        { kInputInstrument, 5.0f, 1.0f }, { kInputInstrument, 10.0f, 4.0f }, { kInputInstrument, 2.5f, 0.25f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (inputGain (withInput (c.input, c.volume)), c.gain) << c.input << " at " << c.volume;

    // Only the selected input's knob counts.
    EngineParams p = withInput (kInputPa, 5.0f);
    // The other two knobs are moved to opposite extremes; the gain must stay at the 1.0 of paVol
    // 5.
    p.micVol = 10.0f;
    p.instVol = 0.0f;
    EXPECT_FLOAT_EQ (inputGain (p), 1.0f);
}

TEST (InputStage, MicPreampSaturatesSoftly)
{
    // 0.25 at +12 dB drives the curve at 1.5.
    EXPECT_NEAR (inputStage (0.25f, 4.0f, true), 0.7738f, 1e-4f);
    // The curve has reached its ceiling: 1.0 at gain 4 and 100 at gain 16 give the same 0.8382,
    // with the sign kept.
    EXPECT_NEAR (inputStage (1.0f, 4.0f, true), 0.8382f, 1e-4f);
    EXPECT_NEAR (inputStage (-1.0f, 4.0f, true), -0.8382f, 1e-4f);
    EXPECT_NEAR (inputStage (100.0f, 16.0f, true), 0.8382f, 1e-4f);

    // The other inputs stay linear, even far above full scale.
    EXPECT_FLOAT_EQ (inputStage (3.0f, 4.0f, false), 12.0f);
    EXPECT_FLOAT_EQ (inputStage (-0.25f, 1.0f, false), -0.25f);
}

TEST (InputStage, NonFiniteSamplesAreTakenAsSilence)
{
    const float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity() };
    for (float x : bad)
    {
        EXPECT_EQ (inputStage (x, 4.0f, true), 0.0f);
        EXPECT_EQ (inputStage (x, 1.0f, false), 0.0f);
    }
    // The largest and smallest positive floats must come through unchanged: the check is for
    // finiteness, not for size.
    EXPECT_EQ (finiteOrSilence (std::numeric_limits<float>::max()), std::numeric_limits<float>::max());
    EXPECT_EQ (finiteOrSilence (std::numeric_limits<float>::denorm_min()), std::numeric_limits<float>::denorm_min());
}

TEST (MixGains, TargetsFollowInputSelectAndEchoSwitches)
{
    struct Case
    {
        const char* what;
        int input;
        bool instEcho, echoOn;
        int mode;
        float echo, reverb, send, dry;
    };
    // Both volumes follow a square law: 2 * (5 / 10)^2 = 0.5 for the echo and 2.2 * (3 / 10)^2 =
    // 0.198 for the reverb.
    const float e = 2.0f * 0.25f;    // echoVol 5
    const float r = 2.2f * 0.09f;    // reverbVol 3
    // The instEcho switch matters for the instrument alone, and the P.A. input has no dry signal
    // whatever the echo does. With the echo off, echo, reverb and send all go to zero.
    const Case cases[] {
        { "instrument insert", kInputInstrument, true, true, 11, e, r, 1, 1 },
        { "no reverb in mode 4", kInputInstrument, true, true, 4, e, 0, 1, 1 },
        { "instrument normal", kInputInstrument, false, true, 11, 0, 0, 0, 1 },
        { "echo cancel", kInputInstrument, true, false, 11, 0, 0, 0, 1 },
        { "effect return", kInputPa, false, true, 11, e, r, 1, 0 },
        { "return cancelled", kInputPa, true, false, 11, 0, 0, 0, 0 },
        { "mic ignores inst switch", kInputMic, false, true, 5, e, r, 1, 1 },
    };

    for (const auto& c : cases)
    {
        EngineParams p;
        p.input = c.input;
        p.instEcho = c.instEcho;
        p.echoOn = c.echoOn;
        p.echoVol = 5.0f;
        p.reverbVol = 3.0f;
        const MixGains t = gainTargets (p, modeInfo (c.mode), outputGainFor (p.master, p.hml));
        EXPECT_FLOAT_EQ (t.echo, c.echo) << c.what;
        EXPECT_FLOAT_EQ (t.reverb, c.reverb) << c.what;
        EXPECT_FLOAT_EQ (t.send, c.send) << c.what;
        EXPECT_FLOAT_EQ (t.dry, c.dry) << c.what;
        EXPECT_FLOAT_EQ (t.power, 1.0f) << c.what;
    }
}

TEST (MixGains, MasterAndOutputSwitchSetTheOutputLevel)
{
    struct Case { float master; int hml; float gain; };
    // The switch scales by about 0.5012, 1 or 1.9953, which is -6, 0 or +6 dB. Master 3.5 gives
    // (3.5 / 7)^2 = 0.25, but 10 gives 2.0 and not (10 / 7)^2 = 2.04, so the square law does not
    // go on above 7.
    const Case cases[] {
        { 7.0f, 0, 0.5012f }, { 7.0f, 1, 1.0f }, { 7.0f, 2, 1.9953f },
        { 10.0f, 1, 2.0f },   { 10.0f, 2, 3.9905f }, { 0.0f, 2, 0.0f }, { 3.5f, 1, 0.25f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (outputGainFor (c.master, c.hml), c.gain, 1e-4f) << c.master << " " << c.hml;
}

TEST (MixGains, GlideWithTheirTimeConstants)
{
    SmoothedGains g;
    g.setSampleRate (48000.0);
    // The first value is power, which falls from 1 to 0 while the others rise from 0 to 1.
    g.value = MixGains { 1, 0, 0, 0, 0, 0 };
    MixGains target { 0, 1, 1, 1, 1, 1 };
    for (int i = 0; i < 960; ++i)   // 20 ms
        g.step (target);
    // 20 ms is one time constant for echo and dry, which reach 0.632. Power has 350 ms and is
    // still at 0.944.
    EXPECT_NEAR (g.value.echo, 1.0f - std::exp (-1.0f), 1e-3f);
    EXPECT_NEAR (g.value.dry, 1.0f - std::exp (-1.0f), 1e-3f);
    EXPECT_NEAR (g.value.power, std::exp (-0.02f / 0.35f), 1e-3f);
}

// The engine skips the steps of a settled glide: settled must mean that a step changes no bit,
// and it must hold from then on, at any rate, towards silence as towards a level.
TEST (MixGains, ASettledGlideStaysWhereItIsToTheBit)
{
    struct Case
    {
        double rate;
        MixGains from, to;
    };
    const Case cases[] {
        { 8000.0, { 1, 0, 0, 0, 0, 0 }, { 0, 1, 2.2f, 0.5f, 1, 1 } },
        { 192000.0, { 0, 2, 2.2f, 1, 1, 0 }, { 1, 0, 0, 1.9952623f, 0, 1 } },
    };
    // Relies on MixGains being six floats and nothing else; another field needs a larger array
    // here, since the copy takes the size of the struct.
    const auto bitsOf = [] (const MixGains& g) {
        std::array<std::uint32_t, 6> bits {};
        std::memcpy (bits.data(), &g, sizeof g);
        return bits;
    };

    for (const Case& c : cases)
    {
        SmoothedGains g;
        g.setSampleRate (c.rate);
        g.value = c.from;
        long firstSettled = -1, unsettledAfter = 0, movedWhileSettled = 0;
        // Long enough for the slowest gain: at 192 kHz two million steps are about 10 s, or some
        // 30 power time constants.
        for (long i = 0; i < 2000000; ++i)
        {
            // Asked before the step, because settled is a promise about the step that follows. The
            // bits are saved at the same point.
            const bool settled = g.settled (c.to);
            const auto before = bitsOf (g.value);
            g.step (c.to);
            if (settled && firstSettled < 0)
                firstSettled = i;
            unsettledAfter += firstSettled >= 0 && ! settled ? 1 : 0;
            movedWhileSettled += settled && bitsOf (g.value) != before ? 1 : 0;
        }
        // The start value of -1 means the glide never settled, and 0 would mean it counted as
        // settled while still at its starting values.
        EXPECT_GT (firstSettled, 0) << c.rate;
        EXPECT_EQ (unsettledAfter, 0) << c.rate;
        EXPECT_EQ (movedWhileSettled, 0) << c.rate;
        // Settled depends on the target passed in, so a changed target must set the glide moving
        // again.
        EXPECT_FALSE (g.settled (c.from)) << c.rate;
    }
}

TEST (InputStage, InstrumentSwitchedToNormalPassesOnlyTheDirectSignal)
{
    const double fs = 48000.0;
    auto engine = makeEngine (fs, [] (EngineParams& p) {
        p.input = kInputInstrument;
        p.instEcho = false;
        p.echoOn = true;
        p.mode = 11;
        p.reverbVol = 10.0f;
        p.intensity = 8.0f;
    });

    Stereo s = sine (48000, 0.5f, 1000.0, fs);
    // Taken before rendering, which overwrites s. The gain of 1 relies on the default instrument
    // volume, and the high reverb and intensity would make a leak plain to see.
    const auto expected = directReference (s.left, fs, 1.0f, false);
    render (*engine, s, 512);

    // Unity level and only the output high-pass in the way: no echo, no reverb.
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        ASSERT_NEAR (s.left[i], expected[i], 1e-5f) << i;
        ASSERT_NEAR (s.right[i], expected[i], 1e-5f) << i;
    }
}

TEST (InputStage, MicSaturatesTheDirectSignal)
{
    const double fs = 48000.0;
    auto engine = makeEngine (fs, [] (EngineParams& p) {
        p.input = kInputMic;
        p.micVol = 5.0f;
        p.echoOn = false;
    });

    // The echo-cancel glide has settled after the first block, so the direct path is
    // all that is heard.
    Stereo quiet = sine (24000, 0.25f, 1000.0, fs);
    const auto quietExpected = directReference (quiet.left, fs, 4.0f, true);
    render (*engine, quiet, 256);
    for (std::size_t i = 0; i < quiet.size(); ++i)
        ASSERT_NEAR (quiet.left[i], quietExpected[i], 1e-5f) << i;
    // 0.25 times gain 4 is 1.0, the input that gave 0.7738 above. The first 0.1 s is left out so
    // that the high-pass start does not count.
    EXPECT_NEAR (peakOf (quiet.left, 4800), 0.7738f, 3e-3f);

    // A new engine, because the reference filter for the loud signal starts empty too.
    auto loudEngine = makeEngine (fs, [] (EngineParams& p) {
        p.input = kInputMic;
        p.echoOn = false;
    });
    Stereo loud = sine (24000, 1.0f, 1000.0, fs);
    const auto loudExpected = directReference (loud.left, fs, 4.0f, true);
    render (*loudEngine, loud, 256);
    for (std::size_t i = 0; i < loud.size(); ++i)
        ASSERT_NEAR (loud.left[i], loudExpected[i], 1e-5f) << i;
}

TEST (InputStage, EffectReturnWithEchoCancelledIsSilent)
{
    auto engine = makeEngine (48000.0, [] (EngineParams& p) {
        p.input = kInputPa;
        p.echoOn = false;
        // Every head and the reverb are enabled, so the silence must come from the echo switch and
        // the missing dry path.
        p.mode = 11;
        p.reverbVol = 10.0f;
    });

    Stereo s = sine (48000, 0.9f, 440.0, 48000.0);
    render (*engine, s, 256);
    EXPECT_LT (peakOf (s.left), 1e-3f);   // hiss of an empty tape only
    EXPECT_LT (peakOf (s.right), 1e-3f);
}

TEST (OutputStage, PowerOffFadesTheOutputWithItsTimeConstant)
{
    const double fs = 48000.0;
    auto engine = makeEngine (fs, [] (EngineParams& p) { p.echoOn = false; });

    Stereo on = sine (4800, 0.5f, 1000.0, fs);
    render (*engine, on, 480);

    engine->params.power = false;
    // The 4800 samples before hold exactly 100 periods, so this sine carries on in phase and the
    // switch brings no click.
    Stereo off = sine ((std::size_t) (0.35 * fs) + 480, 0.5f, 1000.0, fs);
    render (*engine, off, 480);

    // One time constant later the level has fallen to 1/e.
    const std::size_t t = (std::size_t) (0.35 * fs);
    // The window of 96 samples spans two periods of 1 kHz, so it contains full peaks, while the
    // fade moves the level by only about 0.3 % to either side of the centre.
    EXPECT_NEAR (peakOf (off.left, t - 48, t + 48) / 0.5f, std::exp (-1.0f), 0.01f);
    EXPECT_GT (peakOf (off.left, 0, 480), 0.45f);
}

/*
 * Checks the echo's tone filters at three levels: the corner frequencies worked out from the
 * controls, the response of the designed sections, and the sound of a running engine. The helpers
 * turn settings into a designed voice and evaluate its sections directly from their coefficients,
 * with no audio involved. The key tests cover when two settings may share one design, and an
 * engine render then confirms that a change of tone during playback takes effect.
 */
#include "EngineTestSupport.h"

#include "engine/ToneDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace keloecho;
using namespace kelotest;

namespace
{
    double magnitudeDb (const Biquad& f, double hz, double fs)
    {
        // Evaluates the section on the unit circle, where a delay of one sample is a turn by -2 pi
        // hz / fs. The coefficients are taken as scaled to a leading denominator term of 1, with
        // a1 and a2 added in the denominator.
        const std::complex<double> z1 = std::polar (1.0, -2.0 * kPi * hz / fs);
        const std::complex<double> z2 = z1 * z1;
        const auto h = ((double) f.b0 + (double) f.b1 * z1 + (double) f.b2 * z2) / (1.0 + (double) f.a1 * z1 + (double) f.a2 * z2);
        return 20.0 * std::log10 (std::abs (h));
    }

    bool isStable (const Biquad& f)
    {
        // Both poles of a second-order section lie inside the unit circle exactly when these two
        // conditions hold.
        return std::abs (f.a2) < 1.0f && std::abs (f.a1) < 1.0f + f.a2;
    }

    ToneSettings settings (float bass, float treble, float lowCut, float highCut, float wear, float speed)
    {
        ToneSettings s;
        s.bass = bass;
        s.treble = treble;
        s.lowCut = lowCut;
        s.highCut = highCut;
        s.wear = wear;
        s.speed = speed;
        return s;
    }

    EchoVoice designed (const ToneSettings& s, double fs)
    {
        EchoVoice v;
        designVoice (v, s, fs);
        return v;
    }
}

TEST (ToneDesign, CentredBassAndTrebleAreFlat)
{
    const EchoVoice v = designed (settings (5, 5, 0, 0, 0, 1), 48000.0);
    for (int section : { kBass, kTreble })
    {
        const Biquad& f = v.biquads[section];
        // At the centre the numerator equals the denominator and the two cancel, so the section
        // passes the signal unchanged even though b1 and b2 need not be zero.
        EXPECT_FLOAT_EQ (f.b0, 1.0f);
        EXPECT_FLOAT_EQ (f.b1, f.a1);
        EXPECT_FLOAT_EQ (f.b2, f.a2);
    }
}

TEST (ToneDesign, CornersFollowKnobsSpeedAndWear)
{
    struct Case
    {
        const char* what;
        ToneSettings s;
        double fs;
        double tapeTop, lowCut, highCut, bump, ceiling;
    };
    // Low cut at +10 multiplies 75 Hz by about 7.25; the same factor downwards gives about 10.4,
    // so the 12 Hz floor applies. High cut at +10 divides 5200 by 4, and four times 5200 would
    // pass the limit of 0.42 of the sample rate, 20160 Hz at 48 kHz. Speeds below 0.25 and above 3
    // give the same corners as those two values. The ceiling is 0.45 of the sample rate.
    const Case cases[] {
        { "nominal", settings (5, 5, 0, 0, 0, 1), 48000, 5200, 75, 5200, 90, 21600 },
        { "low cut down, clamped", settings (5, 5, -10, 0, 0, 1), 48000, 5200, 12, 5200, 90, 21600 },
        { "low cut up", settings (5, 5, 10, 0, 0, 1), 48000, 5200, 543.4, 5200, 90, 21600 },
        { "high cut open, limited", settings (5, 5, 0, -10, 0, 1), 48000, 5200, 75, 20160, 90, 21600 },
        { "high cut closed", settings (5, 5, 0, 10, 0, 1), 48000, 5200, 75, 1300, 90, 21600 },
        { "slow tape", settings (5, 5, 0, 0, 0, 0.25f), 48000, 2425.9, 75, 2425.9, 29.7, 21600 },
        { "crawling tape clamps", settings (5, 5, 0, 0, 0, 0.06f), 48000, 2425.9, 75, 2425.9, 29.7, 21600 },
        { "fast tape", settings (5, 5, 0, 0, 0, 3.0f), 48000, 9515, 75, 9515, 216.7, 21600 },
        { "fastest tape clamps", settings (5, 5, 0, 0, 0, 6.0f), 48000, 9515, 75, 9515, 216.7, 21600 },
        { "worn tape", settings (5, 5, 0, 0, 1, 1), 48000, 5200, 89.19, 3201.3, 90, 21600 },
        { "44.1 kHz", settings (5, 5, 0, -10, 0, 1), 44100, 5200, 75, 18522, 90, 19845 },
        { "high cut floor", settings (5, 5, 0, 10, 1, 0.25f), 48000, 2425.9, 89.19, 900, 29.7, 21600 },
    };

    for (const auto& c : cases)
    {
        const ToneCorners k = toneCorners (c.s, c.fs);
        // The corners are compared to a tenth of a percent, since the listed values are rounded.
        EXPECT_NEAR (k.tapeTopHz, c.tapeTop, c.tapeTop * 1e-3) << c.what;
        EXPECT_NEAR (k.lowCutHz, c.lowCut, c.lowCut * 1e-3) << c.what;
        EXPECT_NEAR (k.highCutHz, c.highCut, c.highCut * 1e-3) << c.what;
        EXPECT_NEAR (k.headBumpHz, c.bump, c.bump * 1e-3) << c.what;
        EXPECT_NEAR (k.ceilingHz, c.ceiling, 1e-6) << c.what;
    }
}

TEST (ToneDesign, SectionsShapeTheEchoAsTheControlsSay)
{
    const double fs = 48000.0;

    const EchoVoice bright = designed (settings (10, 10, 0, 0, 0, 1), fs);
    // The shelves are measured far from their corners, where the gain has levelled out: the full
    // 12 dB at one end and none at the other.
    EXPECT_NEAR (magnitudeDb (bright.biquads[kBass], 10.0, fs), 12.0, 0.1);
    EXPECT_NEAR (magnitudeDb (bright.biquads[kBass], 10000.0, fs), 0.0, 0.1);
    EXPECT_NEAR (magnitudeDb (bright.biquads[kTreble], 23000.0, fs), 12.0, 0.2);
    EXPECT_NEAR (magnitudeDb (bright.biquads[kTreble], 20.0, fs), 0.0, 0.1);

    const EchoVoice dull = designed (settings (0, 0, 0, 0, 0, 1), fs);
    EXPECT_NEAR (magnitudeDb (dull.biquads[kBass], 10.0, fs), -12.0, 0.1);
    EXPECT_NEAR (magnitudeDb (dull.biquads[kTreble], 23000.0, fs), -12.0, 0.2);

    // The head bump peaks at its corner with a gain that rises with wear.
    for (float wear : { -1.0f, 0.0f, 1.0f })
    {
        const EchoVoice v = designed (settings (5, 5, 0, 0, wear, 1), fs);
        EXPECT_NEAR (magnitudeDb (v.biquads[kHeadBump], 90.0, fs), 2.5 + wear, 1e-3) << wear;
    }

    // Second-order pass filters have a magnitude of Q at their corner.
    const EchoVoice v = designed (settings (5, 5, 0, 0, 0, 1), fs);
    EXPECT_NEAR (magnitudeDb (v.biquads[kTapeLoss], 5200.0, fs), 20.0 * std::log10 (0.62), 1e-3);
    // The second tape loss section sits 1.35 times higher, at 7020 Hz, with a Q of its own.
    EXPECT_NEAR (magnitudeDb (v.biquads[kTapeLoss2], 1.35 * 5200.0, fs), 20.0 * std::log10 (0.55), 1e-3);
    EXPECT_NEAR (magnitudeDb (v.biquads[kLowCut], 75.0, fs), 20.0 * std::log10 (0.6), 1e-3);
    EXPECT_NEAR (magnitudeDb (v.biquads[kRecordHighPass], 35.0, fs), 20.0 * std::log10 (0.7), 1e-3);
    // The tolerance is wider here because at 8 Hz the terms of the denominator almost cancel, so
    // the rounding of the float coefficients weighs more.
    EXPECT_NEAR (magnitudeDb (v.biquads[kOutputHighPass], 8.0, fs), 20.0 * std::log10 (0.7), 1e-2);
    // 1 Hz is three octaves below the corner, where a second-order slope of 12 dB per octave gives
    // about -36 dB.
    EXPECT_LT (magnitudeDb (v.biquads[kOutputHighPass], 1.0, fs), -30.0);

    EXPECT_FLOAT_EQ (v.noisePole, (float) std::exp (-2.0 * kPi * 7000.0 / fs));
}

TEST (ToneDesign, EverySectionStaysStableAtExtremeSettingsAndRates)
{
    for (double fs : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (float knob : { 0.0f, 10.0f })
            for (float trim : { -10.0f, 10.0f })
                for (float wear : { -1.0f, 1.0f })
                    for (float speed : { 0.06f, 1.0f, 6.0f })
                    {
                        // Treble runs against bass and high cut against low cut, so the corners
                        // are pushed apart or together. At 8 kHz half the sample rate is only 4000
                        // Hz, less than the 5200 Hz tape top at nominal speed, so the design has
                        // to cope with corners that do not fit.
                        const EchoVoice v = designed (settings (knob, 10 - knob, trim, -trim, wear, speed), fs);
                        for (int s = 0; s < kNumVoiceSections; ++s)
                            EXPECT_TRUE (isStable (v.biquads[s])) << "section " << s << " at " << fs;
                        EXPECT_GT (v.noisePole, 0.0f);
                        EXPECT_LT (v.noisePole, 1.0f);
                    }
}

TEST (ToneKey, ChangesWithEveryControlAndWithWholeSpeedSteps)
{
    const ToneSettings base = settings (5, 5, 0, 0, 0, 1);
    const ToneKey key = toneKey (base);
    EXPECT_EQ (toneKey (base), key);

    // Each control on its own, and moves that a weighted sum of the settings cannot tell
    // apart: 13 treble + bass is 75 for both 10 / 5 and 3.5 / 5.5.
    const ToneSettings changed[] {
        // The trims must count down to a hundredth of a step, and the speed change here is a whole
        // octave, far more than one step of the key.
        settings (6, 5, 0, 0, 0, 1),      settings (5, 4.5f, 0, 0, 0, 1), settings (5, 5, 1, 0, 0, 1),
        settings (5, 5, 0, -3, 0, 1),     settings (5, 5, 0, 0, 0.1f, 1), settings (5, 5, 0, 0, 0, 2),
        settings (10, 5, 0, 0, 0, 1),     settings (3.5f, 5.5f, 0, 0, 0, 1),
        settings (5, 5, 0.01f, 0, 0, 1),  settings (5, 5, 0, 0.01f, 0, 1),
    };
    for (const auto& s : changed)
        EXPECT_NE (toneKey (s), key) << s.bass << " " << s.treble << " " << s.lowCut << " " << s.highCut;
    EXPECT_NE (toneKey (settings (10, 5, 0, 0, 0, 1)), toneKey (settings (3.5f, 5.5f, 0, 0, 0, 1)));
    // A sum that gave low cut 171 times the weight of bass could not tell these two apart; the
    // bass value is only there to build that case.
    EXPECT_NE (toneKey (settings (5, 5, 1, 0, 0, 1)), toneKey (settings (5 + 171, 5, 0, 0, 0, 1)));

    // Speed drift within half a 1/48-octave step shares the design, across the boundary it does not.
    EXPECT_EQ (toneKey (settings (5, 5, 0, 0, 0, 1.0070f)), key);
    EXPECT_EQ (toneKey (settings (5, 5, 0, 0, 0, 1.0f / 1.0070f)), key);
    EXPECT_NE (toneKey (settings (5, 5, 0, 0, 0, 1.0075f)), key);
    EXPECT_NE (toneKey (settings (5, 5, 0, 0, 0, 1.0f / 1.0075f)), key);
}

// A preset load or an A/B switch from bass 10 / treble 5 to bass 3.5 / treble 5.5 gets the
// new filters: a 60 Hz echo then sounds as on an engine that had the new tone all along.
TEST (ToneKey, ToneMovesThatKeepTheWeightedSumStillRedesign)
{
    struct Move { float bassBefore, trebleBefore, bassAfter, trebleAfter; };
    for (const Move m : { Move { 10.0f, 5.0f, 3.5f, 5.5f }, Move { 3.5f, 5.5f, 10.0f, 5.0f } })
    {
        auto tone = [] (float bass, float treble) {
            return [=] (EngineParams& p) {
                // Comes first so that the mode and tone set after it are the ones that stand.
                cleanEcho (p);
                p.mode = 1;
                p.bass = bass;
                p.treble = treble;
            };
        };
        auto switched = makeEngine (48000.0, tone (m.bassBefore, m.trebleBefore));
        auto settled = makeEngine (48000.0, tone (m.bassAfter, m.trebleAfter));

        // 24064 is 94 blocks of 256. The callback compares the block start for equality, so a
        // value that is not a multiple of the block size would never trigger the switch.
        const std::size_t switchAt = 24064, length = 72000;   // the switch on a block start
        Stereo a = sine (length, 0.2f, 60.0, 48000.0), b = a;
        render (*settled, b, 256);
        render (*switched, a, 256, true, [&] (std::size_t start) {
            if (start == switchAt)
                tone (m.bassAfter, m.trebleAfter) (switched->params);
        });

        // Echoes of what was recorded after the switch, once the old states have rung out.
        const double ratioDb = 20.0 * std::log10 (rmsOf (a.left, 48000, length) / rmsOf (b.left, 48000, length));
        EXPECT_NEAR (ratioDb, 0.0, 0.1) << m.bassBefore << " to " << m.bassAfter;
    }
}

TEST (ToneDesign, SpringsAgeWithTheTape)
{
    struct Case { float wear, feedback, dispersion; };
    for (const auto& c : { Case { -1, 0.75f, 0.35f }, Case { 0, 0.8f, 0.6f }, Case { 1, 0.85f, 0.85f } })
    {
        // Both values move evenly around the unworn setting: feedback by 0.05 and dispersion by
        // 0.25 per unit of wear.
        EXPECT_FLOAT_EQ (springFeedbackFor (c.wear), c.feedback);
        EXPECT_FLOAT_EQ (springDispersionFor (c.wear), c.dispersion);
    }
}

namespace
{
    // Share of an echo's energy above a few kHz: the energy of its first difference.
    double brightness (const std::vector<float>& x, std::size_t from, std::size_t to)
    {
        double all = 0.0, diff = 0.0;
        for (std::size_t i = from + 1; i < to; ++i)
        {
            all += (double) x[i] * x[i];
            diff += (double) (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
        }
        // Dividing by the energy makes the result independent of level, so a quieter echo does not
        // count as darker. A slow wave gives nearly 0, a signal alternating in sign each sample
        // gives 4. The window must contain some signal, or this is 0 / 0.
        return diff / all;
    }

    double echoBrightness (const std::function<void (EngineParams&)>& setUp, double delaySeconds)
    {
        const double fs = 48000.0;
        auto engine = makeEngine (fs, [&] (EngineParams& p) {
            cleanEcho (p);
            p.mode = 1;
            setUp (p);
        });
        Stereo s = impulse ((std::size_t) (fs * (delaySeconds + 0.05)));
        render (*engine, s, 256);
        // Opens 200 samples ahead of the nominal delay to catch the onset. The window ends 2200
        // samples after the delay, inside the 2400 that the rendered length leaves there.
        const auto start = (std::size_t) (delaySeconds * fs) - 200;
        return brightness (s.left, start, start + 2400);
    }
}

TEST (ToneDesign, HighCutAndTapeSpeedDarkenTheEchoes)
{
    const double open = echoBrightness ([] (EngineParams& p) { p.highCut = -10; }, 0.12);
    const double nominal = echoBrightness ([] (EngineParams&) {}, 0.12);
    const double closed = echoBrightness ([] (EngineParams& p) { p.highCut = 10; }, 0.12);
    EXPECT_GT (open, 1.5 * nominal);
    EXPECT_GT (nominal, 1.5 * closed);

    // Half speed doubles the delay and lowers the tape's top end.
    const double slow = echoBrightness ([] (EngineParams& p) { p.repeatRate = 0; }, 0.24);
    EXPECT_GT (nominal, 1.3 * slow);
}

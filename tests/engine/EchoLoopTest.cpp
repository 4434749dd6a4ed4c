/*
 * Checks the parts of the tape loop as plain functions, without running an engine: the feedback
 * gain, the values derived from tape wear, the record curve with the stage that applies it, and
 * the random source. Expected numbers are literals or short formulas, so a change of tuning in the
 * engine has to be repeated here.
 */
#include "engine/EchoLoop.h"
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace keloecho;

TEST (FeedbackLoop, LoopGainIsSharedBetweenTheHeadsInUse)
{
    struct Case { float intensity; int heads; float expected; };
    // The gain is 1.22 * (intensity / 10)^1.15, divided by 1.32 for two heads and 1.64 for three,
    // which is 0.32 more per extra head. Zero heads divides by 1, as one head does.
    const Case cases[] {
        { 10.0f, 1, 1.22f },
        { 10.0f, 2, 1.22f / 1.32f },            // about 0.924
        { 10.0f, 3, 1.22f / 1.64f },            // about 0.744
        { 0.0f, 1, 0.0f },
        { 0.0f, 3, 0.0f },
        { 5.0f, 1, 1.22f * std::pow (0.5f, 1.15f) },
        { 4.0f, 0, 1.22f * std::pow (0.4f, 1.15f) },   // reverb only: nothing to share
    };

    for (const auto& c : cases)
        EXPECT_NEAR (feedbackGain (c.intensity, c.heads), c.expected, 1e-6f) << c.intensity << " with " << c.heads;

    EXPECT_NEAR (feedbackGain (10.0f, 2), 0.924f, 0.001f);
    EXPECT_NEAR (feedbackGain (10.0f, 3), 0.744f, 0.001f);
}

TEST (FeedbackLoop, TapeConditionSetsHeadWeightsDriveAndHiss)
{
    struct Case { float condition; float w2, w3, drive, hissDb; };
    // Wear is condition / 10. At wear 1 head 3 weighs 0.91 - 0.09 = 0.82, the drive is the square
    // root of 2, and the hiss rises 12 dB from -84.
    const Case cases[] {
        { -10.0f, 1.0f, 1.0f, 0.70711f, -96.0f },
        { 0.0f, 0.95f, 0.91f, 1.0f, -84.0f },
        { 10.0f, 0.9f, 0.82f, 1.41421f, -72.0f },
        { 25.0f, 0.9f, 0.82f, 1.41421f, -72.0f },   // wear is capped at +-1
    };

    for (const auto& c : cases)
    {
        const float wear = wearFromCondition (c.condition);
        EXPECT_NEAR (head2Weight (wear), c.w2, 1e-6f) << c.condition;
        EXPECT_NEAR (head3Weight (wear), c.w3, 1e-6f) << c.condition;
        EXPECT_NEAR (recordDrive (wear), c.drive, 1e-5f) << c.condition;
        EXPECT_NEAR (20.0f * std::log10 (hissLevel (wear)), c.hissDb, 1e-3f) << c.condition;
    }
}

TEST (FeedbackLoop, RecordCurveIsBoundedAndAsymmetric)
{
    EXPECT_NEAR (recordCurve (6.0f), 1.1233f, 1e-4f);
    EXPECT_NEAR (recordCurve (-6.0f), -1.0305f, 1e-4f);
    EXPECT_FLOAT_EQ (recordCurve (1000.0f), recordCurve (6.0f));
    EXPECT_FLOAT_EQ (recordCurve (-1000.0f), recordCurve (-6.0f));
    EXPECT_FLOAT_EQ (recordCurve (0.0f), 0.0f);

    // Small signals pass at unity gain; the curve bends more on the negative side.
    EXPECT_NEAR (recordCurve (0.001f) / 0.001f, 1.0f, 1e-3f);
    EXPECT_GT (recordCurve (0.5f), -recordCurve (-0.5f));

    float previous = recordCurve (-7.0f);
    // The sweep runs past 6 on both sides, into the flat ends of the curve. The curve must not
    // fall anywhere; 1e-6 allows for rounding.
    for (float x = -7.0f; x <= 7.0f; x += 0.01f)
    {
        const float y = recordCurve (x);
        EXPECT_GE (y, previous - 1e-6f) << x;
        previous = y;
    }
}

TEST (FeedbackLoop, HugeInputReachesTheTapeBoundedByTheRecordCurve)
{
    // Zero wear gives a drive of 1, so the limits below are those of the curve itself, 1.1233 and
    // -1.0305, with a little room.
    const float drive = recordDrive (0.0f);
    for (float send : { 10.0f, -10.0f, 100.0f, -100.0f })
    {
        const float r = recordStage (0.0f, send, 1.22f, drive);
        EXPECT_LE (r, 1.1234f);
        EXPECT_GE (r, -1.0306f);
    }

    // The drive divides back out: the small-signal gain stays at one for any wear.
    for (float wear : { -1.0f, 0.0f, 1.0f })
        EXPECT_NEAR (recordStage (0.0f, 1e-3f, 0.0f, recordDrive (wear)), 1e-3f, 1e-6f) << wear;
}

TEST (RandomSource, FollowsTheXorshiftSequenceFromItsSeed)
{
    XorShift32 rng;
    rng.seed (0xC0FFEE);
    // A draw is the new state / 2^31 - 1: 0xf89b3e70 is 4170923632, which gives 1.94224 - 1 =
    // 0.94224.
    EXPECT_DOUBLE_EQ (rng.next(), 0.9422376677393913);
    EXPECT_EQ (rng.state, 0xf89b3e70u);
    EXPECT_DOUBLE_EQ (rng.next(), -0.07826869469136);
    EXPECT_DOUBLE_EQ (rng.next(), 0.0754581755027175);
}

TEST (RandomSource, DrawsAreUniformInMinusOneToOne)
{
    XorShift32 rng;
    double sum = 0.0, low = 1.0, high = -1.0;
    const int n = 200000;
    for (int i = 0; i < n; ++i)
    {
        const double u = rng.next();
        ASSERT_GE (u, -1.0);
        ASSERT_LT (u, 1.0);
        sum += u;
        low = std::min (low, u);
        high = std::max (high, u);
    }
    EXPECT_NEAR (sum / n, 0.0, 0.01);
    EXPECT_LT (low, -0.999);
    EXPECT_GT (high, 0.999);
}

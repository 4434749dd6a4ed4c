/*
 * Checks the note tables against lengths worked out from their own names, then the order of the
 * entries and the way a knob value is turned into a table index.
 */
#include "engine/TempoTables.h"

#include <gtest/gtest.h>

#include <string>

using namespace keloecho;

namespace
{
    // Quarter notes in a note name such as "1/8.", "1/16T" or "2 bar".
    double beatsOfName (const std::string& name)
    {
        if (name.find (" bar") != std::string::npos)
            return 4.0 * std::stod (name);
        const auto slash = name.find ('/');
        // The conversion stops at the first character that is not part of the number, so the
        // suffix does no harm: "1/16T" gives 4 / 16 * 2 / 3, a sixth of a beat, and "1/8." gives
        // 0.75.
        double beats = 4.0 / std::stod (name.substr (slash + 1));
        if (name.back() == '.')
            beats *= 1.5;
        else if (name.back() == 'T')
            beats *= 2.0 / 3.0;
        return beats;
    }
}

TEST (TempoTables, EveryNoteNameMatchesItsLength)
{
    for (int i = 0; i < kNumTempoNotes; ++i)
    {
        EXPECT_DOUBLE_EQ (kRepeatBeats[i], beatsOfName (kRepeatNotes[i])) << kRepeatNotes[i];
        EXPECT_DOUBLE_EQ (kLfoBeats[i], beatsOfName (kLfoNotes[i])) << kLfoNotes[i];
    }
}

TEST (TempoTables, RepeatNotesRunByValueAsDottedStraightTriplet)
{
    EXPECT_STREQ (kRepeatNotes[0], "1/2");
    EXPECT_STREQ (kRepeatNotes[2], "1/4");
    EXPECT_STREQ (kRepeatNotes[10], "1/32");
    EXPECT_LT (kRepeatBeats[3], kRepeatBeats[4]);   // "1/4T" is shorter than "1/8."
    EXPECT_STREQ (kLfoNotes[0], "4 bar");
    for (int i = 1; i < kNumTempoNotes; ++i)
        EXPECT_LT (kLfoBeats[i], kLfoBeats[i - 1]) << kLfoNotes[i];
}

TEST (TempoTables, KnobPicksTheNearestNoteWithinTheTable)
{
    struct Case { float knob; int index; };
    // Halves round up, 2.5 to 3, and values outside the knob's range are held at the first and
    // last index, 0 and 10.
    for (const auto& c : { Case { 0.0f, 0 }, Case { 2.49f, 2 }, Case { 2.5f, 3 }, Case { 9.6f, 10 },
                           Case { 10.0f, 10 }, Case { -0.7f, 0 }, Case { 14.0f, 10 } })
        EXPECT_EQ (tempoNoteIndex (c.knob), c.index) << c.knob;
}

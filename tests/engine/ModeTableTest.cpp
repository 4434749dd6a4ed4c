/*
 * Checks the table behind the mode dial: the heads and reverb of positions 1 to 12, what happens
 * beyond the ends, and the size of an entry. The expected rows are a second copy of the table, so
 * both must change together.
 */
#include "engine/Modes.h"

#include <gtest/gtest.h>

using keloecho::modeInfo;

TEST (ModeSelector, EachPositionEnablesItsHeadsAndReverb)
{
    struct Row { int mode; bool h1, h2, h3, reverb; };
    const Row rows[] {
        { 1, true, false, false, false },  { 2, false, true, false, false }, { 3, false, false, true, false },
        { 4, false, true, true, false },   { 5, true, false, false, true },  { 6, false, true, false, true },
        { 7, false, false, true, true },   { 8, true, true, false, true },   { 9, false, true, true, true },
        { 10, true, false, true, true },   { 11, true, true, true, true },   { 12, false, false, false, true },
    };

    for (const auto& r : rows)
    {
        const auto m = modeInfo (r.mode);
        EXPECT_EQ (m.head1, r.h1) << "mode " << r.mode;
        EXPECT_EQ (m.head2, r.h2) << "mode " << r.mode;
        EXPECT_EQ (m.head3, r.h3) << "mode " << r.mode;
        EXPECT_EQ (m.reverb, r.reverb) << "mode " << r.mode;
        // Mode 12 has no head and must count 0. The indexed access counts from zero, so head (0)
        // is head1.
        EXPECT_EQ (m.headCount(), int (r.h1) + int (r.h2) + int (r.h3)) << "mode " << r.mode;
        EXPECT_EQ (m.head (0), r.h1);
        EXPECT_EQ (m.head (1), r.h2);
        EXPECT_EQ (m.head (2), r.h3);
    }
}

TEST (ModeSelector, PositionsOutsideTheDialClampToItsEnds)
{
    // The lowest int is written as a subtraction because 2147483648 does not fit an int.
    for (int mode : { 0, -5, -2147483647 - 1 })
    {
        const auto m = modeInfo (mode);
        EXPECT_TRUE (m.head1 && ! m.head2 && ! m.head3 && ! m.reverb) << "mode " << mode;
    }
    for (int mode : { 13, 99, 2147483647 })
    {
        const auto m = modeInfo (mode);
        EXPECT_TRUE (! m.head1 && ! m.head2 && ! m.head3 && m.reverb) << "mode " << mode;
    }
}

TEST (ModeSelector, FlagsAreOneByteEach)
{
    // Four flags in four bytes leave no room for another field or for padding.
    EXPECT_EQ (sizeof (keloecho::ModeInfo), 4u);
}

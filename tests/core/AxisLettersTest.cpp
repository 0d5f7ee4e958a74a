/*
 * Checks the conversions between the nine axis letters, their indices 0 to 8, one-bit axis masks
 * and jog masks. A jog mask gives axis i two bits: bit 2i for minus and bit 2i + 1 for plus, so 18
 * bits cover X to W. The tests run each conversion against its inverse, then feed it input outside
 * its range. The mask conversions differ in how they treat an axis with both bits or none, and the
 * later tests pin those differences.
 */
#include "core/AxisLetters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST (GeomAxisLetters, LettersAndIndices)
{
    const std::string letters = "XYZABCUVW";
    for (int i = 0; i < 9; ++i)
    {
        const char upper = letters[(size_t) i];
        const char lower = static_cast<char> (upper - 'A' + 'a');
        EXPECT_EQ (AxisLetterToIndex (upper), i);
        EXPECT_EQ (AxisLetterToIndexAnyCase (upper), i);
        EXPECT_EQ (AxisLetterToIndexAnyCase (lower), i);
        EXPECT_EQ (AxisLetterToIndex (lower), -1);
        EXPECT_EQ (AxisLetterToBit (upper), 1 << i);
        EXPECT_EQ (AxisLetterToBitAnyCase (lower), 1 << i);
        EXPECT_EQ (AxisLetterToBit (lower), 0);
        EXPECT_EQ (AxisIndexToLetter (i), upper);
    }

    // Everything that is not an axis letter, at and beyond both ends of the tables.
    for (char c : { 'D', 'T', 'G', 'N', '[', '`', '_', '0', '@', '{', '|', '\0', ' ', '\xFF', '\x80' })
    {
        // The value is printed as a number because several of these characters have no visible
        // form. '\xFF' and '\x80' are negative where char is signed, so a table lookup must not
        // use them as they are.
        EXPECT_EQ (AxisLetterToIndex (c), -1) << int (c);
        EXPECT_EQ (AxisLetterToIndexAnyCase (c), -1) << int (c);
        EXPECT_EQ (AxisLetterToBit (c), 0) << int (c);
        EXPECT_EQ (AxisLetterToBitAnyCase (c), 0) << int (c);
    }
    EXPECT_EQ (AxisLetterToIndexAnyCase ('d'), -1);

    // Index -1, the "no axis" result of the lookups, has its own letter '-'; other indices out of
    // range give '\0'.
    EXPECT_EQ (AxisIndexToLetter (-1), '-');
    EXPECT_EQ (AxisIndexToLetter (9), '\0');
    EXPECT_EQ (AxisIndexToLetter (-2), '\0');
}

TEST (GeomAxisLetters, JogBits)
{
    EXPECT_EQ (AxisLetterToJogBit ('X', false), 0x1);
    EXPECT_EQ (AxisLetterToJogBit ('X', true), 0x2);
    EXPECT_EQ (AxisLetterToJogBit ('C', false), 0x400);
    // W has index 8, so its plus bit is 2 * 8 + 1 = 17, which is 0x20000.
    EXPECT_EQ (AxisLetterToJogBit ('W', true), 0x20000);
    EXPECT_EQ (AxisLetterToJogBit ('w', true), 0);
    EXPECT_EQ (AxisLetterToJogBit ('Q', true), 0);

    for (int n = 0; n < 18; ++n)
    {
        char letter = 0;
        int direction = 0, index = 0;
        EXPECT_EQ (JogBitToAxis (1 << n, letter, direction, index), n / 2);
        EXPECT_EQ (index, n / 2);
        EXPECT_EQ (direction, n % 2 ? 1 : -1);
        EXPECT_EQ (AxisLetterToJogBit (letter, direction > 0), 1 << n);
    }
    for (int bad : { 0, 0x30, 0x3, 0x40000, -1, 0x7FFFFFFF, int (0x80000000u) })
    {
        // The outputs start with plausible values, so the checks below show that a refused mask
        // overwrites them. Refused are no bit, several bits, and bits past 17 such as 0x40000.
        char letter = 'X';
        int direction = 1, index = 4;
        EXPECT_EQ (JogBitToAxis (bad, letter, direction, index), -1) << bad;
        EXPECT_EQ (letter, '?');
        EXPECT_EQ (direction, 0);
        EXPECT_EQ (index, -1);
    }
}

TEST (GeomAxisLetters, JogMasksToDirections)
{
    // X both bits, Y minus, Z plus, W plus; the rest none.
    const int mask = 0x3 | 0x4 | 0x20 | 0x20000;

    AxisArray arr {};
    for (int i = 0; i < 9; ++i)
        arr[i] = 7.0;
    // Both bits of X cancel to 0 here, and the preset 7.0 shows that axes without a bit are
    // written too.
    JogMaskToAxisArray (mask, arr);
    const double expArr[9] = { 0, -1, 1, 0, 0, 0, 0, 0, 1 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (arr[i], expArr[i]) << i;

    POSITION p (1, 1, 1);
    JogMaskToPosition (mask, p);
    EXPECT_EQ (p[0], 1.0);    // plus wins when both bits are set
    EXPECT_EQ (p[1], -1.0);
    EXPECT_EQ (p[2], 1.0);
    EXPECT_EQ (p[8], 1.0);
    for (int i = 3; i < 8; ++i)
        EXPECT_TRUE (std::isnan (p[i])) << i;

    // p still holds -1 for Y from the call before; an axis without a bit must become NaN again.
    JogMaskToPosition (0x3, p);
    EXPECT_EQ (p[0], 1.0);
    for (int i = 1; i < 9; ++i)
        EXPECT_TRUE (std::isnan (p[i])) << i;
    JogMaskToAxisArray (0x3, arr);
    EXPECT_EQ (arr[0], 0.0);

    AxisArray acc {};
    acc[1] = 0.5;
    // Directions are added to what is there: Y goes from 0.5 to -0.5, and the second call takes Z
    // from 1 to 2.
    ApplyJogMask (mask, acc);
    ApplyJogMask (0x20, acc);
    const double expAcc[9] = { 0, -0.5, 2, 0, 0, 0, 0, 0, 1 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (acc[i], expAcc[i]) << i;
}

TEST (GeomAxisLetters, DirectionsToJogMask)
{
    AxisArray d {};
    d[0] = 0.5;
    d[1] = -0.6;
    d[2] = std::nan ("");
    d[3] = -0.0;
    d[8] = 1e-300;
    // The threshold must be exceeded: 0.5 sets no bit, -0.6 sets Y minus, and NaN sets nothing.
    EXPECT_EQ (AxisArrayToJogMask (d, 0.5), 0x4);
    EXPECT_EQ (AxisArrayToJogMask (d), 0x2 | 0x4 | 0x20000);

    // A mask round-trips through the direction array when no axis has both bits.
    const int mask = 0x1 | 0x8 | 0x800 | 0x10000;
    AxisArray arr {};
    JogMaskToAxisArray (mask, arr);
    EXPECT_EQ (AxisArrayToJogMask (arr), mask);
}

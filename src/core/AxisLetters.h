#pragma once

#include "core/AxisArray.h"
#include "core/Position.h"

/*  Translations between the ways the system names axes and jog directions:
    the axis letter of G-code and of the user interface, the axis index 0 to 8
    (X Y Z A B C U V W), the axis bit mask (axis i is bit i) and the
    jog-direction mask that keyboard, jog buttons and jog panel hand to the
    jogging code (axis i: minus bit 2i, plus bit 2i + 1; a mask may hold several
    axes, and both bits of one axis may be set together).
*/

/** The nine axis letters in index order. */
inline constexpr char axisLetterText[] = "XYZABCUVW";

/** Axis index 0 to 8 for an upper-case axis letter, −1 for anything else. */
int AxisLetterToIndex (char letter) noexcept;
/** Axis index for an axis letter in either case, −1 for anything else. */
int AxisLetterToIndexAnyCase (char letter) noexcept;
/** Axis bit (1 << index) for an upper-case axis letter, 0 for anything else. */
int AxisLetterToBit (char letter) noexcept;
/** Axis bit for an axis letter in either case, 0 for anything else. */
int AxisLetterToBitAnyCase (char letter) noexcept;
/** "-" for −1, the capital letter for 0 to 8, the character code 0 for any other index. */
char AxisIndexToLetter (int index) noexcept;

/** The jog bit of an upper-case axis letter: plus bit when plus is set, minus bit
    otherwise; 0 for any other character (lower case included). */
int AxisLetterToJogBit (char letter, bool plus) noexcept;
/** For a value with exactly one of the 18 jog bits set: its axis letter, direction
    (−1 minus, +1 plus) and axis index, the index also returned. Any other value
    gives '?', 0 and −1, and returns −1. */
int JogBitToAxis (int jogBit, char& letter, int& direction, int& axisIndex) noexcept;

/** Per axis +1 when only the plus bit is set, −1 when only the minus bit is set,
    0 when neither or both are set; all nine values are written. */
void JogMaskToAxisArray (int jogMask, AxisArray& out) noexcept;
/** Starts from all axes undefined; an axis with its minus bit becomes −1, one with
    its plus bit +1 (plus wins when both are set); axes without a bit stay undefined. */
void JogMaskToPosition (int jogMask, POSITION& out) noexcept;
/** Per axis adds 1 for the plus bit and subtracts 1 for the minus bit. */
void ApplyJogMask (int jogMask, AxisArray& inOut) noexcept;
/** Per axis the plus bit for a value above 0 and the minus bit below 0; zero and
    undefined values set no bit. */
int AxisArrayToJogMask (const AxisArray& directions) noexcept;
/** Per axis the plus bit for a value above threshold and the minus bit below
    −threshold (both strict). */
int AxisArrayToJogMask (const AxisArray& directions, double threshold) noexcept;

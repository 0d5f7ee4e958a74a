#pragma once

#include "interpreter/run/LineTextCls.h"

namespace Interpreter
{

/** TakePlainDigits on text of length characters from start: the position
    after the digits, with their value in n, or -1 (n unchanged) when they
    are not plain digits. For a scan that reads raw text. */
inline int PlainDigitsEnd (const char* text, int length, int start, int& n)
{
    constexpr int maxDigits = 9;
    int p = start;
    int value = 0;
    while (p < length && p - start < maxDigits && IsDigit (text[p]))
        value = value * 10 + (text[p++] - '0');
    if (p == start || (p < length && (IsDigit (text[p]) || text[p] == '.')))
        return -1;
    n = value;
    return p;
}

/** Reads a whole number written as plain digits at the read position of a
    line (a parameter number, an O-word number), without the general number
    reader that every such number would otherwise pass through: at most 9
    digits (always an int) followed by neither a digit nor a point. For these
    texts the number reader gives the same number and stops at the same
    place. Anything else (a sign, a bracket, a point, a longer number) answers
    false with nothing read, and the caller reads the number as any value. */
inline bool TakePlainDigits (LineTextCls& line, int& n)
{
    const int end = PlainDigitsEnd (line.Buffer(), line.Length(), line.Pos(), n);
    if (end < 0)
        return false;
    line.SetPos (end);
    return true;
}

} // namespace Interpreter

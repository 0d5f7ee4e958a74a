#pragma once

#include "interpreter/run/LineTextCls.h"

namespace Interpreter
{

/** Reads a whole number written as plain digits at the read position of a
    line (a parameter number, an O-word number), without the general number
    reader that every such number would otherwise pass through: at most 9
    digits (always an int) followed by neither a digit nor a point. For these
    texts the number reader gives the same number and stops at the same
    place. Anything else (a sign, a bracket, a point, a longer number) answers
    false with nothing read, and the caller reads the number as any value. */
inline bool TakePlainDigits (LineTextCls& line, int& n)
{
    constexpr int maxDigits = 9;
    const char* const text = line.Buffer();
    const int length = line.Length();
    const int start = line.Pos();
    int p = start;
    int value = 0;
    while (p < length && p - start < maxDigits && IsDigit (text[p]))
        value = value * 10 + (text[p++] - '0');
    if (p == start || (p < length && (IsDigit (text[p]) || text[p] == '.')))
        return false;
    n = value;
    line.SetPos (p);
    return true;
}

} // namespace Interpreter

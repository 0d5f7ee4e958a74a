#pragma once

#include <cstdint>

namespace Interpreter
{

/** Reads digits with at most one point from [text, end) as std::from_chars
    in fixed format would, for the numbers programs are made of: at most 19
    digits, a value of the digits without the point up to 2^53 and at most 22
    decimals. Both the digit value m and 10^k are then exact doubles, and one
    IEEE division rounds m / 10^k correctly, which is the result from_chars
    gives (the fast path of Clinger's algorithm). Answers false, with nothing
    read, for any other text (no digit, longer numbers): the caller then
    uses from_chars. used receives the characters read; like from_chars the
    reading stops at the first character that is not a digit or at a second
    point, and a trailing point counts. */
inline bool ReadShortDecimal (const char* text, const char* end, double& value, int& used)
{
    static constexpr double powersOfTen[] = { 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
    constexpr uint64_t exactLimit = uint64_t (1) << 53;
    constexpr int maxDigits = 19; // 19 digits always fit 64 bits

    // The whole digits, then the point and the decimals, bounded by the
    // longest run that can hold 19 digits; a run that reaches the bound
    // may go on and is left to from_chars. Each walk tests its characters
    // for digits only: this is the loop every number of a program runs.
    const char* const limit = end - text > maxDigits + 1 ? text + maxDigits + 1 : end;
    const char* point = nullptr;
    uint64_t digitsValue = 0;
    const char* p = text;
    unsigned digit = 0;
    while (p < limit && (digit = (unsigned) (unsigned char) *p - '0') < 10)
    {
        digitsValue = digitsValue * 10 + digit;
        ++p;
    }
    if (p < limit && *p == '.')
    {
        point = p++;
        while (p < limit && (digit = (unsigned) (unsigned char) *p - '0') < 10)
        {
            digitsValue = digitsValue * 10 + digit;
            ++p;
        }
    }
    if (p == limit && p < end)
        return false;

    const int decimals = point != nullptr ? (int) (p - point) - 1 : 0;
    const int digits = (int) (p - text) - (point != nullptr ? 1 : 0);
    if (digits == 0 || digits > maxDigits || digitsValue > exactLimit || decimals > 22)
        return false;

    value = decimals == 0 ? (double) digitsValue : (double) digitsValue / powersOfTen[decimals];
    used = (int) (p - text);
    return true;
}

} // namespace Interpreter

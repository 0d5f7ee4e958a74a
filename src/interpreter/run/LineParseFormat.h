#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace Interpreter
{

/** Small helpers of the line parser's value language: blanks, saturating
    integer conversions and locale-independent number texts. Numbers in program
    lines use '.' as the decimal point whatever the process locale. */

/** The space and the characters 9 to 13. */
inline bool IsBlank (char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

inline bool IsLetter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool IsDigit (char c)
{
    return c >= '0' && c <= '9';
}

inline char ToUpper (char c)
{
    return (c >= 'a' && c <= 'z') ? (char) (c - 'a' + 'A') : c;
}

/** Saturating conversion to int32: NaN gives 0, values beyond the range the nearest limit. */
inline int32_t SaturateInt32 (double x)
{
    if (std::isnan (x))
        return 0;
    if (x >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return (int32_t) x;
}

inline int64_t SaturateInt64 (double x)
{
    if (std::isnan (x))
        return 0;
    if (x >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (x <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return (int64_t) x;
}

/** The whole-number rule of the integer readers: within 0.0001 of an integer
    (saturated to int32). Gives false for a fraction. */
inline bool WholeValue (double x, int32_t& out)
{
    const double n = std::floor (x);
    const double fraction = x - n;

    if (fraction > 0.9999)
    {
        out = SaturateInt32 (std::ceil (x));
        return true;
    }
    if (fraction > 0.0001)
        return false;

    out = SaturateInt32 (n);
    return true;
}

/** True when x, rounded, is an int32 value: a code number that is not is
    refused before any conversion. NaN and infinities do not fit. */
inline bool FitsInt32 (double x)
{
    return std::isfinite (x) && x > -2147483648.5 && x < 2147483647.5;
}

/** Rounded half away from zero, then saturated to int32. */
inline int32_t RoundInt32 (double x)
{
    return SaturateInt32 (std::round (x));
}

/** u(x): rounded half away from zero to unsigned 32 bits; negatives give 0. */
inline uint32_t RoundUInt32 (double x)
{
    if (std::isnan (x))
        return 0;
    const double r = std::round (x);
    if (r <= 0.0)
        return 0;
    if (r >= 4294967295.0)
        return 4294967295u;
    return (uint32_t) r;
}

/** Fixed-point text with the given decimals ('.' always). */
inline std::string FormatFixed (double value, int decimals)
{
    char buffer[400];
    const auto r = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed,
                                  decimals < 0 ? 0 : (decimals > 60 ? 60 : decimals));
    if (r.ec != std::errc())
        return "###";
    return std::string (buffer, r.ptr);
}

/** Fixed-point with trailing zeros and a bare point removed (1.500000 gives 1.5). */
inline std::string FormatFixedTrimmed (double value, int decimals)
{
    std::string text = FormatFixed (value, decimals);
    if (text.find ('.') != std::string::npos)
    {
        while (! text.empty() && text.back() == '0')
            text.pop_back();
        if (! text.empty() && text.back() == '.')
            text.pop_back();
    }
    if (text == "-0")
        text = "0";
    return text;
}

/** The shortest text that reads back as the same double: plain fixed notation
    for ordinary magnitudes, an exponent only for very large or small ones. */
inline std::string FormatFullPrecision (double value)
{
    char buffer[64];
    const double magnitude = std::fabs (value);
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-5 && magnitude < 1e15);
    const auto r = plain ? std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed)
                         : std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general);
    if (r.ec != std::errc())
        return FormatFixed (value, 6);
    return std::string (buffer, r.ptr);
}

} // namespace Interpreter

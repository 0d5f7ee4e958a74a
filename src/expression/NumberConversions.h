#pragma once

#include <cmath>
#include <cstdint>

/** The number conversions of the expression language. They are exact rules,
    the same on every processor: round first (nearest with halves away from
    zero unless a caller rounds otherwise), then NaN gives 0 and values beyond
    the range saturate. */
namespace Corvantix::ExpressionUtils
{
/** An already rounded value to signed 32 bits: NaN gives 0, beyond the range saturates. */
inline int32_t SaturateInt32 (double rounded) noexcept
{
    if (std::isnan (rounded))
        return 0;
    if (rounded <= -2147483648.0)
        return INT32_MIN;
    if (rounded >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t> (rounded);
}

/** Nearest, halves away from zero, to signed 32 bits. */
inline int32_t ToInt32Round (double x) noexcept { return SaturateInt32 (std::round (x)); }

/** Nearest, halves away from zero, to unsigned 32 bits: NaN and negatives give 0. */
inline uint32_t ToUInt32Round (double x) noexcept
{
    const double r = std::round (x);
    if (std::isnan (r) || r < 0.0)
        return 0;
    if (r >= 4294967295.0)
        return UINT32_MAX;
    return static_cast<uint32_t> (r);
}

/** ASCII-only lower case, as the POSIX locale folds letters. */
inline char AsciiLower (char c) noexcept { return c >= 'A' && c <= 'Z' ? char (c - 'A' + 'a') : c; }
}

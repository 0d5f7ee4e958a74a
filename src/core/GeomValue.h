#pragma once

#include <cmath>
#include <limits>

/*  The undefined-value convention shared by POSITION, VECTOR and Point3: a
    coordinate that was not given holds a non-finite value, and every operation
    that makes a value undefined stores the quiet NaN. These helpers are the one
    definition of that rule, so that the geometry types cannot drift apart on it.
*/
namespace Corvantix
{
namespace GeomValue
{
    /** The largest finite double; also the start value of a running minimum. */
    constexpr double largest = std::numeric_limits<double>::max();

    /** A tenth of the largest double: a value beyond it counts as an extent
        sentinel (lowest or highest) that was never replaced. */
    constexpr double sentinelLimit = 1.7976931348623158e307;

    /** The quiet NaN (bit pattern 0x7FF8000000000000) that marks an undefined value. */
    inline double Undefined() noexcept { return std::numeric_limits<double>::quiet_NaN(); }

    /** True when the value is finite. Written as a magnitude test so that NaN and
        both infinities fail it without relying on the floating-point environment. */
    inline bool IsDefined (double v) noexcept { return std::fabs (v) <= largest; }

    /** True when a and b differ by at most the tolerance, or both are undefined.
        A defined value never matches an undefined one: their difference is NaN or
        infinite and fails the test. */
    inline bool Matches (double a, double b, double tolerance) noexcept
    {
        if (! IsDefined (a) && ! IsDefined (b))
            return true;
        return std::fabs (a - b) <= tolerance;
    }
}
}

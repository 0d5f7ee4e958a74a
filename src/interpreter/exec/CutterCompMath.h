#pragma once

#include "core/AxisArray.h"
#include "interpreter/exec/CutterCompCls.h"

#include <cmath>

/*  Plane arithmetic and angle normalisation shared by the parts of the cutter
    compensation. Angles are radians; points millimetres.
*/

namespace Interpreter
{
namespace CutterCompMath
{
    using XY = CutterCompCls::XY;

    constexpr double pi = 3.141592653589793;
    constexpr double twoPi = 6.283185307179586;
    /** The bound of the turn normalisation, pi + 1e-6: a reversal measured a hair
        beyond pi keeps its sign. */
    constexpr double turnBound = 3.1415936535897933;
    /** pi - 0.02: a turn toward the tool beyond this is a near reversal and is
        joined round the outside rather than by crossing the offset paths. */
    constexpr double nearReversal = 3.121592653589793;
    /** A joint turning toward the tool by so little that the offset paths of
        its two moves part by at most this (the tool radius times the turn)
        is tangent up to the rounding of the program's numbers, not an inside
        corner: CAM output of four decimals meets a tangent arc with a turn of
        some 1e-5 rad either way. mm. */
    constexpr double tangentOffsetGap = 1e-3;

    inline XY operator+ (XY a, XY b) noexcept { return { a.x + b.x, a.y + b.y }; }
    inline XY operator- (XY a, XY b) noexcept { return { a.x - b.x, a.y - b.y }; }
    inline XY operator* (double f, XY a) noexcept { return { f * a.x, f * a.y }; }
    inline double Dot (XY a, XY b) noexcept { return a.x * b.x + a.y * b.y; }
    inline double LengthSquared (XY a) noexcept { return Dot (a, a); }
    inline double Length (XY a) noexcept { return std::hypot (a.x, a.y); }
    inline double Distance (XY a, XY b) noexcept { return Length (a - b); }
    inline double AngleOf (XY a) noexcept { return std::atan2 (a.y, a.x); }
    inline XY UnitAt (double angle) noexcept { return { std::cos (angle), std::sin (angle) }; }

    inline XY GetXY (const AxisArray& p) noexcept { return { p[0], p[1] }; }
    inline void SetXY (AxisArray& p, XY v) noexcept
    {
        p[0] = v.x;
        p[1] = v.y;
    }

    /** Brings an angle into [-bound, bound] by whole turns. Values far outside
        are reduced in one step, and a value that is not finite is returned as it
        is, so that a broken record can never make this loop for long. */
    inline double NormaliseWithin (double a, double bound) noexcept
    {
        if (! std::isfinite (a))
            return a;
        if (std::fabs (a) > 8.0 * pi)
            a = std::remainder (a, twoPi);
        while (a > bound)
            a -= twoPi;
        while (a < -bound)
            a += twoPi;
        return a;
    }

    /** The strict normalisation, into [-pi, pi]. */
    inline double NormaliseStrict (double a) noexcept { return NormaliseWithin (a, pi); }
    /** The normalisation of a difference of two direction angles, into
        [-(pi + 1e-6), pi + 1e-6]. */
    inline double NormaliseTurn (double a) noexcept { return NormaliseWithin (a, turnBound); }

    /** An angle difference brought into [0, 2 pi). */
    inline double Positive (double a) noexcept
    {
        a = NormaliseWithin (a, pi);
        return a < 0.0 ? a + twoPi : a;
    }
} // namespace CutterCompMath
} // namespace Interpreter

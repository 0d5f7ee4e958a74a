#pragma once

#include "core/Vector.h"

#include <cmath>

/*  Plane rotations and the near-zero tests of the interpreter's plane and arc
    computations. Angles are degrees, counter-clockwise positive. Plane codes:
    0 XY, 1 YZ, 2 ZX. */
namespace Interpreter
{
    /** Tolerance of the angle, near-zero and near-equal tests. */
    constexpr double nearZeroTolerance = 1e-13;

    /** Degrees to radians with the double nearest to pi. */
    constexpr double degreesToRadians = 3.141592653589793 / 180.0;

    constexpr double mmPerInch = 25.4;

    /** True when the magnitude of v is below 1e-13. */
    inline bool IsNearZero (double v) noexcept { return std::fabs (v) < nearZeroTolerance; }

    /** True when a and b are equal or differ by less than 1e-13. */
    inline bool AreNearlyEqual (double a, double b) noexcept { return a == b || std::fabs (a - b) < nearZeroTolerance; }

    /** True when an angle is large enough to be applied. Written so that a NaN
        angle counts as no rotation. */
    inline bool IsRotation (double angleDegrees) noexcept { return std::fabs (angleDegrees) >= nearZeroTolerance; }

    /** Rotates (x, y) counter-clockwise about the origin. */
    void RotateXY (double& x, double& y, double angleDegrees) noexcept;

    /** Rotates the plane's two components of point about centre; the third
        component stays. Any other plane code leaves the point unchanged. */
    void RotateInPlane (int plane, VECTOR& point, const VECTOR& centre, double angleDegrees) noexcept;
}

#pragma once

#include <cmath>

/*  Small numeric helpers shared by the planner's stages (the interpolator, the
    backlash analysis and the corner blender): the tolerances of each stage, angle
    normalisation and the plane indices of an arc. Angles are radians. */
namespace PlannerMath
{
constexpr double pi = 3.14159265358979323846;

/** Tolerance of the backlash, blending and soft-limit stages. */
constexpr double geomTolerance = 1e-10;
/** Tolerance of velocity planning and interpolation. */
constexpr double planTolerance = 1e-11;

/** The angle brought into (-pi, pi]. */
inline double NormalizeAngle (double a) noexcept
{
    if (! std::isfinite (a))
        return 0.0;
    if (std::fabs (a) > 16.0 * pi)
        a = std::fmod (a, 2.0 * pi);
    while (a <= -pi)
        a += 2.0 * pi;
    while (a > pi)
        a -= 2.0 * pi;
    return a;
}

/** -1, 0 or +1. */
inline double Sign (double v) noexcept { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

/** Axis indices of an arc plane code (0 XY, -1 YZ, -2 ZX): the first in-plane
    axis, the second, and the normal axis; angles run from the first towards the
    second. */
inline int PlaneFirst (int plane) noexcept { return ((-plane) % 3 + 3) % 3; }
inline int PlaneSecond (int plane) noexcept { return ((1 - plane) % 3 + 3) % 3; }
inline int PlaneNormal (int plane) noexcept { return ((2 - plane) % 3 + 3) % 3; }

inline double Dot3 (const double* a, const double* b) noexcept { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double Norm3 (const double* a) noexcept { return std::sqrt (Dot3 (a, a)); }

/** The square root of a value that rounding may have pushed just below 0. */
inline double SafeSqrt (double v) noexcept { return v > 0.0 ? std::sqrt (v) : 0.0; }

/** acos of a value clamped to [-1, 1]. */
inline double SafeAcos (double c) noexcept { return std::acos (c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c)); }
}

#include "settings/SettingsStruct.h"

namespace PlannerMath
{
/** The deceleration limit of an axis as the planner uses it: the setting, or the
    axis's acceleration limit where the deceleration limit is 0, so that a missing
    deceleration setting never lets motion stop within one sample (0 = no limit
    only when both are 0). */
inline double MotorDecel (const SettingsStruct& s, int axis) noexcept
{
    return s.motorMaxDeceleration[axis] > planTolerance ? s.motorMaxDeceleration[axis] : s.motorMaxAcceleration[axis];
}

/** The path deceleration limit, with the same fallback to the path acceleration limit. */
inline double MotionDecel (const SettingsStruct& s) noexcept
{
    return s.motionMaxDeceleration > planTolerance ? s.motionMaxDeceleration : s.motionMaxAcceleration;
}

/** How a curve shares an axis's acceleration limit B. Running a curve of radius
    R at speed v asks every axis in its plane for the centripetal v²/R and the
    tangential acceleration a_t at once, at most sqrt((v²/R)² + a_t²) on one
    axis, so both come out of the same B: the speed on a curve is capped where
    the centripetal part takes this share of B (v² = share·B·R), which leaves
    at least sqrt(1 - share²)·B (here half) to speed up and slow down, and
    below the cap the tangential part gets all that the speed leaves. This is
    the share of a programmed arc, which may be long: a pause or a stop brakes
    on it with what its speed leaves when the request comes, and keeps to that
    over the arc's length. The blender sizes an arc for a slow feed with it too. */
constexpr double curveNormalShare = 0.8660254037844386;

/** The share of a blend arc's speed cap. A blend arc is short (at most part of
    the two legs of its corner), and at its cap it runs at a steady speed that
    needs almost nothing for the tangential part, so the cap takes nearly all
    of B: a chain of short blended moves along a curve runs within 1% of the
    speed its curvature allows. At the cap a pause or a stop starts braking
    with a fifth of B, and each short region it reaches more slowly gets what
    its lower speed leaves (SpeedRate). */
constexpr double blendArcNormalShare = 0.98;

/** The share of B that a joint turned within one sample may take at its
    speed cap. The regions on either side keep what the turn leaves at the
    speed they run at, so near the cap they change speed slowly and the
    planner keeps a junction that has to be sped up or slowed down through
    below it; only the sample at the joint itself runs at the cap. */
constexpr double turnNormalShare = 0.95;

/** The highest speed on a curve of radius R whose axes allow B, the centripetal
    part taking the given share of it (units/s). */
inline double CurveSpeedCap (double share, double budget, double radius) noexcept { return std::sqrt (share * budget * radius); }

/** The tangential acceleration a curve leaves of B at centripetal acceleration c. */
inline double CurveTangential (double budget, double centripetal) noexcept
{
    return SafeSqrt (budget * budget - centripetal * centripetal);
}

/** The axis's backlash rounded to whole motor steps (units). */
inline double RoundedBacklash (const SettingsStruct& s, int axis) noexcept { return s.motorBacklashSteps[axis]; }

/** Some axis has a rounded backlash above the geometry tolerance. */
inline bool AnyBacklash (const SettingsStruct& s) noexcept
{
    for (int k = 0; k < 9; ++k)
        if (s.motorBacklashSteps[k] > geomTolerance)
            return true;
    return false;
}
}

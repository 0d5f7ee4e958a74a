/*
 * Converts between three carriage heights and the effector position of a delta machine with
 * vertical towers. placeTowers derives the tower positions from radius, in the constructor and
 * again after each accepted parameter set, and both transforms read them. MotorToWork passes the
 * carriage points and the rod length to DeltaGeometry; WorkToMotor solves each tower on its own.
 */
#include "motion/kinematics/Kinematics_TripodLinear.h"

#include "motion/kinematics/DeltaGeometry.h"

#include <cmath>

namespace
{
constexpr double sin120 = 0.8660254037844386;
}

Kinematics_TripodLinear::Kinematics_TripodLinear() noexcept
{
    placeTowers();
}

void Kinematics_TripodLinear::placeTowers() noexcept
{
    // With the default radius of 110 the towers stand at (0, 110), (-95.26, -55) and (95.26, -55).
    towerX[0] = 0.0;
    towerY[0] = radius;
    towerX[1] = -sin120 * radius;
    towerY[1] = -0.5 * radius;
    towerX[2] = sin120 * radius;
    towerY[2] = -0.5 * radius;
}

void Kinematics_TripodLinear::SetParameters (const Parameters& values)
{
    double* const fields[] = { &rodLength, &effectorOffset, &radius };
    if (TakeExactly (values, fields, parameterCount))
        placeTowers();
}

void Kinematics_TripodLinear::GetParameters (Parameters& values) const
{
    const double v[] = { rodLength, effectorOffset, radius };
    WriteInto (values, v, parameterCount);
}

bool Kinematics_TripodLinear::hasUsableGeometry() const noexcept
{
    return std::isfinite (rodLength) && rodLength > 0.0 && std::isfinite (radius) && radius > 0.0;
}

bool Kinematics_TripodLinear::MotorToWork (const double m[axisCount], double w[axisCount]) const
{
    if (! hasUsableGeometry())
        return false;
    const DeltaGeometry::Point c1 { towerX[0], towerY[0], m[0] };
    const DeltaGeometry::Point c2 { towerX[1], towerY[1], m[1] };
    const DeltaGeometry::Point c3 { towerX[2], towerY[2], m[2] };
    return DeltaGeometry::EffectorFromJoints (c1, c2, c3, rodLength, m, w);
}

/*  Each carriage stands on its rod's sphere about the effector, above it. */
bool Kinematics_TripodLinear::WorkToMotor (const double w[axisCount], double m[axisCount]) const
{
    if (! hasUsableGeometry())
        return false;
    double h[3];
    for (int i = 0; i < 3; ++i)
    {
        const double dx = towerX[i] - w[0], dy = towerY[i] - w[1];
        const double s = rodLength * rodLength - dx * dx - dy * dy;
        // The negated comparison also rejects NaN; a negative s means the tower is horizontally
        // farther away than the rod is long.
        if (! (s >= 0.0))
            return false;
        // With rod 200 and horizontal distance 110, s is 27900 and the carriage sits about 167.03
        // above w[2].
        h[i] = w[2] + std::sqrt (s);
        if (! std::isfinite (h[i]))
            return false;
    }
    CopyAxes (w, m, 3);
    m[0] = h[0];
    m[1] = h[1];
    m[2] = h[2];
    return true;
}

#include "motion/kinematics/Kinematics_Bipod.h"

#include <cmath>

void Kinematics_Bipod::SetParameters (const Parameters& values)
{
    double* const fields[] = { &motorDistance };
    TakeExactly (values, fields, 1);
}

void Kinematics_Bipod::GetParameters (Parameters& values) const
{
    WriteInto (values, &motorDistance, 1);
}

bool Kinematics_Bipod::hasUsableDistance() const noexcept
{
    return std::isfinite (motorDistance) && motorDistance > 0.0;
}

/*  The effector lies on both circles about the motors: x follows from the
    difference of the two circle equations, y from the first one. */
bool Kinematics_Bipod::MotorToWork (const double m[axisCount], double w[axisCount]) const
{
    if (! hasUsableDistance())
        return false;
    const double D = motorDistance, L1 = m[0], L2 = m[1];
    const double x = (D * D + L1 * L1 - L2 * L2) / (2.0 * D);
    const double s = L1 * L1 - x * x;
    if (! (s >= 0.0))
        return false;
    CopyAxes (m, w, 2);
    w[0] = x;
    w[1] = std::sqrt (s);
    return true;
}

bool Kinematics_Bipod::WorkToMotor (const double w[axisCount], double m[axisCount]) const
{
    // MotorToWork answers the root on the wires' side only, so a point on the
    // other side would come back mirrored: refuse it rather than move there.
    if (! hasUsableDistance() || ! (w[1] >= 0.0))
        return false;
    const double D = motorDistance, X = w[0], Y = w[1];
    CopyAxes (w, m, 2);
    m[0] = std::sqrt (X * X + Y * Y);
    m[1] = std::sqrt ((D - X) * (D - X) + Y * Y);
    return true;
}

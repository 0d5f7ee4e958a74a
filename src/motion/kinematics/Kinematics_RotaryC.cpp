/*
 * Converts between motor and work positions by turning X/Y about the origin; C passes through
 * unchanged, so each transform can undo the other.
 */
#include "motion/kinematics/Kinematics_RotaryC.h"

#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;

/** out[0..1] = in[0..1] turned by degrees; every other axis copied. */
void Turn (const double* in, double* out, double degrees) noexcept
{
    const double t = degrees * pi / 180.0;
    const double c = std::cos (t), s = std::sin (t);
    // Read before any output is written, so both arrays may be the same.
    const double x = in[0], y = in[1];
    for (int i = 2; i < KinematicsBase::axisCount; ++i)
        out[i] = in[i];
    out[0] = x * c - y * s;
    out[1] = x * s + y * c;
}
}

bool Kinematics_RotaryC::MotorToWork (const double m[axisCount], double w[axisCount]) const
{
    // With C = 90, motor (0, 10) becomes work (10, 0).
    Turn (m, w, -m[5]);
    return true;
}

bool Kinematics_RotaryC::WorkToMotor (const double w[axisCount], double m[axisCount]) const
{
    Turn (w, m, w[5]);
    return true;
}

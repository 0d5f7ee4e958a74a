#include "motion/kinematics/Kinematics_Tripod.h"

#include "motion/kinematics/DeltaGeometry.h"

#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double sqrt3 = 1.7320508075688772;
constexpr double invSqrt3 = 0.5773502691896258;
constexpr double sin120 = 0.8660254037844386;
constexpr double cos120 = -0.5;
/** Distance from the centre of an equilateral triangle to its side, per unit of
    side length: 1 / (2 √3). The forward transform uses the same factor as
    0.5 · (1/√3), so the two transforms invert each other to rounding. */
constexpr double K = 0.5 * invSqrt3;

bool PositiveFinite (double v) noexcept { return std::isfinite (v) && v > 0.0; }
}

void Kinematics_Tripod::SetParameters (const Parameters& values)
{
    double* const fields[] = { &rodLength, &effectorOffset, &baseOffset, &armLength };
    TakeExactly (values, fields, parameterCount);
}

void Kinematics_Tripod::GetParameters (Parameters& values) const
{
    const double v[] = { rodLength, effectorOffset, baseOffset, armLength };
    WriteInto (values, v, parameterCount);
}

bool Kinematics_Tripod::hasUsableGeometry() const noexcept
{
    return PositiveFinite (rodLength) && PositiveFinite (effectorOffset)
        && PositiveFinite (baseOffset) && PositiveFinite (armLength);
}

/*  Each elbow, seen from the effector centre shifted by the effector offset,
    lies on a sphere of the rod length around the effector; the three elbow
    positions follow from the arm angles. */
bool Kinematics_Tripod::MotorToWork (const double m[axisCount], double w[axisCount]) const
{
    if (! hasUsableGeometry())
        return false;
    const double rf = armLength;
    const double t = 0.5 * (baseOffset - effectorOffset) * invSqrt3;

    double c[3], s[3];
    for (int i = 0; i < 3; ++i)
    {
        const double a = m[i] * pi / 180.0;
        c[i] = std::cos (a);
        s[i] = std::sin (a);
    }

    const double y1 = -(t + rf * c[0]);
    const double y2 = 0.5 * (t + rf * c[1]);
    const double y3 = 0.5 * (t + rf * c[2]);
    const DeltaGeometry::Point e1 { 0.0, y1, -rf * s[0] };
    const DeltaGeometry::Point e2 { sqrt3 * y2, y2, -rf * s[1] };
    const DeltaGeometry::Point e3 { -sqrt3 * y3, y3, -rf * s[2] };

    return DeltaGeometry::EffectorFromJoints (e1, e2, e3, rodLength, m, w);
}

/*  The angle of the arm whose axis lies along X at y = −K·f, for a point in that
    arm's frame: the elbow lies on the arm's circle (radius rf about the hinge,
    in the y-z plane) and on the rod's sphere about the rod joint; subtracting
    the two equations gives the line z = a + b·y, whose outer crossing with the
    circle is the elbow. */
bool Kinematics_Tripod::armAngle (double x0, double y0, double z0, double& degrees) const noexcept
{
    if (z0 == 0.0)
        return false;
    const double rf = armLength, re = rodLength;
    const double y1 = -K * baseOffset;
    const double y0j = y0 - K * effectorOffset;

    const double a = (x0 * x0 + y0j * y0j + z0 * z0 + rf * rf - re * re - y1 * y1) / (2.0 * z0);
    const double b = (y1 - y0j) / z0;
    const double d = rf * (b * b * rf + rf) - (a + b * y1) * (a + b * y1);
    if (! (d >= 0.0))
        return false;

    const double yj = (y1 - a * b - std::sqrt (d)) / (b * b + 1.0);
    const double zj = a + b * yj;

    // atan2 of the elbow's offset from the hinge, kept in [−90°, 270°) so that an
    // arm swung past the vertical keeps counting the same way.
    double angle = std::atan2 (-zj, y1 - yj) * 180.0 / pi;
    if (angle < -90.0)
        angle += 360.0;
    degrees = angle;
    return true;
}

bool Kinematics_Tripod::WorkToMotor (const double w[axisCount], double m[axisCount]) const
{
    if (! hasUsableGeometry())
        return false;
    const double X = w[0], Y = w[1], Z = w[2];
    double t1 = 0.0, t2 = 0.0, t3 = 0.0;
    if (! armAngle (X, Y, Z, t1)
        || ! armAngle (X * cos120 + Y * sin120, Y * cos120 - X * sin120, Z, t2)
        || ! armAngle (X * cos120 - Y * sin120, Y * cos120 + X * sin120, Z, t3))
        return false;
    CopyAxes (w, m, 3);
    m[0] = t1;
    m[1] = t2;
    m[2] = t3;
    return true;
}

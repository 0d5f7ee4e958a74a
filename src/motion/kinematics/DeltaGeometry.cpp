#include "motion/kinematics/DeltaGeometry.h"

#include <cmath>

namespace DeltaGeometry
{
/*  Subtracting the first sphere's equation from the other two leaves two planes;
    they cut in a line on which x and y are linear in z (x = (a1 z + b1) / dnm,
    y = (a2 z + b2) / dnm). Putting that line into the first sphere gives a
    quadratic in z, whose lower root is the effector hanging below the joints. */
bool IntersectSpheres (const Point& c1, const Point& c2, const Point& c3, double rodLength, Point& out) noexcept
{
    const double x2 = c2.x, x3 = c3.x;
    const double y1 = c1.y, y2 = c2.y, y3 = c3.y;
    const double z1 = c1.z, z2 = c2.z, z3 = c3.z;

    const double dnm = (y2 - y1) * x3 - (y3 - y1) * x2;
    if (dnm == 0.0 || ! std::isfinite (dnm))
        return false;

    const double w1 = y1 * y1 + z1 * z1;
    const double w2 = x2 * x2 + y2 * y2 + z2 * z2;
    const double w3 = x3 * x3 + y3 * y3 + z3 * z3;

    const double a1 = (z2 - z1) * (y3 - y1) - (z3 - z1) * (y2 - y1);
    const double b1 = -((w2 - w1) * (y3 - y1) - (w3 - w1) * (y2 - y1)) / 2.0;
    const double a2 = -(z2 - z1) * x3 + (z3 - z1) * x2;
    const double b2 = ((w2 - w1) * x3 - (w3 - w1) * x2) / 2.0;

    const double a = a1 * a1 + a2 * a2 + dnm * dnm;
    const double b = 2.0 * (a1 * b1 + a2 * (b2 - y1 * dnm) - z1 * dnm * dnm);
    const double c = (b2 - y1 * dnm) * (b2 - y1 * dnm) + b1 * b1 + dnm * dnm * (z1 * z1 - rodLength * rodLength);

    const double d = b * b - 4.0 * a * c;
    if (! (d >= 0.0))
        return false;

    const double z = -0.5 * (b + std::sqrt (d)) / a;
    out = { (a1 * z + b1) / dnm, (a2 * z + b2) / dnm, z };
    return true;
}

bool EffectorFromJoints (const Point& c1, const Point& c2, const Point& c3, double rodLength,
                         const double motor[9], double work[9]) noexcept
{
    Point p {};
    if (! IntersectSpheres (c1, c2, c3, rodLength, p))
        return false;
    for (int i = 3; i < 9; ++i)
        work[i] = motor[i];
    work[0] = p.x;
    work[1] = p.y;
    work[2] = p.z;
    return true;
}
}

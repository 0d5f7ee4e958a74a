/*
 * Samples a programmed move and asks the kinematics to convert each sample. IsReachable tests the
 * end, then walks from the start in equal fractions; IntervalCount sets their number and PointAt
 * turns each into axis values.
 */
#include "motion/kinematics/KinematicsPathCheck.h"

#include "motion/PlannerMath.h"

#include <algorithm>
#include <cmath>

void KinematicsPathCheck::PointAt (const MotionCmd::Data& r, double f, double out[KinematicsBase::axisCount]) noexcept
{
    const auto& m = r.move;
    // The end is copied, since start + (end - start) can miss it by a rounding error.
    for (int k = 0; k < KinematicsBase::axisCount; ++k)
        out[k] = f >= 1.0 ? m.end[k] : m.start[k] + (m.end[k] - m.start[k]) * f;

    if (! r.IsArc() || f >= 1.0)
        return;
    // In the arc plane the point turns about the centre; along the normal (and
    // on the other axis groups) it moves linearly, like a helix.
    const int i1 = PlannerMath::PlaneFirst (m.arcPlane), i2 = PlannerMath::PlaneSecond (m.arcPlane);
    // The sign of arcSweep gives the direction: from angle 0 with sweep π/2, f = 0.5 gives π/4.
    const double a = m.arcStartAngle + m.arcSweep * f;
    out[i1] = m.arcCenter[i1] + m.arcRadius * std::cos (a);
    out[i2] = m.arcCenter[i2] + m.arcRadius * std::sin (a);
}

int KinematicsPathCheck::IntervalCount (const MotionCmd::Data& r) noexcept
{
    double length = 0.0;
    for (int g = 0; g < MotionCmd::groupCount; ++g)
        length = std::max (length, r.move.groupLength[g]);
    // A length of 10.2 gives 20.4, so 21 intervals; on an arc sweeping π the turn limit asks for
    // 90 and wins.
    double n = std::ceil (length / checkSpacing);
    if (r.IsArc())
        n = std::max (n, std::ceil (std::fabs (r.move.arcSweep) / maxArcStep));
    // A move of zero length still needs one interval, because IsReachable divides by the count.
    if (! (n >= 1.0))
        return 1;
    // Capping before the cast keeps a huge count within int; 19999 intervals plus the end make
    // maxPoints.
    return (int) std::min (n, (double) (maxPoints - 1));
}

bool KinematicsPathCheck::IsReachable (const KinematicsBase& kinematics, const MotionCmd::Data& r, double* failedAt)
{
    if (! r.IsMove())
        return true;

    double p[KinematicsBase::axisCount], motor[KinematicsBase::axisCount];
    auto check = [&] (double f) {
        PointAt (r, f, p);
        if (kinematics.ToMotor (p, motor))
            return true;
        if (failedAt != nullptr)
            std::copy (p, p + KinematicsBase::axisCount, failedAt);
        return false;
    };

    // The end first: most unreachable moves are refused by their target alone.
    if (! check (1.0))
        return false;
    const int n = IntervalCount (r);
    for (int i = 0; i < n; ++i)
        if (! check ((double) i / n))
            return false;
    return true;
}

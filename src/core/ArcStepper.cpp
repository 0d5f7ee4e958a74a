#include "core/ArcStepper.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
    /** acos (1 - tolerance / radius). The arcs of a program mostly share their
        radius and tolerance, so each thread keeps the last one it computed. */
    double stepLimit (double radius, double tolerance) noexcept
    {
        thread_local double lastRadius = 0.0, lastTolerance = 0.0, lastLimit = 0.0;
        if (radius != lastRadius || tolerance != lastTolerance)
        {
            lastLimit = std::acos (1.0 - tolerance / radius);
            lastRadius = radius;
            lastTolerance = tolerance;
        }
        return lastLimit;
    }
}

void ArcRotationCache::Compute (const VECTOR& axis, double angle, Matrix4x4& matrix) noexcept
{
    axis.RotationMatrix (angle, matrix);
}

void ArcRotationCache::Refill (Entry& e, const VECTOR& axis, double angle, uint64_t bits) noexcept
{
    Compute (axis, angle, e.matrix);
    e.angleBits = bits;
    e.axis[0] = axis.x;
    e.axis[1] = axis.y;
    e.axis[2] = axis.z;
    e.used = true;
}

int ArcStepper::Init (const POSITION& start, const POSITION& /*end*/, const VECTOR& centreIn, double sweepIn,
                      double radius, double tolerance, const POSITION& travel, const VECTOR& axisIn) noexcept
{
    relativeStart = start - centreIn;
    centre = centreIn;
    axis = axisIn;
    direction = sweepIn < 0.0 ? -1 : 1;
    sweep = std::fabs (sweepIn);
    rate = travel;
    // With a zero sweep there is no angle to spread the travel over; the rate
    // then holds the whole travel and Next hands out start + travel, the end.
    if (sweep != 0.0)
        rate /= sweep;
    currentAngle = 0.0;
    index = 0;

    if (! (radius > tolerance) || ! (sweep > 0.0))
    {
        count = 0;
        step = sweep;
        return 0;
    }

    // The sagitta of a chord over the angle a is r·(1 − cos(a/2)). Stepping by at
    // most acos(1 − tolerance / radius), half the angle at which the sagitta would
    // reach the tolerance, keeps every chord well inside it; the sweep is then cut
    // into the fewest equal steps no larger than that.
    jassert (tolerance > 0.0);
    const double segmentAngle = tolerance > 0.0 ? stepLimit (radius, tolerance) : 0.0;
    double n = segmentAngle > 0.0 ? std::ceil (sweep / segmentAngle) : double (maxSteps);
    if (! (n <= double (maxSteps)))
        n = double (maxSteps);
    if (n < 1.0)
        n = 1.0;

    count = static_cast<int> (n);
    step = sweep / n;
    return count;
}

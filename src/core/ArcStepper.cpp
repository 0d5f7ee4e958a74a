#include "core/ArcStepper.h"

#include <cmath>
#include <cstring>

double ArcStepper::StepCount (double sweep, double radius, double tolerance) noexcept
{
    struct Last
    {
        double radius = 0.0, tolerance = 0.0, limit = 0.0;
        double sweep = 0.0, count = 0.0; // sweep 0: none yet (a stepped arc's sweep is above 0)
    };
    thread_local Last last;
    if (sweep == last.sweep && radius == last.radius && tolerance == last.tolerance)
        return last.count;

    // The sagitta of a chord over the angle a is r·(1 − cos(a/2)). Stepping by at
    // most acos(1 − tolerance / radius), half the angle at which the sagitta would
    // reach the tolerance, keeps every chord well inside it; the sweep is then cut
    // into the fewest equal steps no larger than that.
    jassert (tolerance > 0.0);
    if (radius != last.radius || tolerance != last.tolerance)
    {
        last.limit = tolerance > 0.0 ? std::acos (1.0 - tolerance / radius) : 0.0;
        last.radius = radius;
        last.tolerance = tolerance;
    }
    const double segmentAngle = last.limit;
    double n = segmentAngle > 0.0 ? std::ceil (sweep / segmentAngle) : double (maxSteps);
    if (! (n <= double (maxSteps)))
        n = double (maxSteps);
    if (n < 1.0)
        n = 1.0;
    last.sweep = sweep;
    last.count = n;
    return n;
}

void ArcRotationCache::Compute (const VECTOR& axis, double angle, Matrix4x4& matrix) noexcept
{
    axis.RotationMatrix (angle, matrix);
}

void ArcRotationCache::Refill (Entry& e, uint64_t axisKey, const VECTOR& axis, double angle, uint64_t bits) noexcept
{
    Compute (axis, angle, e.matrix);
    e.angleBits = bits;
    e.axisKey = axisKey;
}

uint64_t ArcRotationCache::findAxisKey (const double* xyz) noexcept
{
    for (int i = 0; i < axisSlots; ++i)
        if (axes[i].key != 0 && std::memcmp (axes[i].xyz, xyz, sizeof axes[i].xyz) == 0)
        {
            lastAxisSlot = i;
            return axes[i].key;
        }

    // Round robin: the axis taken over loses its key, and with it its entries.
    Axis& a = axes[nextAxisSlot];
    lastAxisSlot = nextAxisSlot;
    nextAxisSlot = (nextAxisSlot + 1) % axisSlots;
    std::memcpy (a.xyz, xyz, sizeof a.xyz);
    a.key = ++keysGiven;
    return a.key;
}

#include "core/ArcStepper.h"

#include <cmath>
#include <cstring>

double ArcRotationCache::StepLimit (double radius, double tolerance) noexcept
{
    // The sagitta of a chord over the angle a is r·(1 − cos(a/2)). Stepping by at
    // most acos(1 − tolerance / radius), half the angle at which the sagitta would
    // reach the tolerance, keeps every chord well inside it.
    jassert (tolerance > 0.0);
    return tolerance > 0.0 ? std::acos (1.0 - tolerance / radius) : 0.0;
}

double ArcRotationCache::CountSteps (double sweep, double limit) noexcept
{
    double n = limit > 0.0 ? std::ceil (sweep / limit) : double (ArcStepper::maxSteps);
    if (! (n <= double (ArcStepper::maxSteps)))
        n = double (ArcStepper::maxSteps);
    if (n < 1.0)
        n = 1.0;
    return n;
}

double ArcRotationCache::newStepCount (double sweep, double radius, double tolerance) noexcept
{
    if (radius != last.radius || tolerance != last.tolerance)
    {
        last.limit = StepLimit (radius, tolerance);
        last.radius = radius;
        last.tolerance = tolerance;
    }
    last.sweep = sweep;
    last.count = CountSteps (sweep, last.limit);
    return last.count;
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

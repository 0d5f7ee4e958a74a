#include "core/ArcStepper.h"

#include <cmath>

double ArcStepper::StepLimit (double radius, double tolerance) noexcept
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

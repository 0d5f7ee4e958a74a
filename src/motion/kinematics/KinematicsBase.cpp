/*
 * Wraps a kind's own transforms in checks that refuse non-finite numbers and leave the caller's
 * output untouched on refusal. Results go into a local array first and are copied out once every
 * axis has passed. WorkToSteps builds on ToMotor, then adds the offset, scales and rounds. The
 * protected helpers let derived kinds store parameters and pass axes through.
 */
#include "motion/kinematics/KinematicsBase.h"

#include "motion/kinematics/KinematicsItem.h"

#include <cmath>
#include <limits>

juce::String KinematicsBase::GetName() const
{
    if (auto* entry = KinematicsItem::FindById (GetTypeId()))
        return entry->GetName();
    return {};
}

namespace
{
bool AllFinite (const double* v, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (v[i]))
            return false;
    return true;
}
}

bool KinematicsBase::ToMotor (const double work[axisCount], double motor[axisCount]) const
{
    // The scratch array also lets work and motor be the same array, since nothing is copied until
    // the transform has finished.
    double m[axisCount];
    if (! AllFinite (work, axisCount) || ! WorkToMotor (work, m) || ! AllFinite (m, axisCount))
        return false;
    std::copy (m, m + axisCount, motor);
    return true;
}

bool KinematicsBase::ToWork (const double motor[axisCount], double work[axisCount]) const
{
    double w[axisCount];
    if (! AllFinite (motor, axisCount) || ! MotorToWork (motor, w) || ! AllFinite (w, axisCount))
        return false;
    std::copy (w, w + axisCount, work);
    return true;
}

bool KinematicsBase::WorkToSteps (const double work[axisCount], const double* motorOffset,
                                  const double stepsPerUnit[axisCount], int32_t steps[axisCount]) const
{
    double m[axisCount];
    if (! ToMotor (work, m))
        return false;

    // The range test runs on the rounded double, before any conversion, so that
    // an out-of-range count is refused instead of wrapping into a wrong position.
    constexpr double lowest = (double) std::numeric_limits<int32_t>::min();
    // Both limits are exact as doubles: 2147483647.4 rounds to 2147483647 and passes, while
    // 2147483647.5 rounds to 2147483648 and is refused.
    constexpr double highest = (double) std::numeric_limits<int32_t>::max();
    double counts[axisCount];
    for (int i = 0; i < axisCount; ++i)
    {
        const double v = (m[i] + (motorOffset != nullptr ? motorOffset[i] : 0.0)) * stepsPerUnit[i];
        const double r = std::nearbyint (v);    // ties to even in the default rounding mode
        // The negated form also refuses NaN, for which both comparisons are false.
        if (! (r >= lowest && r <= highest))
            return false;
        counts[i] = r;
    }
    for (int i = 0; i < axisCount; ++i)
        steps[i] = (int32_t) counts[i];
    return true;
}

bool KinematicsBase::TakeExactly (const Parameters& values, double* const* fields, int count)
{
    if ((int) values.size() != count)
        return false;
    for (int i = 0; i < count; ++i)
        *fields[i] = values[(size_t) i];
    return true;
}

void KinematicsBase::WriteInto (Parameters& out, const double* values, int count)
{
    // Three values written into an out of five elements leave the last two as they were.
    for (int i = 0; i < count; ++i)
    {
        if ((size_t) i < out.size())
            out[(size_t) i] = values[i];
        else
            out.push_back (values[i]);
    }
}

void KinematicsBase::CopyAxes (const double* in, double* out, int from) noexcept
{
    for (int i = from; i < axisCount; ++i)
        out[i] = in[i];
}

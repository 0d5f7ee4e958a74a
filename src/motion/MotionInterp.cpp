/*
 * Answers velocity, acceleration and backlash queries from the last sample's arrays, treating the
 * nine axes as three groups of three.
 */
#include "motion/MotionInterp.h"

#include "settings/SettingsStruct.h"

#include <cmath>
#include <cstring>

namespace
{
// g must be 0 to 2; g = 1 reads v[3] to v[5].
double GroupNorm (const double* v, int g) noexcept
{
    return std::sqrt (v[3 * g] * v[3 * g] + v[3 * g + 1] * v[3 * g + 1] + v[3 * g + 2] * v[3 * g + 2]);
}

double LargestGroupNorm (const double* v) noexcept
{
    // Groups are not summed: norms of 5, 0 and 2 give 5.
    return std::fmax (GroupNorm (v, 0), std::fmax (GroupNorm (v, 1), GroupNorm (v, 2)));
}
}

MotionInterp::MotionInterp() noexcept
{
    // The arrays have no initialisers, so a query before the first sample relies on these zeros.
    std::memset (axisVelocity, 0, sizeof (axisVelocity));
    std::memset (axisAcceleration, 0, sizeof (axisAcceleration));
    std::memset (backlashDirection, 0, sizeof (backlashDirection));
    std::memset (backlashOffset, 0, sizeof (backlashOffset));
}

double MotionInterp::GetVelocity() const noexcept { return LargestGroupNorm (axisVelocity); }
double MotionInterp::GetAcceleration() const noexcept { return LargestGroupNorm (axisAcceleration); }

double MotionInterp::GetBacklash (int axis) const noexcept
{
    // Without settings the type is unknown, so the answer is 0; axis is not checked and must be 0
    // to 8.
    if (settings == nullptr)
        return 0.0;
    if (settings->motorBacklashType == 1)
        return backlashDirection[axis];
    if (settings->motorBacklashType == 2)
        return backlashOffset[axis];
    return 0.0;
}

double MotionInterp::GetBacklashValue (int axis) const noexcept
{
    return settings != nullptr && settings->motorBacklashType == 2 ? backlashOffset[axis] : 0.0;
}

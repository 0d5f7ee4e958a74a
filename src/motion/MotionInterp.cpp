#include "motion/MotionInterp.h"

#include "settings/SettingsStruct.h"
#include "motion/Interpolator_v1.h"

#include <cmath>
#include <cstring>

namespace
{
double GroupNorm (const double* v, int g) noexcept
{
    return std::sqrt (v[3 * g] * v[3 * g] + v[3 * g + 1] * v[3 * g + 1] + v[3 * g + 2] * v[3 * g + 2]);
}

double LargestGroupNorm (const double* v) noexcept
{
    return std::fmax (GroupNorm (v, 0), std::fmax (GroupNorm (v, 1), GroupNorm (v, 2)));
}
}

MotionInterp::MotionInterp() noexcept
{
    std::memset (axisVelocity, 0, sizeof (axisVelocity));
    std::memset (axisAcceleration, 0, sizeof (axisAcceleration));
    std::memset (backlashDirection, 0, sizeof (backlashDirection));
    std::memset (backlashOffset, 0, sizeof (backlashOffset));
}

void MotionInterp::SwitchState()
{
    // Interpolator_v1 is the only class derived from this base.
    static_cast<Interpolator_v1*> (this)->SwitchState();
}

double MotionInterp::GetVelocity() const noexcept { return LargestGroupNorm (axisVelocity); }
double MotionInterp::GetVelocity (int group) const noexcept { return GroupNorm (axisVelocity, group); }
double MotionInterp::GetAcceleration() const noexcept { return LargestGroupNorm (axisAcceleration); }
double MotionInterp::GetAcceleration (int group) const noexcept { return GroupNorm (axisAcceleration, group); }

double MotionInterp::GetBacklash (int axis) const noexcept
{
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

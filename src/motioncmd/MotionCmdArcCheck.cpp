#include "motioncmd/MotionCmd.h"

#include <algorithm>
#include <cmath>

namespace MotionCmd
{

bool Data::CheckArcRadii (const Data& record) noexcept
{
    if (! record.IsArc())
        return true;

    const MovePayload& m = record.move;
    const double a = std::hypot (m.start[0] - m.arcCenter[0], m.start[1] - m.arcCenter[1]);
    const double b = std::hypot (m.end[0] - m.arcCenter[0], m.end[1] - m.arcCenter[1]);
    if (! std::isfinite (a) || ! std::isfinite (b))
        return false;

    // The limits are 2 * sqrt (2) mm and 2 * sqrt (2) percent, those of the arc handler.
    const double difference = std::fabs (a - b);
    if (difference > 2.8284271247461903)
        return false;
    if (difference / std::max (a, b) <= 0.028284271247461905)
        return true;
    // Also reached by a zero-radius arc, where the ratio is not a number.
    return difference <= 0.028284271247461905;
}

} // namespace MotionCmd

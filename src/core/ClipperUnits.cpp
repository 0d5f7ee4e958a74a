#include "core/ClipperUnits.h"

#include <cmath>
#include <limits>

namespace Corvantix
{
ClipperLib::cInt ToClipperUnits (double value) noexcept
{
    const double scaled = value * 1e6;
    // A value the integer type cannot hold would be undefined behaviour to
    // convert; it saturates instead (and NaN gives 0), far outside any drawing.
    constexpr double limit = 9.2e18;
    if (! (scaled == scaled))
        return 0;
    if (scaled >= limit)
        return static_cast<ClipperLib::cInt> (limit);
    if (scaled <= -limit)
        return -static_cast<ClipperLib::cInt> (limit);
    return static_cast<ClipperLib::cInt> (scaled);
}

double FromClipperUnits (ClipperLib::cInt value) noexcept
{
    return static_cast<double> (value) / 1e6;
}

void ThinPath (ClipperLib::Path& path, std::int32_t minStep)
{
    if (path.size() < 3)
        return;

    ClipperLib::Path kept;
    kept.reserve (path.size());
    kept.push_back (path.front());
    ClipperLib::IntPoint anchor = path.front();
    double sum = 0.0;

    // One pass that keeps the surviving points, equivalent to erasing the others in place.
    for (std::size_t i = 1; i + 1 < path.size(); ++i)
    {
        const double dx = static_cast<double> (path[i].X - anchor.X);
        const double dy = static_cast<double> (path[i].Y - anchor.Y);
        sum += std::sqrt (dx * dx + dy * dy);
        if (sum > static_cast<double> (minStep))
        {
            kept.push_back (path[i]);
            anchor = path[i];
            sum = 0.0;
        }
    }
    kept.push_back (path.back());
    path.swap (kept);
}

void ThinPaths (ClipperLib::Paths& paths, std::int32_t minStep)
{
    for (auto& p : paths)
        ThinPath (p, minStep);
}
} // namespace Corvantix

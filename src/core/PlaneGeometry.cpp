#include "core/PlaneGeometry.h"

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
}

void RotatePointsXY (VECTOR* const* points, std::size_t count, double angleDegrees, double cx, double cy) noexcept
{
    if (points == nullptr)
        return;
    const double theta = angleDegrees * pi / 180.0;
    const double c = std::cos (theta), s = std::sin (theta);
    for (std::size_t i = 0; i < count; ++i)
        if (points[i] != nullptr)
            Corvantix::PlaneGeometryDetail::RotateXY (*points[i], c, s, cx, cy);
}

double NextQuadrantAngle (double angle, double sense) noexcept
{
    if (! Corvantix::GeomValue::IsDefined (angle))
        return 0.0;

    // Bring the angle into (−π, π]. Far-out angles are reduced with fmod first, so
    // that the stepping loops below run at most a few times.
    if (std::fabs (angle) > 16.0 * pi)
        angle = std::fmod (angle, 2.0 * pi);
    while (angle <= -pi)
        angle += 2.0 * pi;
    while (angle > pi)
        angle -= 2.0 * pi;

    constexpr int boundaryCount = 6;
    constexpr double boundaries[boundaryCount] = { -pi, -pi / 2.0, 0.0, pi / 2.0, pi, 3.0 * pi / 2.0 };
    constexpr double tolerance = 1e-10;

    for (int i = 0; i < boundaryCount; ++i)
    {
        const double b = boundaries[i];
        const double next = i + 1 < boundaryCount ? boundaries[i + 1] : boundaries[0] + 2.0 * pi;
        const double nextReturned = i + 1 < boundaryCount ? boundaries[i + 1] : boundaries[0];

        if (std::fabs (angle - b) < tolerance)
        {
            // On a boundary: move on to the neighbouring one in the turning sense.
            if (sense > 0.0)
                return nextReturned;
            if (sense < 0.0)
                return i == 0 ? -3.0 * pi / 2.0 : boundaries[i - 1];
        }
        else if (angle > b + tolerance && angle < next - tolerance)
        {
            if (sense > 0.0)
                return nextReturned;
            if (sense < 0.0)
                return b;
        }
    }
    return 0.0;
}

#include "support/ProbeWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CorvantixTest
{

namespace
{
    /** How close to a surface counts as touching (mm): far below a motor step. */
    constexpr double touchTolerance = 1e-7;
    /** The march along a move gives up after this many steps (a grazing move). */
    constexpr int maxMarchSteps = 100000;

    double length (double x, double y, double z) { return std::sqrt (x * x + y * y + z * z); }
}

ProbeWorld::Distance ProbeWorld::Box (Point3 low, Point3 high)
{
    return [low, high] (const Point3& p)
    {
        // The exact distance to an axis-parallel box: outside, the length of
        // the part of the offset beyond the faces; inside, the nearest face.
        const Point3 centre { (low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2 };
        const double qx = std::fabs (p.x - centre.x) - (high.x - low.x) / 2;
        const double qy = std::fabs (p.y - centre.y) - (high.y - low.y) / 2;
        const double qz = std::fabs (p.z - centre.z) - (high.z - low.z) / 2;
        const double outside = length (std::max (qx, 0.0), std::max (qy, 0.0), std::max (qz, 0.0));
        return outside + std::min (std::max (qx, std::max (qy, qz)), 0.0);
    };
}

ProbeWorld::Distance ProbeWorld::Cylinder (double centreX, double centreY, double diameter, double zLow, double zHigh)
{
    return [=] (const Point3& p)
    {
        const double radial = std::hypot (p.x - centreX, p.y - centreY) - diameter / 2;
        const double axial = std::fabs (p.z - (zLow + zHigh) / 2) - (zHigh - zLow) / 2;
        const double outside = std::hypot (std::max (radial, 0.0), std::max (axial, 0.0));
        return outside + std::min (std::max (radial, axial), 0.0);
    };
}

ProbeWorld::Distance ProbeWorld::BelowPlane (Point3 through, double slopeX, double slopeY)
{
    const double norm = std::sqrt (1.0 + slopeX * slopeX + slopeY * slopeY);
    return [=] (const Point3& p)
    {
        const double height = through.z + slopeX * (p.x - through.x) + slopeY * (p.y - through.y);
        return (p.z - height) / norm;
    };
}

ProbeWorld::Distance ProbeWorld::TurnedAboutZ (Distance solid, double centreX, double centreY, double degrees)
{
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos (radians), s = std::sin (radians);
    return [=] (const Point3& p)
    {
        // The point turned back into the solid's own frame; a turn keeps distances.
        const double dx = p.x - centreX, dy = p.y - centreY;
        return solid ({ centreX + c * dx + s * dy, centreY - s * dx + c * dy, p.z });
    };
}

ProbeWorld::Distance ProbeWorld::Cut (Distance solid, Distance removed)
{
    return [solid, removed] (const Point3& p) { return std::max (solid (p), -removed (p)); };
}

ProbeWorld::Distance ProbeWorld::Intersect (Distance a, Distance b)
{
    return [a, b] (const Point3& p) { return std::max (a (p), b (p)); };
}

void ProbeWorld::Add (const std::string& name, Distance distance)
{
    solids.push_back ({ name, std::move (distance) });
}

void ProbeWorld::AddBlockWithBore (const std::string& name, Point3 low, Point3 high, double boreX, double boreY,
                                   double boreDiameter, double boreDepth)
{
    // The bore's cylinder reaches above the top so that its mouth is open.
    Add (name, Cut (Box (low, high), Cylinder (boreX, boreY, boreDiameter, high.z - boreDepth, high.z + 1000.0)));
}

void ProbeWorld::AddRingGauge (const std::string& name, double centreX, double centreY, double innerDiameter,
                               double outerDiameter, double zLow, double zHigh)
{
    Add (name, Cut (Cylinder (centreX, centreY, outerDiameter, zLow, zHigh),
                    Cylinder (centreX, centreY, innerDiameter, zLow - 1.0, zHigh + 1.0)));
}

double ProbeWorld::distance (const Point3& centre) const
{
    double d = std::numeric_limits<double>::infinity();
    for (const auto& s : solids)
        d = std::min (d, s.distance (centre));
    return d;
}

double ProbeWorld::Clearance (const Point3& p) const
{
    const Point3 centre { p.x + tip.offset.x, p.y + tip.offset.y, p.z + tip.offset.z };
    return distance (centre) - tip.radius;
}

bool ProbeWorld::FirstContact (const Point3& a, const Point3& b, double& fraction) const
{
    // Sphere tracing: the clearance is a distance no solid comes closer than,
    // so the tip may advance by it without passing through a surface; the
    // march ends when the clearance falls below the touch tolerance.
    const double total = length (b.x - a.x, b.y - a.y, b.z - a.z);
    auto at = [&] (double t) { return Point3 { a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z) }; };

    double t = 0.0;
    for (int i = 0; i < maxMarchSteps; ++i)
    {
        const double clearance = Clearance (at (t));
        if (clearance <= touchTolerance)
        {
            fraction = t;
            return true;
        }
        if (total <= 0.0)
            return false;
        t += clearance / total;
        if (t > 1.0)
            return false;
    }
    return false;
}

uint32_t ProbeWorld::ActiveLimits (const double position[9]) const
{
    // Half a micrometre short counts: a stop at a switch is rounded to a motor step.
    constexpr double tolerance = 0.0005;
    uint32_t bits = 0;
    for (const auto& s : switches)
        if ((position[s.axis] - s.position) * s.direction >= -tolerance)
            bits |= 1u << (s.input - 1);
    return bits;
}

bool ProbeWorld::FirstSwitch (const double a[9], const double b[9], double& fraction) const
{
    bool found = false;
    fraction = 1.0;
    for (const auto& s : switches)
    {
        const double from = a[s.axis], to = b[s.axis];
        const double travel = (to - from) * s.direction;
        if (travel <= 0.0)
            continue;   // not moving towards this switch
        const double t = std::max (0.0, (s.position - from) * s.direction / travel);
        if (t <= fraction)
        {
            fraction = t;
            found = true;
        }
    }
    return found;
}

} // namespace CorvantixTest

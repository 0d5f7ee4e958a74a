/*
 * Turns a drawn object into closed integer paths for the clipping library, grown or shrunk by an
 * offset. Points are shifted and rounded by toPath, single outlines are turned counter-clockwise
 * by addOuter, and offset replaces the list with its grown, united form. A flash takes its outline
 * from the aperture, a track gets a convex hull per segment from GerberConvexHull, and a region is
 * its own contour.
 */
#include "import/gerber/GerberObject.h"

#include "core/ClipperUnits.h"

#include <algorithm>
#include <cmath>

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using Corvantix::ToClipperUnits;

namespace
{
// Clipper consults this limit for mitred joins alone; the offsets here use round joins, so it does
// not shape their result.
constexpr double miterLimit = 10.0;

// The shift is added in millimetres before the conversion, so a vertex is rounded once and not
// twice.
Path toPath (const GerberOutline& outline, double px, double py)
{
    Path path;
    path.reserve (outline.size());
    for (const auto& p : outline)
        path.push_back (IntPoint (ToClipperUnits (p.x + px), ToClipperUnits (p.y + py)));
    return path;
}

/** A single outline of the result: counter-clockwise. */
void addOuter (Paths& paths, Path path)
{
    if (path.empty())
        return;
    // Outlines of opposite sense would cancel where they overlap under a winding rule instead of
    // adding up.
    if (! ClipperLib::Orientation (path))
        ClipperLib::ReversePath (path);
    paths.push_back (std::move (path));
}

void offset (Paths& paths, double d, double arcTolerance)
{
    ClipperLib::ClipperOffset o (miterLimit, (double) ToClipperUnits (arcTolerance));
    o.AddPaths (paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths result;
    o.Execute (result, (double) ToClipperUnits (d));
    paths.swap (result);
}

// Twice the signed area of the triangle: above 0 when c lies left of the line from a to b, 0 when
// the three are collinear. (0, 0), (1, 0), (1, 1) gives 1.
double cross (const GerberPoint& a, const GerberPoint& b, const GerberPoint& c)
{
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}
}

double GerberObject::DistanceToLastPoint (double x, double y) const
{
    if (points.empty())
        return 0.0;
    return std::hypot (x - points.back().x, y - points.back().y);
}

bool GerberObject::OutlineToPaths (Paths& paths, double d, double tolerance) const
{
    if (points.empty())
        return true;
    paths.clear();
    paths.push_back (toPath (points, 0.0, 0.0));
    // A region's contour may run either way round and cross itself; the
    // offset takes the filled area by the non-zero rule and so normalises it.
    offset (paths, d, tolerance * 0.1);
    return true;
}

bool GerberObject::FlashToPaths (Paths& paths, double d, double tolerance) const
{
    if (points.size() != 1 || aperture == nullptr)
        return false;
    paths.clear();
    const GerberPoint at = points.front();
    if (aperture->GetType() == GerberAperture::macro)
    {
        const auto& macro = static_cast<const GerberApertureMacro&> (*aperture);
        for (const auto& polygon : macro.polygons)
        {
            if (polygon.points.empty())
                continue;
            // The first round runs on an empty subject: a dark polygon then becomes the shape, a
            // clear one leaves it empty.
            ClipperLib::Clipper c;
            c.AddPaths (paths, ClipperLib::ptSubject, true);
            c.AddPath (toPath (polygon.points, at.x, at.y), ClipperLib::ptClip, true);
            Paths result;
            c.Execute (polygon.dark ? ClipperLib::ctUnion : ClipperLib::ctDifference, result, ClipperLib::pftEvenOdd,
                       ClipperLib::pftEvenOdd);
            paths.swap (result);
        }
    }
    else
    {
        GerberOutline outline;
        aperture->GetFlashPolygon (outline, tolerance);
        addOuter (paths, toPath (outline, at.x, at.y));
    }
    if (d != 0.0)
        offset (paths, d, tolerance);
    return true;
}

bool GerberObject::HoleToPaths (Paths& paths, double d, double tolerance) const
{
    if (points.size() != 1 || aperture == nullptr)
        return false;
    paths.clear();
    if (aperture->GetType() == GerberAperture::macro)
        return true;
    GerberOutline outline;
    aperture->GetHolePolygon (outline, tolerance);
    addOuter (paths, toPath (outline, points.front().x, points.front().y));
    // Copper grown by d narrows the hole: a round hole of 0.8 mm with d of 0.1 mm becomes 0.6 mm
    // wide.
    if (d != 0.0 && ! paths.empty())
        offset (paths, -d, tolerance);
    return true;
}

bool GerberObject::TrackToPaths (Paths& paths, double d, double tolerance) const
{
    if (aperture == nullptr)
        return false;
    paths.clear();
    if (points.empty())
        return true;
    if (points.size() == 1)
    {
        // A draw without length leaves the aperture's image where it stands.
        GerberObject flash (Flash, aperture, clear);
        flash.points = points;
        return flash.FlashToPaths (paths, d, tolerance) || true;
    }

    GerberOutline pen;
    if (! aperture->GetStrokePolygon (pen, tolerance) || pen.empty())
        return true;

    GerberOutline set, hull;
    set.reserve (pen.size() * 2);
    // The area a convex pen covers along a straight segment is the convex hull of the pen at both
    // ends. A segment of length 0 gives the pen's own outline.
    for (size_t k = 0; k + 1 < points.size(); ++k)
    {
        const GerberPoint a = points[k], b = points[k + 1];
        set.clear();
        for (const auto& v : pen)
        {
            set.push_back ({ v.x + a.x, v.y + a.y });
            set.push_back ({ v.x + b.x, v.y + b.y });
        }
        std::sort (set.begin(), set.end(), [] (const GerberPoint& p, const GerberPoint& q)
                   { return p.x < q.x || (p.x == q.x && p.y < q.y); });
        hull.clear();
        if (GerberConvexHull (set, hull))
            addOuter (paths, toPath (hull, 0.0, 0.0));
    }
    // The offset also unites the segments' hulls into the track's area.
    offset (paths, d, tolerance);
    return true;
}

bool GerberConvexHull (const GerberOutline& p, GerberOutline& hull)
{
    const size_t n = p.size();
    if (n < 3)
        return false;
    std::vector<GerberPoint> h (2 * n);
    size_t k = 0;
    for (size_t i = 0; i < n; ++i)
    {
        while (k >= 2 && cross (h[k - 2], h[k - 1], p[i]) <= 0.0)
            --k;
        h[k++] = p[i];
    }
    // The upper chain runs back from right to left; t keeps the pops from reaching into the
    // finished lower chain.
    for (size_t i = n - 1, t = k + 1; i > 0; --i)
    {
        while (k >= t && cross (h[k - 2], h[k - 1], p[i - 1]) <= 0.0)
            --k;
        h[k++] = p[i - 1];
    }
    // The chain ends on its first point again, hence k − 1 vertices below. Distinct collinear
    // points leave three entries (first, last, first); a triangle gives four.
    if (k < 4)
        return false;
    hull.insert (hull.end(), h.begin(), h.begin() + (long) (k - 1));
    return true;
}

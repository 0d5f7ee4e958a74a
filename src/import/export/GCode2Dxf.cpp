/*
 * Collects connected feed moves into a list of vertices and writes each list as one polyline. Run
 * opens the drawing and feeds this object to ProgramExport::Run; Point and Arc add vertices to
 * pending, and flush writes them out when a move breaks the run or the kind of polyline has to
 * change. While pending is empty, current holds where the next polyline starts; otherwise its last
 * vertex does. pendingKind tells whether the waiting vertices lie at one height, change height or
 * carry arcs.
 */
#include "import/export/GCode2Dxf.h"

#include "core/SegmentGeometry.h"

#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;
}

GCode2Dxf::GCode2Dxf (const ExportDXFData& o) : options (o) {}

GCode2Dxf::~GCode2Dxf() = default;

ProgramExportResult GCode2Dxf::Run (const ProgramExportSetup& setup)
{
    ProgramExportResult result;
    if (! ProgramExport::HasLines (setup))
        return result;
    if (! writer.Open (options.File.getFullPathName().toWideCharPointer()) || ! writer.IsOpen())
    {
        result.outcome = ProgramExportResult::Outcome::notWritten;
        return result;
    }

    writer.BeginDrawing();
    pointCount = 0;
    currentDefined = false;
    pending.clear();
    pendingKind = oneHeight;

    ProgramExport::Run (setup, *this, true, result);
    if (result.IsStopped())
    {
        // Cancelled or out of time: nothing replaces the target.
        pending.clear();
        writer.Discard();
        return result;
    }

    // A run stopped by an error keeps the polylines up to the error.
    flush();
    writer.EndDrawing();
    result.outcome = writer.Close() ? ProgramExportResult::Outcome::written : ProgramExportResult::Outcome::notWritten;
    return result;
}

void GCode2Dxf::Start (int, const POSITION* start)
{
    pointCount = 0;
    if (start != nullptr)
    {
        current = endOf (*start);
        // A start with an unknown coordinate counts as no start: a first arc then begins at the
        // origin.
        currentDefined = std::isfinite (current.x) && std::isfinite (current.y) && std::isfinite (current.z);
    }
}

GCode2Dxf::Point3 GCode2Dxf::endOf (const POSITION& p) const
{
    return { p[0], p[1], options.Force2D ? 0.0 : p[2] };
}

bool GCode2Dxf::hasCurrent() const noexcept { return currentDefined; }

GCode2Dxf::Point3 GCode2Dxf::lastVertex() const
{
    // Needs a non-empty pending; both callers test that first.
    const auto& v = *pending.back();
    return { v.x, v.y, options.Force2D ? 0.0 : v.z };
}

void GCode2Dxf::append (const Point3& p)
{
    auto v = std::make_unique<Corvantix::DxfVertex>();
    v->x = p.x;
    v->y = p.y;
    v->z = p.z;
    pending.push_back (std::move (v));
}

void GCode2Dxf::flush()
{
    if (! pending.empty())
        writer.WritePolyline (pending, pendingKind == withArcs);
    pending.clear();
    pendingKind = oneHeight;
}

bool GCode2Dxf::Point (int, const POSITION& position, int kind, int, const uint8_t*, int32_t)
{
    if (kind == kindRapid)
    {
        flush();
        current = endOf (position);
        currentDefined = true;
        // A traverse makes the count non-zero, and from then on Point draws feeds instead of
        // taking them as the start position.
        ++pointCount;
        return true;
    }
    if (kind == kindProbeArrow)
        return true;
    if (kind != kindFeed && kind != kindArc && kind != kindSpindleSync)
    {
        flush();
        return true;
    }

    const Point3 e = endOf (position);
    Point3 s;
    if (pending.empty())
    {
        if (pointCount == 0 || ! hasCurrent())
        {
            current = e;
            currentDefined = true;
            return true;
        }
        s = current;
        if (options.Force2D)
            s.z = 0.0;
    }
    else
    {
        s = lastVertex();
    }

    // The heights are compared exactly. A level move fits any kind of polyline, so pendingKind
    // stays as it is and a straight feed may follow an arc in the same polyline.
    if (s.z == e.z)
    {
        if (pending.empty())
            append (s);
    }
    else
    {
        // A polyline with arcs has one height. It is written out, and the sloping move starts a
        // new one at the vertex where the old one ended.
        if (pendingKind == withArcs)
        {
            flush();
            current = s;
            currentDefined = true;
        }
        pendingKind = heightChanges;
        if (pending.empty())
            append (s);
    }
    if (e != s)
        append (e);
    ++pointCount;
    return true;
}

bool GCode2Dxf::Arc (int, const POSITION&, const POSITION& end, double sweep, double, double, const double* centre,
                     const double* axial, const double* normal, int, const uint8_t*, int32_t, bool& handled)
{
    handled = false;
    if (options.InterpolateArcs)
        return true;
    // The exact tests let only a level arc about +Z through. For the others handled stays false,
    // which asks for the arc as points.
    if (! (normal[0] == 0.0 && normal[1] == 0.0 && normal[2] == 1.0)
        || ! (axial[0] == 0.0 && axial[1] == 0.0 && axial[2] == 0.0))
        return true;
    handled = true;

    ++pointCount;
    const Point3 e = endOf (end);
    Point3 s;
    if (pending.empty())
    {
        if (! hasCurrent())
        {
            current = {};
            currentDefined = true;
        }
        s = current;
        if (options.Force2D)
            s.z = 0.0;
    }
    else
    {
        s = lastVertex();
    }
    if (pendingKind == heightChanges)
    {
        flush();
        current = s;
        currentDefined = true;
    }
    if (pending.empty())
        append (s);
    pendingKind = withArcs;

    const int direction = sweep < 0.0 ? -1 : (sweep > 0.0 ? 1 : 0);
    double left = std::abs (sweep);
    const double cx = centre[0], cy = centre[1];
    // A sweep above half a turn is split at the point opposite s across the centre. With centre
    // (0, 0) and s (10, 0), a sweep of 1.5 pi first goes to (-10, 0) and leaves 0.5 pi; a full
    // circle gives two halves, since the remaining pi is not above pi.
    while (left > pi)
    {
        const Point3 half { 2.0 * cx - s.x, 2.0 * cy - s.y, s.z };
        double bulge = 0.0;
        Corvantix::ArcBulge (direction, bulge, s.x, s.y, half.x, half.y, cx, cy);
        // A bulge belongs to the vertex its arc leaves, so it is set before append makes another
        // vertex the last.
        if (std::isfinite (bulge))
            pending.back()->bulge = bulge;
        append (half);
        s = half;
        left -= pi;
    }
    double bulge = 0.0;
    Corvantix::ArcBulge (direction, bulge, s.x, s.y, e.x, e.y, cx, cy);
    if (std::isfinite (bulge))
        pending.back()->bulge = bulge;
    else
        bulge = 0.0;
    if (e != s || bulge != 0.0)
        append (e);
    return true;
}

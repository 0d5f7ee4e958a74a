/*
 * Computes offset contours with Clipper and measures how far point sets lie from polylines, so a
 * test can compare a tool path with an independent offset. Closed polygons go through integer
 * coordinates and come back in millimetres. Distances come from a grid that must be filled with
 * one shape's segments before the other shape's points are looked up in it. Each lookup is capped
 * at the caller's search distance, so a result equal to that cap means "at least this far".
 */
#include "CutterCompSupport.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace CorvantixTest
{

namespace
{
constexpr double clipperScale = 1e6;  // units per mm: one nanometre

/** Segments bucketed in a square grid, for nearest-distance queries. */
class SegmentGrid
{
public:
    explicit SegmentGrid (double cellMm) : cell (cellMm) {}

    // Files the segment under every cell its bounding box touches, so a diagonal also lands in
    // cells it never crosses. That costs repeated checks but cannot change a minimum. With 0.25 mm
    // cells, (0.1, 0.1) to (0.6, 0.3) fills columns 0 to 2 and rows 0 to 1.
    void Add (Pt a, Pt b)
    {
        const int index = (int) segments.size();
        segments.push_back ({ a, b });
        const int x0 = Cell (std::min (a.x, b.x)), x1 = Cell (std::max (a.x, b.x));
        const int y0 = Cell (std::min (a.y, b.y)), y1 = Cell (std::max (a.y, b.y));
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                cells[Key (x, y)].push_back (index);
    }

    /** Distance to the nearest segment, or searchMm when none lies within it.
        The square searched grows ring by ring until no closer segment can lie
        outside it. */
    double Nearest (Pt p, double searchMm) const
    {
        double best = searchMm;
        const int reach = (int) std::ceil (searchMm / cell);
        const int cx = Cell (p.x), cy = Cell (p.y);
        for (int ring = 1; ring <= reach; ++ring)
        {
            for (int x = cx - ring; x <= cx + ring; ++x)
                for (int y = cy - ring; y <= cy + ring; ++y)
                {
                    // Ring 1 skips nothing, so it also covers the centre cell.
                    if (ring > 1 && std::max (std::abs (x - cx), std::abs (y - cy)) < ring)
                        continue;  // scanned in an earlier ring
                    const auto it = cells.find (Key (x, y));
                    if (it == cells.end())
                        continue;
                    for (int index : it->second)
                        best = std::min (best, SegmentDistance (p, segments[(size_t) index].first,
                                                                segments[(size_t) index].second));
                }
            // The point lies inside the centre cell, so anything outside the scanned square is at
            // least ring * cell away. With 0.25 mm cells, a best of 0.4 ends the search after ring
            // 2.
            if (best <= ring * cell)
                break;
        }
        return best;
    }

private:
    static double SegmentDistance (Pt p, Pt a, Pt b)
    {
        const Pt ab = b - a;
        const double l2 = ab.x * ab.x + ab.y * ab.y;
        // A zero-length segment is measured as its point a, avoiding a division by zero.
        double t = l2 > 0.0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / l2 : 0.0;
        t = std::max (0.0, std::min (1.0, t));
        return Dist (p, a + t * ab);
    }

    // Rounds down so cells stay equally wide across zero: -0.1 / 0.25 falls in cell -1, where a
    // plain cast gives 0.
    int Cell (double v) const { return (int) std::floor (v / cell); }
    // The cast to unsigned int keeps a negative y from sign-extending over the x half.
    static unsigned long long Key (int x, int y) { return ((unsigned long long) (unsigned int) x << 32) | (unsigned int) y; }

    double cell;
    std::vector<std::pair<Pt, Pt>> segments;
    std::unordered_map<unsigned long long, std::vector<int>> cells;
};
}

std::vector<std::vector<Pt>> ClipperOffsetOf (const std::vector<Pt>& polygon, double deltaMm)
{
    ClipperLib::Path path;
    for (const Pt& p : polygon)
        path.push_back ({ (ClipperLib::cInt) std::llround (p.x * clipperScale),
                          (ClipperLib::cInt) std::llround (p.y * clipperScale) });

    ClipperLib::ClipperOffset offset;
    // The tolerance is in scaled units, here 10, like the coordinates.
    offset.ArcTolerance = 1e-5 * clipperScale;
    offset.AddPath (path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    offset.Execute (solution, deltaMm * clipperScale);

    std::vector<std::vector<Pt>> result;
    for (const ClipperLib::Path& p : solution)
    {
        std::vector<Pt> pts;
        for (const ClipperLib::IntPoint& ip : p)
            pts.push_back ({ (double) ip.X / clipperScale, (double) ip.Y / clipperScale });
        result.push_back (pts);
    }
    return result;
}

OffsetDistances CompareWithOffset (const std::vector<Pt>& path, const std::vector<std::vector<Pt>>& polygons,
                                   double searchMm)
{
    SegmentGrid polygonGrid (0.25);
    std::vector<Pt> polygonSamples;
    for (const std::vector<Pt>& poly : polygons)
        for (size_t i = 0; i < poly.size(); ++i)
        {
            const Pt a = poly[i];
            // The modulo adds the closing edge from the last point to the first.
            const Pt b = poly[(i + 1) % poly.size()];
            polygonGrid.Add (a, b);
            // A 0.12 mm edge gives three samples, at 0, 0.04 and 0.08; its end is left to the next
            // edge.
            const int n = std::max (1, (int) std::ceil (Dist (a, b) / 0.05));
            for (int j = 0; j < n; ++j)
                polygonSamples.push_back (a + ((double) j / n) * (b - a));
        }

    SegmentGrid pathGrid (0.25);
    for (size_t i = 0; i + 1 < path.size(); ++i)
        pathGrid.Add (path[i], path[i + 1]);

    OffsetDistances d;
    for (const Pt& p : path)
        d.pathToOffset = std::max (d.pathToOffset, polygonGrid.Nearest (p, searchMm));
    for (const Pt& p : polygonSamples)
        d.offsetToPath = std::max (d.offsetToPath, pathGrid.Nearest (p, searchMm));
    return d;
}

double FarthestFromPath (const std::vector<Pt>& points, const std::vector<Pt>& path, double searchMm)
{
    SegmentGrid grid (0.5);
    for (size_t i = 0; i + 1 < path.size(); ++i)
        grid.Add (path[i], path[i + 1]);
    // A single point yields no segment in the loop, so it is stored as a zero-length one.
    if (path.size() == 1)
        grid.Add (path[0], path[0]);
    double worst = 0.0;
    for (const Pt& p : points)
        worst = std::max (worst, grid.Nearest (p, searchMm));
    return worst;
}

} // namespace CorvantixTest

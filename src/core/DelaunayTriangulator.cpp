#include "core/DelaunayTriangulator.h"

#include <algorithm>
#include <cmath>

namespace Corvantix
{
namespace
{
    // Bucket counts of the cavity-edge hash, about a fifth apart; only speed depends on them.
    constexpr std::int32_t primes[] = {
        3, 7, 11, 17, 23, 29, 37, 47, 59, 71, 89, 107, 131, 163, 197, 239, 293, 353, 431, 521,
        631, 761, 919, 1103, 1327, 1597, 1931, 2333, 2801, 3371, 4049, 4861, 5839, 7013, 8419,
        10103, 12143, 14591, 17519, 21023, 25229, 30293, 36353, 43627, 52361, 62851, 75431,
        90523, 108631, 130363, 156437, 187751, 225307, 270371, 324449, 389357, 467237, 560689,
        672827, 807403, 968897, 1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899,
        4166287, 4999559, 5999471, 7199369 };

    // A stamp no round uses: rounds count up from −1.
    constexpr std::int32_t unusedStamp = -2;

    // Columns of the front index per square root of the point count, and the
    // most columns a triangle is filed in before it goes to the wide list.
    // Only speed depends on them.
    constexpr double columnsPerRootOfPoints = 0.5;
    constexpr std::int32_t maxColumnsPerTriangle = 4;
}

void DelaunayTriangulator::Triangulate (const std::vector<const DelaunayPoint*>& points,
                                        std::vector<DelaunayTriangle>& triangles, float eps)
{
    if (! Prepare (points, eps))
        return;
    if (Sweep())
        Collect (triangles);
    // The coordinates are a copy: nothing of the caller's points is kept.
    coords.clear();
}

bool DelaunayTriangulator::Prepare (const std::vector<const DelaunayPoint*>& points, float eps)
{
    epsilon = eps > 0.0f ? eps : 1.1920929e-7f;

    coords.clear();
    order.clear();
    buckets.clear();
    edges.clear();
    slots.clear();
    stamp = -1;
    edgeCount = 0;
    steps.clear();
    farFront.clear();
    wide.clear();
    columns.clear();
    highest.clear();
    removals.clear();
    triangleHead = freeHead = outputCursor = -1;
    kept = 0;
    n = 0;
    step = -1;
    nextSerial = 0;
    indexed = false;

    if (points.size() < 3)
        return false;
    for (const auto* p : points)
        if (p == nullptr)
            return false;

    n = static_cast<std::int32_t> (points.size());
    // A compact copy of x and y, then the three enclosing points (placed below):
    // the sweep reads corners at random, and one array stays in cache.
    coords.resize (static_cast<std::size_t> (n) + 3);
    for (std::int32_t i = 0; i < n; ++i)
        coords[static_cast<std::size_t> (i)] = { points[static_cast<std::size_t> (i)]->x, points[static_cast<std::size_t> (i)]->y };

    order.resize (static_cast<std::size_t> (n));
    for (std::int32_t i = 0; i < n; ++i)
        order[static_cast<std::size_t> (i)] = i;

    // By y, then x, each within epsilon, then by index. The comparison is not a
    // strict weak order near the epsilon, so a merge sort is used: it stays
    // within the array whatever the comparison answers.
    const float e = epsilon;
    std::stable_sort (order.begin(), order.end(), [this, e] (std::int32_t i, std::int32_t j)
    {
        const PlanePoint& a = Point (i);
        const PlanePoint& b = Point (j);
        const float dy = a.y - b.y;
        if (dy < -e) return true;
        if (dy > e) return false;
        const float dx = a.x - b.x;
        if (dx < -e) return true;
        if (dx > e) return false;
        return i < j;
    });
    ListSteps();

    float minX = Point (0).x, maxX = minX, minY = Point (0).y, maxY = minY;
    bool finite = true;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const PlanePoint& p = Point (i);
        finite = finite && std::isfinite (p.x) && std::isfinite (p.y);
        minX = std::min (minX, p.x);
        maxX = std::max (maxX, p.x);
        minY = std::min (minY, p.y);
        maxY = std::max (maxY, p.y);
    }
    const float midX = (minX + maxX) * 0.5f, midY = (minY + maxY) * 0.5f;
    const float d = std::max (maxX - minX, maxY - minY);
    enclosing[0].x = midX - 2.0f * d;
    enclosing[0].y = midY - d;
    enclosing[1].x = midX;
    enclosing[1].y = midY + 2.0f * d;
    enclosing[2].x = midX + 2.0f * d;
    enclosing[2].y = midY - d;
    for (std::int32_t k = 0; k < 3; ++k)
        coords[static_cast<std::size_t> (n + k)] = { enclosing[k].x, enclosing[k].y };
    PrepareFront (minX, maxX, finite);

    const std::int32_t slotCount = 4 * n + 1;
    slots.resize (static_cast<std::size_t> (slotCount));
    for (std::int32_t i = 0; i < slotCount; ++i)
    {
        Slot& s = slots[static_cast<std::size_t> (i)];
        s = Slot { -1, -1, -1, 0.0, 0.0, 0.0, -1, i - 1, i + 1 < slotCount ? i + 1 : -1, false, 0 };
    }
    freeHead = 0;

    const std::int64_t u = 3 * static_cast<std::int64_t> (slotCount) + 1;
    std::int64_t bucketCount = 0;
    for (const std::int32_t p : primes)
        if (p >= u)
        {
            bucketCount = p;
            break;
        }
    if (bucketCount == 0)
        bucketCount = u | 1;
    buckets.assign (static_cast<std::size_t> (bucketCount), Bucket { unusedStamp, -1 });
    edges.assign (static_cast<std::size_t> (bucketCount), Edge { -1, 0, 0, 0 });

    return AddTriangle (n, n + 1, n + 2);
}

void DelaunayTriangulator::ListSteps()
{
    // A point equal within epsilon to the point inserted just before it is skipped.
    float lastX = 0.0f, lastY = 0.0f;
    for (const std::int32_t q : order)
    {
        const float x = Point (q).x, y = Point (q).y;
        if (! steps.empty() && std::fabs (x - lastX) < epsilon && std::fabs (y - lastY) < epsilon)
            continue;
        steps.push_back (q);
        lastX = x;
        lastY = y;
    }
}

void DelaunayTriangulator::PrepareFront (float minX, float maxX, bool finite)
{
    // The lazy closing of column triangles needs a closing test that stays
    // true for every higher point, which holds for an epsilon up to 1 (see
    // ClosedEarlier), and finite coordinates.
    indexed = ! plainFront && finite && epsilon <= 1.0f;
    if (! indexed)
        return;

    const double width = double (maxX) - double (minX);
    const auto count = static_cast<std::int32_t> (
        std::max (1.0, std::floor (std::sqrt (double (n)) * columnsPerRootOfPoints)));
    const std::int32_t columnCount = width > 0.0 ? count : 1;
    columns.resize (static_cast<std::size_t> (columnCount));
    columnOrigin = minX;
    columnScale = width > 0.0 ? double (columnCount) / width : 0.0;

    // Level 0 holds the steps' y; level k the highest y of 2^k steps from i on.
    const auto m = static_cast<std::int32_t> (steps.size());
    std::int32_t levels = 1;
    while ((std::int64_t (1) << levels) <= m)
        ++levels;
    highest.resize (static_cast<std::size_t> (levels) * static_cast<std::size_t> (m));
    for (std::int32_t i = 0; i < m; ++i)
        highest[static_cast<std::size_t> (i)] = Point (steps[static_cast<std::size_t> (i)]).y;
    for (std::int32_t k = 1; k < levels; ++k)
    {
        const std::size_t row = static_cast<std::size_t> (k) * static_cast<std::size_t> (m);
        const std::size_t below = row - static_cast<std::size_t> (m);
        const std::int32_t half = std::int32_t (1) << (k - 1);
        for (std::int32_t i = 0; i + 2 * half <= m; ++i)
            highest[row + std::size_t (i)] = std::max (highest[below + std::size_t (i)],
                                                       highest[below + std::size_t (i + half)]);
    }
}

float DelaunayTriangulator::HighestY (std::int32_t from, std::int32_t to) const noexcept
{
    // Two blocks of 2^k steps, k the largest with 2^k ≤ the length, cover the range.
    const std::int64_t length = std::int64_t (to) - from + 1;
    std::int32_t k = 0;
    while ((std::int64_t (2) << k) <= length)
        ++k;
    const std::size_t row = static_cast<std::size_t> (k) * steps.size();
    const auto last = static_cast<std::size_t> (std::int64_t (to) + 1 - (std::int64_t (1) << k));
    return std::max (highest[row + std::size_t (from)], highest[row + last]);
}

bool DelaunayTriangulator::AddTriangle (std::int32_t i, std::int32_t j, std::int32_t k)
{
    if (freeHead < 0)
        return false;
    const std::int32_t index = freeHead;
    Slot& s = slots[static_cast<std::size_t> (index)];
    freeHead = s.next;
    if (freeHead < 0)
        return false;  // the last free slot is never used, so at most 4n are live
    slots[static_cast<std::size_t> (freeHead)].prev = -1;

    // Newest first in the triangle list.
    s.prev = -1;
    s.next = triangleHead;
    if (triangleHead >= 0)
        slots[static_cast<std::size_t> (triangleHead)].prev = index;
    triangleHead = index;

    s.serial = nextSerial++;
    s.corner0 = i;
    s.corner1 = j;
    s.corner2 = k;
    s.dropped = false;
    s.farCorners = static_cast<std::int8_t> ((i >= n) + (j >= n) + (k >= n));

    // Circumcentre relative to the first corner, which keeps the numbers small
    // for the close test; a degenerate triangle gets no finite circle.
    const PlanePoint& p1 = Point (i);
    const PlanePoint& p2 = Point (j);
    const PlanePoint& p3 = Point (k);
    const double bx = double (p2.x) - p1.x, by = double (p2.y) - p1.y;
    const double qx = double (p3.x) - p1.x, qy = double (p3.y) - p1.y;
    const double d = 2.0 * (bx * qy - by * qx);
    const double b2 = bx * bx + by * by, q2 = qx * qx + qy * qy;
    const double ux = (qy * b2 - by * q2) / d;
    const double uy = (bx * q2 - qx * b2) / d;
    s.cx = p1.x + ux;
    s.cy = p1.y + uy;
    s.r2 = ux * ux + uy * uy;
    FileTriangle (index);
    return true;
}

void DelaunayTriangulator::AddEdge (std::int32_t a, std::int32_t b)
{
    const std::uint32_t ua = static_cast<std::uint32_t> (a), ub = static_cast<std::uint32_t> (b);
    const std::uint32_t key = (a < b ? (ub ^ (ua << 8)) : (ua ^ (ub << 8))) & 0x7FFFFFFFu;
    Bucket& bucket = buckets[key % static_cast<std::uint32_t> (buckets.size())];

    if (bucket.stamp == stamp)
    {
        for (std::int32_t e = bucket.first; e >= 0; e = edges[static_cast<std::size_t> (e)].next)
        {
            Edge& edge = edges[static_cast<std::size_t> (e)];
            if ((edge.a == a && edge.b == b) || (edge.a == b && edge.b == a))
            {
                ++edge.count;
                return;
            }
        }
    }
    else
    {
        bucket.stamp = stamp;
        bucket.first = -1;
    }

    Edge& edge = edges[static_cast<std::size_t> (edgeCount)];
    edge = Edge { bucket.first, a, b, 1 };
    bucket.first = edgeCount;
    ++edgeCount;
}

void DelaunayTriangulator::RemoveTriangle (std::int32_t index)
{
    Slot& s = slots[static_cast<std::size_t> (index)];
    if (s.prev >= 0)
        slots[static_cast<std::size_t> (s.prev)].next = s.next;
    else
        triangleHead = s.next;
    if (s.next >= 0)
        slots[static_cast<std::size_t> (s.next)].prev = s.prev;

    s.serial = -1;  // its front entries go stale
    s.prev = -1;
    s.next = freeHead;
    if (freeHead >= 0)
        slots[static_cast<std::size_t> (freeHead)].prev = index;
    freeHead = index;

    AddEdge (s.corner0, s.corner1);
    AddEdge (s.corner1, s.corner2);
    AddEdge (s.corner2, s.corner0);
}

bool DelaunayTriangulator::InsideCircle (const Slot& s, double x, double y) const noexcept
{
    const PlanePoint& a = Point (s.corner0);
    const PlanePoint& b = Point (s.corner1);
    const PlanePoint& c = Point (s.corner2);
    const double ax = a.x - x, ay = a.y - y;
    const double bx = b.x - x, by = b.y - y;
    const double cx = c.x - x, cy = c.y - y;
    const double det = (ax * ax + ay * ay) * (bx * cy - cx * by)
                     - (bx * bx + by * by) * (ax * cy - cx * ay)
                     + (cx * cx + cy * cy) * (ax * by - bx * ay);
    const double orient = (double (b.x) - a.x) * (double (c.y) - a.y) - (double (b.y) - a.y) * (double (c.x) - a.x);
    if (orient == 0.0)
        return false;
    // Positive for a point inside a counter-clockwise triangle's circle.
    return orient > 0.0 ? det >= 0.0 : det <= 0.0;
}

DelaunayTriangulator::FarCircle DelaunayTriangulator::MakeFarCircle (const Slot& s) const noexcept
{
    FarCircle f { 0.0, 0.0, 0.0, 0.0, s.farCorners, false };
    if (s.farCorners == 3)
        return f;

    const std::int32_t corners[3] = { s.corner0, s.corner1, s.corner2 };
    // The enclosing points' directions from the middle of the box.
    auto direction = [this] (std::int32_t c, double& ux, double& uy)
    {
        static constexpr double dirs[3][2] = { { -2.0, -1.0 }, { 0.0, 2.0 }, { 2.0, -1.0 } };
        ux = dirs[c - n][0];
        uy = dirs[c - n][1];
    };
    const double midX = 0.5 * (double (enclosing[0].x) + double (enclosing[2].x));
    const double midY = double (enclosing[0].y) + (double (enclosing[1].y) - double (enclosing[0].y)) / 3.0;

    if (s.farCorners == 2)
    {
        std::int32_t finite = -1, e1 = -1, e2 = -1;
        for (const std::int32_t c : corners)
        {
            if (c < n)
                finite = c;
            else if (e1 < 0)
                e1 = c;
            else
                e2 = c;
        }
        double ax, ay, bx, by;
        direction (e1, ax, ay);
        direction (e2, bx, by);
        // Centre of the circle through 0, u1 and u2: c·u = |u|²/2 for both.
        const double det = ax * by - ay * bx;
        const double ra = 0.5 * (ax * ax + ay * ay), rb = 0.5 * (bx * bx + by * by);
        f.ux = (ra * by - rb * ay) / det;
        f.uy = (ax * rb - bx * ra) / det;
        f.ax = Point (finite).x;
        f.ay = Point (finite).y;
        return f;
    }

    std::int32_t ia = -1, ib = -1, far = -1;
    for (int k = 0; k < 3; ++k)
        if (corners[k] >= n)
        {
            far = corners[k];
            ia = corners[(k + 1) % 3];
            ib = corners[(k + 2) % 3];
        }
    const PlanePoint& a = Point (ia);
    const PlanePoint& b = Point (ib);
    f.ax = a.x;
    f.ay = a.y;
    f.ux = double (b.x) - double (a.x);
    f.uy = double (b.y) - double (a.y);
    double dx, dy;
    direction (far, dx, dy);
    double side = f.ux * dy - f.uy * dx;
    if (side == 0.0)
        side = f.ux * (midY - double (a.y)) - f.uy * (midX - double (a.x));
    f.positiveSide = side > 0.0;
    return f;
}

bool DelaunayTriangulator::InsideFarCircle (const FarCircle& f, double x, double y) noexcept
{
    if (f.farCorners == 3)
        return true;
    const double px = x - f.ax, py = y - f.ay;
    if (f.farCorners == 2)
        return px * f.ux + py * f.uy > 0.0;

    const double sp = f.ux * py - f.uy * px;
    if (sp == 0.0)
    {
        // On the edge's line: inside only between its ends.
        const double along = px * f.ux + py * f.uy;
        return along > 0.0 && along < f.ux * f.ux + f.uy * f.uy;
    }
    return (sp > 0.0) == f.positiveSide;
}

std::int32_t DelaunayTriangulator::Column (double x) const noexcept
{
    // Monotone in x, so a point within an x-range falls in the range's columns.
    const double u = (x - columnOrigin) * columnScale;
    const auto count = static_cast<std::int32_t> (columns.size());
    if (! (u > 0.0))
        return 0;
    if (u >= double (count))
        return count - 1;
    return static_cast<std::int32_t> (u);
}

void DelaunayTriangulator::FileTriangle (std::int32_t index)
{
    const Slot& s = slots[static_cast<std::size_t> (index)];
    if (s.farCorners != 0)
    {
        farFront.push_back ({ MakeFarCircle (s), s.serial, index });
        return;
    }
    const FrontEntry entry { s.cx, s.cy, s.r2, s.serial, index, step };
    if (! indexed)
    {
        wide.push_back (entry);
        return;
    }
    // Half the x-extent of the pre-test disc, widened past the rounding of the
    // pre-test and of cx ± h, so no point that passes the pre-test is missed.
    const double h = std::sqrt (s.r2 * 1.0001 + 1e-9) * (1.0 + 1e-6) + std::fabs (s.cx) * 1e-15;
    if (! std::isfinite (h) || ! std::isfinite (s.cx) || ! std::isfinite (s.cy))
    {
        wide.push_back (entry);
        return;
    }
    const std::int32_t first = Column (s.cx - h), last = Column (s.cx + h);
    if (last - first >= maxColumnsPerTriangle)
    {
        wide.push_back (entry);
        return;
    }
    for (std::int32_t c = first; c <= last; ++c)
        columns[static_cast<std::size_t> (c)].push_back (entry);
}

bool DelaunayTriangulator::NearCircle (double cx, double cy, double r2, double x, double y) noexcept
{
    // Clearly outside by the circumcircle (with room for its rounding) spares
    // the determinant for most of the sweep front.
    const double dx = x - cx, dy = y - cy;
    return ! (dx * dx + dy * dy > r2 * 1.0001 + 1e-9);
}

bool DelaunayTriangulator::BelowSweep (const FrontEntry& e, float y) const noexcept
{
    const double dy = double (y) - e.cy;
    return double (y) + epsilon > e.cy && dy * dy > e.r2 + epsilon;
}

bool DelaunayTriangulator::ClosedEarlier (const FrontEntry& e) const noexcept
{
    // The plain method closes a triangle at the first later step whose point
    // passes BelowSweep. That test fails for any y below cy (the squared
    // distance is then at most epsilon² ≤ epsilon) and, from cy up, both of its
    // terms grow with y: once true it stays true higher up. So some step
    // closed the triangle exactly when the highest of those steps does.
    if (e.step + 1 > step - 1)
        return false;
    return BelowSweep (e, HighestY (e.step + 1, step - 1));
}

void DelaunayTriangulator::ScanFar (float x, float y)
{
    // Unbounded circles never fall behind the sweep.
    std::size_t keep = 0;
    for (std::size_t i = 0; i < farFront.size(); ++i)
    {
        const FarEntry& e = farFront[i];
        if (InsideFarCircle (e.circle, x, y))
            removals.push_back ({ e.serial, e.slot });
        else
            farFront[keep++] = e;
    }
    farFront.resize (keep);
}

void DelaunayTriangulator::ScanWide (float x, float y)
{
    // The plain method's test of each triangle: removed when the point is in
    // its circle, else closed when the circle lies below the point.
    std::size_t keep = 0;
    for (std::size_t i = 0; i < wide.size(); ++i)
    {
        const FrontEntry& e = wide[i];
        if (NearCircle (e.cx, e.cy, e.r2, x, y) && InsideCircle (slots[static_cast<std::size_t> (e.slot)], x, y))
            removals.push_back ({ e.serial, e.slot });
        else if (! BelowSweep (e, y))
            wide[keep++] = e;
    }
    wide.resize (keep);
}

void DelaunayTriangulator::ScanColumn (std::vector<FrontEntry>& column, float x, float y)
{
    // As ScanWide, but an entry may be stale (its triangle removed through
    // another column, or closed at an earlier step), and a point never sees
    // the same triangle twice, being in one column only.
    std::size_t keep = 0;
    for (std::size_t i = 0; i < column.size(); ++i)
    {
        const FrontEntry& e = column[i];
        if (NearCircle (e.cx, e.cy, e.r2, x, y))
        {
            const Slot& s = slots[static_cast<std::size_t> (e.slot)];
            if (s.serial != e.serial)
                continue;  // removed since it was filed
            if (InsideCircle (s, x, y))
            {
                if (! ClosedEarlier (e))
                    removals.push_back ({ e.serial, e.slot });
                continue;
            }
        }
        if (BelowSweep (e, y))
            continue;  // closed now, or earlier
        column[keep++] = e;
    }
    column.resize (keep);
}

/*  Finding the cavity of a point without testing the whole front.

    The plain method walks every open triangle, oldest first: one whose circle
    holds the point is removed, else one whose circle lies below the point is
    closed for good. The indexed front reproduces that walk exactly:

    - A triangle of input points is filed in every column that the x-extent of
      its pre-test disc (NearCircle) touches; a point outside those columns
      fails the pre-test, so it could not have removed the triangle. Triangles
      whose disc spans more than a few columns, and triangles with enclosing
      corners (unbounded circles), are kept in lists that every point walks
      with the plain method's tests.
    - A point scans only its own column. A triangle removed through another
      column leaves stale entries behind; the serial stored in the entry tells
      them apart from a live triangle, or a newer one, in the same slot.
    - Closing in a column is lazy: the plain method would have closed the
      triangle at the first later step whose point passes BelowSweep, and
      ClosedEarlier answers whether such a step came before the current one.
      Entries of closed triangles are dropped as their column is scanned.
    - The removed triangles are taken in order of creation, so the cavity
      edges, the new triangles and their slots come out as with the plain walk.

    The index is used when the epsilon is at most 1 and all coordinates are
    finite, the conditions under which ClosedEarlier is exact. */
void DelaunayTriangulator::FindCavity (float x, float y)
{
    removals.clear();
    ScanFar (x, y);
    ScanWide (x, y);
    if (indexed)
        ScanColumn (columns[static_cast<std::size_t> (Column (x))], x, y);
    std::sort (removals.begin(), removals.end(),
               [] (const Removal& a, const Removal& b) { return a.serial < b.serial; });
}

bool DelaunayTriangulator::Sweep()
{
    for (step = 0; step < static_cast<std::int32_t> (steps.size()); ++step)
    {
        const std::int32_t q = steps[static_cast<std::size_t> (step)];
        FindCavity (Point (q).x, Point (q).y);
        for (const Removal& r : removals)
            RemoveTriangle (r.slot);

        for (std::int32_t e = 0; e < edgeCount; ++e)
        {
            const Edge& edge = edges[static_cast<std::size_t> (e)];
            if (edge.count == 1 && ! AddTriangle (edge.a, edge.b, q))
                return false;
        }

        ++stamp;
        edgeCount = 0;
    }

    farFront.clear();
    wide.clear();
    for (auto& column : columns)
        column.clear();
    outputCursor = -1;
    for (std::int32_t t = triangleHead; t >= 0; t = slots[static_cast<std::size_t> (t)].next)
    {
        Slot& s = slots[static_cast<std::size_t> (t)];
        s.dropped = ! (s.corner0 < n && s.corner1 < n && s.corner2 < n);
        if (! s.dropped)
            ++kept;
        outputCursor = t;
    }
    return true;
}

void DelaunayTriangulator::Collect (std::vector<DelaunayTriangle>& triangles) const
{
    triangles.reserve (triangles.size() + static_cast<std::size_t> (kept));
    for (std::int32_t t = outputCursor; t >= 0; t = slots[static_cast<std::size_t> (t)].prev)
    {
        const Slot& s = slots[static_cast<std::size_t> (t)];
        if (! s.dropped)
            triangles.push_back (DelaunayTriangle { s.corner0, s.corner1, s.corner2 });
    }
}
} // namespace Corvantix

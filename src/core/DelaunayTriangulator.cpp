/*
 * Turns a set of points into triangles by sweeping upward in y and repairing the mesh around one
 * point at a time. Prepare sorts the indices and sizes the working storage, Sweep inserts the
 * points, and Collect, which needs a successful Sweep, copies out the surviving triangles.
 * Triangles live in one slot array and are linked by index into the live, open and free lists.
 * Removing a triangle records its edges, and the edges recorded once become the bases of the new
 * triangles.
 */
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
}

void DelaunayTriangulator::Triangulate (const std::vector<const DelaunayPoint*>& points,
                                        std::vector<DelaunayTriangle>& triangles, float eps)
{
    if (! Prepare (points, eps))
        return;
    if (Sweep())
        Collect (triangles);
    // The enclosing points live in this object; drop the references to them
    // and to the caller's points, which must not be used after the call.
    refs.clear();
}

bool DelaunayTriangulator::Prepare (const std::vector<const DelaunayPoint*>& points, float eps)
{
    epsilon = eps > 0.0f ? eps : 1.1920929e-7f;

    refs.clear();
    order.clear();
    buckets.clear();
    edges.clear();
    slots.clear();
    stamp = -1;
    edgeCount = 0;
    triangleHead = openHead = openTail = freeHead = outputCursor = -1;
    kept = 0;
    n = 0;

    if (points.size() < 3)
        return false;
    // Checked before refs is filled, so a null entry ends the call with no caller pointer kept.
    for (const auto* p : points)
        if (p == nullptr)
            return false;

    n = static_cast<std::int32_t> (points.size());
    refs.assign (points.begin(), points.end());
    for (auto& e : enclosing)
        e = DelaunayPoint();
    // The enclosing points take the indices n to n + 2, so Point serves both kinds alike and a
    // corner index of n or more marks an enclosing corner.
    refs.push_back (&enclosing[0]);
    refs.push_back (&enclosing[1]);
    refs.push_back (&enclosing[2]);

    order.resize (static_cast<std::size_t> (n));
    for (std::int32_t i = 0; i < n; ++i)
        order[static_cast<std::size_t> (i)] = i;

    // By y, then x, each within epsilon, then by index. The comparison is not a
    // strict weak order near the epsilon, so a merge sort is used: it stays
    // within the array whatever the comparison answers.
    const float e = epsilon;
    std::stable_sort (order.begin(), order.end(), [this, e] (std::int32_t i, std::int32_t j)
    {
        const DelaunayPoint& a = Point (i);
        const DelaunayPoint& b = Point (j);
        const float dy = a.y - b.y;
        if (dy < -e) return true;
        if (dy > e) return false;
        const float dx = a.x - b.x;
        if (dx < -e) return true;
        if (dx > e) return false;
        return i < j;
    });

    float minX = Point (0).x, maxX = minX, minY = Point (0).y, maxY = minY;
    for (std::int32_t i = 1; i < n; ++i)
    {
        const DelaunayPoint& p = Point (i);
        minX = std::min (minX, p.x);
        maxX = std::max (maxX, p.x);
        minY = std::min (minY, p.y);
        maxY = std::max (maxY, p.y);
    }
    const float midX = (minX + maxX) * 0.5f, midY = (minY + maxY) * 0.5f;
    const float d = std::max (maxX - minX, maxY - minY);
    // A box from (0, 0) to (10, 4) gives d = 10 and the corners (−15, −8), (5, 22) and (25, −8).
    // Their offsets from the middle are d times the directions in InsideFarCircle, so the two must
    // change together.
    enclosing[0].x = midX - 2.0f * d;
    enclosing[0].y = midY - d;
    enclosing[1].x = midX;
    enclosing[1].y = midY + 2.0f * d;
    enclosing[2].x = midX + 2.0f * d;
    enclosing[2].y = midY - d;

    const std::int32_t slotCount = 4 * n + 1;
    slots.resize (static_cast<std::size_t> (slotCount));
    for (std::int32_t i = 0; i < slotCount; ++i)
    {
        Slot& s = slots[static_cast<std::size_t> (i)];
        s = Slot { -1, -1, -1, 0.0, 0.0, 0.0, i - 1, i + 1 < slotCount ? i + 1 : -1, -1, -1, false, 0 };
    }
    freeHead = 0;

    // A removed triangle records at most three edges, so 3 * slotCount + 1 entries are enough for
    // one point, and AddEdge needs no bounds check on edges. With three points there are 13 slots,
    // u is 40 and the prime 47 is taken.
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

    // Oldest first in the open list.
    s.openPrev = openTail;
    s.openNext = -1;
    if (openTail >= 0)
        slots[static_cast<std::size_t> (openTail)].openNext = index;
    else
        openHead = index;
    openTail = index;

    s.corner0 = i;
    s.corner1 = j;
    s.corner2 = k;
    s.dropped = false;
    s.farCorners = static_cast<std::int8_t> ((i >= n) + (j >= n) + (k >= n));

    // Circumcentre relative to the first corner, which keeps the numbers small
    // for the close test; a degenerate triangle gets no finite circle.
    const DelaunayPoint& p1 = Point (i);
    const DelaunayPoint& p2 = Point (j);
    const DelaunayPoint& p3 = Point (k);
    // Corners (0, 0), (0, 4) and (4, 0) give d = −32 and ux = uy = 2, so the centre is (2, 2) and
    // r2 is 8. Sweep reads this circle only when farCorners is 0.
    const double bx = double (p2.x) - p1.x, by = double (p2.y) - p1.y;
    const double qx = double (p3.x) - p1.x, qy = double (p3.y) - p1.y;
    const double d = 2.0 * (bx * qy - by * qx);
    const double b2 = bx * bx + by * by, q2 = qx * qx + qy * qy;
    const double ux = (qy * b2 - by * q2) / d;
    const double uy = (bx * q2 - qx * b2) / d;
    s.cx = p1.x + ux;
    s.cy = p1.y + uy;
    s.r2 = ux * ux + uy * uy;
    return true;
}

void DelaunayTriangulator::AddEdge (std::int32_t a, std::int32_t b)
{
    const std::uint32_t ua = static_cast<std::uint32_t> (a), ub = static_cast<std::uint32_t> (b);
    // The larger index is XORed with the smaller one shifted left by 8, so an edge gets the same
    // key in both directions: (3, 7) and (7, 3) both give 775.
    const std::uint32_t key = (a < b ? (ub ^ (ua << 8)) : (ua ^ (ub << 8))) & 0x7FFFFFFFu;
    Bucket& bucket = buckets[key % static_cast<std::uint32_t> (buckets.size())];

    // A bucket with an older stamp still points at edges of an earlier point; its chain counts as
    // empty and is restarted below.
    if (bucket.stamp == stamp)
    {
        for (std::int32_t e = bucket.first; e >= 0; e = edges[static_cast<std::size_t> (e)].next)
        {
            Edge& edge = edges[static_cast<std::size_t> (e)];
            if ((edge.a == a && edge.b == b) || (edge.a == b && edge.b == a))
            {
                // A second triangle on the same edge puts that edge inside the cavity; a count
                // above 1 keeps Sweep from building on it.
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

// Unlinks a triangle from the open list while it stays in the triangle list for the output. The
// triangle must still be open: in a closed one both links are −1, and the two else branches would
// then empty the whole list.
void DelaunayTriangulator::CloseTriangle (std::int32_t index)
{
    Slot& s = slots[static_cast<std::size_t> (index)];
    if (s.openPrev >= 0)
        slots[static_cast<std::size_t> (s.openPrev)].openNext = s.openNext;
    else
        openHead = s.openNext;
    if (s.openNext >= 0)
        slots[static_cast<std::size_t> (s.openNext)].openPrev = s.openPrev;
    else
        openTail = s.openPrev;
    s.openPrev = s.openNext = -1;
}

// Closes the triangle, returns its slot to the free list and records its edges for the cavity. The
// slot becomes the next one handed out, yet its corners stay readable here because nothing is
// added until the walk in Sweep is over.
void DelaunayTriangulator::RemoveTriangle (std::int32_t index)
{
    CloseTriangle (index);
    Slot& s = slots[static_cast<std::size_t> (index)];
    if (s.prev >= 0)
        slots[static_cast<std::size_t> (s.prev)].next = s.next;
    else
        triangleHead = s.next;
    if (s.next >= 0)
        slots[static_cast<std::size_t> (s.next)].prev = s.prev;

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
    const DelaunayPoint& a = Point (s.corner0);
    const DelaunayPoint& b = Point (s.corner1);
    const DelaunayPoint& c = Point (s.corner2);
    // Corners are taken relative to the tested point. For (0, 0), (4, 0), (0, 4) and the point (1,
    // 1), det is 96 and orient 16, so the point is inside; swapping two corners flips both signs
    // and gives the same answer.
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

bool DelaunayTriangulator::InsideFarCircle (const Slot& s, double x, double y) const noexcept
{
    if (s.farCorners == 3)
        return true;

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
        // For the directions (−2, −1) and (0, 2), det is −4, ra 2.5 and rb 2, and the centre is
        // (−1.75, 1). No two of the three directions are parallel, so det is never 0.
        const double ra = 0.5 * (ax * ax + ay * ay), rb = 0.5 * (bx * bx + by * by);
        const double cx = (ra * by - rb * ay) / det;
        const double cy = (ax * rb - bx * ra) / det;
        const DelaunayPoint& a = Point (finite);
        return (x - double (a.x)) * cx + (y - double (a.y)) * cy > 0.0;
    }

    std::int32_t ia = -1, ib = -1, far = -1;
    for (int k = 0; k < 3; ++k)
        if (corners[k] >= n)
        {
            far = corners[k];
            ia = corners[(k + 1) % 3];
            ib = corners[(k + 2) % 3];
        }
    const DelaunayPoint& a = Point (ia);
    const DelaunayPoint& b = Point (ib);
    const double ex = double (b.x) - double (a.x), ey = double (b.y) - double (a.y);
    const double px = x - double (a.x), py = y - double (a.y);
    double ux, uy;
    direction (far, ux, uy);
    // The sign tells on which side of the edge the enclosing corner lies. An edge parallel to that
    // corner's direction gives 0; the corner then lies on the same side as the box's middle, which
    // is used instead.
    double side = ex * uy - ey * ux;
    if (side == 0.0)
        side = ex * (midY - double (a.y)) - ey * (midX - double (a.x));
    const double sp = ex * py - ey * px;
    if (sp == 0.0)
    {
        // On the edge's line: inside only between its ends.
        const double along = px * ex + py * ey;
        return along > 0.0 && along < ex * ex + ey * ey;
    }
    // For the edge (0, 0) to (4, 0) and the direction (0, 2), side is 8: the point (1, 3) has sp =
    // 12 and is inside, (1, −1) has sp = −4 and is not.
    return (sp > 0.0) == (side > 0.0);
}

bool DelaunayTriangulator::Sweep()
{
    float lastX = 0.0f, lastY = 0.0f;
    bool first = true;

    for (const std::int32_t q : order)
    {
        const DelaunayPoint& p = Point (q);
        const float x = p.x, y = p.y;
        // lastX and lastY change only on insertion, so a run of close points is measured from the
        // one inserted, not from its neighbour.
        if (! first && std::fabs (x - lastX) < epsilon && std::fabs (y - lastY) < epsilon)
            continue;

        for (std::int32_t t = openHead; t >= 0;)
        {
            const Slot& s = slots[static_cast<std::size_t> (t)];
            // Read before the triangle may be closed, because CloseTriangle resets openNext.
            const std::int32_t next = s.openNext;
            if (s.farCorners != 0)
            {
                // Unbounded circles never fall behind the sweep.
                if (InsideFarCircle (s, x, y))
                    RemoveTriangle (t);
            }
            else
            {
                // The negated comparison below makes a degenerate triangle, whose circle holds NaN
                // or infinity, count as near; InsideCircle then decides from the corners.
                const double dx = double (x) - s.cx, dy = double (y) - s.cy;
                // Clearly outside by the circumcircle (with room for its rounding)
                // spares the determinant for most of the sweep front.
                const bool nearCircle = ! (dx * dx + dy * dy > s.r2 * 1.0001 + 1e-9);
                // With the centre at height 2 and r2 = 8 the circle's top is at about 4.83, so y =
                // 4.9 (dy² = 8.41) closes the triangle and y = 4.8 (7.84) does not.
                if (nearCircle && InsideCircle (s, x, y))
                    RemoveTriangle (t);
                else if (double (y) + epsilon > s.cy && dy * dy > s.r2 + epsilon)
                    CloseTriangle (t);  // the whole circle lies below the sweep
            }
            t = next;
        }

        // The new triangles are made only after the whole walk, when the edge counts are final and
        // the walk can no longer test a new triangle against its own corner.
        for (std::int32_t e = 0; e < edgeCount; ++e)
        {
            const Edge& edge = edges[static_cast<std::size_t> (e)];
            if (edge.count == 1 && ! AddTriangle (edge.a, edge.b, q))
                return false;
        }

        // One increment makes every bucket stale, so the table needs no clearing between points.
        ++stamp;
        edgeCount = 0;
        lastX = x;
        lastY = y;
        first = false;
    }

    openHead = openTail = -1;
    outputCursor = -1;
    // The list runs from newest to oldest, so the last slot visited is the oldest and becomes the
    // start for Collect.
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
    // Following prev from the oldest to the newest gives creation order however the slots were
    // reused.
    for (std::int32_t t = outputCursor; t >= 0; t = slots[static_cast<std::size_t> (t)].prev)
    {
        const Slot& s = slots[static_cast<std::size_t> (t)];
        if (! s.dropped)
            triangles.push_back (DelaunayTriangle { s.corner0, s.corner1, s.corner2 });
    }
}
} // namespace Corvantix

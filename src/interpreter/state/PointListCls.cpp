/*
 * Keeps measured points and turns them into a Z correction for moves. InterpolateZ is the core:
 * one pass picks the nearest point in each quadrant around the query, a switch fills the empty
 * corners, and the four resulting points are blended first along X, then along Y. WarpLine cuts a
 * move into pieces and calls InterpolateZ for each intermediate point and for the end. Neither
 * changes the list, so its contents must be complete before a move is warped.
 */
#include "interpreter/state/PointListCls.h"

#include "core/GeomValue.h"

#include <cmath>

POSITION PointListCls::GetPoint (int index) const
{
    if (index < 0 || index >= (int) points.size())
        return POSITION::Undefined();
    return points[(size_t) index];
}

namespace
{
    enum Corner { upperRight, upperLeft, lowerRight, lowerLeft, cornerCount };

    /** The quadrant of a point around q, or -1 for a point that takes part in
        none. A point on the vertical line through q counts to the right, one on
        the horizontal line upward. */
    int QuadrantOf (double x, double y, double qx, double qy) noexcept
    {
        // Points without a defined X or Y are dropped here, so they count towards HasEnoughPoints
        // but never become a corner.
        if (! Corvantix::GeomValue::IsDefined (x) || ! Corvantix::GeomValue::IsDefined (y))
            return -1;
        if ((x > qx && y >= qy) || (x == qx && y > qy)) return upperRight;
        if (x < qx && y >= qy) return upperLeft;
        if (x >= qx && y < qy) return lowerRight;
        if (x < qx && y < qy) return lowerLeft;
        // Reached by a point exactly on q, which InterpolateZ has already answered, and when a
        // coordinate is NaN, since every comparison then fails.
        return -1;
    }
}

bool PointListCls::InterpolateZ (const VECTOR& query, double& z) const noexcept
{
    z = 0.0;
    if (! HasEnoughPoints())
        return false;

    const double qx = query.x, qy = query.y;

    // Index of the nearest point of each quadrant and its distance.
    int nearest[cornerCount] = { -1, -1, -1, -1 };
    double distance[cornerCount] = { 0.0, 0.0, 0.0, 0.0 };

    for (size_t i = 0; i < points.size(); ++i)
    {
        const double x = points[i].Get (0), y = points[i].Get (1);
        // A query exactly on a measured point takes that point's Z at once. This must come before
        // QuadrantOf, which gives such a point no quadrant. Of several points at the same XY, the
        // first one added answers.
        if (x == qx && y == qy)
        {
            z = points[i].Get (2);
            return true;
        }

        const int q = QuadrantOf (x, y, qx, qy);
        if (q < 0)
            continue;

        const double d = VECTOR (x, y, 0.0).DistanceXY (VECTOR (qx, qy, 0.0));
        if (nearest[q] < 0 || d <= distance[q])   // of equally near points the later one wins
        {
            nearest[q] = (int) i;
            distance[q] = d;
        }
    }

    // The switch below must replace every -1 in corner, because the values are then used as
    // indices into points.
    const bool has[cornerCount] = { nearest[upperRight] >= 0, nearest[upperLeft] >= 0,
                                    nearest[lowerRight] >= 0, nearest[lowerLeft] >= 0 };
    const int occupied = (int) has[0] + (int) has[1] + (int) has[2] + (int) has[3];

    int corner[cornerCount] = { nearest[0], nearest[1], nearest[2], nearest[3] };

    // The two neighbours of each corner: the one on the same side (above or
    // below it) and the one on the same row (beside it).
    static constexpr int sameSide[cornerCount] = { lowerRight, lowerLeft, upperRight, upperLeft };
    static constexpr int sameRow[cornerCount]  = { upperLeft, upperRight, lowerLeft, lowerRight };

    switch (occupied)
    {
        case 4:
            break;

        case 3:
            for (int c = 0; c < cornerCount; ++c)
                if (! has[c])
                {
                    // Only one corner is empty here, so both of its neighbours are occupied. The
                    // one nearer to the query is copied; on a tie it is the one above or below.
                    // With the upper right empty, lower right at distance 5 and upper left at 3,
                    // the upper left is copied.
                    const int side = sameSide[c], row = sameRow[c];
                    corner[c] = distance[row] < distance[side] ? nearest[row] : nearest[side];
                }
            break;

        case 2:
            if ((has[upperLeft] && has[lowerRight]) || (has[upperRight] && has[lowerLeft]))
                return false;

            // Side by side: each empty corner copies its neighbour across the empty side.
            for (int c = 0; c < cornerCount; ++c)
                if (! has[c])
                    corner[c] = has[sameSide[c]] ? nearest[sameSide[c]] : nearest[sameRow[c]];
            // With only the two left quadrants occupied, each right corner equals its left one, so
            // the correction is constant in X and still varies in Y.
            break;

        case 1:
            for (int c = 0; c < cornerCount; ++c)
                if (has[c])
                    corner[0] = corner[1] = corner[2] = corner[3] = nearest[c];
            // One occupied quadrant makes all four corners the same point, and the result is that
            // point's Z.
            break;

        default:
            return false;
    }

    const POSITION& ur = points[(size_t) corner[upperRight]];
    const POSITION& ul = points[(size_t) corner[upperLeft]];
    const POSITION& lr = points[(size_t) corner[lowerRight]];
    const POSITION& ll = points[(size_t) corner[lowerLeft]];

    auto alongX = [qx] (const POSITION& left, const POSITION& right)
    {
        const double lx = left.Get (0), rx = right.Get (0);
        // Copied corners can give left and right the same X; the mean then avoids a division by
        // zero.
        if (rx != lx)
            return left.Get (2) + (qx - lx) * (right.Get (2) - left.Get (2)) / (rx - lx);
        return (left.Get (2) + right.Get (2)) * 0.5;
    };

    const double zLow = alongX (ll, lr);
    const double zUp = alongX (ul, ur);
    const double yLow = (ll.Get (1) + lr.Get (1)) * 0.5;
    const double yUp = (ul.Get (1) + ur.Get (1)) * 0.5;

    // The corners need not form a rectangle, so each row's height is the mean Y of its two points.
    // With Z 0 and 1 at (0, 0) and (10, 0), Z 2 and 3 at (0, 10) and (10, 10), and the query at
    // (5, 2.5), zLow is 0.5, zUp is 2.5 and z is 1.0.
    z = yUp != yLow ? zLow + (qy - yLow) * (zUp - zLow) / (yUp - yLow)
                    : (zLow + zUp) * 0.5;
    return true;
}

void PointListCls::WarpLine (std::vector<POSITION>& out, const POSITION& start, const POSITION& end,
                             double segmentLength, bool subdivide, double& endZ) const
{
    endZ = 0.0;

    // Written as a negated comparison so that a NaN segment length also ends here.
    if (! HasEnoughPoints() || ! (segmentLength > 0.0))
    {
        out.push_back (end);
        return;
    }

    if (subdivide && start.IsDefined())
    {
        const double dx = end.Get (0) - start.Get (0);
        const double dy = end.Get (1) - start.Get (1);
        const double length = std::sqrt (dx * dx + dy * dy);
        // Rounded to the nearest count: length 10 with segments of 4 gives 2.5, so 3 pieces and
        // two intermediate points; length 14 with segments of 10 gives 1 and no cut.
        double pieces = std::round (length / segmentLength);

        if (std::isfinite (pieces) && pieces > 1.0 && segmentLength < length)
        {
            // The cap comes before the cast, because converting a double beyond the int range is
            // undefined.
            if (pieces > maxSegments)
                pieces = maxSegments;

            const int n = (int) pieces;
            const POSITION delta = end - start;
            for (int i = 1; i < n; ++i)
            {
                // All axes advance in proportion, and each point is computed from start, so
                // rounding does not add up. The correction is added to this straight line, so
                // start and end must be given without one.
                POSITION p = start + delta * ((double) i / n);
                double dz = 0.0;
                if (InterpolateZ (p.GetXYZ(), dz))
                {
                    p[2] += dz;
                    out.push_back (p);
                }
            }
        }
    }

    POSITION last (end);
    if (InterpolateZ (end.GetXYZ(), endZ))
        last[2] += endZ;
    out.push_back (last);
}

#pragma once

#include "core/Position.h"
#include "core/Vector.h"

#include <vector>

/** The measured points of the warp correction, and the correction itself.

    The operator measures the height of a work surface that is not flat at a
    number of XY points; every move then gets a Z correction interpolated from
    those points at its XY position. The list keeps the points in the order they
    were added; of each point X, Y and Z are used and the other axes carried
    along. Lengths are millimetres.

    Interpolation takes the nearest point in each of the four quadrants around
    the query, completes missing corners from their neighbours and interpolates
    bilinearly; outside the measured area the nearest row or column continues,
    without clamping. One interpolation is one pass over the points and
    allocates nothing. */
class PointListCls
{
public:
    PointListCls() = default;
    ~PointListCls() = default;

    PointListCls (const PointListCls&) = default;
    PointListCls& operator= (const PointListCls&) = default;

    void Clear() { points.clear(); }
    void Add (const POSITION& p) { points.push_back (p); }
    void CopyFrom (const PointListCls& other) { points = other.points; }

    int GetCount() const noexcept { return (int) points.size(); }
    /** At least 3 points: enough for a correction. */
    bool HasEnoughPoints() const noexcept { return points.size() >= 3; }

    /** A copy of the point at index; an index out of range gives all nine axes undefined. */
    POSITION GetPoint (int index) const;

    /** The Z correction at the query's X and Y. False, with z 0, for fewer than
        3 points, for occupied quadrants that lie only diagonally opposite, and
        when no point has a defined X and Y. */
    bool InterpolateZ (const VECTOR& query, double& z) const noexcept;

    /** Appends to out the points a straight move from start to end must visit
        after start, each raised by the correction at its XY. A feed move
        (subdivide set) with a defined start is cut into pieces of about
        segmentLength in XY; a point where the interpolation fails is left out.
        The end is always appended last, raised by endZ, the correction at the
        end (0 when the interpolation there fails, or with fewer than 3 points or
        a segment length that is not above 0, when the end is appended as it is). */
    void WarpLine (std::vector<POSITION>& out, const POSITION& start, const POSITION& end,
                   double segmentLength, bool subdivide, double& endZ) const;

    /** Most pieces one move is cut into, so that a tiny segment length over a
        long move cannot exhaust memory. */
    static constexpr int maxSegments = 100000;

private:
    std::vector<POSITION> points;
};

#pragma once

#include "core/Position.h"
#include "core/Vector.h"

#include <cstdint>

namespace Corvantix
{
/** One vertex of a polyline: the end of the segment that runs from the
    previous vertex to this one, with the full nine-axis end position.

    A segment is straight (direction 0) or a circular arc in the XY plane about
    centre, counter-clockwise (+1) or clockwise (−1) seen from +Z; its radius
    is the XY distance from end to centre. The centre and direction of a
    polyline's first vertex describe no segment and are ignored. tag is a spare
    value that copies carry and equality compares. The interpreter's shape
    capture also records arcs in the YZ and ZX planes: plane says which (0 XY,
    1 YZ, 2 ZX; the arc turns as seen from +X or +Y); the polyline operations
    treat every vertex as XY. Lengths in millimetres (or the drawing's units),
    angles in radians.

    A plain value held by the polyline in one array: an import of a large
    drawing holds millions of them, so it has no virtual functions and its
    small fields share one word after the end and the centre. */
class Vertex
{
public:
    /** All axes and the centre undefined, straight, tag 0. */
    Vertex() noexcept;
    Vertex (const Vertex&) noexcept = default;
    /** A copy; with copyTag false the copy's tag is 0. */
    Vertex (const Vertex& other, bool copyTag) noexcept;
    /** Straight vertex at the position. */
    explicit Vertex (const POSITION& endPosition) noexcept;
    /** Straight vertex at X, Y, Z of the vector; A to W undefined. */
    explicit Vertex (const VECTOR& endXYZ) noexcept;
    /** Straight vertex at x, y, z (any may be undefined); A to W undefined. */
    Vertex (double x, double y, double z) noexcept;
    Vertex (const POSITION& endPosition, const VECTOR& arcCentre, int arcDirection) noexcept;
    /** Vertex at X, Y, Z of the first vector (A to W undefined). */
    Vertex (const VECTOR& endXYZ, const VECTOR& arcCentre, int arcDirection) noexcept;
    Vertex (const VECTOR& endXYZ, const VECTOR& arcCentre, int arcDirection, int tagValue) noexcept;
    Vertex& operator= (const Vertex&) noexcept = default;

    /** Equal ends (POSITION::IsEqual, 1e-9), centres within 1e-9 per component
        (components undefined in both skipped), same direction and tag. */
    bool operator== (const Vertex& other) const noexcept;
    bool operator!= (const Vertex& other) const noexcept { return ! (*this == other); }

    bool IsArc() const noexcept { return direction != 0; }
    /** 0 for a straight segment, else the XY distance from end to centre. */
    double Radius() const noexcept;

    POSITION end;
    VECTOR centre;
    int tag = 0;
    /** 0 straight, +1 counter-clockwise, −1 clockwise. */
    std::int8_t direction = 0;
    std::int8_t plane = 0;
};

static_assert (sizeof (Vertex) == sizeof (POSITION) + sizeof (VECTOR) + 8, "a vertex is its fields and nothing else");
} // namespace Corvantix

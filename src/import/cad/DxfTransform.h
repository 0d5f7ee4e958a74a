#pragma once

#include "core/Vector.h"

namespace Corvantix
{
class Poly;
}

/** An affine map of drawing space (a 3 × 3 matrix and a translation) as the
    DXF importer places geometry with it: the object coordinate system of an
    entity with an extrusion direction, and the placement of a block by an
    INSERT (base point, scale, rotation, insertion point, and the inserting
    entity's own coordinate system), composed for nested blocks.

    Applied to a polyline it keeps arcs as arcs where it can: when it maps
    the XY plane onto itself and is a similarity there (uniform scale,
    rotation, mirror), arc centres move with the ends and a mirror reverses
    the arc direction. Any other map (non-uniform scale, a tilted plane)
    first replaces the arcs by chords within the tolerance. */
struct DxfTransform
{
    double m[3][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
    VECTOR t { 0.0, 0.0, 0.0 };

    static DxfTransform Identity() { return {}; }
    static DxfTransform Translation (double x, double y, double z);
    static DxfTransform Scaling (double sx, double sy, double sz);
    /** Counter-clockwise about the Z axis, radians. */
    static DxfTransform RotationZ (double angle);
    /** From an entity's object coordinate system to the world (the DXF
        arbitrary axis algorithm); a direction of zero length or not finite
        counts as +Z. */
    static DxfTransform FromExtrusion (double nx, double ny, double nz);

    /** This map after other: (this * other)(p) = this (other (p)). */
    DxfTransform operator* (const DxfTransform& other) const;

    VECTOR Apply (const VECTOR& p) const noexcept;
    bool IsIdentity() const noexcept;
    /** Keeps the XY plane and is a similarity in it (uniform scale, rotation,
        mirror): arcs stay arcs. */
    bool KeepsArcs() const noexcept;
    /** The determinant of the XY part is negative: arc directions turn. */
    bool MirrorsXY() const noexcept;

    /** Applies the map to every vertex (and arc centre); arcs become chords
        within tolerance first when the map cannot keep them. */
    void ApplyTo (Corvantix::Poly& poly, double tolerance) const;
};

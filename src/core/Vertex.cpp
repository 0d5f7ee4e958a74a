/*
 * Builds polyline vertices and compares and measures them. The coordinate constructors start from
 * an undefined position and then set X, Y and Z, so the other axes stay undefined. Radius depends
 * on direction, which decides whether the centre has a meaning.
 */
#include "core/Vertex.h"

#include <cmath>

namespace Corvantix
{
Vertex::Vertex() noexcept
    : end (POSITION::Undefined()), centre (VECTOR::Undefined())
{
}

Vertex::Vertex (const Vertex& other, bool copyTag) noexcept
    : Vertex (other)
{
    // The delegated copy has already taken the tag, so it is reset here.
    if (! copyTag)
        tag = 0;
}

Vertex::Vertex (const POSITION& endPosition) noexcept
    : end (endPosition), centre (VECTOR::Undefined())
{
}

Vertex::Vertex (const VECTOR& endXYZ) noexcept
    : Vertex (endXYZ.x, endXYZ.y, endXYZ.z)
{
}

Vertex::Vertex (double x, double y, double z) noexcept
    : end (POSITION::Undefined()), centre (VECTOR::Undefined())
{
    end.Set (x, y, z);
}

Vertex::Vertex (const POSITION& endPosition, const VECTOR& arcCentre, int arcDirection) noexcept
    : end (endPosition), centre (arcCentre), direction (static_cast<std::int8_t> (arcDirection))
{
}

Vertex::Vertex (const VECTOR& endXYZ, const VECTOR& arcCentre, int arcDirection) noexcept
    : Vertex (endXYZ, arcCentre, arcDirection, 0)
{
}

Vertex::Vertex (const VECTOR& endXYZ, const VECTOR& arcCentre, int arcDirection, int tagValue) noexcept
    : end (POSITION::Undefined()), centre (arcCentre), tag (tagValue), direction (static_cast<std::int8_t> (arcDirection))
{
    end.Set (endXYZ.x, endXYZ.y, endXYZ.z);
}

bool Vertex::operator== (const Vertex& other) const noexcept
{
    // Only the end and the centre are compared with a tolerance; plane counts too.
    return end.IsEqual (other.end) && centre.IsEqual (other.centre, POSITION::Epsilon())
           && direction == other.direction && tag == other.tag
           && plane == other.plane;
}

double Vertex::Radius() const noexcept
{
    // Tested first because a straight vertex usually has an undefined centre.
    if (direction == 0)
        return 0.0;
    // End (3, 4) about centre (0, 0) gives 5.
    return std::hypot (end[0] - centre.x, end[1] - centre.y);
}
} // namespace Corvantix

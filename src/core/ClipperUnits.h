#pragma once

#include <polyclipping/clipper.hpp>

#include <cstdint>

/*  The mapping between drawing coordinates (doubles, millimetres or inches as
    drawn) and the integer coordinates of the polygon-clipping library: one
    drawing unit is 1,000,000 clipping units, so the resolution is a millionth
    of a unit. Conversions truncate toward zero; they do not round.

    Also the thinning of clipping result paths, which drops the dense points
    that offsetting leaves on arcs.
*/
namespace Corvantix
{
/** value × 1e6, truncated toward zero (0.0000019 gives 1, −0.0000019 gives −1). */
ClipperLib::cInt ToClipperUnits (double value) noexcept;
/** value / 1e6. */
double FromClipperUnits (ClipperLib::cInt value) noexcept;

/** Removes inner points of the path: from an anchor (the first point), the
    distances of following points from the anchor are summed, and a point stays
    (and becomes the anchor) once the sum exceeds minStep; the others go. The
    first and last point always stay. minStep is in clipping units. Note that
    the sum adds distances from one anchor, not path lengths, so kept points
    can lie closer together than minStep. */
void ThinPath (ClipperLib::Path& path, std::int32_t minStep);
/** ThinPath on every path in order. */
void ThinPaths (ClipperLib::Paths& paths, std::int32_t minStep);
} // namespace Corvantix

#pragma once

#include <polyclipping/clipper.hpp>

namespace Corvantix
{
/** The nesting step of the shape processing: every closed path that lies
    inside an odd number of the other closed paths is reversed and moved to
    holes (appended in order); the others stay in closed, in order. A path is
    inside another when all its points are inside or on it (an empty path is
    inside every other). With usePrefilter, paths whose bounding box is not
    within the other's are skipped before the point test; the result is the
    same as without, only faster. */
void SplitByNestingDepth (ClipperLib::Paths& closed, ClipperLib::Paths& holes, bool usePrefilter);
}

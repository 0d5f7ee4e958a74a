#pragma once

#include "core/Position.h"
#include "core/Vector.h"

namespace Corvantix
{
/** Walks an arc or helix of nine-axis positions in equal angle steps so that
    no chord strays from the true curve by more than a tolerance; the
    interpreter uses it to draw arcs in the preview and to send circular moves
    as short linear moves.

    A plain record owned by the caller (usually on the stack): Init once, then
    Next until it answers 1. X, Y, Z turn about the unit axis through the
    centre and move along the helix vector in proportion to the angle; A to W
    move linearly from the start to the end. The last point is the end
    position exactly. Angles in radians, lengths in millimetres. */
struct ArcSegmenter
{
    /** Most steps one arc is cut into, so that a tolerance tiny against the
        radius (or 0) cannot make the caller loop for ever. */
    static constexpr int maxSteps = 1000000;

    POSITION endPosition;
    double startOffset[3] = {};  // start X Y Z minus the centre
    double startRest[6] = {};    // start A B C U V W
    double centre[3] = {};
    double helixRate[3] = {};    // helix displacement per radian
    double restRate[6] = {};     // change of A B C U V W per radian
    double axis[3] = {};         // unit rotation axis
    double sign = 1.0;           // +1 for a sweep of 0 or more, −1 for a negative sweep
    double sweep = 0.0;          // magnitude of the sweep
    double angle = 0.0;          // angle covered so far
    double stepAngle = 0.0;
    int step = 0;
    int steps = 0;

    /** Prepares the walk and returns the number of steps: ceil(|sweep| /
        acos(1 − tolerance / radius)) when the radius is above the tolerance,
        else 0 (one step straight to the end; also for a zero sweep). sweep is
        signed, positive counter-clockwise about the axis; helix is the
        displacement spread over the whole sweep. */
    int Init (const POSITION& start, const POSITION& end, const VECTOR& arcCentre, double signedSweep,
              double radius, double tolerance, const VECTOR& helix, const VECTOR& unitAxis) noexcept;

    /** The next point into out: 0 for an intermediate point, 1 for the end position. */
    int Next (POSITION& out) noexcept;
};
} // namespace Corvantix

#pragma once

#include "motioncmd/MotionCmd.h"
#include "motion/kinematics/KinematicsBase.h"

/** Checks, before a move runs, that the machine can follow its whole programmed
    path: points along the line or arc, at most checkSpacing apart (and at most
    maxArcStep radians apart on an arc), and its end point must all map to
    finite motor positions through the kinematics. A workspace that is not
    convex (a rotary delta's) can be left between two reachable points, so the
    end points alone would not do.

    The spacing bounds what can slip through: a region of the path shorter than
    the spacing between two reachable check points. On very long moves the
    number of points is capped, and the spacing grows with the length. Pure
    functions; any thread. */
class KinematicsPathCheck
{
public:
    /** Largest distance between two check points (mm or degrees, the longest axis group). */
    static constexpr double checkSpacing = 0.5;
    /** Largest turn between two check points of an arc (radians, about 2°). */
    static constexpr double maxArcStep = 0.035;
    /** Most check points of one move. */
    static constexpr int maxPoints = 20000;

    /** True when every check point of the move (types 3, 4 and 5) is reachable;
        records of other types pass. On failure failedAt (when not null) holds
        the end point when that cannot be reached, else the first point along
        the path that cannot. */
    static bool IsReachable (const KinematicsBase& kinematics, const MotionCmd::Data& record, double* failedAt = nullptr);

    /** The point at fraction f (0 … 1) of the move's programmed path. */
    static void PointAt (const MotionCmd::Data& record, double f, double out[KinematicsBase::axisCount]) noexcept;

    /** Number of check intervals for the move. */
    static int IntervalCount (const MotionCmd::Data& record) noexcept;
};

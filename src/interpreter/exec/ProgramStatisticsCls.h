#pragma once

#include "core/Position.h"

#include <cstdint>

namespace MotionCmd
{
class Data;
}

namespace Interpreter
{

struct RunSettings;

/** The totals of a whole-program simulation: path length, two run-time
    estimates, the extents of all, feed, cutting and rapid moves, and the range of
    programmed feeds and spindle speeds.

    The simulation loop hands every completed move record to Add; the feed and
    spindle setters report their values to AddFeed and AddSpindle. The run-time
    estimate with acceleration plans every move alone: accelerate from the
    junction speed of a blended corner to the feed, cruise, decelerate; the
    estimate with blending counts a blended move at full feed. Lengths are
    millimetres (degrees on A B C), times seconds, feeds mm/min. */
class ProgramStatisticsCls
{
public:
    /** The machine limits and path mode the time estimate uses. */
    struct Limits
    {
        double maxAcceleration = 0.0;       ///< path, mm/s²
        double maxDeceleration = 0.0;
        double motorAcceleration[9] = {};   ///< per axis, 0 or below: no limit of its own
        double motorDeceleration[9] = {};
        bool exactStop = true;              ///< G61; false: G64 blending
        double blendTolerance = 0.0;        ///< mm, the P of G64
    };

    ProgramStatisticsCls() { Reset(); }

    /** Back to the state of a run that has not begun. */
    void Reset();

    /** Adds one completed record; records other than moves and probing moves
        change nothing. */
    void Add (const MotionCmd::Data& record, const Limits& limits);
    /** As Add with limits, read from the run's settings, for a caller adding
        every record of a run: the limits per axis group are worked out at the
        run's first move, so the settings stay as they are until Reset. */
    void Add (const MotionCmd::Data& record, const RunSettings& settings, bool exactStop, double blendTolerance);

    /** At the end of a run: extents and feed or spindle ranges that nothing
        reached become undefined (NaN), and all of them after a failed run, so a
        reader never takes the start values for a result. */
    void Complete (bool failed);

    void AddFeed (double feedPerMinute);
    void AddSpindle (double rpm);

    /** The time one straight piece of length d takes at feed v (units/s),
        starting and ending at junction speed m, with acceleration a and
        deceleration r (trapezoid or triangle). Without positive limits d / v. */
    static double MoveTime (double d, double v, double m, double a, double r);

    struct Extent
    {
        POSITION min;
        POSITION max;
        void Reset() { min.SetHighest(); max.SetLowest(); }
        /** True when some axis has received a value. */
        bool IsSet() const;
    };

    double pathLength;          ///< mm, largest group length of each move summed
    double timeAccel;           ///< seconds, with acceleration
    double timeBlend;           ///< seconds, with blending
    Extent all;                 ///< every move's end points
    Extent feed;                ///< lines and arcs
    Extent cutting;             ///< lines and arcs with motion in X, Y, U or V
    Extent rapid;               ///< traverse moves
    double feedMin, feedMax;    ///< programmed feeds, mm/min
    double spindleMin, spindleMax;

private:
    /** The acceleration and deceleration a move plans with, for each axis
        group and each set of the group's axes that the move names (bit i: the
        group's axis i): the path limits, lowered by the positive motor limits
        of the named axes. */
    struct PerGroupLimits
    {
        double acceleration[3][8];
        double deceleration[3][8];
    };

    /** The limits as Limits holds them, the motor limits wherever they are
        kept, and those limits per group when they have been worked out. */
    struct LimitValues
    {
        double maxAcceleration;
        double maxDeceleration;
        const double* motorAcceleration;    ///< nine values
        const double* motorDeceleration;
        bool exactStop;
        double blendTolerance;
        const PerGroupLimits* perGroup;     ///< null: from the values above, move by move
    };

    void addMove (const MotionCmd::Data& record, const LimitValues& limits);
    static void groupLimits (const LimitValues& limits, int group, unsigned groupNamed, double& a, double& r);
    void workOutRunLimits (const RunSettings& settings);

    /** The run's limits per group, worked out at its first move: a run's
        settings stay as they are while it runs (its options are given before
        it begins), and Reset begins the next. */
    PerGroupLimits runLimits;
    const RunSettings* runLimitsFrom;   ///< the settings runLimits hold; null after Reset

    POSITION previous;          ///< end of the last move on its named axes
    unsigned previousNamed;     ///< bit i set once a move has named axis i; elsewhere previous is undefined
    int32_t previousType;       ///< 0 before the first move
};

} // namespace Interpreter

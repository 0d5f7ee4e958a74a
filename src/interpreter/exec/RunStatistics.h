#pragma once

#include "core/Position.h"

#include <cstdint>
#include <limits>

namespace Interpreter
{

/** What a run without a machine learns about its program: path length, the two
    time estimates, the extents of its moves and the range of programmed feeds
    and spindle speeds. Block execution fills it record by record; the program
    object reads it after a load. Lengths mm, times seconds, feeds mm/min. */
struct RunStatistics
{
    double pathLength = 0.0;
    double timeWithAcceleration = 0.0;
    double timeWithBlending = 0.0;

    // Extent pairs: all moves, feed moves (lines and arcs), cutting moves, rapid moves.
    POSITION minAll, maxAll, minFeed, maxFeed, minCut, maxCut, minRapid, maxRapid;

    POSITION previousPoint;
    int32_t previousType = 0;

    double minFeedRate = std::numeric_limits<double>::quiet_NaN();
    double maxFeedRate = std::numeric_limits<double>::quiet_NaN();
    double minSpindle = std::numeric_limits<double>::quiet_NaN();
    double maxSpindle = std::numeric_limits<double>::quiet_NaN();

    /** Back to the start of a run: no length or time, extents at highest/lowest. */
    void Reset()
    {
        constexpr double big = std::numeric_limits<double>::max();
        pathLength = timeWithAcceleration = timeWithBlending = 0.0;
        POSITION* mins[] = { &minAll, &minFeed, &minCut, &minRapid };
        POSITION* maxs[] = { &maxAll, &maxFeed, &maxCut, &maxRapid };
        for (POSITION* p : mins)
            for (int i = 0; i < POSITION::numAxes; ++i)
                (*p)[i] = big;
        for (POSITION* p : maxs)
            for (int i = 0; i < POSITION::numAxes; ++i)
                (*p)[i] = -big;
        previousPoint.SetZero();
        previousType = 0;
        minFeedRate = maxFeedRate = minSpindle = maxSpindle = std::numeric_limits<double>::quiet_NaN();
    }

    /** Extents never reached become undefined; after an error all of them. */
    void Complete (bool failed)
    {
        constexpr double big = std::numeric_limits<double>::max();
        POSITION* all[] = { &minAll, &maxAll, &minFeed, &maxFeed, &minCut, &maxCut, &minRapid, &maxRapid };
        for (POSITION* p : all)
            for (int i = 0; i < POSITION::numAxes; ++i)
                if (failed || (*p)[i] == big || (*p)[i] == -big)
                    (*p)[i] = std::numeric_limits<double>::quiet_NaN();
    }

    /** Widens the feed or spindle range by a programmed value. */
    static void Widen (double& low, double& high, double value)
    {
        if (! (value == value))
            return;
        if (! (low <= value))
            low = value;
        if (! (high >= value))
            high = value;
    }
};

} // namespace Interpreter

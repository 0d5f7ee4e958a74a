#pragma once

#include "core/Vector.h"

#include <functional>
#include <vector>

namespace Corvantix
{
/** The greedy nearest-neighbour order of polylines that PolyList::SortShapes
    cuts them in: from the origin, again and again the polyline whose start
    (or, when allowReverse, whose end) lies nearest to where the previous one
    ended, by VECTOR::DistanceDefined; a strictly smaller distance wins, so
    ties keep the list order, and a polyline is reversed only when its end is
    strictly nearer than its start.

    The result is exactly that of comparing every remaining polyline at every
    step, found in about n log n time: the ends with finite X and Y stand in a
    k-d tree over X and Y whose subtrees count the ends not yet taken, and a
    subtree is passed over only when its box lies strictly farther in X and Y
    than the best distance found (the distance over X, Y and Z is never
    smaller than that over X and Y). Ends without a finite X or Y are compared
    at every step. One entry per polyline: first and last are its end points.

    shouldStop, when given, is asked every nearestOrderStopCheckSteps steps; once it
    answers true the polylines not yet ordered follow in their list order,
    unreversed, so that the result still holds every polyline once. */
struct NearestOrderStep
{
    int index;
    bool reversed;
};

constexpr int nearestOrderStopCheckSteps = 4096;

std::vector<NearestOrderStep> NearestNeighbourOrder (const std::vector<VECTOR>& first, const std::vector<VECTOR>& last,
                                                     bool allowReverse, const std::function<bool()>& shouldStop = {});
}

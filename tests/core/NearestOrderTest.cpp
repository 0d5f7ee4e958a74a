/*
 * Checks a greedy order of polylines, each given by its two ends, against a plain reference that
 * scans every remaining polyline at each step. The reference starts at the origin and goes on from
 * the far end of the polyline just chosen, so one different choice early shifts the steps after
 * it. The random test therefore compares index and direction step by step, and the second test
 * compares a search ended by its callback with one that runs through.
 */
#include "core/NearestOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using Corvantix::NearestOrderStep;

namespace
{
/** The order by comparing every remaining polyline at every step. */
std::vector<NearestOrderStep> BruteForce (const std::vector<VECTOR>& first, const std::vector<VECTOR>& last, bool allowReverse)
{
    std::vector<bool> taken (first.size(), false);
    std::vector<NearestOrderStep> steps;
    VECTOR current (0.0, 0.0, 0.0);
    for (size_t k = 0; k < first.size(); ++k)
    {
        int best = -1;
        bool bestReversed = false;
        double bestDistance = 0.0;
        for (size_t i = 0; i < first.size(); ++i)
        {
            if (taken[i])
                continue;
            double d = current.DistanceDefined (first[i]);
            bool reversed = false;
            // The strict comparison keeps the forward direction when both ends are equally near,
            // as with a closed polyline, and the tested search has to settle that tie alike.
            if (allowReverse && current.DistanceDefined (last[i]) < d)
            {
                d = current.DistanceDefined (last[i]);
                reversed = true;
            }
            // The first free polyline is taken whatever its distance, so best is a valid index
            // after the loop. Later ones must be strictly nearer, which leaves a tie to the lowest
            // index.
            if (best < 0 || d < bestDistance)
            {
                best = (int) i;
                bestDistance = d;
                bestReversed = reversed;
            }
        }
        taken[(size_t) best] = true;
        steps.push_back ({ best, bestReversed });
        // A reversed polyline is left at its first point, so the next distances are measured from
        // there.
        current = bestReversed ? first[(size_t) best] : last[(size_t) best];
    }
    return steps;
}
}

TEST (NearestOrder, SameOrderAsComparingEveryPolyline)
{
    std::mt19937 rng (11);
    const double undefined = std::nan ("");
    for (int round = 0; round < 60; ++round)
    {
        const int n = 1 + (int) (rng() % 400);
        // Coarse grids give many equal distances; some ends lack a height or an X.
        const double grid = round % 3 == 0 ? 1.0 : 0.001;
        std::uniform_int_distribution<int> cell (-20, 20);
        std::vector<VECTOR> first, last;
        for (int i = 0; i < n; ++i)
        {
            const auto point = [&] ()
            {
                VECTOR v (cell (rng) * grid, cell (rng) * grid, (rng() % 4 == 0) ? undefined : cell (rng) * grid);
                if (round % 5 == 4 && rng() % 50 == 0)
                    v.x = undefined;
                return v;
            };
            first.push_back (point());
            // About one polyline in seven gets equal ends, which forces the tie between its two
            // directions.
            last.push_back (rng() % 7 == 0 ? first.back() : point());
        }
        for (bool reverse : { false, true })
        {
            const auto fast = Corvantix::NearestNeighbourOrder (first, last, reverse);
            const auto slow = BruteForce (first, last, reverse);
            ASSERT_EQ (fast.size(), slow.size());
            for (size_t k = 0; k < fast.size(); ++k)
            {
                ASSERT_EQ (fast[k].index, slow[k].index) << "round " << round << " step " << k;
                ASSERT_EQ (fast[k].reversed, slow[k].reversed) << "round " << round << " step " << k;
            }
        }
    }
}

// A stop request ends the search: the order found so far is kept and the
// rest follows in list order, so every polyline is still there once.
TEST (NearestOrder, AStopRequestKeepsEveryPolylineOnce)
{
    const int n = 3 * Corvantix::nearestOrderStopCheckSteps;
    std::mt19937 random (7);
    std::uniform_real_distribution<double> coordinate (0.0, 100.0);
    std::vector<VECTOR> first, last;
    for (int i = 0; i < n; ++i)
    {
        first.push_back (VECTOR (coordinate (random), coordinate (random), 0.0));
        last.push_back (VECTOR (coordinate (random), coordinate (random), 0.0));
    }
    int asked = 0;
    const auto steps = Corvantix::NearestNeighbourOrder (first, last, true, [&asked] { return ++asked == 2; });
    EXPECT_EQ (asked, 2);
    ASSERT_EQ ((int) steps.size(), n);
    const auto unstopped = Corvantix::NearestNeighbourOrder (first, last, true);
    // With an interval of 100, say, n is 300 and the first 199 steps must match the unstopped
    // search, while the other 101 must be unreversed.
    const int searched = 2 * Corvantix::nearestOrderStopCheckSteps - 1;
    std::vector<int> seen ((size_t) n, 0);
    for (int k = 0; k < n; ++k)
    {
        ++seen[(size_t) steps[(size_t) k].index];
        if (k < searched)
        {
            EXPECT_EQ (steps[(size_t) k].index, unstopped[(size_t) k].index) << k;
            EXPECT_EQ (steps[(size_t) k].reversed, unstopped[(size_t) k].reversed) << k;
        }
        else
            EXPECT_FALSE (steps[(size_t) k].reversed) << k;
    }
    // A repeated index would leave another at zero, so n entries equal to one prove that each
    // polyline occurs once.
    EXPECT_EQ (std::count (seen.begin(), seen.end(), 1), n);
}

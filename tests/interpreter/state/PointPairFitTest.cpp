// The point-pair fit of the points dialog: known planar maps are found again
// from their point pairs in millimetres and in inches (where the shift comes
// out in millimetres), and every table that cannot determine a map is refused
// without touching the transformation.
#include "interpreter/state/PointPairFit.h"
#include "interpreter/state/TransformationCls.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// A planar affine map. Its linear part (p, q, s, t) has no unit, while r and u are lengths in
// millimetres, so the same Map serves as the expected result for tables in either unit.
struct Map
{
    double p, q, r, s, t, u;   // X' = p x + q y + r, Y' = s x + t y + u (millimetres)
};

// Sources are given in the table's own unit, with unit as its length in millimetres. Each point is
// converted to millimetres, mapped there and divided back, so both halves of a pair share one
// unit. With a shift of 10 and unit 25.4, source (1, 0) becomes x = 25.4, then 35.4, and is stored
// as about 1.3937.
std::vector<PointPair> pairsThrough (const Map& m, const std::vector<std::array<double, 2>>& sources, double unit)
{
    std::vector<PointPair> pairs;
    for (const auto& v : sources)
    {
        const double x = v[0] * unit, y = v[1] * unit;
        pairs.push_back ({ v[0], v[1], (m.p * x + m.q * y + m.r) / unit, (m.s * x + m.t * y + m.u) / unit });
    }
    return pairs;
}
} // namespace

TEST (PointPairFit, KnownMapsAreFoundInBothUnits)
{
    const double c = std::cos (0.5), s = std::sin (0.5);
    struct Case
    {
        const char* name;
        Map map;
        std::vector<std::array<double, 2>> sources;
    };
    // Three pairs determine the six unknowns exactly; the cases with four or five are
    // overdetermined but consistent, so the fit must still reproduce the map. The last case puts
    // points one unit apart at a distance of thousands, where cancellation would show first in the
    // shift.
    const Case cases[] = {
        { "shift of three pairs", { 1, 0, 10, 0, 1, 0 }, { { 0, 0 }, { 1, 0 }, { 0, 1 } } },
        { "rotation and shift", { c, -s, 3, s, c, -7 }, { { 0, 0 }, { 4, 0 }, { 0, 3 }, { 4, 3 } } },
        { "scale 2 and 0.5", { 2, 0, 0, 0, 0.5, 0 }, { { 1, 1 }, { 5, 1 }, { 1, 9 }, { 7, 4 }, { -2, 3 } } },
        { "shear", { 1, 0.25, -1, 0, 1, 2 }, { { 0, 0 }, { 10, 0 }, { 0, 10 } } },
        { "mirror in X", { -1, 0, 50, 0, 1, 0 }, { { 0, 0 }, { 10, 0 }, { 0, 10 }, { 10, 10 } } },
        { "far from the origin", { c, -s, 0.1, s, c, 0.2 }, { { 1000, 2000 }, { 1001, 2000 }, { 1000, 2001 } } },
    };
    for (const auto& k : cases)
        for (const bool inches : { false, true })
        {
            SCOPED_TRACE (std::string (k.name) + (inches ? " (inch)" : " (mm)"));
            const auto pairs = pairsThrough (k.map, k.sources, inches ? 25.4 : 1.0);
            // Left unset on purpose of the check below: the assertion ends the test on a failed
            // fit, before any element is read.
            double v[12];
            ASSERT_EQ (FitPointPairs (pairs, inches, v), PointFitOutcome::fitted);
            // Three values per column: the images of the X, Y and Z directions, then the shift.
            // The shear case gives 1, 0, 0, then 0.25, 1, 0, then 0, 0, 1, then -1, 2, 0.
            const double expected[12] = { k.map.p, k.map.s, 0, k.map.q, k.map.t, 0, 0, 0, 1, k.map.r, k.map.u, 0 };
            for (int i = 0; i < 12; ++i)
                EXPECT_NEAR (v[i], expected[i], 1e-7) << "value " << i;
        }
}

TEST (PointPairFit, TablesThatDoNotDetermineAMapAreRefused)
{
    const double nan = std::nan ("");
    struct Case
    {
        const char* name;
        std::vector<PointPair> pairs;
        PointFitOutcome outcome;
    };
    // The far-out sources lie on y = 3x, but their decimals have no exact binary form, so
    // comparing an area with exact zero is not a dependable test. In the folding case the sources
    // are good, yet the map is X' = x + 2y, Y' = x + 2y, with determinant 1 * 2 - 2 * 1 = 0.
    const Case cases[] = {
        { "empty", {}, PointFitOutcome::empty },
        { "one pair", { { 0, 0, 1, 1 } }, PointFitOutcome::tooFew },
        { "two pairs", { { 0, 0, 10, 0 }, { 1, 0, 11, 0 } }, PointFitOutcome::tooFew },
        { "sources on a diagonal", { { 0, 0, 0, 0 }, { 1, 1, 5, 0 }, { 2, 2, 0, 7 } }, PointFitOutcome::collinear },
        { "collinear far out", { { 1000.1, 3000.3, 0, 0 }, { 2000.2, 6000.6, 1, 0 }, { 3000.3, 9000.9, 0, 1 } },
          PointFitOutcome::collinear },
        { "all sources in one place", { { 3, 4, 0, 0 }, { 3, 4, 1, 0 }, { 3, 4, 0, 1 } }, PointFitOutcome::collinear },
        { "nearly collinear", { { 0, 0, 0, 0 }, { 1000, 0, 1, 0 }, { 500, 1e-7, 0, 1 } }, PointFitOutcome::collinear },
        { "destinations on a line: the map folds", { { 0, 0, 0, 0 }, { 1, 0, 1, 1 }, { 0, 1, 2, 2 } },
          PointFitOutcome::singular },
        { "a value not a number", { { 0, 0, 0, 0 }, { 1, 0, nan, 0 }, { 0, 1, 0, 1 } }, PointFitOutcome::notFinite },
    };
    for (const auto& k : cases)
        for (const bool inches : { false, true })
        {
            SCOPED_TRACE (std::string (k.name) + (inches ? " (inch)" : " (mm)"));
            TransformationCls t;
            // Starting from a shift rather than the identity lets the comparison catch a refusal
            // that resets the transformation.
            ASSERT_TRUE (t.Shift (5, 6, 7));
            const TransformationCls before (t);
            EXPECT_EQ (ApplyPointPairs (t, k.pairs, inches), k.outcome);
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ (t.GetElement (i), before.GetElement (i));
        }
}

TEST (PointPairFit, TheMapActsOnTopOfTheTransformationInForce)
{
    TransformationCls t;
    ASSERT_TRUE (t.Scale (2, 2, 1));
    const std::vector<PointPair> shift { { 0, 0, 10, 0 }, { 1, 0, 11, 0 }, { 0, 1, 10, 1 } };
    ASSERT_EQ (ApplyPointPairs (t, shift, false), PointFitOutcome::fitted);
    // The point (1, 1, 3) scales to (2, 2, 3) and shifts to (12, 2, 3). In the opposite order X
    // would be (1 + 10) * 2 = 22.
    const POSITION p = t.Apply (POSITION (1, 1, 3));
    EXPECT_NEAR (p[0], 12, 1e-9);   // scaled first, then shifted
    EXPECT_NEAR (p[1], 2, 1e-9);
    EXPECT_NEAR (p[2], 3, 1e-9);    // Z passes unchanged
}

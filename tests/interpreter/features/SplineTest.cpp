#include "FeatureFixture.h"

#include <cmath>
#include <functional>

using FeatureTest::Host;
using namespace Interpreter;

namespace
{
    struct P2
    {
        double u, v;
    };

    /** A rational B-spline evaluated directly by the Cox-de Boor recursion on the
        clamped uniform knot vector over [0, n - p] (the form the words define). */
    struct Nurbs
    {
        std::vector<P2> points;
        std::vector<double> weights;
        int degree;

        double knot (int i) const
        {
            const int n = static_cast<int> (points.size());
            return std::clamp (i - degree, 0, n - degree) * 1.0;
        }
        double basis (int i, int p, double u) const
        {
            const double last = knot (static_cast<int> (points.size()) + degree);
            if (p == 0)
            {
                const bool inside = knot (i) <= u && (u < knot (i + 1) || (u == last && knot (i + 1) == last && knot (i) < last));
                return inside ? 1.0 : 0.0;
            }
            double r = 0.0;
            const double d1 = knot (i + p) - knot (i), d2 = knot (i + p + 1) - knot (i + 1);
            if (d1 > 0.0)
                r += (u - knot (i)) / d1 * basis (i, p - 1, u);
            if (d2 > 0.0)
                r += (knot (i + p + 1) - u) / d2 * basis (i + 1, p - 1, u);
            return r;
        }
        P2 at (double u) const
        {
            double x = 0, y = 0, w = 0;
            for (int i = 0; i < static_cast<int> (points.size()); ++i)
            {
                const double b = basis (i, degree, u) * weights[static_cast<std::size_t> (i)];
                x += b * points[static_cast<std::size_t> (i)].u;
                y += b * points[static_cast<std::size_t> (i)].v;
                w += b;
            }
            return { x / w, y / w };
        }
        double range() const { return static_cast<double> (points.size()) - degree; }

        /** Distance of a point from the curve: a dense search refined by halving. */
        double distance (P2 q) const
        {
            const int n = 4000;
            double best = 1e300, bestU = 0;
            for (int i = 0; i <= n; ++i)
            {
                const double u = range() * i / n;
                const P2 c = at (u);
                const double d = std::hypot (c.u - q.u, c.v - q.v);
                if (d < best)
                {
                    best = d;
                    bestU = u;
                }
            }
            double step = range() / n;
            for (int k = 0; k < 60; ++k, step /= 2)
                for (const double u : { bestU - step, bestU + step })
                    if (u >= 0 && u <= range())
                    {
                        const P2 c = at (u);
                        const double d = std::hypot (c.u - q.u, c.v - q.v);
                        if (d < best)
                        {
                            best = d;
                            bestU = u;
                        }
                    }
            return best;
        }
    };

    /** The plane coordinates of a record's end. */
    P2 EndInPlane (const MotionCmd::Data& r, int plane)
    {
        const VECTOR e = VECTOR::RotatedXYZ (VECTOR (r.move.end[0], r.move.end[1], r.move.end[2]), plane);
        return { e.x, e.y };
    }

    /** Checks that every emitted move ends on the curve (the biarc joints
        within a small tolerance) and that the samples the segment count asks
        for, evenly spaced in the curve parameter, are move ends in their order,
        with at most two moves (a biarc) from one to the next. */
    void ExpectOnCurve (Host& h, const Nurbs& curve, int plane, int segments)
    {
        const auto& records = h.records();
        for (const MotionCmd::Data& r : records)
        {
            ASSERT_TRUE (r.IsMove());
            EXPECT_LT (curve.distance (EndInPlane (r, plane)), 0.05);
        }

        std::size_t next = 0;
        for (int k = 1; k < segments; ++k)
        {
            const P2 sample = curve.at (curve.range() * k / (segments - 1));
            std::size_t found = next;
            while (found < records.size())
            {
                const P2 e = EndInPlane (records[found], plane);
                if (std::hypot (e.u - sample.u, e.v - sample.v) < 1e-9)
                    break;
                ++found;
            }
            ASSERT_LT (found, records.size()) << "sample " << k << " of " << segments;
            EXPECT_LE (found - next, 1u) << "sample " << k;
            next = found + 1;
        }
        EXPECT_EQ (next, records.size());   // the last sample is the curve's end
        const P2 end = EndInPlane (records.back(), plane);
        EXPECT_NEAR (end.u, curve.points.back().u, 1e-12);
        EXPECT_NEAR (end.v, curve.points.back().v, 1e-12);
    }
}

TEST (FeatSplines, CubicFromTheWordsLiesOnItsCurve)
{
    Host h;
    h.handlers.cmdSink = true;
    h.state().programPos[3] = 30.0;     // a rotary axis that must stay
    h.state().machinePos[3] = 30.0;
    ASSERT_EQ (h.exec ("G17 G5 X10 Y0 I2 J3 P-2 Q3"), 0) << h.message();
    EXPECT_EQ (h.features.Spline.degree, 3);
    EXPECT_EQ (h.features.Spline.GetCount(), 4);
    // Control polygon about 13.2 mm: the minimum of 4 per point decides.
    EXPECT_EQ (h.features.Spline.GetSegmentCount (4, 1.0, 25.0), 16);
    ExpectOnCurve (h, { { { 0, 0 }, { 2, 3 }, { 8, 3 }, { 10, 0 } }, { 1, 1, 1, 1 }, 3 }, 0, 16);
    for (const auto& r : h.records())
        EXPECT_EQ (r.move.end[3], 30.0);
    EXPECT_EQ (h.state().motionMode, 50);
    EXPECT_EQ (h.unused(), "");
    EXPECT_EQ (h.counted, 1);

    // The next G5 without I and J continues the tangent: first offset (2, -3).
    h.records().clear();
    ASSERT_EQ (h.exec ("G5 X20 Y0 P-2 Q3"), 0) << h.message();
    const auto* p1 = h.features.Spline.GetPoint (1);
    EXPECT_EQ (p1->x, 12.0);
    EXPECT_EQ (p1->y, -3.0);
    ExpectOnCurve (h, { { { 10, 0 }, { 12, -3 }, { 18, 3 }, { 20, 0 } }, { 1, 1, 1, 1 }, 3 }, 0, 16);
}

TEST (FeatSplines, QuadraticAndOtherPlanes)
{
    Host h;
    ASSERT_EQ (h.exec ("G5.1 X40 Y0 I20 J30"), 0) << h.message();
    EXPECT_EQ (h.features.Spline.degree, 2);
    // Polygon 2 x 36.06 mm gives round (72.1 x 2 / 25) = 6, below the 12 of the minimum.
    ExpectOnCurve (h, { { { 0, 0 }, { 20, 30 }, { 40, 0 } }, { 1, 1, 1 }, 2 }, 0, 12);
    EXPECT_EQ (h.state().motionMode, 51);

    // A long curve gets one segment per 12.5 mm of its control polygon.
    Host longer;
    ASSERT_EQ (longer.exec ("G5.1 X400 Y0 I200 J0"), 0);
    ExpectOnCurve (longer, { { { 0, 0 }, { 200, 0 }, { 400, 0 } }, { 1, 1, 1 }, 2 }, 0, 32);

    // G19: the curve in Y Z, X stays.
    Host yz;
    yz.state().programPos[0] = 7;
    yz.state().machinePos[0] = 7;
    yz.state().plane = 1;
    ASSERT_EQ (yz.exec ("G5 Y10 Z0 J2 K3 Q-2 R3"), 0) << yz.message();
    ExpectOnCurve (yz, { { { 0, 0 }, { 2, 3 }, { 8, 3 }, { 10, 0 } }, { 1, 1, 1, 1 }, 3 }, 1, 16);
    for (const auto& r : yz.records())
        EXPECT_EQ (r.move.end[0], 7.0);

    // G18: K I and R P, in Z X.
    Host zx;
    zx.state().plane = 2;
    ASSERT_EQ (zx.exec ("G5 Z10 X0 K2 I3 R-2 P3"), 0) << zx.message();
    ExpectOnCurve (zx, { { { 0, 0 }, { 2, 3 }, { 8, 3 }, { 10, 0 } }, { 1, 1, 1, 1 }, 3 }, 2, 16);
}

TEST (FeatSplines, NurbsBlockLiesOnItsRationalCurve)
{
    Host h;
    h.state().motionMode = 10;
    for (const char* line : { "G5.2 P1 L4", "G5.2 X10 Y0 P1", "G5.2 X10 Y10 P2", "G5.2 X0 Y10 P1" })
    {
        ASSERT_EQ (h.exec (line), 0) << line << ": " << h.message();
        EXPECT_EQ (h.unused(), "") << line;
    }
    EXPECT_TRUE (h.records().empty());
    EXPECT_EQ (h.features.Spline.GetCount(), 4);
    EXPECT_EQ (h.features.Spline.degree, 3);
    ASSERT_EQ (h.exec ("G5.3"), 0) << h.message();
    ExpectOnCurve (h, { { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }, { 1, 1, 2, 1 }, 3 }, 0, 16);
    EXPECT_EQ (h.features.Spline.GetCount(), 0);
    EXPECT_EQ (h.state().motionMode, 53);

    // Seven points of order 3: a knot vector with inner knots.
    Host seven;
    seven.state().motionMode = 0;
    const char* lines[] = { "G5.2 X0 Y20", "G5.2 X20 Y20 P1", "G5.2 X20 Y0 P0.5", "G5.2 X40 Y0 P1",
                            "G5.2 X40 Y20 P3", "G5.2 X60 Y20 P1", "G5.3" };
    for (const char* line : lines)
        ASSERT_EQ (seven.exec (line), 0) << line << ": " << seven.message();
    const Nurbs curve { { { 0, 0 }, { 0, 20 }, { 20, 20 }, { 20, 0 }, { 40, 0 }, { 40, 20 }, { 60, 20 } },
                        { 1, 1, 1, 0.5, 1, 3, 1 }, 2 };
    // 120 mm of polygon ask for 10 samples, the minimum is 4 per point; the inner
    // knots add parameters of their own, so the search skips over their moves.
    const auto& records = seven.records();
    for (const auto& r : records)
        EXPECT_LT (curve.distance (EndInPlane (r, 0)), 0.05);
    std::size_t next = 0;
    for (int k = 1; k < 28; ++k)
    {
        const P2 sample = curve.at (curve.range() * k / 27);
        while (next < records.size() && std::hypot (EndInPlane (records[next], 0).u - sample.u,
                                                    EndInPlane (records[next], 0).v - sample.v) > 1e-9)
            ++next;
        ASSERT_LT (next, records.size()) << "sample " << k;
    }
    EXPECT_EQ (next, records.size() - 1);
}

TEST (FeatSplines, WordAndStateErrors)
{
    const struct
    {
        std::vector<const char*> blocks;    // the last one fails
        int plane;
        const char* message;
    } cases[] = {
        { { "G5 X10 Y0 I2 P-2 Q3" }, 0, "Spline move without J value is not valid" },
        { { "G5 X10 Z1 I0 J0 P0 Q0" }, 0, "Z is invalid in XY plane" },
        { { "G5 X10 Y0 I1 J1 P1" }, 0, "Spline move without Q value is not valid" },
        { { "G5 X10 Y0 I1 J1 Q1" }, 0, "Spline move without P value is not valid" },
        { { "G5 Z10 X0 K1 I1 R1 P1 Y2" }, 2, "Y is invalid in ZX plane" },
        { { "G5 Y10 Z0 J1 K1 Q1" }, 1, "Spline move without R value is not valid" },
        { { "G5.1 X10 Y0 J1" }, 0, "Spline move without I value is not valid" },
        { { "G5.2 X0 Y0", "G5.2 X10 Y0" }, 0, "Spline move with negative or zero weight is not valid" },
        { { "G5.2 X0 Y0", "G5.2 X10 Y0 P0.05" }, 0, "Spline move with negative or zero weight is not valid" },
        { { "G5.2 X0 Y0", "G5.2 P1" }, 0, "Spline move without X, Y value is not valid" },
        { { "G5.2 X0 Y0", "G5.2 X1" }, 0, "Spline move without Y value is not valid" },
        { { "G5.3" }, 0, "Cannot use G5.3 without G5.2 first" },
        { { "G5.2 P1", "G5.2 X10 Y0 P1", "G5.3" }, 0, "Spline move number of control points must be at least equal to the order" },
        { { "G5.2 P1 L5", "G5.2 X10 Y0 P1", "G5.2 X10 Y10 P1", "G5.2 X0 Y10 P1", "G5.3" }, 0,
          "Spline move number of control points must be at least equal to the order" },
        { { "G5 X10000000 Y0 I0 J5000000 P0 Q5000000" }, 0, "Spline move needs more than 100000 segments" },
    };
    for (const auto& c : cases)
    {
        Host h;
        h.state().plane = c.plane;
        h.state().motionMode = 0;
        for (std::size_t i = 0; i + 1 < c.blocks.size(); ++i)
            ASSERT_EQ (h.exec (c.blocks[i]), 0) << c.blocks[i] << ": " << h.message();
        EXPECT_EQ (h.exec (c.blocks.back()), 1) << c.blocks.back();
        EXPECT_EQ (h.message(), c.message) << c.blocks.back();
        EXPECT_TRUE (h.records().empty()) << c.blocks.back();
    }

    // A plane change inside a NURBS block; a failed G5.3 leaves G5.3 as the mode.
    Host h;
    h.state().motionMode = 0;
    h.exec ("G5.2 X0 Y0 L4");
    h.state().plane = 2;
    EXPECT_EQ (h.exec ("G5.2 Z1 X1 P1"), 1);
    EXPECT_EQ (h.message(), "Spline move is not valid (ZX)");
    h.state().plane = 0;
    h.exec ("G5.2 X1 Y1 P1");
    EXPECT_EQ (h.exec ("G53 G5.2 X2 Y1 P1"), 1);
    EXPECT_EQ (h.message(), "Spline move is not valid (G53)");
    EXPECT_EQ (h.exec ("G5.3"), 1);
    EXPECT_EQ (h.exec ("G5.3"), 1);
    EXPECT_EQ (h.message(), "Cannot use G5.3 without G5.2 first");
}

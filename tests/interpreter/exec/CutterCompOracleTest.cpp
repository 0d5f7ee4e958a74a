#include "CutterCompSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

/*  The compensated path of a closed contour against an independent offset:
    Clipper's offset of the same contour by the tool radius with round joins.
    Each contour starts in the middle of a straight side or of an arc, so that
    the lead-in and lead-out meet on a smooth stretch; the entry move is left
    out of the comparison. An entry along the first cut makes the path cover
    the whole offset. An entry square to a straight first cut, from the tool
    side, ends where the entry's own offset line crosses that of the first cut,
    one tool radius along it, and that stretch of the offset stays uncut (the
    usual start-up at an inside corner); the rest must still match. A first cut
    on an arc starts at the arc's offset start, with nothing left uncut.
*/

using namespace CorvantixTest;

namespace
{

Contour Rectangle()
{
    Contour c;
    c.start = { 0, -10 };
    c.LineTo ({ 20, -10 }).LineTo ({ 20, 10 }).LineTo ({ -20, 10 }).LineTo ({ -20, -10 }).LineTo ({ 0, -10 });
    return c;
}

Contour Slot()
{
    Contour c;
    c.start = { 0, -10 };
    c.LineTo ({ 15, -10 }).ArcTo ({ 15, 10 }, { 15, 0 }, true).LineTo ({ -15, 10 })
        .ArcTo ({ -15, -10 }, { -15, 0 }, true).LineTo ({ 0, -10 });
    return c;
}

/** Rounded corners (convex arcs) and a semicircular notch in the top side
    (a concave arc meeting the side at right angles). */
Contour NotchedPlate()
{
    Contour c;
    c.start = { 0, -20 };
    c.LineTo ({ 25, -20 }).ArcTo ({ 30, -15 }, { 25, -15 }, true)
        .LineTo ({ 30, 15 }).ArcTo ({ 25, 20 }, { 25, 15 }, true)
        .LineTo ({ 8, 20 }).ArcTo ({ -8, 20 }, { 0, 20 }, false)
        .LineTo ({ -25, 20 }).ArcTo ({ -30, 15 }, { -25, 15 }, true)
        .LineTo ({ -30, -15 }).ArcTo ({ -25, -20 }, { -25, -15 }, true)
        .LineTo ({ 0, -20 });
    return c;
}

/** A star: sharp outside points and inside corners between straight sides. */
Contour Star()
{
    Contour c;
    const int points = 5;
    std::vector<Pt> v;
    for (int i = 0; i < 2 * points; ++i)
    {
        const double a = testPi / 2.0 + i * testPi / points;
        const double r = i % 2 == 0 ? 40.0 : 20.0;
        v.push_back ({ r * std::cos (a), r * std::sin (a) });
    }
    c.start = 0.5 * (v[0] + v[1]);
    for (size_t i = 1; i < v.size(); ++i)
        c.LineTo (v[i]);
    c.LineTo (v[0]).LineTo (c.start);
    return c;
}

/** A gear-like outline: tip arcs, radial flanks, root arcs on a smaller
    circle; it starts in the middle of the first tip. */
Contour Gear()
{
    Contour c;
    const int teeth = 12;
    const double outer = 40.0, root = 32.0, halfTip = 0.1;
    const Pt o { 0, 0 };
    const auto at = [] (double r, double a) { return Pt { r * std::cos (a), r * std::sin (a) }; };

    c.start = at (outer, 0.0);
    for (int i = 0; i < teeth; ++i)
    {
        const double centre = i * 2.0 * testPi / teeth;
        const double next = (i + 1) * 2.0 * testPi / teeth;
        c.ArcTo (at (outer, centre + halfTip), o, true);
        c.LineTo (at (root, centre + halfTip));
        c.ArcTo (at (root, next - halfTip), o, true);
        c.LineTo (at (outer, next - halfTip));
    }
    c.ArcTo (c.start, o, true);
    return c;
}

/** Four arcs through the corners of a square, bulging outward (or, with
    inward set, into it), meeting at corners: arc-to-arc joins. Outward arcs of
    radius 12 meet at reflex corners of 203 degrees; inward arcs of radius 20
    at sharp ones of 30 degrees. It starts in the middle of the first arc. */
Contour FourArcs (bool inward, double radius)
{
    const double half = 10.0;
    const double offCentre = std::sqrt (radius * radius - half * half);
    const double centreDistance = inward ? half + offCentre : half - offCentre;
    const Pt corners[4] = { { half, -half }, { half, half }, { -half, half }, { -half, -half } };
    const Pt centres[4] = { { centreDistance, 0 }, { 0, centreDistance }, { -centreDistance, 0 }, { 0, -centreDistance } };

    Contour c;
    const Pt m = centres[0] + Pt { inward ? -radius : radius, 0 };
    c.start = m;
    for (int i = 1; i <= 4; ++i)
        c.ArcTo (corners[i % 4], centres[i - 1], ! inward);
    c.ArcTo (m, centres[0], ! inward);
    return c;
}

/** A closed wavy outline in segments of 0.2 mm, as a CAM post writes a
    curve: at every vertex a tiny turn, outside or inside. It starts in the
    middle of the first segment. */
Contour DenseWave()
{
    const int segments = 1885;
    std::vector<Pt> v;
    for (int i = 0; i < segments; ++i)
    {
        const double a = 2.0 * testPi * i / segments;
        const double r = 60.0 + 1.5 * std::sin (24.0 * a);
        v.push_back ({ r * std::cos (a), r * std::sin (a) });
    }
    Contour c;
    c.start = 0.5 * (v[0] + v[1]);
    for (size_t i = 1; i < v.size(); ++i)
        c.LineTo (v[i]);
    c.LineTo (v[0]).LineTo (c.start);
    return c;
}

Contour Circle()
{
    Contour c;
    c.start = { 10, 0 };
    c.ArcTo ({ 10, 0 }, { 0, 0 }, true);
    return c;
}

/** Unit tangent of the contour's first segment at its start. */
Pt FirstTangent (const Contour& c)
{
    const ContourSegment& s = c.segments.front();
    if (! s.isArc)
    {
        const Pt d = s.end - c.start;
        return (1.0 / std::hypot (d.x, d.y)) * d;
    }
    const Pt r = c.start - s.centre;
    const double len = std::hypot (r.x, r.y);
    return s.ccw ? Pt { -r.y / len, r.x / len } : Pt { r.y / len, -r.x / len };
}

struct OracleCase
{
    std::string name;
    Contour contour;
    int side;           // +1 G41, -1 G42
    double diameter;
    bool toolOutside;   // Clipper offset outward (+r) or inward (-r)
    bool tangentEntry;  // entry along the first cut rather than square to it
    double uncut;       // length of offset the lead-in leaves, mm
};

std::ostream& operator<< (std::ostream& os, const OracleCase& c) { return os << c.name; }

class CompOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P (CompOracle, CompensatedPathMatchesClipperOffset)
{
    const OracleCase& c = GetParam();
    const double r = 0.5 * c.diameter;

    // The entry comes from the tool side of the first cut.
    const Pt d = FirstTangent (c.contour);
    const Pt toolNormal = c.side > 0 ? Pt { -d.y, d.x } : Pt { d.y, -d.x };
    const Pt entryStart = c.tangentEntry ? c.contour.start - (4.0 * r) * d
                                         : c.contour.start + (4.0 * r) * toolNormal;

    ProgramBuilder program (entryStart);
    program.LineTo (c.contour.start);
    c.contour.AppendTo (program);

    Interpreter::CutterCompCls comp;

    RecordQueue queue;
    const std::vector<MotionCmd::Data> out = RunComp (entryStart, c.side, c.diameter, program.Records(), &comp);
    ExpectWellFormedPath (out, entryStart);

    std::vector<MotionCmd::Data> cut;
    for (const MotionCmd::Data& rec : MovesOf (out))
        if (rec.line != 1)
            cut.push_back (rec);
    ASSERT_FALSE (cut.empty());

    const std::vector<Pt> path = Discretise (cut);
    const auto reference = ClipperOffsetOf (c.contour.Polygon(), c.toolOutside ? r : -r);
    ASSERT_EQ (reference.size(), 1u);
    const OffsetDistances distance = CompareWithOffset (path, reference);
    EXPECT_LT (distance.pathToOffset, 1e-3);
    EXPECT_NEAR (distance.offsetToPath, c.uncut, 1e-3);
}

std::vector<OracleCase> Cases()
{
    std::vector<OracleCase> cases;
    const auto both = [&] (const std::string& name, const Contour& ccw, double diameter, bool tangent, double uncut)
    {
        // Left of a counter-clockwise contour is inside, right of it outside.
        cases.push_back ({ name + "_PocketG41", ccw, +1, diameter, false, tangent, uncut });
        cases.push_back ({ name + "_OutsideG42", ccw, -1, diameter, true, tangent, uncut });
        cases.push_back ({ name + "_OutsideG41", ccw.Reversed(), +1, diameter, true, tangent, uncut });
        cases.push_back ({ name + "_PocketG42", ccw.Reversed(), -1, diameter, false, tangent, uncut });
    };
    // A square entry leaves half the lead-in stretch of one radius (3 mm) as
    // the largest distance from the offset to the path.
    both ("Rectangle", Rectangle(), 6.0, true, 0.0);
    both ("RectangleSquareEntry", Rectangle(), 6.0, false, 1.5);
    both ("Slot", Slot(), 6.0, true, 0.0);
    both ("NotchedPlate", NotchedPlate(), 6.0, true, 0.0);
    both ("Star", Star(), 6.0, true, 0.0);
    both ("Gear", Gear(), 5.0, true, 0.0);
    both ("GearSquareEntry", Gear(), 5.0, false, 0.0);
    both ("Circle", Circle(), 6.0, true, 0.0);
    both ("DenseWave", DenseWave(), 4.0, true, 0.0);
    both ("FourArcsOut", FourArcs (false, 12.0), 6.0, true, 0.0);
    both ("FourArcsIn", FourArcs (true, 20.0), 6.0, true, 0.0);
    return cases;
}

INSTANTIATE_TEST_SUITE_P (CutterComp, CompOracle, ::testing::ValuesIn (Cases()),
                          [] (const ::testing::TestParamInfo<OracleCase>& info) { return info.param.name; });

} // namespace

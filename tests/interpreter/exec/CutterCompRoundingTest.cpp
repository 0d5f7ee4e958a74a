#include "CutterCompSupport.h"
#include "RunFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

/*  Fillets as CAM output writes them: a path of lines and arcs tangent to each
    other, every point and centre rounded to the program's last decimal (three
    in millimetres, four in millimetres, four in inches). The rounding turns
    each joint by up to a few milliradians either way, most on the shortest
    arcs. Such a joint is tangent, not an inside corner: an arc whose offset
    neither vanishes nor runs backwards is cut, and the tool never comes closer
    to the programmed contour than its radius, less 2 micrometres.
*/

using namespace CorvantixTest;

namespace
{

constexpr double roundedGouge = 0.002;   // mm the tool may come nearer than its radius

Pt RoundedHeading (double a) { return { std::cos (a), std::sin (a) }; }

/** An arc from its start point about its centre, whose radius runs evenly
    from that of its start to that of its end: a rounded arc's two radii
    differ a little, and the path between them is taken as this spiral, for
    the programmed contour and for the compensated path alike. */
struct RoundedArc
{
    Pt centre;
    double startAngle = 0.0, sweep = 0.0, startRadius = 0.0, endRadius = 0.0;

    RoundedArc (Pt from, Pt to, Pt centre_, double sweep_)
        : centre (centre_), startAngle (std::atan2 (from.y - centre_.y, from.x - centre_.x)), sweep (sweep_),
          startRadius (Dist (from, centre_)), endRadius (Dist (to, centre_)) {}

    /** The point a fraction f of the way along. */
    Pt At (double f) const
    {
        return centre + (startRadius + f * (endRadius - startRadius)) * RoundedHeading (startAngle + f * sweep);
    }

    /** The distance of p from the spiral: Newton's method on the fraction,
        from the fraction of p's own angle, which is the answer for a circle;
        the spiral is close enough to one for a few steps to settle it. */
    double DistanceFrom (Pt p, double bound) const
    {
        // No point of the spiral is nearer than the ring between its radii.
        const double d = Dist (p, centre);
        if (std::max ({ 0.0, std::min (startRadius, endRadius) - d, d - std::max (startRadius, endRadius) }) >= bound)
            return bound;

        const double along = std::remainder (std::atan2 (p.y - centre.y, p.x - centre.x) - startAngle - 0.5 * sweep,
                                             2.0 * testPi);
        double f = std::clamp (0.5 + along / sweep, 0.0, 1.0);
        const double k = endRadius - startRadius;
        for (int i = 0; i < 6; ++i)
        {
            const double a = startAngle + f * sweep, r = startRadius + f * k;
            const Pt u = RoundedHeading (a), n { -u.y, u.x };
            const Pt s = centre + r * u - p;
            const Pt d1 = k * u + (r * sweep) * n;                        // dS/df
            const Pt d2 = (2.0 * k * sweep) * n - (r * sweep * sweep) * u; // d2S/df2
            const double g = s.x * d1.x + s.y * d1.y;
            const double h = d1.x * d1.x + d1.y * d1.y + s.x * d2.x + s.y * d2.y;
            if (! (h > 0.0))
                break;
            f = std::clamp (f - g / h, 0.0, 1.0);
        }
        return std::min ({ Dist (p, At (f)), Dist (p, At (0.0)), Dist (p, At (1.0)) });
    }
};

/** One element of the programmed contour: a segment or an arc. */
struct RoundedElement
{
    Pt from, to;
    std::vector<RoundedArc> arc;    // empty for a segment

    double DistanceFrom (Pt p, double bound) const
    {
        if (! arc.empty())
            return arc.front().DistanceFrom (p, bound);
        const Pt ab = to - from;
        const double l2 = ab.x * ab.x + ab.y * ab.y;
        const double t = l2 > 0.0 ? std::clamp (((p.x - from.x) * ab.x + (p.y - from.y) * ab.y) / l2, 0.0, 1.0) : 0.0;
        return Dist (p, from + t * ab);
    }
};

/** The compensated moves as points at most spacing mm apart, arcs as spirals. */
std::vector<Pt> RoundedPoints (const std::vector<MotionCmd::Data>& moves, double spacing)
{
    std::vector<Pt> points;
    for (const MotionCmd::Data& r : moves)
    {
        const Pt s = StartXY (r), e = EndXY (r);
        if (points.empty())
            points.push_back (s);
        double length = Dist (s, e);
        std::vector<RoundedArc> arc;
        if (r.IsArc())
        {
            arc.emplace_back (s, e, Pt { r.move.arcCenter[0], r.move.arcCenter[1] }, r.move.arcSweep);
            length = std::fabs (r.move.arcSweep) * std::max (arc[0].startRadius, arc[0].endRadius);
        }
        const int n = std::max (1, (int) std::ceil (length / spacing));
        for (int i = 1; i <= n; ++i)
        {
            const double f = (double) i / n;
            points.push_back (arc.empty() ? s + f * (e - s) : arc[0].At (f));
        }
    }
    return points;
}

/** Builds a tangent path heading by heading and writes it as a CAM program
    does: end points rounded, each centre as the rounded start plus the
    rounded I and J. */
struct RoundedPath
{
    RoundedPath (Pt start, double heading_, double grid_)
        : grid (grid_), program (Round (start)), at (start), heading (heading_) {}

    double Round (double v) const { return std::round (v / grid) * grid; }
    Pt Round (Pt p) const { return { Round (p.x), Round (p.y) }; }

    void Line (double length)
    {
        const Pt from = program.Current();
        at = at + length * RoundedHeading (heading);
        program.LineTo (Round (at));
        RoundedElement e;
        e.from = from;
        e.to = program.Current();
        contour.push_back (e);
    }

    /** An arc of the radius turning the heading by the signed sweep (positive: counter-clockwise). */
    int Arc (double radius, double sweep)
    {
        const bool ccw = sweep > 0.0;
        const Pt centre = at + radius * RoundedHeading (heading + (ccw ? 0.5 : -0.5) * testPi);
        const double a0 = std::atan2 (at.y - centre.y, at.x - centre.x);
        const Pt from = program.Current();
        const Pt roundedCentre = from + Round (centre - at);
        at = centre + radius * RoundedHeading (a0 + sweep);
        program.ArcTo (Round (at), roundedCentre, ccw);
        heading += sweep;

        RoundedElement e;
        e.from = from;
        e.to = program.Current();
        e.arc.emplace_back (from, e.to, roundedCentre, program.Records().back().move.arcSweep);
        contour.push_back (e);
        return program.LastLine();
    }

    double ClosestApproach (const std::vector<Pt>& points) const
    {
        double closest = 1e300;
        for (const Pt& p : points)
        {
            // The segments first: the nearest of them bounds the search on the arcs.
            double nearest = 1e300;
            for (const bool arcs : { false, true })
                for (const RoundedElement& e : contour)
                    if (e.arc.empty() != arcs)
                        nearest = std::min (nearest, e.DistanceFrom (p, nearest));
            closest = std::min (closest, nearest);
        }
        return closest;
    }

    double grid;                // first: the builder's start is rounded to it
    ProgramBuilder program;
    std::vector<RoundedElement> contour;
    Pt at;
    double heading;
};

/** The records as a program, for a failure's message. */
std::string AsProgram (Pt start, int side, double toolRadius, const std::vector<MotionCmd::Data>& records)
{
    char line[160];
    std::snprintf (line, sizeof line, "G21 G17 G90 F1000\nG0 X%.5f Y%.5f\nG4%d.1 D%.5f\n", start.x, start.y,
                   side > 0 ? 1 : 2, 2.0 * toolRadius);
    std::string text = line;
    for (const MotionCmd::Data& r : records)
    {
        if (r.IsArc())
            std::snprintf (line, sizeof line, "G%d X%.5f Y%.5f I%.5f J%.5f\n", r.move.arcSweep > 0.0 ? 3 : 2,
                           r.move.end[0], r.move.end[1], r.move.arcCenter[0] - r.move.start[0],
                           r.move.arcCenter[1] - r.move.start[1]);
        else
            std::snprintf (line, sizeof line, "G1 X%.5f Y%.5f\n", r.move.end[0], r.move.end[1]);
        text += line;
    }
    return text + "G40\nM2\n";
}

struct RoundedFigures
{
    int programs = 0;
    int arcs = 0;
    int arcsKept = 0;
    double worstGouge = 0.0;   // mm nearer than the tool radius, at the worst point
};

/** One random fillet program: a lead-in along the first line, the line, one
    arc or two tangent arcs, the last line and a lead-out along it. Each arc
    turns away from the tool (the tool outside it) or toward it with a radius
    larger than the tool's, so that its offset neither vanishes nor reverses. */
void RunRoundedFillet (std::mt19937& rng, double grid, bool twoArcs, RoundedFigures& figures)
{
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    const auto logUniform = [&] (double lo, double hi) { return lo * std::pow (hi / lo, unit (rng)); };

    const int side = unit (rng) < 0.5 ? 1 : -1;
    const double toolRadius = logUniform (0.5, 25.0);
    const Pt start { 200.0 * unit (rng) - 100.0, 200.0 * unit (rng) - 100.0 };
    RoundedPath path (start, 2.0 * testPi * unit (rng), grid);

    const auto arcRadius = [&] (bool towardTool) {
        return towardTool ? toolRadius * logUniform (1.05, 3.0) : logUniform (0.2, 5.0);
    };

    path.Line (10.0);                               // lead-in
    path.Line (logUniform (3.0, 15.0));
    // The arcs turn by at most 2.5 rad together, so that the path never comes
    // back to itself.
    const int arcsHere = twoArcs ? 2 : 1;
    bool towardTool[2] = {};
    double sweeps[2] = {};
    do
    {
        for (int i = 0; i < arcsHere; ++i)
        {
            towardTool[i] = unit (rng) < 0.3;
            // The tool is left of the path for side 1: turning left is toward it.
            sweeps[i] = (towardTool[i] ? side : -side) * (0.1 + 2.4 * unit (rng));
        }
    } while (std::fabs (sweeps[0] + sweeps[1]) > 2.5);

    std::vector<int> arcLines;
    for (int i = 0; i < arcsHere; ++i)
        arcLines.push_back (path.Arc (arcRadius (towardTool[i]), sweeps[i]));
    path.Line (logUniform (3.0, 15.0));
    path.Line (10.0);                               // lead-out

    const std::vector<MotionCmd::Data>& records = path.program.Records();
    const Pt programStart = path.Round (start);
    char trace[200];
    std::snprintf (trace, sizeof trace, "program %d, grid %g mm, side %d, tool radius %.4f", figures.programs, grid,
                   side, toolRadius);
    SCOPED_TRACE (trace);

    const auto out = RunComp (programStart, side, 2.0 * toolRadius, records);
    ExpectWellFormedPath (out, programStart, 1e-6, 0.0101);

    ++figures.programs;
    for (const int line : arcLines)
    {
        const MotionCmd::Data& arc = records[(size_t) line - 1];
        const bool kept = std::any_of (out.begin(), out.end(), [&] (const MotionCmd::Data& r) {
            return r.line == line && r.IsArc() && r.move.arcCenter[0] == arc.move.arcCenter[0]
                && r.move.arcCenter[1] == arc.move.arcCenter[1];
        });
        ++figures.arcs;
        figures.arcsKept += kept ? 1 : 0;
        EXPECT_TRUE (kept) << "the arc of line " << line << " was dropped\n"
                           << AsProgram (programStart, side, toolRadius, records);
    }

    // Between the lead-in and the lead-out the tool keeps its radius from the contour.
    std::vector<MotionCmd::Data> cut;
    for (const MotionCmd::Data& r : MovesOf (out))
        if (r.line > 1 && r.line < path.program.LastLine())
            cut.push_back (r);
    const double closest = path.ClosestApproach (RoundedPoints (cut, 0.02));
    figures.worstGouge = std::max (figures.worstGouge, toolRadius - closest);
    EXPECT_GE (closest, toolRadius - roundedGouge) << "the tool cuts into the contour\n"
                                                   << AsProgram (programStart, side, toolRadius, records);
}

} // namespace

TEST (CutterCompRounding, RoundedFilletsAreCutAndNothingGouges)
{
    struct Grid { const char* name; double mm; };
    const Grid grids[] = { { "3 decimals, mm", 0.001 }, { "4 decimals, mm", 0.0001 }, { "4 decimals, inch", 0.00254 } };

    std::mt19937 rng (20261219);
    for (const Grid& g : grids)
    {
        for (const bool twoArcs : { false, true })
        {
            RoundedFigures figures;
            for (int i = 0; i < 1000; ++i)
                RunRoundedFillet (rng, g.mm, twoArcs, figures);
            std::printf ("[ figures  ] %s, %s: %d programs, %d of %d arcs kept, worst %.4f mm nearer than the radius\n",
                         g.name, twoArcs ? "line-arc-arc-line" : "line-arc-line", figures.programs, figures.arcsKept,
                         figures.arcs, figures.worstGouge);
        }
    }
}

TEST (CutterCompRounding, ShortFilletsOfCamProgramsKeepTheirRecords)
{
    // A 0.65 mm fillet between two lines, three decimals; the tool outside it,
    // on either side. The arc is the program's sixth line.
    const std::vector<std::vector<std::string>> programs = {
        { "G21 G17 G90 G94 F1000", "G0 X49.750 Y31.974", "G42.1 D10.16", "G1 X50.000 Y50.000", "G1 X74.492 Y65.842",
          "G3 X74.756 Y66.183 I-0.353 J0.546", "G1 X81.379 Y86.159", "G1 X84.526 Y95.651", "G40", "M2" },
        { "G21 G17 G90 G94 F1000", "G0 X49.646 Y31.976", "G41.1 D10.16", "G1 X50 Y50", "G1 X12.090 Y76.365",
          "G2 X11.966 Y76.481 I0.331 J0.476", "G1 X-13.958 Y109.230", "G1 X-20.165 Y117.071", "G40", "M2" },
    };
    for (const auto& program : programs)
    {
        SCOPED_TRACE (program[2]);
        RunTest::Runner t;
        ASSERT_EQ (t.Machine (program), -1) << t.Message();
        const bool arcCut = std::any_of (t.sink.records.begin(), t.sink.records.end(),
                                         [] (const MotionCmd::Data& r) { return r.line == 5 && r.IsArc(); });
        EXPECT_TRUE (arcCut) << "the fillet was dropped";
    }
}

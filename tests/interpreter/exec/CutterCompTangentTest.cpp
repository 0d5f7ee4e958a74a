#include "CutterCompSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

/*  Joints that are tangent up to the rounding of the program's numbers.

    CAM output gives four decimals, so an arc tangent to its neighbours meets
    them with a turn of some 1e-5 rad either way. A turn toward the tool of
    that size is no inside corner: the short arc between two such joints must
    be cut, and the tool must stay a radius away from the programmed contour
    everywhere, on line-arc, arc-line and arc-arc joints, on either side and
    in either direction.
*/

using namespace CorvantixTest;

namespace
{

constexpr double toolDiameter = 10.0;
constexpr double toolRadius = 0.5 * toolDiameter;

double Round4 (double v) { return std::round (v * 1e4) / 1e4; }
Pt Round4 (Pt p) { return { Round4 (p.x), Round4 (p.y) }; }
Pt Heading (double a) { return { std::cos (a), std::sin (a) }; }

/** Builds a path of lines and arcs heading by heading, with every point and
    centre written as a CAM program writes it. */
struct TangentPath
{
    explicit TangentPath (Pt start) : program (start), at (start) {}

    void Line (double length)
    {
        at = at + length * Heading (heading);
        program.LineTo (Round4 (at));
    }

    /** An arc of the radius whose signed sweep turns the heading (positive: left, counter-clockwise). */
    void Arc (double radius, double sweep)
    {
        const bool ccw = sweep > 0.0;
        const Pt normal = Heading (heading + (ccw ? 0.5 : -0.5) * testPi);
        const Pt centre = at + radius * normal;
        const double a0 = std::atan2 (at.y - centre.y, at.x - centre.x);
        at = centre + radius * Heading (a0 + sweep);
        program.ArcTo (Round4 (at), Round4 (centre), ccw);
        heading += sweep;
    }

    void Turn (double by) { heading += by; }

    ProgramBuilder program;
    Pt at;
    double heading = 0.0;
};

/** The distance of p from the segment a-b. */
double SegmentDistance (Pt p, Pt a, Pt b)
{
    const Pt ab = b - a;
    const double l2 = ab.x * ab.x + ab.y * ab.y;
    double t = l2 > 0.0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / l2 : 0.0;
    t = std::clamp (t, 0.0, 1.0);
    return Dist (p, a + t * ab);
}

double NearestOnPath (Pt p, const std::vector<Pt>& path)
{
    double nearest = 1e300;
    for (size_t i = 1; i < path.size(); ++i)
        nearest = std::min (nearest, SegmentDistance (p, path[i - 1], path[i]));
    return nearest;
}

struct Case
{
    const char* name;
    int side;               // 1 tool left (G41), -1 right (G42)
    bool arcArc;            // a second short arc follows the first, tangent to it
    double arcRadius;
    double arcSweep;        // signed: positive counter-clockwise
    double jointTurn;       // turn at every joint, toward the tool when positive
};

} // namespace

TEST (CutterCompTangent, AShortArcTangentWithinTheRoundingIsCutAndNothingGouges)
{
    const Case cases[] = {
        // The arc turns away from the tool: its offset is wider than the arc.
        { "G41, arc to the right", 1, false, 3.0, -0.3, 2e-5 },
        { "G42, arc to the left", -1, false, 3.0, 0.3, 2e-5 },
        // The arc turns toward the tool, wider than the tool.
        { "G41, arc to the left", 1, false, 8.0, 0.1, 2e-5 },
        { "G42, arc to the right", -1, false, 8.0, -0.1, 2e-5 },
        // Exactly tangent as programmed: only the rounding turns.
        { "G41, tangent arc", 1, false, 3.0, -0.3, 0.0 },
        { "G42, tangent arc", -1, false, 3.0, 0.3, 0.0 },
        // Two short arcs, one into the other.
        { "G41, arc into arc", 1, true, 3.0, -0.3, 3e-5 },
        { "G42, arc into arc", -1, true, 3.0, 0.3, 3e-5 },
    };

    for (const Case& c : cases)
    {
        for (const bool reversedStart : { false, true })
        {
            const std::string name = std::string (c.name) + (reversedStart ? ", heading west" : ", heading east");
            SCOPED_TRACE (name);
            const Pt start { reversedStart ? 40.0 : -40.0, 0.0 };
            TangentPath path (start);
            path.heading = reversedStart ? testPi : 0.0;
            path.Line (20.0);           // lead-in
            path.Line (20.0);
            const int firstArcLine = path.program.LastLine() + 1;
            path.Turn (c.side * c.jointTurn);
            path.Arc (c.arcRadius, c.arcSweep);
            if (c.arcArc)
            {
                path.Turn (c.side * c.jointTurn);
                path.Arc (c.arcRadius, c.arcSweep);
            }
            const int lastArcLine = path.program.LastLine();
            path.Turn (c.side * c.jointTurn);
            path.Line (20.0);
            path.Line (20.0);           // lead-out

            const auto& records = path.program.Records();
            const auto out = RunComp (start, c.side, toolDiameter, records);
            ExpectWellFormedPath (out, start, 1e-6, 0.0101);

            // Every short arc is cut.
            for (int line = firstArcLine; line <= lastArcLine; ++line)
            {
                const bool found = std::any_of (out.begin(), out.end(), [line] (const MotionCmd::Data& r) {
                    return r.line == line && r.IsMove();
                });
                EXPECT_TRUE (found) << "the arc of line " << line << " was dropped";
            }

            // Between the lead-in and the lead-out the tool keeps its radius
            // from the programmed contour.
            std::vector<MotionCmd::Data> cut;
            for (const MotionCmd::Data& r : MovesOf (out))
                if (r.line > 1 && r.line < path.program.LastLine())
                    cut.push_back (r);
            // Lines are exact as one segment; arcs within 1e-5 mm.
            const std::vector<Pt> programmed = Discretise (records, 1.0, 1e-5);
            double closest = 1e300;
            for (const Pt& p : Discretise (cut, 0.02, 1e-5))
                closest = std::min (closest, NearestOnPath (p, programmed));
            EXPECT_GE (closest, toolRadius - 1e-3) << "the tool cuts into the contour";
        }
    }
}

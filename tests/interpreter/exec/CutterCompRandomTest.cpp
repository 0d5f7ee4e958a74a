#include "CutterCompSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

/*  Random programs through the cutter compensation: lines and arcs of every
    length and turn, moves of Z alone and other records in between, either
    side, tools large and small. Whatever the geometry, the output must be one
    connected path of well-formed records with every other record kept in
    order, and the tool must stay near the programmed path.
*/

using namespace CorvantixTest;

namespace
{

struct RandomProgram
{
    ProgramBuilder program { { 0, 0 } };
    std::vector<int> otherLines;
};

RandomProgram MakeRandomProgram (std::mt19937& rng, int moves)
{
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    RandomProgram r;
    double heading = 0.0;
    for (int i = 0; i < moves; ++i)
    {
        const double pick = unit (rng);
        // Mostly short turns, sometimes sharp ones, sometimes reversals.
        const double turn = unit (rng) < 0.2 ? (unit (rng) < 0.5 ? 1.0 : -1.0) * (testPi - 0.05 * unit (rng))
                                             : (unit (rng) - 0.5) * 2.5;
        const double length = std::pow (10.0, -3.0 + 4.7 * unit (rng));   // 0.001 to 50 mm
        const Pt at = r.program.Current();

        if (pick < 0.08)
        {
            r.program.ZTo (-5.0 * unit (rng));
        }
        else if (pick < 0.14)
        {
            r.program.Other (MotionCmd::typeCoolantFlood);
            r.otherLines.push_back (r.program.LastLine());
        }
        else if (pick < 0.55)
        {
            heading += turn;
            r.program.LineTo (at + length * Pt { std::cos (heading), std::sin (heading) });
        }
        else
        {
            // An arc leaving at the new heading, of random radius and sweep.
            heading += turn;
            const double radius = std::pow (10.0, -1.0 + 2.5 * unit (rng));
            const bool ccw = unit (rng) < 0.5;
            const double sweep = (ccw ? 1.0 : -1.0) * (unit (rng) < 0.1 ? 2.0 * testPi : 0.05 + 4.0 * unit (rng));
            const Pt normal = ccw ? Pt { -std::sin (heading), std::cos (heading) } : Pt { std::sin (heading), -std::cos (heading) };
            const Pt centre = at + radius * normal;
            const double a0 = std::atan2 (at.y - centre.y, at.x - centre.x);
            const Pt end = centre + radius * Pt { std::cos (a0 + sweep), std::sin (a0 + sweep) };
            r.program.ArcTo (std::fabs (std::fabs (sweep) - 2.0 * testPi) < 1e-12 ? at : end, centre, ccw);
            heading += sweep;
        }
    }
    return r;
}

TEST (CutterCompRandom, EveryProgramGivesAConnectedPathNearTheProgrammedOne)
{
    std::mt19937 rng (20240611);
    std::uniform_real_distribution<double> unit (0.0, 1.0);

    for (int run = 0; run < 1500; ++run)
    {
        const RandomProgram r = MakeRandomProgram (rng, 5 + (int) (40 * unit (rng)));
        const int side = unit (rng) < 0.5 ? 1 : -1;
        const double diameter = std::pow (10.0, -1.0 + 2.0 * unit (rng));
        SCOPED_TRACE ("run " + std::to_string (run) + " side " + std::to_string (side) + " diameter " + std::to_string (diameter));

        const auto out = RunComp ({ 0, 0 }, side, diameter, r.program.Records());
        ExpectWellFormedPath (out, { 0, 0 }, 1e-6, 0.0101);

        // Every other record is kept, in order.
        std::vector<int> others;
        for (const MotionCmd::Data& rec : out)
            if (! rec.IsMove())
                others.push_back (rec.line);
        EXPECT_EQ (others, r.otherLines);

        // Every end point and arc middle lies within three tool radii of the
        // programmed path.
        std::vector<Pt> points;
        for (const MotionCmd::Data& rec : MovesOf (out))
        {
            for (int i = 0; i < 9; ++i)
                ASSERT_TRUE (std::isfinite (rec.move.start[i]) && std::isfinite (rec.move.end[i]));
            points.push_back (EndXY (rec));
            if (rec.IsArc())
            {
                const double a = rec.move.arcStartAngle + 0.5 * rec.move.arcSweep;
                points.push_back ({ rec.move.arcCenter[0] + rec.move.arcRadius * std::cos (a),
                                    rec.move.arcCenter[1] + rec.move.arcRadius * std::sin (a) });
            }
        }
        const std::vector<Pt> programmed = Discretise (r.program.Records(), 0.05, 1e-4);
        const double limit = 1.5 * diameter + 1e-6;
        EXPECT_LE (FarthestFromPath (points, programmed, limit + 1.0), limit);
        if (HasFailure())
            break;
    }
}

} // namespace

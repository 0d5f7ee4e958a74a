#include "CutterCompSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

/*  Corner joins and the inside-corner check of the cutter compensation.
*/

using namespace CorvantixTest;
using Access = Interpreter::CutterCompTestAccess;
using Interpreter::CutterCompCls;

namespace
{

std::vector<MotionCmd::Data> OfLine (const std::vector<MotionCmd::Data>& out, int line)
{
    std::vector<MotionCmd::Data> found;
    for (const MotionCmd::Data& r : out)
        if (r.line == line && r.IsMove())
            found.push_back (r);
    return found;
}

int CountType (const std::vector<MotionCmd::Data>& out, int type)
{
    int n = 0;
    for (const MotionCmd::Data& r : out)
        n += r.type == type ? 1 : 0;
    return n;
}

/** A square of side 20 from the middle of its left side, clockwise (entered
    upward from (0, 0)) or counter-clockwise (entered downward from (0, 30)). */
ProgramBuilder Square (bool clockwise)
{
    ProgramBuilder p (clockwise ? Pt { 0, 0 } : Pt { 0, 30 });
    p.LineTo ({ 0, 10 });
    if (clockwise)
        p.LineTo ({ 0, 20 }).LineTo ({ 20, 20 }).LineTo ({ 20, 0 }).LineTo ({ 0, 0 }).LineTo ({ 0, 10 });
    else
        p.LineTo ({ 0, 0 }).LineTo ({ 20, 0 }).LineTo ({ 20, 20 }).LineTo ({ 0, 20 }).LineTo ({ 0, 10 });
    return p;
}

TEST (CutterCompJoin, OutsideCornersGetArcsRoundTheCorner)
{
    const ProgramBuilder p = Square (true);   // G41 on a clockwise square: tool outside
    const auto out = RunComp ({ 0, 0 }, 1, 10.0, p.Records());
    ExpectWellFormedPath (out, { 0, 0 });

    const Pt corners[] = { { 0, 20 }, { 20, 20 }, { 20, 0 }, { 0, 0 } };
    for (int side = 3; side <= 5; ++side)
    {
        const auto records = OfLine (out, side);
        ASSERT_EQ (records.size(), 2u) << "side " << side;
        // The side keeps its full length on its offset line.
        EXPECT_NEAR (Dist (StartXY (records[0]), EndXY (records[0])), 20.0, 1e-9) << "side " << side;
        // The corner arc after it, of the tool radius about the programmed corner.
        const MotionCmd::Data& arc = records[1];
        EXPECT_EQ (arc.type, MotionCmd::typeMoveArc);
        EXPECT_DOUBLE_EQ (arc.move.arcRadius, 5.0);
        EXPECT_DOUBLE_EQ (arc.move.arcCenter[0], corners[side - 2].x);
        EXPECT_DOUBLE_EQ (arc.move.arcCenter[1], corners[side - 2].y);
        EXPECT_NEAR (arc.move.arcSweep, -testPi / 2, 1e-12);
    }
    EXPECT_EQ (CountType (out, MotionCmd::typeMoveArc), 4);
}

TEST (CutterCompJoin, InsideCornersMeetWhereTheOffsetLinesCross)
{
    const ProgramBuilder p = Square (false);  // G41 counter-clockwise: tool inside
    const auto out = RunComp ({ 0, 30 }, 1, 10.0, p.Records());
    ExpectWellFormedPath (out, { 0, 30 });
    EXPECT_EQ (CountType (out, MotionCmd::typeMoveArc), 0);

    const Pt ends[] = { { 5, 5 }, { 15, 5 }, { 15, 15 }, { 5, 15 } };
    for (int side = 2; side <= 5; ++side)
    {
        const auto records = OfLine (out, side);
        ASSERT_EQ (records.size(), 1u);
        EXPECT_NEAR (EndXY (records[0]).x, ends[side - 2].x, 1e-9) << "side " << side;
        EXPECT_NEAR (EndXY (records[0]).y, ends[side - 2].y, 1e-9) << "side " << side;
    }
}

TEST (CutterCompJoin, TinyTurnsAreStraightSlightlyLargerOnesInside)
{
    // Toward the tool (G41, a turn to the left): below 1e-5 rad, or where the
    // offsets part by at most a micrometre (5 mm x 2e-4 rad), the joint is
    // tangent; beyond, the offsets cross before the corner.
    struct Case { double turn; double endX; };
    for (const Case& c : { Case { 0.000009, 50.0 }, Case { 0.00002, 50.0 }, Case { 0.0002, 50.0 },
                           Case { 0.0004, 50.0 - 5.0 * std::tan (0.0002) } })
    {
        const Pt bend { 50 + 50 * std::cos (c.turn), 50 * std::sin (c.turn) };
        ProgramBuilder p ({ -10, 0 });
        p.LineTo ({ 0, 0 }).LineTo ({ 50, 0 }).LineTo (bend).LineTo (bend + Pt { 10, 0 });
        const auto out = RunComp ({ -10, 0 }, 1, 10.0, p.Records());
        ExpectWellFormedPath (out, { -10, 0 });
        const auto first = OfLine (out, 2);
        ASSERT_EQ (first.size(), 1u) << "turn " << c.turn;
        EXPECT_NEAR (EndXY (first[0]).x, c.endX, 1e-10) << "turn " << c.turn;
        EXPECT_NEAR (EndXY (first[0]).y, 5.0, 1e-10);
        EXPECT_NEAR (StartXY (OfLine (out, 3)[0]).x, c.endX, 1e-10);
    }
}

TEST (CutterCompJoin, NearReversalTowardTheToolGoesRoundTheLongWay)
{
    // G41, then a turn to the left by pi - 0.01: too sharp to cross the offsets.
    const double turn = testPi - 0.01;
    const Pt back { 50 + 30 * std::cos (turn), 30 * std::sin (turn) };
    ProgramBuilder p ({ -10, 0 });
    p.LineTo ({ 0, 0 }).LineTo ({ 50, 0 }).LineTo (back).LineTo (back + Pt { 0, 20 });
    const auto out = RunComp ({ -10, 0 }, 1, 10.0, p.Records());
    ExpectWellFormedPath (out, { -10, 0 });

    const auto records = OfLine (out, 2);
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (records[1].type, MotionCmd::typeMoveArc);
    EXPECT_NEAR (records[1].move.arcSweep, turn - 2.0 * testPi, 1e-9);
    EXPECT_DOUBLE_EQ (records[1].move.arcCenter[0], 50.0);
}

TEST (CutterCompJoin, LineMeetsAnArcThatStartsAwayWithoutCornerArc)
{
    // The arc starts 0.2 beyond the line's end and turns away from the tool;
    // the line is extended to where its offset y = 5 meets the offset arc.
    CutterCompCls comp;
    RecordQueue queue;
    ASSERT_EQ (StartAt (comp, { 0, 0 }, 1, 10.0), 1);
    const Pt arcStart { 50.2, 0 };
    const Pt centre { 40.2, -10 };
    const double radius = Dist (arcStart, centre);
    const Pt arcEnd = centre + radius * Pt { std::cos (-testPi / 12), std::sin (-testPi / 12) };
    Access::PlaceMove (comp, 1, 50, 0, Access::Buffer (comp, MakeLine ({ 0, 0 }, { 50, 0 }, 1)));
    Access::PlaceMove (comp, 2, arcEnd.x, arcEnd.y, Access::Buffer (comp, MakeArc (arcStart, arcEnd, centre, false, 2)));
    Access::SetEngaged (comp, true);
    Access::SetFilled (comp, 3);

    Access::JoinCorner (comp, queue);
    const auto out = Drain (queue);
    ASSERT_EQ (out.size(), 1u);   // the line alone: no corner arc
    const Pt p = EndXY (out[0]);
    EXPECT_NEAR (p.y, 5.0, 1e-9);
    EXPECT_NEAR (Dist (p, centre), Dist ({ 50, 0 }, centre) + 5.0, 1e-9);
    EXPECT_GT (p.x, 50.0);   // the nearer crossing, ahead of the offset end

    const MotionCmd::Data& arc = Access::Buffered (comp, 0);
    EXPECT_NEAR (arc.move.start[0], p.x, 1e-12);
    EXPECT_NEAR (AngleDiff (arc.move.arcStartAngle, std::atan2 (p.y - centre.y, p.x - centre.x)), 0.0, 1e-12);
    // The sweep still ends at the programmed end angle. The offset radius is
    // measured from the corner, where the arc was expected to start.
    EXPECT_NEAR (AngleDiff (arc.move.arcStartAngle + arc.move.arcSweep, -testPi / 12), 0.0, 1e-9);
}

TEST (CutterCompJoin, ArcShrunkToAPointIsLeftOut)
{
    // An inside quarter arc whose radius exceeds the tool radius by 1e-7.
    const double r = 5.0000001;
    ProgramBuilder p ({ r, -30 });
    p.LineTo ({ r, -20 }).LineTo ({ r, 0 }).ArcTo ({ 0, r }, { 0, 0 }, true).LineTo ({ -20, r }).LineTo ({ -30, r });
    const auto out = RunComp ({ r, -30 }, 1, 10.0, p.Records());
    ExpectWellFormedPath (out, { r, -30 });
    EXPECT_TRUE (OfLine (out, 3).empty());
    EXPECT_EQ (CountType (out, MotionCmd::typeMoveArc), 0);
}

//==============================================================================
// Inside-corner check and short-move removal.

TEST (CutterCompCheck, PocketCornerLeavesTheRestOfTheNextLine)
{
    CutterCompCls comp;
    RecordQueue queue;
    ASSERT_EQ (StartAt (comp, { -10, 0 }, 1, 10.0), 1);
    Feed (comp, queue, ProgramBuilder ({ -10, 0 }).LineTo ({ 0, 0 }).LineTo ({ 50, 0 }).LineTo ({ 50, 50 }).Records());
    // After the lead-in the second line is window move 2.
    EXPECT_DOUBLE_EQ (Access::SlotOf (comp, 2).lineLength, 45.0);
    EXPECT_TRUE (Access::SlotOf (comp, 1).valid);
}

TEST (CutterCompCheck, MoveTooShortForTheToolIsRemoved)
{
    // The corner between lines 2 and 3 would meet 5 before the end of line 2's
    // offset, beyond its length of 3.
    ProgramBuilder p ({ 0, 0 });
    p.LineTo ({ 50, 0 }).LineTo ({ 50, 3 }).LineTo ({ 0, 3 });
    const auto out = RunComp ({ 0, 0 }, 1, 10.0, p.Records());
    ExpectWellFormedPath (out, { 0, 0 });
    EXPECT_TRUE (OfLine (out, 2).empty());
    EXPECT_FALSE (OfLine (out, 1).empty());
    EXPECT_FALSE (OfLine (out, 3).empty());
}

TEST (CutterCompCheck, SharpInsideCornerBetweenLongMovesIsGivenUp)
{
    // Lines of 12 and 50 with a turn of 170 degrees toward the tool: the
    // offsets meet about 57 before the corner. Nothing is removed; the corner
    // is joined straight, each line at its own offset, with a connecting line.
    const double turn = 170.0 * testPi / 180.0;
    const Pt corner { 12, 0 };
    const Pt far = corner + 50.0 * Pt { std::cos (turn), std::sin (turn) };
    ProgramBuilder p ({ -20, 0 });
    p.LineTo ({ 0, 0 }).LineTo (corner).LineTo (far).LineTo (far + Pt { 0, 30 });

    Interpreter::CutterCompCls comp;

    RecordQueue queue;
    const auto out = RunComp ({ -20, 0 }, 1, 10.0, p.Records(), &comp);
    ExpectWellFormedPath (out, { -20, 0 });
    EXPECT_EQ (comp.GetInsertedCount(), 1);

    const auto first = OfLine (out, 2);
    const auto second = OfLine (out, 3);
    ASSERT_EQ (first.size(), 1u);
    ASSERT_GE (second.size(), 2u);   // the connecting line carries the next move's line
    EXPECT_NEAR (EndXY (first[0]).x, 12.0, 1e-9);
    EXPECT_NEAR (EndXY (first[0]).y, 5.0, 1e-9);
    EXPECT_EQ (second[0].type, MotionCmd::typeMoveLine);
    const Pt ownStart = corner + 5.0 * Pt { -std::sin (turn), std::cos (turn) };
    EXPECT_NEAR (StartXY (second[1]).x, ownStart.x, 1e-9);
    EXPECT_NEAR (StartXY (second[1]).y, ownStart.y, 1e-9);
}

/** A window with move 1 a line of 3 along X and move 2 a line of the given
    length turning back by 170 degrees toward the tool, after the lead-in. */
void ShortFirstMove (CutterCompCls& comp, double secondLength)
{
    ASSERT_EQ (StartAt (comp, { 0, 0 }, 1, 10.0), 1);
    const double turn = 170.0 * testPi / 180.0;
    const Pt end = Pt { 3, 0 } + secondLength * Pt { std::cos (turn), std::sin (turn) };
    Access::PlaceMove (comp, 1, 3, 0, Access::Buffer (comp, MakeLine ({ 0, 0 }, { 3, 0 }, 1)));
    Access::PlaceMove (comp, 2, end.x, end.y, Access::Buffer (comp, MakeLine ({ 3, 0 }, end, 2)));
    Access::SetEngaged (comp, true);
    Access::SetFilled (comp, 2);
}

TEST (CutterCompCheck, FirstWindowMoveIsNeverRemoved)
{
    {
        CutterCompCls comp;
        RecordQueue queue;
        ShortFirstMove (comp, 4.0);       // shorter than the tool: it goes
        Access::CheckCorner (comp, 1, queue);
        EXPECT_EQ (Access::Filled (comp), 1);
        EXPECT_EQ (comp.GetBufferedCount(), 1);
        EXPECT_EQ (Access::Buffered (comp, 0).line, 1);
    }
    {
        CutterCompCls comp;
        RecordQueue queue;
        ShortFirstMove (comp, 20.0);      // longer than the tool: the corner is given up
        Access::CheckCorner (comp, 1, queue);
        EXPECT_EQ (Access::Filled (comp), 2);
        EXPECT_EQ (comp.GetBufferedCount(), 2);
        EXPECT_FALSE (Access::SlotOf (comp, 1).valid);
    }
}

TEST (CutterCompCheck, ArcStartingAwayIsCheckedAtAnOutsideTurn)
{
    // The arc starts 0.2 beyond the line and turns away from the tool; its
    // offset (radius 0.5) lies clear of the line's offset y = 5.
    CutterCompCls comp;
    RecordQueue queue;
    ASSERT_EQ (StartAt (comp, { 0, 0 }, 1, 10.0), 1);
    const Pt arcStart { 50.2, 0 };
    const double radius = 5.5;
    const Pt centre = arcStart + radius * Pt { std::cos (testPi / 4), std::sin (testPi / 4) };
    const Pt arcEnd = centre + radius * Pt { std::cos (-testPi / 2), std::sin (-testPi / 2) };
    Access::PlaceMove (comp, 1, 50, 0, Access::Buffer (comp, MakeLine ({ 0, 0 }, { 50, 0 }, 1)));
    Access::PlaceMove (comp, 2, arcEnd.x, arcEnd.y, Access::Buffer (comp, MakeArc (arcStart, arcEnd, centre, true, 2)));
    Access::SetEngaged (comp, true);
    Access::SetFilled (comp, 2);

    Access::CheckCorner (comp, 1, queue);
    EXPECT_FALSE (Access::SlotOf (comp, 1).valid);
    EXPECT_EQ (Access::Filled (comp), 2);
    EXPECT_EQ (comp.GetBufferedCount(), 2);
}

TEST (CutterCompCheck, NothingHappensBeforeTheLeadIn)
{
    CutterCompCls comp;
    RecordQueue queue;
    ASSERT_EQ (StartAt (comp, { 0, 0 }, 1, 10.0), 1);
    Access::Buffer (comp, MakeOther (MotionCmd::typeSpindle, 1));
    Access::PlaceMove (comp, 1, 3, 0, Access::Buffer (comp, MakeLine ({ 0, 0 }, { 3, 0 }, 2)));
    Access::PlaceMove (comp, 2, -40, 7, Access::Buffer (comp, MakeLine ({ 3, 0 }, { -40, 7 }, 3)));
    Access::SetFilled (comp, 2);

    Access::CheckCorner (comp, 1, queue);
    EXPECT_EQ (comp.GetBufferedCount(), 3);
    EXPECT_EQ ((int) queue.size(), 0);
    EXPECT_TRUE (Access::SlotOf (comp, 1).valid);
}

} // namespace

//==============================================================================
// What removed moves leave behind.

namespace
{
const MotionCmd::Data* Only (const std::vector<MotionCmd::Data>& out, int line)
{
    const auto found = OfLine (out, line);
    return found.size() == 1 ? &std::find_if (out.begin(), out.end(), [line] (const MotionCmd::Data& r)
                                              { return r.line == line && r.IsMove(); })[0]
                             : nullptr;
}
}

TEST (CutterCompCheck, RemovedMoveKeepsItsZMotion)
{
    // The short line 2 of the removal example ramps down by 1 mm: the ramp
    // stays as a move of Z alone where the tool is.
    ProgramBuilder p ({ 0, 0 });
    p.LineTo ({ 50, 0 });
    MotionCmd::Data ramp = MakeLine ({ 50, 0 }, { 50, 3 }, 2, 0.0, -1.0);
    MotionCmd::Data last = MakeLine ({ 50, 3 }, { 0, 3 }, 3, -1.0, -1.0);
    std::vector<MotionCmd::Data> records = p.Records();
    records.push_back (ramp);
    records.push_back (last);

    const auto out = RunComp ({ 0, 0 }, 1, 10.0, records);
    ExpectWellFormedPath (out, { 0, 0 });
    const MotionCmd::Data* kept = Only (out, 2);
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->type, MotionCmd::typeMoveLine);
    EXPECT_DOUBLE_EQ (kept->move.start[0], kept->move.end[0]);
    EXPECT_DOUBLE_EQ (kept->move.start[1], kept->move.end[1]);
    EXPECT_DOUBLE_EQ (kept->move.start[2], 0.0);
    EXPECT_DOUBLE_EQ (kept->move.end[2], -1.0);
}

TEST (CutterCompCheck, TooTightFullCircleKeepsOnlyItsHelix)
{
    // A helical full circle of radius 2 cut inside by a 10 mm tool.
    ProgramBuilder p ({ -20, -2 });
    p.LineTo ({ 0, -2 });
    std::vector<MotionCmd::Data> records = p.Records();
    MotionCmd::Data helix = MakeArc ({ 0, -2 }, { 0, -2 }, { 0, 0 }, true, 2);
    helix.move.end[2] = -3.0;
    helix.move.arcAxial[2] = -3.0;
    records.push_back (helix);
    records.push_back (MakeLine ({ 0, -2 }, { 20, -2 }, 3, -3.0, -3.0));
    records.push_back (MakeLine ({ 20, -2 }, { 20, 20 }, 4, -3.0, -3.0));

    const auto out = RunComp ({ -20, -2 }, 1, 10.0, records);
    ExpectWellFormedPath (out, { -20, -2 });
    const MotionCmd::Data* kept = Only (out, 2);
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->type, MotionCmd::typeMoveLine);
    EXPECT_NEAR (kept->move.start[1], 3.0, 1e-9);   // on the offset line y = -2 + 5
    EXPECT_DOUBLE_EQ (kept->move.end[2], -3.0);
}

TEST (CutterCompJoin, PlungeBeforeAnArcMeetsItWithoutATurn)
{
    // A plunge gathered before the lead-in takes the arc's starting direction;
    // no corner arc is made for it.
    ProgramBuilder p ({ -20, 0 });
    p.LineTo ({ 0, 0 }).ZTo (-2.0).ArcTo ({ 20, 0 }, { 10, 0 }, false).LineTo ({ 20, -20 });
    const auto out = RunComp ({ -20, 0 }, -1, 4.0, p.Records());
    ExpectWellFormedPath (out, { -20, 0 });
    for (const MotionCmd::Data& r : OfLine (out, 2))
        EXPECT_EQ (r.type, MotionCmd::typeMoveLine);
    EXPECT_EQ (OfLine (out, 2).size(), 1u);
}

TEST (CutterCompCheck, TwoMovesWithASharpInsideCornerStayNear)
{
    // G41, two lines turning back by 177 degrees toward the tool, G40: the
    // corner is checked like any other before it is joined.
    ProgramBuilder p ({ 0, 0 });
    p.LineTo ({ 10, 0 }).LineTo ({ 0, 0.5 });
    const auto out = RunComp ({ 0, 0 }, 1, 10.0, p.Records());
    ExpectWellFormedPath (out, { 0, 0 });
    for (const MotionCmd::Data& r : MovesOf (out))
    {
        EXPECT_GT (EndXY (r).x, -11.0) << "line " << r.line;
        EXPECT_LT (Dist (EndXY (r), { 5, 0 }), 16.0) << "line " << r.line;
    }
}

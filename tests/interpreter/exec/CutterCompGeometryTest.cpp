/*
 * Checks the move geometry of the compensation mostly one step at a time, calling inner functions
 * through Access instead of judging whole tool paths. A typical case starts the compensation at a
 * point, buffers a record and places it in a window slot, where its direction, offset and length
 * are worked out from the point of the slot before. Slots are therefore placed in order, with the
 * start point in slot 0. The crossing tests then intersect slots 1 and 2 and compare with values
 * found by hand. Where neighbouring moves matter, a program is fed or run and its output is
 * searched by line number.
 */
#include "CutterCompSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

/*  Move geometry of the cutter compensation: directions and offsets of window
    moves, arcs too tight for the tool, the offset-path crossings, and the
    radius check of generated arcs.
*/

using namespace CorvantixTest;
using Access = Interpreter::CutterCompTestAccess;
using Interpreter::CutterCompCls;

namespace
{

// Gives the first move with this line number, or null; the pointer reaches into out and lives only
// as long as that vector. A connecting line carries the number of the move it leads to and comes
// first, so a caller that wants the arc must still check the type.
const MotionCmd::Data* FindLine (const std::vector<MotionCmd::Data>& out, int line)
{
    for (const MotionCmd::Data& r : out)
        if (r.line == line && r.IsMove())
            return &r;
    return nullptr;
}

TEST (CutterCompGeometry, MoveWithoutXYTakesTheNextDirection)
{
    // A plunge gathered before the lead-in is move 2; move 3 gives it a direction.
    CutterCompCls comp;
    RecordQueue queue;
    ASSERT_EQ (StartAt (comp, { 0, 0 }, 1, 10.0), 1);
    ProgramBuilder p ({ 0, 0 });
    p.LineTo ({ 10, 0 }).ZTo (-2.0).LineTo ({ 10, 20 });
    Feed (comp, queue, p.Records());

    // After the lead-in the plunge is window move 1.
    const auto& plunge = Access::SlotOf (comp, 1);
    // The plunge has no XY direction of its own, so it shows that of the line from (10, 0) to (10,
    // 20).
    EXPECT_DOUBLE_EQ (plunge.dir.x, 0.0);
    EXPECT_DOUBLE_EQ (plunge.dir.y, 1.0);
    // The offset is the direction turned left by 90 degrees times the tool radius: (0, 1) becomes
    // (-1, 0), times 5.
    EXPECT_DOUBLE_EQ (plunge.offset.x, -5.0);
    EXPECT_DOUBLE_EQ (plunge.offset.y, 0.0);
    // The borrowed direction must not make the plunge look like a move in X or Y, so its flags
    // stay 0.
    EXPECT_EQ (Access::Buffered (comp, plunge.recordIndex).move.axisFlags[0], 0);
    EXPECT_EQ (Access::Buffered (comp, plunge.recordIndex).move.axisFlags[1], 0);

    // The slot is inspected before this call, because Stop releases the records still waiting.
    comp.Stop (queue);
    ExpectWellFormedPath (Drain (queue), { 0, 0 });
}

TEST (CutterCompGeometry, TinyLineGetsADirectionButNoAxisFlag)
{
    CutterCompCls comp;
    RecordQueue queue;
    ASSERT_EQ (StartAt (comp, { 0, 0 }, 1, 10.0), 1);
    MotionCmd::Data r = MakeLine ({ 0, 0 }, { 0.0000005, 0 }, 1);
    // Cleared by hand, so that the checks below show that placing the move does not set them
    // again.
    r.move.axisFlags[0] = r.move.axisFlags[1] = 0;
    Access::PlaceMove (comp, 1, 0.0000005, 0.0, Access::Buffer (comp, r));

    const auto& s = Access::SlotOf (comp, 1);
    // Even at a length of 5e-7 the direction comes out as a full unit vector.
    EXPECT_DOUBLE_EQ (s.dir.x, 1.0);
    EXPECT_DOUBLE_EQ (s.dir.y, 0.0);
    EXPECT_EQ (Access::Buffered (comp, 0).move.axisFlags[0], 0);
    EXPECT_EQ (Access::Buffered (comp, 0).move.axisFlags[1], 0);
}

TEST (CutterCompGeometry, ArcsTooTightForTheToolBecomeChords)
{
    // 10 mm tool; counter-clockwise arcs about the origin starting at (r, 0).
    struct Case
    {
        const char* name;
        int side;
        double arcRadius;
        double sweep;
        bool becomesLine;
        // Expected radius after the offset, read only for arcs that stay arcs: 4 + 5 = 9 outside,
        // 6 - 5 = 1 inside. Both arcs of radius 6 have the same chord of about 8.49, so it is the
        // sweep that decides between them.
        double offsetRadius;
    };
    const Case cases[] = {
        { "radius 4 inside", 1, 4.0, testPi / 2, true, 0.0 },
        { "radius 4 outside", -1, 4.0, testPi / 2, false, 9.0 },
        { "three-quarter radius 6 inside", 1, 6.0, 1.5 * testPi, true, 0.0 },
        { "quarter radius 6 inside", 1, 6.0, testPi / 2, false, 1.0 },
    };

    for (const Case& c : cases)
    {
        const double r = c.arcRadius;
        const Pt a { r, 0 };
        const Pt b { r * std::cos (c.sweep), r * std::sin (c.sweep) };

        CutterCompCls comp;

        RecordQueue queue;
        // Starting at the arc's own start puts that point in slot 0, which makes the slot length
        // below the chord: for the quarter of radius 4, hypot (4, 4), about 5.66.
        ASSERT_EQ (StartAt (comp, { a.x, a.y }, c.side, 10.0), 1);
        Access::PlaceMove (comp, 1, b.x, b.y, Access::Buffer (comp, MakeArc (a, b, { 0, 0 }, true, 1)));
        const MotionCmd::Data& record = Access::Buffered (comp, 0);
        EXPECT_EQ (record.type, c.becomesLine ? MotionCmd::typeMoveLine : MotionCmd::typeMoveArc) << c.name;
        if (c.becomesLine)
        {
            // The slot keeps its own copy of the type, so both it and the record have to change to
            // a line.
            EXPECT_EQ (Access::SlotOf (comp, 1).recordType, MotionCmd::typeMoveLine) << c.name;
            EXPECT_DOUBLE_EQ (record.move.arcRadius, 0.0) << c.name;
            EXPECT_DOUBLE_EQ (record.move.arcSweep, 0.0) << c.name;
            EXPECT_DOUBLE_EQ (record.move.arcCenter[0], 0.0) << c.name;
            EXPECT_DOUBLE_EQ (record.move.arcNormal[2], 0.0) << c.name;
            EXPECT_NEAR (Access::SlotOf (comp, 1).lineLength, std::hypot (b.x - a.x, b.y - a.y), 1e-12) << c.name;
            continue;
        }

        // Kept: offset along a path that meets the arc tangentially.
        const Pt tangentOut { -std::sin (c.sweep), std::cos (c.sweep) };
        ProgramBuilder p ({ r, -30 });
        p.LineTo ({ r, -20 }).LineTo (a).ArcTo (b, { 0, 0 }, true).LineTo (b + 20.0 * tangentOut)
            .LineTo (b + 30.0 * tangentOut);
        const auto out = RunComp ({ r, -30 }, c.side, 10.0, p.Records());
        ExpectWellFormedPath (out, { r, -30 });
        const MotionCmd::Data* arc = FindLine (out, 3);
        ASSERT_NE (arc, nullptr) << c.name;
        EXPECT_EQ (arc->type, MotionCmd::typeMoveArc) << c.name;
        EXPECT_NEAR (arc->move.arcRadius, c.offsetRadius, 1e-9) << c.name;
    }
}

TEST (CutterCompGeometry, LineLineCrossings)
{
    CutterCompCls comp;
    RecordQueue queue;
    ASSERT_EQ (StartAt (comp, { 0, 0 }, 1, 2.0), 1);
    // The slots are filled by hand without records; the function crosses the offset line of slot 1
    // with that of slot 2.
    auto& a = Access::SlotOf (comp, 1);
    auto& b = Access::SlotOf (comp, 2);
    a.point = { 10, 0 };
    a.dir = { 1, 0 };
    a.offset = { 0, 1 };
    a.startAngle = 0.0;
    double x = 0, y = 0, s = 0, t = 0;

    // Collinear: the end of the first offset line.
    b = a;
    // Only the end point differs from the first line, so the result (10, 1) can only be the first
    // line's offset end, not (20, 1).
    b.point = { 20, 0 };
    EXPECT_TRUE (Access::IntersectLineLine (comp, 1, x, y, s, t));
    EXPECT_DOUBLE_EQ (x, 10.0);
    EXPECT_DOUBLE_EQ (y, 1.0);

    // Reversal: parallel offset lines on opposite sides never meet.
    b.point = { 0, 0 };
    b.dir = { -1, 0 };
    b.offset = { 0, -1 };
    b.startAngle = testPi;
    EXPECT_FALSE (Access::IntersectLineLine (comp, 1, x, y, s, t));

    // A square turn: y = 1 meets x = 9 one radius before the corner on each line.
    b.point = { 10, 10 };
    b.dir = { 0, 1 };
    b.offset = { -1, 0 };
    b.startAngle = testPi / 2;
    ASSERT_TRUE (Access::IntersectLineLine (comp, 1, x, y, s, t));
    EXPECT_DOUBLE_EQ (x, 9.0);
    EXPECT_DOUBLE_EQ (y, 1.0);
    // Signed distances along each line from its offset end: from (10, 1) back to (9, 1) is -1, and
    // from (9, 10) back to (9, 1) is -9.
    EXPECT_DOUBLE_EQ (s, -1.0);
    EXPECT_DOUBLE_EQ (t, -9.0);
}

TEST (CutterCompGeometry, LineTangentToTheOffsetArc)
{
    // The offset line y = 5 touches the offset circle (centre (10, 0), 10 - 5)
    // at (10, 5), ten beyond the line's offset end (0, 5).
    CutterCompCls comp;
    RecordQueue queue;
    ASSERT_EQ (StartAt (comp, { -10, 0 }, 1, 10.0), 1);
    const int line = Access::Buffer (comp, MakeLine ({ -10, 0 }, { 0, 0 }, 1));
    const int arc = Access::Buffer (comp, MakeArc ({ 0, 0 }, { 20, 0 }, { 10, 0 }, true, 2));
    Access::PlaceMove (comp, 1, 0, 0, line);
    Access::PlaceMove (comp, 2, 20, 0, arc);

    double t = 0;
    ASSERT_TRUE (Access::IntersectLineArc (comp, 1, 2, t));
    EXPECT_NEAR (t, 10.0, 1e-9);
    // The slot keeps the programmed radius 10, not the offset radius 5.
    EXPECT_DOUBLE_EQ (Access::SlotOf (comp, 2).slotRadius, 10.0);
}

TEST (CutterCompGeometry, ArcArcCrossings)
{
    struct Case
    {
        const char* name;
        Pt secondCentre;
        bool meets;
        double angleFirst;
        double angleSecond;
    };
    // Both arcs clockwise of radius 10 with the tool outside (radius 15).
    const Case cases[] = {
        { "concentric", { 0, 0 }, false, 0, 0 },
        { "touching from outside", { 30, 0 }, true, 0.0, testPi },
        { "apart", { 31, 0 }, false, 0, 0 },
    };
    for (const Case& c : cases)
    {
        CutterCompCls comp;
        RecordQueue queue;
        ASSERT_EQ (StartAt (comp, { -10, 0 }, 1, 10.0), 1);
        const Pt firstEnd { 10, 0 };
        // For the touching case this is (20, 0), 10 away from the first arc's end: the programmed
        // arcs stay apart, and only their offset circles meet, at (15, 0), since 15 + 15 = 30.
        const Pt secondStart = c.secondCentre - Pt { 10, 0 };
        const int a = Access::Buffer (comp, MakeArc ({ 0, 10 }, firstEnd, { 0, 0 }, false, 1));
        const int b = Access::Buffer (comp, MakeArc (secondStart, c.secondCentre + Pt { 0, -10 }, c.secondCentre, false, 2));
        // Replaces the start point with the first arc's real start, and must come before move 1 is
        // placed from it.
        Access::SlotOf (comp, 0).point = { 0, 10 };
        Access::PlaceMove (comp, 1, firstEnd.x, firstEnd.y, a);
        Access::PlaceMove (comp, 2, c.secondCentre.x, c.secondCentre.y - 10, b);

        double a1 = 0, a2 = 0;
        EXPECT_EQ (Access::IntersectArcArc (comp, 1, a1, a2), c.meets) << c.name;
        if (c.meets)
        {
            EXPECT_NEAR (a1, c.angleFirst, 1e-9) << c.name;
            // Pi and -pi are the same direction, so the sign is dropped.
            EXPECT_NEAR (std::fabs (a2), c.angleSecond, 1e-9) << c.name;
        }
    }
}

TEST (CutterCompGeometry, ArcRadiusCheck)
{
    struct Case
    {
        double startRadius;
        double endRadius;
        bool ok;
    };
    // Comparisons with NaN are false, so the check has to refuse an arc whose difference cannot be
    // shown to be small.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { 100.0, 102.5, true },   // relative 0.0244
        { 1.0, 1.05, false },     // relative 0.048, absolute 0.05
        { 1.0, 1.028, true },     // relative 0.0272
        { 0.01, 0.035, true },    // relative 0.71 but absolute 0.025
        { 0.0, 0.0, true },       // zero radius: only the absolute test
        { 200.0, 202.9, false },  // above 2.83 mm whatever the ratio
        { nan, 1.0, false },
    };
    for (const Case& c : cases)
    {
        MotionCmd::Data r = MakeArc ({ 1, 0 }, { 0, 1 }, { 0, 0 }, true, 1);
        // With the centre at the origin, the start on the X axis and the end on the Y axis, one
        // coordinate each sets the two radii directly. The ratios in the table are the difference
        // over the larger radius, as in 2.5 / 102.5 = 0.0244.
        r.move.start[0] = c.startRadius;
        r.move.end[1] = c.endRadius;
        EXPECT_EQ (MotionCmd::Data::CheckArcRadii (r), c.ok) << c.startRadius << " / " << c.endRadius;
    }

    MotionCmd::Data line = MakeLine ({ 0, 0 }, { 1, 0 }, 1);
    line.move.arcCenter[0] = 100.0;
    EXPECT_TRUE (MotionCmd::Data::CheckArcRadii (line));
}

} // namespace

#include "CutterCompSupport.h"
#include "RunFixture.h"
#include "support/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

/*  Record flow of the cutter compensation: what passes straight through, what
    waits, the lead-in and lead-out, gaps and connecting lines, the forced
    processing of a corner, and the positions the caller reads after G40.
*/

using namespace CorvantixTest;
using Access = Interpreter::CutterCompTestAccess;
using Interpreter::CutterCompCls;

namespace
{

bool SameBytes (const MotionCmd::Data& a, const MotionCmd::Data& b)
{
    return std::memcmp (static_cast<const MotionCmd::Fields*> (&a), static_cast<const MotionCmd::Fields*> (&b),
                        sizeof (MotionCmd::Fields)) == 0;
}

const MotionCmd::Data* FindLine (const std::vector<MotionCmd::Data>& out, int line, int type = MotionCmd::typeUnknown)
{
    for (const MotionCmd::Data& r : out)
        if (r.line == line && (type == MotionCmd::typeUnknown || r.type == type))
            return &r;
    return nullptr;
}

TEST (CutterCompFlow, RecordsPassUnchangedWhileOff)
{
    ProgramBuilder p ({ 0, 0 });
    p.LineTo ({ 10, 0 }).Other (MotionCmd::typeSpindle).ArcTo ({ 20, 0 }, { 15, 0 }, true)
        .LineTo ({ 20, 5 }, MotionCmd::typeMoveTraverse).Other (MotionCmd::typeDelay);

    CutterCompCls comp;

    RecordQueue queue;
    Feed (comp, queue, p.Records());
    const auto out = Drain (queue);
    ASSERT_EQ (out.size(), p.Records().size());
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_TRUE (SameBytes (out[i], p.Records()[i])) << "record " << i;

    // A refused start leaves compensation off as well.
    EXPECT_EQ (StartAt (comp, { 0, 0 }, 1, 0.00000005), 0);
    EXPECT_FALSE (comp.IsActive());
    Feed (comp, queue, p.Records());
    const auto again = Drain (queue);
    ASSERT_EQ (again.size(), p.Records().size());
    EXPECT_TRUE (SameBytes (again[0], p.Records()[0]));

    EXPECT_EQ (StartAt (comp, { 0, 0 }, 1, std::nan ("")), 0);
    EXPECT_FALSE (comp.IsActive());
}

TEST (CutterCompFlow, RecordsBeforeTheFirstMovePassAtOnceLaterOnesWait)
{
    CutterCompCls comp;
    RecordQueue queue;
    ASSERT_EQ (StartAt (comp, { 0, 0 }, 1, 10.0), 1);
    Add (comp, queue, MakeOther (MotionCmd::typeSpindle, 1));
    Add (comp, queue, MakeOther (MotionCmd::typeCoolantFlood, 2));
    EXPECT_EQ ((int) queue.size(), 2);

    Add (comp, queue, MakeLine ({ 0, 0 }, { 10, 0 }, 3));
    Add (comp, queue, MakeOther (MotionCmd::typeDelay, 4));
    EXPECT_EQ ((int) queue.size(), 2);
    EXPECT_EQ (comp.GetBufferedCount(), 2);

    EXPECT_EQ (comp.Stop (queue), 4);
    const auto out = Drain (queue);
    ASSERT_EQ (out.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (out[(size_t) i].line, i + 1);
}

TEST (CutterCompFlow, StartKeepsRecordsAlreadyQueued)
{
    // A spindle command in the same block as G41 is queued before the
    // compensation starts; it must still reach the machine.
    CutterCompCls comp;
    RecordQueue queue;
    Add (comp, queue, MakeOther (MotionCmd::typeSpindle, 1));
    ASSERT_EQ (StartAt (comp, { 0, 0 }, 1, 10.0), 1);
    EXPECT_EQ ((int) queue.size(), 1);
    EXPECT_EQ (comp.Stop (queue), 1);   // G41 then G40 without a move: nothing added
    EXPECT_EQ (comp.GetInsertedCount(), 0);
}

TEST (CutterCompFlow, SecondStartChangesNeitherSideNorRadius)
{
    CutterCompCls comp;
    RecordQueue queue;
    ASSERT_EQ (StartAt (comp, { 0, 0 }, 1, 10.0), 1);
    EXPECT_EQ (StartAt (comp, { 5, 5 }, -1, 4.0), 0);
    EXPECT_EQ (comp.GetSide(), 1);
    EXPECT_DOUBLE_EQ (comp.GetRadius(), 5.0);
    EXPECT_DOUBLE_EQ (comp.GetLastOut().x, 0.0);
}

TEST (CutterCompFlow, OneLineIsReleasedAsProgrammed)
{
    CutterCompCls comp;
    RecordQueue queue;
    ASSERT_EQ (StartAt (comp, { 0, 0 }, 1, 10.0), 1);
    Add (comp, queue, MakeLine ({ 0, 0 }, { 30, 10 }, 1));
    EXPECT_EQ ((int) queue.size(), 0);
    EXPECT_EQ (comp.Stop (queue), 1);
    EXPECT_FALSE (comp.IsActive());
    EXPECT_DOUBLE_EQ (comp.GetLastOut().x, 30.0);
    EXPECT_DOUBLE_EQ (comp.GetLastOut().y, 10.0);
    const auto out = Drain (queue);
    EXPECT_DOUBLE_EQ (out[0].move.end[0], 30.0);
    EXPECT_DOUBLE_EQ (out[0].move.end[1], 10.0);
}

TEST (CutterCompFlow, LeadInEndsWhereTheOffsetLinesMeet)
{
    struct Case { int side; Pt entryEnd; };
    for (const Case& c : { Case { 1, { 5, 5 } }, Case { -1, { 15, -5 } } })
    {
        ProgramBuilder p ({ 0, 0 });
        p.LineTo ({ 10, 0 }).LineTo ({ 10, 20 }).LineTo ({ 0, 20 });
        const auto out = RunComp ({ 0, 0 }, c.side, 10.0, p.Records());
        ExpectWellFormedPath (out, { 0, 0 });
        EXPECT_NEAR (out[0].move.end[0], c.entryEnd.x, 1e-9) << "side " << c.side;
        EXPECT_NEAR (out[0].move.end[1], c.entryEnd.y, 1e-9) << "side " << c.side;
        EXPECT_NEAR (out[1].move.start[0], c.entryEnd.x, 1e-9);
        EXPECT_NEAR (out[1].move.start[1], c.entryEnd.y, 1e-9);
    }
}

TEST (CutterCompFlow, ClosedSquareEndsAtTheOffsetCornerOfItsStart)
{
    // Tool inside (counter-clockwise with G41) and outside (clockwise).
    struct Case { bool ccw; Pt corner; };
    for (const Case& c : { Case { true, { 2.5, 2.5 } }, Case { false, { -2.5, -2.5 } } })
    {
        ProgramBuilder p ({ 10, -10 });
        p.LineTo ({ 0, 0 });
        if (c.ccw)
            p.LineTo ({ 20, 0 }).LineTo ({ 20, 20 }).LineTo ({ 0, 20 }).LineTo ({ 0, 0 });
        else
            p.LineTo ({ 0, 20 }).LineTo ({ 20, 20 }).LineTo ({ 20, 0 }).LineTo ({ 0, 0 });

        Interpreter::CutterCompCls comp;

        RecordQueue queue;
        const auto out = RunComp ({ 10, -10 }, 1, 5.0, p.Records(), &comp);
        ExpectWellFormedPath (out, { 10, -10 });
        const MotionCmd::Data& last = out.back();
        EXPECT_EQ (last.line, 5);
        EXPECT_NEAR (last.move.end[0], c.corner.x, 1e-9);
        EXPECT_NEAR (last.move.end[1], c.corner.y, 1e-9);
        EXPECT_NEAR (comp.GetLastOut().x, c.corner.x, 1e-9);
        EXPECT_NEAR (comp.GetLastOut().y, c.corner.y, 1e-9);
    }
}

TEST (CutterCompFlow, GapsUpToOneHundredthAreSnappedLargerOnesConnected)
{
    struct Case { double gap; int inserted; };
    for (const Case& c : { Case { 0.01, 0 }, Case { 0.011, 1 } })
    {
        CutterCompCls comp;
        RecordQueue queue;
        ASSERT_EQ (StartAt (comp, { 0, 0 }, 1, 10.0), 1);
        MotionCmd::Data next = MakeLine ({ c.gap, 0 }, { 5, 0 }, 7, 2.0, 2.0);
        next.move.feedF = 321.0;
        Access::Buffer (comp, next);
        Access::ReleaseFirst (comp, queue);

        const auto out = Drain (queue);
        EXPECT_EQ (comp.GetInsertedCount(), c.inserted) << "gap " << c.gap;
        ASSERT_EQ (out.size(), (size_t) (1 + c.inserted));
        ExpectWellFormedPath (out, { 0, 0 });
        if (c.inserted == 1)
        {
            // The connecting line leads from lastOut to the move's start at its height.
            EXPECT_EQ (out[0].type, MotionCmd::typeMoveLine);
            EXPECT_EQ (out[0].line, 7);
            EXPECT_DOUBLE_EQ (out[0].move.feedF, 321.0);
            EXPECT_DOUBLE_EQ (out[0].move.start[2], 2.0);
            EXPECT_DOUBLE_EQ (out[0].move.end[0], c.gap);
            EXPECT_DOUBLE_EQ (out[1].move.start[0], c.gap);
        }
        else
        {
            EXPECT_DOUBLE_EQ (out[0].move.start[0], 0.0);
        }
        EXPECT_DOUBLE_EQ (comp.GetLastOut().x, 5.0);
    }
}

TEST (CutterCompFlow, MoveOfZAloneWaitsWithoutSlotAndRunsAtTheToolPosition)
{
    // G41 on a pocket floor with a step in Z in the middle of a side.
    ProgramBuilder p ({ 10, -10 });
    p.LineTo ({ 0, 0 }).LineTo ({ 20, 0 }).ZTo (-1.0).LineTo ({ 40, 0 }).LineTo ({ 40, 20 });

    Interpreter::CutterCompCls comp;

    RecordQueue queue;
    const auto out = RunComp ({ 10, -10 }, 1, 10.0, p.Records(), &comp);
    ExpectWellFormedPath (out, { 10, -10 });
    EXPECT_EQ (comp.GetInsertedCount(), 0);

    const MotionCmd::Data* z = FindLine (out, 3);
    ASSERT_NE (z, nullptr);
    // Where the tool is after the first side: on its offset line y = 5, not at
    // the programmed point (20, 0).
    EXPECT_NEAR (z->move.start[0], 20.0, 1e-9);
    EXPECT_NEAR (z->move.start[1], 5.0, 1e-9);
    EXPECT_NEAR (z->move.end[1], 5.0, 1e-9);
    EXPECT_DOUBLE_EQ (z->move.end[2], -1.0);
    EXPECT_EQ (z->move.axisFlags[0], 0);

    // Released between its neighbours.
    ASSERT_GE (out.size(), 4u);
    EXPECT_EQ (out[1].line, 2);
    EXPECT_EQ (out[2].line, 3);
    EXPECT_EQ (out[3].line, 4);
}

TEST (CutterCompFlow, CornerIsForcedAtTheTwelfthRemovedArrival)
{
    // After the corner before line C is processed, every short move that
    // arrives turns back toward the tool and is removed; the window cannot
    // fill, and the pending corner is processed at the twelfth arrival.
    CutterCompCls comp;
    RecordQueue queue;
    ASSERT_EQ (StartAt (comp, { 0, -20 }, 1, 10.0), 1);
    ProgramBuilder p ({ 0, -20 });
    p.LineTo ({ 0, 0 }).LineTo ({ 30, 0 }).LineTo ({ 30.0001, 0 }).LineTo ({ 50, 0 });
    Feed (comp, queue, p.Records());
    const int before = (int) queue.size();

    for (int arrival = 1; arrival <= 12; ++arrival)
    {
        Add (comp, queue, MakeLine ({ 50, 0 }, { 49.9, 1 }, 100 + arrival));
        EXPECT_EQ (Access::Filled (comp), arrival < 12 ? 3 : 2) << "arrival " << arrival;
        if (arrival < 12)
        {
            EXPECT_EQ ((int) queue.size(), before) << "arrival " << arrival;
        }
        else
        {
            EXPECT_GT ((int) queue.size(), before);
        }
    }

    comp.Stop (queue);
    const auto out = Drain (queue);
    ExpectWellFormedPath (out, { 0, -20 });
    for (int arrival = 1; arrival <= 11; ++arrival)
        EXPECT_EQ (FindLine (out, 100 + arrival), nullptr) << "arrival " << arrival << " should be removed";
}

TEST (CutterCompFlow, ResetDeletesEverythingHeld)
{
    CutterCompCls comp;
    RecordQueue queue;
    Add (comp, queue, MakeOther (MotionCmd::typeSpindle, 1));
    ASSERT_EQ (StartAt (comp, { 0, 0 }, 1, 10.0), 1);
    Feed (comp, queue, ProgramBuilder ({ 0, 0 }).LineTo ({ 10, 0 }).LineTo ({ 10, 10 }).Records());
    EXPECT_EQ (comp.GetBufferedCount(), 2);
    comp.Reset();
    EXPECT_EQ (comp.GetBufferedCount(), 0);
    EXPECT_FALSE (comp.IsActive());
    EXPECT_EQ (comp.GetInsertedCount(), 0);
    EXPECT_EQ ((int) queue.size(), 1);   // the output queue belongs to the command queue

    // Off again: records pass straight through.
    Add (comp, queue, MakeLine ({ 0, 0 }, { 1, 0 }, 9));
    EXPECT_EQ ((int) queue.size(), 2);
}

//==============================================================================
// Compensation switched on and off around a single arc or a short start.

TEST (CutterCompFlow, LoneArcIsOffsetAndConnectedFromTheStartPoint)
{
    struct Case { int side; double radius; };
    for (const Case& c : { Case { 1, 13.0 }, Case { -1, 7.0 } })
    {
        ProgramBuilder p ({ 0, 0 });
        p.ArcTo ({ 20, 0 }, { 10, 0 }, false);   // clockwise semicircle over the top

        Interpreter::CutterCompCls comp;

        RecordQueue queue;
        const auto out = RunComp ({ 0, 0 }, c.side, 6.0, p.Records(), &comp);
        ExpectWellFormedPath (out, { 0, 0 });

        const MotionCmd::Data* arc = FindLine (out, 1, MotionCmd::typeMoveArc);
        ASSERT_NE (arc, nullptr) << "side " << c.side;
        // Never an arc about the origin from an uncomputed window slot.
        EXPECT_DOUBLE_EQ (arc->move.arcCenter[0], 10.0);
        EXPECT_DOUBLE_EQ (arc->move.arcCenter[1], 0.0);
        EXPECT_NEAR (arc->move.arcRadius, c.radius, 1e-9);
        EXPECT_NEAR (comp.GetLastOut().x, 10.0 + c.radius, 1e-9);
        EXPECT_EQ (comp.GetInsertedCount(), 1);   // the line onto the offset arc
    }
}

TEST (CutterCompFlow, ShortStartsAreWellFormed)
{
    // Two moves, and an arc as the entry move, with each Stop point.
    std::vector<ProgramBuilder> programs;
    programs.push_back (ProgramBuilder ({ 0, 0 }));
    programs.back().ArcTo ({ 20, 0 }, { 10, 0 }, false).LineTo ({ 20, -20 });
    programs.push_back (ProgramBuilder ({ 0, 0 }));
    programs.back().LineTo ({ 20, 0 }).ArcTo ({ 20, 20 }, { 20, 10 }, true);
    programs.push_back (ProgramBuilder ({ 0, 0 }));
    programs.back().LineTo ({ 20, 0 }).LineTo ({ 20, 20 });
    programs.push_back (ProgramBuilder ({ 0, 0 }));
    programs.back().ArcTo ({ 20, 0 }, { 10, 0 }, false).LineTo ({ 20, -20 }).LineTo ({ 40, -20 }).LineTo ({ 40, 0 });

    for (size_t i = 0; i < programs.size(); ++i)
        for (int side : { 1, -1 })
        {
            SCOPED_TRACE ("program " + std::to_string (i) + " side " + std::to_string (side));
            const auto out = RunComp ({ 0, 0 }, side, 6.0, programs[i].Records());
            ExpectWellFormedPath (out, { 0, 0 });
            for (const MotionCmd::Data& r : MovesOf (out))
            {
                if (r.IsArc())
                {
                    EXPECT_TRUE (r.move.arcCenter[0] != 0.0 || r.move.arcCenter[1] != 0.0);
                }
            }
        }
}

TEST (CutterCompFlow, ArcEntryMoveKeepsItsCircle)
{
    // G41 followed at once by an arc, then a contour.
    ProgramBuilder p ({ 1, 4 });
    p.ArcTo ({ 2, 3 }, { 2, 4 }, true).ArcTo ({ 3, 2 }, { 2, 2 }, false).LineTo ({ 3, -1 })
        .ArcTo ({ 2, -2 }, { 2, -1 }, false).LineTo ({ -2, -2 });
    const auto out = RunComp ({ 1, 4 }, 1, 0.5, p.Records());
    ExpectWellFormedPath (out, { 1, 4 });
    const MotionCmd::Data* entry = FindLine (out, 1, MotionCmd::typeMoveArc);
    ASSERT_NE (entry, nullptr);
    EXPECT_DOUBLE_EQ (entry->move.arcCenter[0], 2.0);
    EXPECT_DOUBLE_EQ (entry->move.arcCenter[1], 4.0);
    EXPECT_NEAR (entry->move.arcRadius, 0.75, 1e-9);   // tool on the inside of the counter-clockwise arc
}

//==============================================================================
// Lead-in and lead-out at sharp turns stay near the contour.

TEST (CutterCompFlow, SharpLeadInAndLeadOutStayNearTheCorner)
{
    // The entry turns back by 177 degrees toward the tool; the lead-out line
    // nearly reverses the first cut's direction. Crossing the offset lines
    // would send the tool about 200 mm away.
    ProgramBuilder p ({ 0, 0 });
    p.LineTo ({ 10, 0 }).LineTo ({ 0, 0.5 }).LineTo ({ 0, 30 }).LineTo ({ 30, 26 });
    const auto out = RunComp ({ 0, 0 }, 1, 10.0, p.Records());
    ExpectWellFormedPath (out, { 0, 0 });
    for (const MotionCmd::Data& r : MovesOf (out))
        for (Pt q : { StartXY (r), EndXY (r) })
        {
            EXPECT_LT (q.x, 41.0) << "line " << r.line;
            EXPECT_GT (q.x, -11.0) << "line " << r.line;
            EXPECT_LT (q.y, 46.0) << "line " << r.line;
            EXPECT_GT (q.y, -11.0) << "line " << r.line;
        }
}

TEST (CutterCompFlow, FullCircleIsCompensated)
{
    struct Case { int side; double radius; };
    for (const Case& c : { Case { 1, 7.0 }, Case { -1, 13.0 } })
    {
        ProgramBuilder p ({ 0, -10 });
        p.LineTo ({ 10, -10 }).LineTo ({ 10, 0 }).ArcTo ({ 10, 0 }, { 0, 0 }, true).LineTo ({ 10, 10 }).LineTo ({ 0, 20 });
        const auto out = RunComp ({ 0, -10 }, c.side, 6.0, p.Records());
        ExpectWellFormedPath (out, { 0, -10 });
        const MotionCmd::Data* circle = FindLine (out, 3, MotionCmd::typeMoveArc);
        ASSERT_NE (circle, nullptr) << "side " << c.side;
        EXPECT_NEAR (circle->move.arcRadius, c.radius, 1e-9);
        EXPECT_NEAR (std::fabs (circle->move.arcSweep), 2.0 * testPi, 1e-9);
    }
}

} // namespace

TEST (CutterCompFlow, EachRemovedLineIsNamedInAWarning)
{
    // A tool of radius 50 inside a 10 mm square cannot cut its sides: the
    // moves too short for it go, and the operator is told which lines did.
    CorvantixTest::RecordingAppServices log;
    RunTest::Runner t;
    const std::vector<std::string> program = { "G21 G90 G17 G0 X0 Y0 Z0", "G41.1 D100", "G1 X10 Y0 F100", "G1 X10 Y10",
                                               "G1 X0 Y10", "G1 X0 Y0", "G1 X10 Y0", "G40", "M30" };
    ASSERT_EQ (t.Machine (program), -1) << t.Message();

    std::vector<bool> cut (program.size(), false);
    for (const MotionCmd::Data& r : t.sink.records)
        if (r.IsMove() && r.line >= 0 && r.line < (int) program.size())
            cut[(size_t) r.line] = true;

    int removed = 0;
    for (int line = 2; line <= 6; ++line)
    {
        const juce::String name = "removed line " + juce::String (line + 1) + ":";
        const int warnings = log.LinesWith ({ "|!Cutter compensation", name.toRawUTF8() }).size();
        EXPECT_EQ (warnings, cut[(size_t) line] ? 0 : 1) << "line " << line + 1;
        removed += cut[(size_t) line] ? 0 : 1;
    }
    EXPECT_GE (removed, 1);
    EXPECT_EQ (log.Count ("|!Cutter compensation"), removed);

    // A contour the tool fits gives no warning.
    CorvantixTest::RecordingAppServices quiet;
    RunTest::Runner fits;
    ASSERT_EQ (fits.Machine ({ "G21 G90 G17 G0 X0 Y0 Z0", "G41.1 D2", "G1 X10 Y0 F100", "G1 X10 Y10", "G1 X0 Y10",
                               "G1 X0 Y0", "G40", "M30" }), -1) << fits.Message();
    EXPECT_EQ (quiet.Count ("Cutter compensation"), 0);
}

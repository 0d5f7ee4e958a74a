/*
 * Checks the motion command record, which joins a block of plain fields with a list of sub-records
 * that it owns and that can hold sub-records themselves. The first tests read fields through the
 * accessors, where the record's type decides which field answers. The next ones follow ownership
 * through adding, removing, copying and moving. The last compare the full clear with the quicker
 * clear for reuse, using helpers that fill a record in different ways and a byte comparison with a
 * newly built one.
 */
#include "motioncmd/MotionCmd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

using MotionCmd::Data;

namespace
{
/** A record with a two-level tree of sub-records: two children, the first with one grandchild. */
Data makeTree()
{
    Data d;
    d.type = MotionCmd::typeMoveLine;
    d.line = 12;
    d.move.end[0] = 5.0;
    // The pointer to the first child is used only until the next child is added, so this helper
    // does not rely on it staying valid while the list grows.
    Data* a = d.AddSubRecord();
    a->type = MotionCmd::typeMoveLine;
    a->move.end[0] = 1.0;
    a->AddSubRecord()->type = MotionCmd::typeMoveTraverse;
    Data* b = d.AddSubRecord();
    b->type = MotionCmd::typeMoveArc;
    // Whether the record is moved out or built in place, the tree is handed on whole.
    return d;
}
}

TEST (MotionCmdRecord, FreshRecordIsEmpty)
{
    Data d;
    EXPECT_EQ (d.type, 0);
    // The line and slot start at -1, not 0, so a record that was merely filled with zeros does not
    // count as empty.
    EXPECT_EQ (d.line, -1);
    EXPECT_EQ (d.slot, -1);
    EXPECT_EQ (d.GetSubRecordCount(), 0);
    EXPECT_EQ (d.GetSubRecord (0), nullptr);
    EXPECT_FALSE (d.IsMove());
    EXPECT_STREQ (Data::TypeName (d.type), "Unknown");
}

TEST (MotionCmdRecord, TypeNamesCoverTheTable)
{
    EXPECT_STREQ (Data::TypeName (3), "MoveTraverse");
    EXPECT_STREQ (Data::TypeName (5), "MoveArc");
    EXPECT_STREQ (Data::TypeName (19), "OutputPWM");
    EXPECT_STREQ (Data::TypeName (29), "Comment");
    // The last name in the table belongs to 29. The numbers just outside at both ends must give
    // "Unknown" and not index past the table.
    EXPECT_STREQ (Data::TypeName (30), "Unknown");
    EXPECT_STREQ (Data::TypeName (-1), "Unknown");
}

TEST (MotionCmdRecord, StopPoints)
{
    // The meaning of detail depends on the type: the optional mark of a pause, the reply length of
    // a bus command or the kind of a comment. For other types it is ignored.
    struct Case { int type; int detail; bool stopHere; bool optionalStops; bool expected; };
    const Case cases[] = {
        { MotionCmd::typeBegin, 0, false, false, true },
        { MotionCmd::typeDelay, 0, false, false, true },
        { MotionCmd::typeMoveLine, 0, false, false, false },
        { MotionCmd::typeMoveLine, 0, true, false, true },
        { MotionCmd::typeOutput, 0, false, false, false },
        { MotionCmd::typePause, 0, false, false, true },      // unconditional pause
        { MotionCmd::typePause, 1, false, false, false },     // optional pause, setting off
        { MotionCmd::typePause, 1, false, true, true },       // optional pause, setting on
        { MotionCmd::typeI2C, 0, false, false, false },       // no reply, no stopHere
        { MotionCmd::typeI2C, 1, false, false, true },        // a reply is awaited
        { MotionCmd::typeComment, 13, false, false, false },  // a point
        { MotionCmd::typeComment, 22, false, false, true },   // the custom dialog
    };

    for (const Case& c : cases)
    {
        // Each case starts from a new record, so only the fields set below can influence the
        // answer.
        Data d;
        d.type = c.type;
        d.stopHere = c.stopHere ? 1 : 0;
        if (c.type == MotionCmd::typePause)
            d.pause.optional = (uint8_t) c.detail;
        if (c.type == MotionCmd::typeI2C)
            d.bus.replyLen = c.detail;
        if (c.type == MotionCmd::typeComment)
            d.comment.kind = c.detail;
        // The same optional pause is no stop with the setting off and a stop with it on, so the
        // answer cannot be stored in the record; it has to be asked for with the current setting.
        EXPECT_EQ (d.IsStopPoint (c.optionalStops), c.expected) << Data::TypeName (c.type) << " " << c.detail;
    }
}

TEST (MotionCmdRecord, EndAndImmediateByType)
{
    Data delay;
    delay.type = MotionCmd::typeDelay;
    delay.delay.seconds = 2.0;
    delay.axes[2] = 7.0;
    // Compares addresses, not values: the accessor must return a reference to the record's own
    // array. For a delay that is the nine-axis array, for the begin record below its start
    // position.
    EXPECT_EQ (&delay.GetEnd(), &delay.axes);   // not the payload
    EXPECT_EQ (delay.GetEnd()[2], 7.0);
    EXPECT_EQ (delay.GetFeed(), 0.0);

    Data begin;
    begin.type = MotionCmd::typeBegin;
    EXPECT_EQ (&begin.GetEnd(), &begin.begin.startPos);

    Data out;
    out.type = MotionCmd::typeOutput;
    out.output.output = 0;   // all outputs
    out.output.immediate = 1;
    EXPECT_EQ (out.GetImmediateFlag(), 1);
    // Only the type changes here; the flag set above stays in the record. The accessor must look
    // at the type first and give 0 for a command that has no such flag.
    out.type = MotionCmd::typeWaitForInput;
    EXPECT_EQ (out.GetImmediateFlag(), 0);

    Data move;
    move.type = MotionCmd::typeMoveLine;
    move.move.feed = 10.0;
    // Extents add the group and entry lengths of one group: group 0 gives 3.0 + 1.0 = 4.0, which
    // is the maximum. Group 2 gives 0.5, and group 1 was left at 0, which is the minimum.
    move.move.groupLength[0] = 3.0;
    move.move.entryLength[0] = 1.0;
    move.move.groupLength[2] = 0.5;
    EXPECT_EQ (move.GetFeed(), 10.0);
    EXPECT_EQ (move.GetMaxExtent(), 4.0);
    EXPECT_EQ (move.GetMinExtent(), 0.0);
}

TEST (MotionCmdRecord, SubRecordListOperations)
{
    Data d;
    d.RemoveFirstSubRecord();   // empty list left alone
    d.RemoveLastSubRecord();
    EXPECT_EQ (d.GetSubRecordCount(), 0);

    // Each new sub-record must arrive with the same defaults as a record built on its own; its
    // line is then set to its index, so that the removals below can be followed.
    for (int i = 0; i < 3; ++i)
    {
        Data* s = d.AddSubRecord();
        EXPECT_EQ (s->line, -1);
        EXPECT_EQ (s->slot, -1);
        s->line = i;
    }
    EXPECT_EQ (d.GetSubRecordCount(), 3);
    EXPECT_EQ (d.GetSubRecord (2)->line, 2);
    // An index equal to the count and a negative one both give null instead of reading outside the
    // list.
    EXPECT_EQ (d.GetSubRecord (3), nullptr);
    EXPECT_EQ (d.GetSubRecord (-1), nullptr);

    d.RemoveFirstSubRecord();
    EXPECT_EQ (d.GetSubRecord (0)->line, 1);
    d.RemoveLastSubRecord();
    EXPECT_EQ (d.GetSubRecordCount(), 1);
    EXPECT_EQ (d.GetSubRecord (0)->line, 1);
    d.RemoveLastSubRecord();    // last of a one-element list
    EXPECT_EQ (d.GetSubRecordCount(), 0);
    EXPECT_EQ (d.GetSubRecord (0), nullptr);
    // Adding must still work once the list has been emptied by removals; a link left over from the
    // removed element would show here.
    d.AddSubRecord();
    EXPECT_EQ (d.GetSubRecordCount(), 1);
}

TEST (MotionCmdRecord, CopiesAreDeepAndMovesHandOver)
{
    Data original = makeTree();

    Data copy (original);
    ASSERT_EQ (copy.GetSubRecordCount(), 2);
    // Different addresses on both levels prove that the children and the grandchild were copied,
    // not shared. Shared nodes would be freed twice when both records end.
    EXPECT_NE (copy.GetSubRecord (0), original.GetSubRecord (0));
    EXPECT_NE (copy.GetSubRecord (0)->GetSubRecord (0), original.GetSubRecord (0)->GetSubRecord (0));
    EXPECT_EQ (copy.GetSubRecord (0)->GetSubRecordCount(), 1);
    EXPECT_EQ (copy.GetSubRecord (1)->type, MotionCmd::typeMoveArc);
    EXPECT_EQ (copy.line, 12);

    // A write through the copy must not reach the original, whose child keeps the 1.0 set in
    // makeTree.
    copy.GetSubRecord (0)->move.end[0] = 99.0;
    EXPECT_EQ (original.GetSubRecord (0)->move.end[0], 1.0);

    Data assigned;
    // Gives the target a child of its own first, so that assignment has to replace the list: the
    // count must become 2, not 3.
    assigned.AddSubRecord();
    assigned = original;
    EXPECT_EQ (assigned.GetSubRecordCount(), 2);
    assigned = assigned;   // self-assignment keeps the tree
    EXPECT_EQ (assigned.GetSubRecordCount(), 2);

    // This address is followed through both moves. Finding it again in the new owner shows that
    // the nodes were handed over and not copied.
    Data* child = original.GetSubRecord (0);
    Data moved (std::move (original));
    EXPECT_EQ (moved.GetSubRecord (0), child);
    // The record moved from must be left as an empty, usable one, because it still gets destroyed
    // and may be asked for its count.
    EXPECT_EQ (original.GetSubRecordCount(), 0);
    EXPECT_EQ (original.GetSubRecord (0), nullptr);

    // The target already owns a tree, so the move assignment has to release that one before or
    // while it takes over the other.
    Data target = makeTree();
    target = std::move (moved);
    EXPECT_EQ (target.GetSubRecord (0), child);
    // The destructors free every level; AddressSanitizer reports any leak or double free.
}

TEST (MotionCmdRecord, ClearResetsEverything)
{
    Data d = makeTree();
    // Puts text into the comment field besides the move fields and the tree, so there is more than
    // one kind of content to clear.
    std::strcpy (d.comment.text, "x");
    d.Clear();
    EXPECT_EQ (d.type, 0);
    EXPECT_EQ (d.line, -1);
    EXPECT_EQ (d.GetSubRecordCount(), 0);
    EXPECT_EQ (d.move.end[0], 0.0);
}

namespace
{
/** Fills a record the way the interpreter fills an in-place move: the head, the
    leading move fields, the program geometry and what completion derives. */
void fillAsInterpreterMove (Data& d, int type)
{
    // The values are nonzero on purpose, so that a field missed by the clear stands out against a
    // fresh record. The planner's region, entry, exit and backlash fields and the nine-axis array
    // are not touched here; plannedMove covers those.
    d.type = type;
    d.line = 41;
    d.stopHere = 1;
    d.noBlend = 1;
    d.move.segment = 7;
    d.move.feed = 20.0;
    d.move.feedMode = MotionCmd::feedInverseTime;
    d.move.feedF = 1200.0;
    d.move.spindleForFeed = -500.0;
    d.move.probeKind = 2;
    d.move.moveKind = 3;
    for (int i = 0; i < 9; ++i)
    {
        d.move.axisFlags[i] = 1;
        // Start runs from 1 to 9 and end from 2 to 10, which fits the delta of 1.0 on each axis.
        d.move.start[i] = 1.0 + i;
        d.move.end[i] = 2.0 + i;
        d.move.delta[i] = 1.0;
        d.move.direction[i] = 0.5;
        d.move.endDirection[i] = 0.5;
        d.move.axisRatio[i] = 0.25;
    }
    for (int g = 0; g < MotionCmd::groupCount; ++g)
    {
        d.move.groupLength[g] = 3.0;
        d.move.cornerAngle[g] = 0.1;
        d.move.arcAxial[g] = 0.2;
        d.move.arcCenter[g] = 0.3;
        d.move.arcNormal[g] = 1.0;
    }
    // The arc fields are filled whatever the type, so even a straight move or a traverse carries
    // arc values that have to be cleared.
    d.move.arcPlane = MotionCmd::arcPlaneZX;
    d.move.arcRadius = 4.0;
    d.move.arcSweep = -1.5;
    d.move.arcStartAngle = 0.7;
    d.move.arcEndAngle = 0.9;
}

/** A record with values in the planner's fields and the nine-axis array. */
Data plannedMove()
{
    Data d;
    fillAsInterpreterMove (d, MotionCmd::typeMoveLine);
    d.move.regionEndSpeed[0] = 1.0;
    // The last region here and the ninth axis below catch a clear that stops short of the end of
    // an array.
    d.move.regionTurnAcrossRate[MotionCmd::regionCount - 1] = 2.0;
    d.move.entryEnd[0] = 3.0;
    d.move.exitEndAngle[2] = 4.0;
    d.move.backlashState[8] = 5.0;
    d.axes[8] = 6.0;
    return d;
}

bool sameFieldsAsFresh (const Data& d)
{
    // The comparison runs over raw bytes, so a field added to Fields later is covered without a
    // change here. It also takes in any padding and the sign of a zero: a field left at -0.0 would
    // not pass. The sub-record count is asked for separately.
    const Data fresh;
    return std::memcmp (static_cast<const MotionCmd::Fields*> (&d), static_cast<const MotionCmd::Fields*> (&fresh),
                        sizeof (MotionCmd::Fields)) == 0
        && d.GetSubRecordCount() == 0;
}
}

TEST (MotionCmdRecord, ClearForReuseLeavesWhatClearLeaves)
{
    // A plain function pointer is enough because none of the lambdas captures anything.
    struct Case { const char* name; void (*use) (Data&); };
    const Case cases[] = {
        { "straight move", [] (Data& d) { fillAsInterpreterMove (d, MotionCmd::typeMoveLine); } },
        { "arc move", [] (Data& d) { fillAsInterpreterMove (d, MotionCmd::typeMoveArc); } },
        { "traverse", [] (Data& d) { fillAsInterpreterMove (d, MotionCmd::typeMoveTraverse); } },
        { "never filled", [] (Data&) {} },
        { "copied in with planner fields", [] (Data& d) { const Data p = plannedMove(); d = p; } },
        { "moved in with planner fields", [] (Data& d) { Data p = plannedMove(); d = std::move (p); } },
        { "comment text", [] (Data& d) {
              d.type = MotionCmd::typeComment;
              // Fills all but the last byte, so the text stays terminated and a clear that resets
              // only its beginning would leave letters behind.
              std::memset (d.comment.text, 'x', sizeof (d.comment.text) - 1);
          } },
        { "jog direction", [] (Data& d) { d.type = MotionCmd::typeJog; d.axes[4] = -1.0; } },
        { "sub-records", [] (Data& d) {
              // Combines a normal interpreter fill with a child that has a planner field set, so
              // the list must go along with the fields.
              fillAsInterpreterMove (d, MotionCmd::typeMoveLine);
              d.AddSubRecord()->move.regionMaxSpeed[3] = 9.0;
          } },
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        Data d;
        c.use (d);
        d.ClearForReuse();
        EXPECT_TRUE (sameFieldsAsFresh (d));

        // The record is used again after the shortcut, or after the full clear it fell back to.
        fillAsInterpreterMove (d, MotionCmd::typeMoveArc);
        // The second round runs on the same record, so whatever the first clear left behind to
        // decide between the two ways must be right for the next use as well.
        d.ClearForReuse();
        EXPECT_TRUE (sameFieldsAsFresh (d));
    }

    // A copy-constructed record has not been cleared in place either.
    const Data planned = plannedMove();
    // Copy construction brings the planner's values in without any assignment, so this route needs
    // a check apart from the copy case in the table.
    Data copy (planned);
    copy.ClearForReuse();
    EXPECT_TRUE (sameFieldsAsFresh (copy));
}

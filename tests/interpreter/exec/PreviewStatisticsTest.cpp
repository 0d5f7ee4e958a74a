/*
 * Exercises how recorded motion commands are replayed, both as preview points for a position sink
 * and as program statistics. Preview tests issue Cmd_Motion calls or draw directly, then look at
 * the points the sink collected. Statistics tests either replay a program or feed hand-built
 * motion records straight into ProgramStatisticsCls, whose extents and times accumulate from
 * record to record. Expected values come from hand-worked geometry, from a plain reference model
 * of the extents, or from a second way of passing the same limits. Settings, flags and start
 * positions have to be in place before the command or replay that uses them.
 */
#include "HandlerFixture.h"

#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace HandlerTest;

namespace
{
    constexpr double pi = 3.141592653589793;

    // Clears all flags before setting the listed ones, because they persist in the fixture from
    // one command to the next. Flags (h, { 1 }) after Flags (h, { 0 }) therefore names Y alone;
    // without the clearing X would still count as named and would enter the extents.
    void Flags (Handlers& h, std::initializer_list<int> axes)
    {
        for (auto& f : h.flags)
            f = 0;
        for (int a : axes)
            h.flags[a] = 1;
    }
}

// The probe travels 100 mm from Z3 to Z-97, but the arrow stops 15 mm below the start, so its tip
// is at 3 - 15 = -12.
TEST (HandlersPreview, ProbeArrowIsCutTo15mm)
{
    Handlers h;
    h.posSink = true;
    h.Preview.probeArrows = true;
    h.state.machinePos = h.state.programPos = POSITION (1, 2, 3);
    ASSERT_EQ (h.Cmd_MotionProbe (false, POSITION (1, 2, -97), POSITION (1, 2, -97), 2), 0);
    h.simulate();

    ASSERT_EQ (h.points.size(), 6u);
    // The arrow head is an equilateral triangle with 3.5 mm sides: its base lies 3.5·cos 30° =
    // 3.031 above the tip, at Z -8.969, and each corner is 3.5·sin 30° = 1.75 to the side.
    const double baseZ = 3 - 15 + 3.0310889132455356;
    // The order matters because the sink joins successive points: down the shaft to the base, out
    // to one corner, to the tip, to the other corner, back to the base and finally up to the
    // start, so the path ends where the probe move began.
    ExpectPosition (h.points[0].position, POSITION (1, 2, baseZ));
    ExpectPosition (h.points[1].position, POSITION (1 + 1.7499999999999998, 2, baseZ));
    ExpectPosition (h.points[2].position, POSITION (1, 2, -12));
    ExpectPosition (h.points[3].position, POSITION (1 - 1.7499999999999998, 2, baseZ));
    ExpectPosition (h.points[4].position, POSITION (1, 2, baseZ));
    ExpectPosition (h.points[5].position, POSITION (1, 2, 3));
    for (const SinkPoint& p : h.points)
        EXPECT_EQ (p.kind, 6);
    // Probing moves count nowhere.
    EXPECT_FALSE (h.Stats.all.IsSet());
}

// With probeLines on, a probe is drawn as an ordinary feed line to its target and back to the
// start. With both display options off it yields no points at all.
TEST (HandlersPreview, ProbeAsLineOrNothing)
{
    Handlers h;
    h.posSink = true;
    h.Preview.probeLines = true;
    ASSERT_EQ (h.Cmd_MotionProbe (false, POSITION (0, 0, -5), POSITION (0, 0, -5), 2), 0);
    h.simulate();
    ASSERT_EQ (h.points.size(), 2u);
    EXPECT_EQ (h.points[0].position[2], -5.0);
    EXPECT_EQ (h.points[1].position[2], 0.0);
    EXPECT_EQ (h.points[0].kind, 3);

    // The records survive a replay, so the same probe can be simulated again under changed preview
    // settings. The points have to be cleared first, since the sink only appends.
    h.points.clear();
    h.Preview.probeLines = false;
    h.simulate();
    EXPECT_TRUE (h.points.empty());
}

TEST (HandlersPreview, KindsOfStraightMoves)
{
    Handlers h;
    h.posSink = true;
    // The constant does not fit a signed 32-bit value, so it is cast here and again in the
    // comparison, which keeps both sides the same type and bit pattern.
    h.PreviewColour = (int32_t) 0xFF00FF00;
    ASSERT_EQ (h.Cmd_MotionStraight (false, true, POSITION (0, 0, 5), POSITION (0, 0, 5)), 0);
    ASSERT_EQ (h.Cmd_MotionStraight (false, false, POSITION (4, 0, 5), POSITION (4, 0, 5)), 0);
    ASSERT_EQ (h.Cmd_MotionSync (false, POSITION (4, 0, 0), POSITION (4, 0, 0), 1.0, false, 0), 0);
    // This sync move differs from the one before in its flag, which makes it a rigid tap. It gives
    // two points instead of one, hence five points from four commands.
    ASSERT_EQ (h.Cmd_MotionSync (false, POSITION (4, 0, -6), POSITION (4, 0, -6), 1.0, true, 0), 0);
    h.simulate();

    ASSERT_EQ (h.points.size(), 5u);
    // A rapid gives 2, a feed move 3 and a synchronised move 5; the last two entries both belong
    // to the tap.
    const int kinds[] = { 2, 3, 5, 5, 5 };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (h.points[i].kind, kinds[i]) << i;
        EXPECT_EQ (h.points[i].colour, (int32_t) 0xFF00FF00);
        EXPECT_EQ (h.points[i].line, 7);
    }
    // The rigid tap goes down and comes back up.
    EXPECT_EQ (h.points[3].position[2], -6.0);
    EXPECT_EQ (h.points[4].position[2], 0.0);
    EXPECT_EQ (h.points[1].segment, 2);
}

TEST (HandlersPreview, ArcsAsPointsOrToTheSink)
{
    Handlers h;
    h.posSink = true;
    h.Preview.arcTolerance = 0.01;
    // Both positions are set by hand because the arc starts from the current state; the radius of
    // 10 follows from this start and the centre at the origin.
    h.state.machinePos = h.state.programPos = POSITION (10, 0, 0);
    ASSERT_EQ (h.Cmd_MotionArc (false, 0, 1, h.state.programPos, POSITION (-10, 0, 0), VECTOR (0, 0, 0),
                                POSITION (-10, 0, 0), POSITION (-10, 0, 0)), 0);
    h.simulate();

    // The angle step may be at most acos (1 - tolerance / radius). Here that is acos (0.999) =
    // 0.0447 rad, and π / 0.0447 = 70.2 rounds up to 71 points, one for each step, the last of
    // them on the arc's end.
    const size_t expected = (size_t) std::ceil (pi / std::acos (1 - 0.01 / 10));
    ASSERT_EQ (h.points.size(), expected);
    for (const SinkPoint& p : h.points)
    {
        EXPECT_EQ (p.kind, 4);
        EXPECT_NEAR (std::hypot (p.position[0], p.position[1]), 10.0, 1e-9);
        // Counterclockwise from X10 to X-10 runs through positive Y, so a wrong turn direction
        // would fail here. The small margin allows for rounding at the end point, where Y is not
        // exactly zero.
        EXPECT_GE (p.position[1], -1e-9);
    }
    ExpectPosition (h.points.back().position, POSITION (-10, 0, 0), 1e-9);

    h.points.clear();
    // A sink that handles arcs itself gets no points. The expected two arc calls cover both
    // replays, so the sink is also offered the arc in the run where it declines and points are
    // produced instead.
    h.sinkHandlesArcs = true;
    h.simulate();
    EXPECT_TRUE (h.points.empty());
    EXPECT_EQ (h.arcCalls, 2);
}

// A filtered point returns 0 just like a drawn one, so hiding part of the preview does not stop
// the run. Only the sink's refusal comes back as 2.
TEST (HandlersPreview, CallDepthAndSubroutineFilters)
{
    Handlers h;
    h.Settings.ui3DHideSubLevel = 2;
    h.posSink = true;
    const POSITION p (1, 1, 1);

    // The level is the deepest one still drawn: with a limit of 2, depth 2 passes and depth 3 is
    // hidden, which leaves one point after both calls.
    h.callDepth = 2;
    EXPECT_EQ (h.DrawPoint (0, p, 3, 0, h.flags), 0);
    h.callDepth = 3;
    EXPECT_EQ (h.DrawPoint (0, p, 3, 0, h.flags), 0);
    EXPECT_EQ (h.points.size(), 1u);

    // Zero switches the depth filter off. The call depth is still 3 from above, and the cases
    // expected to be drawn depend on that.
    h.Settings.ui3DHideSubLevel = 0;
    h.Settings.ui3DHideExternalSubs = true;
    h.hasSubEntry = true;
    // Kinds 1 and 3 are hidden when their source is 5, while kind 1 from source 2 stays visible.
    // Kind 4 is not covered by this setting even from source 5, because it has a setting of its
    // own that is tested below. Kind 5 is hidden here with source 0.
    struct Case { int kind, source; bool drawn; } cases[] = {
        { 1, 5, false }, { 3, 5, false }, { 4, 5, true }, { 1, 2, true }, { 5, 0, false }
    };
    for (const Case& c : cases)
    {
        h.points.clear();
        h.subKind = c.kind;
        h.subSource = c.source;
        h.DrawPoint (0, p, 3, 0, h.flags);
        EXPECT_EQ (h.points.size(), c.drawn ? 1u : 0u) << c.kind << " " << c.source;
    }

    h.Settings.ui3DHideExternalSubs = false;
    h.Settings.ui3DHideExternalMCode = true;
    h.points.clear();
    h.subKind = 4;
    h.subSource = 5;
    h.DrawPoint (0, p, 3, 0, h.flags);
    EXPECT_TRUE (h.points.empty());

    h.refusePoints = true;
    // The sub entry still describes a kind 4 call that the active setting hides. Without removing
    // it the point would be filtered out before the sink could refuse it.
    h.hasSubEntry = false;
    EXPECT_EQ (h.DrawPoint (0, p, 3, 0, h.flags), 2);

    // An arc's points go through the same filters as one point, and a refused
    // point ends the arc.
    h.refusePoints = false;
    h.Settings.ui3DHideExternalMCode = false;
    h.Settings.ui3DHideSubLevel = 2;
    const double centre[3] = { 0, 0, 0 }, axial[3] = { 0, 0, 0 }, normal[3] = { 0, 0, 1 };
    // Captures by reference, so each call sees the settings and filter state of the moment. It
    // draws a counterclockwise half circle of radius 10 around the origin.
    auto drawArc = [&] { return h.DrawArc (0, POSITION (10, 0, 0), POSITION (-10, 0, 0), pi, 10, 0.01, centre, axial,
                                           normal, 0, h.flags); };
    struct ArcCase { int depth; bool sub; int kind; bool hideExternal; bool drawn; } arcCases[] = {
        { 2, false, 0, false, true }, { 3, false, 0, false, false },
        { 1, true, 5, true, false }, { 1, true, 1, true, true }, { 1, true, 4, false, true },
    };
    for (const ArcCase& c : arcCases)
    {
        h.points.clear();
        h.callDepth = c.depth;
        h.hasSubEntry = c.sub;
        h.subKind = c.kind;
        // The source follows the hide setting: 2 while external subs are hidden, 5 otherwise. The
        // kind 5 case is therefore hidden with source 2 as well, and the last case shows that
        // source 5 is drawn when no filter is on.
        h.subSource = c.hideExternal ? 2 : 5;
        h.Settings.ui3DHideExternalSubs = c.hideExternal;
        EXPECT_EQ (drawArc(), 0);
        EXPECT_EQ (h.points.empty(), ! c.drawn) << c.depth << " " << c.kind;
    }
    h.points.clear();
    // The last case leaves depth 1 and no active hide setting, so the arc gets past the filters
    // and the result of 2 can only come from the sink.
    h.refusePoints = true;
    EXPECT_EQ (drawArc(), 2);
    EXPECT_TRUE (h.points.empty());
}

//==============================================================================
/*  A short program with the time worked out by hand. Path limits 100 mm/s² both
    ways, no axis limits of their own, exact stop, rapids at 100 mm/s:

    G0 X0 Y0 Z5          first move: extents only
    G1 X100 F600         100 mm at 10 mm/s: C = 10, E = 1, t = 0.1 + 0.1 + 99/10 = 10.1 s
    G1 Y0.5              0.5 mm: E = 1 > d, G = sqrt(2·100·100·0.5/200) = sqrt(50), t = 2·sqrt(50)/100
    G3 X80 I-10 (Y0.5)   half circle of radius 10, length 10π: t = 0.2 + (10π − 1)/10; passes Y + 10
    G0 X0 Y0 Z20         d = sqrt(80² + 0.5² + 15²) at 100 mm/s: E = 100 > d, t = 2·sqrt(100·d)/100 */
TEST (HandlersStatistics, HandWorkedProgram)
{
    Handlers h;
    h.Settings.motionMaxAcceleration = 100;
    h.Settings.motionMaxDeceleration = 100;
    // Zero means that a motor sets no limit, which leaves the path limits of 100 mm/s² alone in
    // charge of the ramps.
    for (int i = 0; i < 9; ++i)
        h.Settings.motorMaxAcceleration[i] = h.Settings.motorMaxDeceleration[i] = 0;
    // Speeds are given per minute but planned per second: 6000 becomes the 100 mm/s and the feed
    // of 600 the 10 mm/s of the calculation above.
    h.Settings.speedTraverse = 6000;
    h.collectStatistics = true;
    Flags (h, { 0, 1, 2 });
    h.Cmd_MotionStraight (false, true, POSITION (0, 0, 5), POSITION (0, 0, 5));
    Flags (h, { 0 });
    h.Set_FeedRate (600);
    h.Cmd_MotionStraight (false, false, POSITION (100, 0, 5), POSITION (100, 0, 5));
    Flags (h, { 1 });
    h.Cmd_MotionStraight (false, false, POSITION (100, 0.5, 5), POSITION (100, 0.5, 5));
    Flags (h, { 0, 1 });
    // The centre is passed as an absolute position: I-10 from X100 gives X90, and its Y0.5 puts
    // the top of the half circle at Y10.5.
    ASSERT_EQ (h.Cmd_MotionArc (false, 0, 1, h.state.programPos, POSITION (80, 0.5, 5), VECTOR (90, 0.5, 5),
                                POSITION (80, 0.5, 5), POSITION (80, 0.5, 5)), 0);
    Flags (h, { 0, 1, 2 });
    h.Cmd_MotionStraight (false, true, POSITION (0, 0, 20), POSITION (0, 0, 20));
    ASSERT_EQ (h.records.size(), 5u);
    h.simulate();

    const double rapidLength = std::sqrt (6400 + 0.25 + 225);
    // The first move adds no time. The others take 10.1, 0.1414, 3.2416 and 1.8044 s, together
    // about 15.287 s. Under exact stop there is nothing to blend, so both time estimates must give
    // this sum.
    const double expectedTime = 10.1 + 2 * std::sqrt (50.0) / 100 + (0.2 + (10 * pi - 1) / 10)
                              + 2 * std::sqrt (100 * rapidLength) / 100;
    const Interpreter::ProgramStatisticsCls& s = h.Stats;
    EXPECT_NEAR (s.pathLength, 100 + 0.5 + 10 * pi + rapidLength, 1e-9);
    EXPECT_NEAR (s.timeAccel, expectedTime, 1e-9);
    EXPECT_NEAR (s.timeBlend, expectedTime, 1e-9);

    EXPECT_DOUBLE_EQ (s.all.min[0], 0);     EXPECT_DOUBLE_EQ (s.all.max[0], 100);
    EXPECT_DOUBLE_EQ (s.all.min[1], 0);     EXPECT_DOUBLE_EQ (s.all.max[1], 10.5);
    EXPECT_DOUBLE_EQ (s.all.min[2], 5);     EXPECT_DOUBLE_EQ (s.all.max[2], 20);
    // Feed extents take end points, plus the previous position on axes a move does not name. X
    // starts at 80 because the X0 start of the first feed move is not an end point, while Y
    // reaches 0 because that move leaves Y unnamed at 0.
    EXPECT_DOUBLE_EQ (s.feed.min[0], 80);   EXPECT_DOUBLE_EQ (s.feed.max[0], 100);
    EXPECT_DOUBLE_EQ (s.feed.min[1], 0);    EXPECT_DOUBLE_EQ (s.feed.max[1], 10.5);
    EXPECT_DOUBLE_EQ (s.feed.min[2], 5);    EXPECT_DOUBLE_EQ (s.feed.max[2], 5);
    // Cutting extents use named axes only. The move to X100 therefore adds nothing to Y, whose
    // minimum is 0.5 here against 0 in the feed extents.
    EXPECT_DOUBLE_EQ (s.cutting.min[0], 80); EXPECT_DOUBLE_EQ (s.cutting.max[0], 100);
    EXPECT_DOUBLE_EQ (s.cutting.min[1], 0.5); EXPECT_DOUBLE_EQ (s.cutting.max[1], 10.5);
    EXPECT_GT (s.cutting.min[2], s.cutting.max[2]);     // no cutting move named Z
    EXPECT_DOUBLE_EQ (s.rapid.min[2], 5);   EXPECT_DOUBLE_EQ (s.rapid.max[2], 20);
    EXPECT_DOUBLE_EQ (s.rapid.max[0], 0);
    // Kept in units per minute, and rapids stay out of it, otherwise the maximum would be 6000.
    EXPECT_DOUBLE_EQ (s.feedMin, 600);
    EXPECT_DOUBLE_EQ (s.feedMax, 600);
}

TEST (HandlersStatistics, MoveTimeAndBlending)
{
    // The arguments are length, feed, junction speed, acceleration and deceleration. The second
    // call is too short to reach the feed, so it has a triangular speed profile. In the third, one
    // zero limit drops both ramps, giving 100 / 10 = 10 s; braking alone would have given 10.05 s.
    EXPECT_NEAR (Interpreter::ProgramStatisticsCls::MoveTime (100, 10, 0, 100, 100), 10.1, 1e-12);
    EXPECT_NEAR (Interpreter::ProgramStatisticsCls::MoveTime (0.5, 10, 0, 100, 100), 2 * std::sqrt (50.0) / 100, 1e-12);
    EXPECT_NEAR (Interpreter::ProgramStatisticsCls::MoveTime (100, 10, 0, 0, 100), 10.0, 1e-12);

    // Blending at tolerance 1: each of two 100 mm moves at 10 mm/s gets a junction
    // speed of sqrt(2.4142 · 100); the blended estimate counts them at full feed.
    Handlers h;
    h.Settings.motionMaxAcceleration = h.Settings.motionMaxDeceleration = 100;
    for (int i = 0; i < 9; ++i)
        h.Settings.motorMaxAcceleration[i] = h.Settings.motorMaxDeceleration[i] = 0;
    h.collectStatistics = true;
    h.state.blendMode = Interpreter::blendContinuous;
    h.state.blendTolerance = 1.0;
    Flags (h, { 0 });
    // The first move only sets the position, so three moves leave two that count. At full feed
    // each takes 100 / 10 = 10 s, which makes the blended 20 s.
    h.Cmd_MotionStraight (false, false, POSITION (100, 0, 0), POSITION (100, 0, 0));
    h.Cmd_MotionStraight (false, false, POSITION (200, 0, 0), POSITION (200, 0, 0));
    h.Cmd_MotionStraight (false, false, POSITION (300, 0, 0), POSITION (300, 0, 0));
    h.simulate();
    // About 15.5 mm/s, which is above the feed of 10. The expected time passes this speed through
    // MoveTime just as the statistics should.
    const double m = std::sqrt (2.4142 * 100);
    EXPECT_NEAR (h.Stats.timeAccel, 2 * Interpreter::ProgramStatisticsCls::MoveTime (100, 10, m, 100, 100), 1e-12);
    EXPECT_NEAR (h.Stats.timeBlend, 20.0, 1e-12);
}

// An arc can reach beyond its end points wherever it crosses an axis direction of its circle. The
// signed sweep decides which crossings count: the last two cases share start, end and radius and
// differ only in the sign, which moves the extreme from Y10 to Y-10.
TEST (HandlersStatistics, ArcExtremesByQuadrant)
{
    struct Case { POSITION start, end; double sweep; double xMin, xMax, yMin, yMax; } cases[] = {
        { POSITION (10, 0, 0), POSITION (10, 0, 0), 2 * pi, -10, 10, -10, 10 },   // full circle
        { POSITION (10, 0, 0), POSITION (0, 10, 0), pi / 2, 0, 10, 0, 10 },        // nothing beyond the ends
        { POSITION (10, 0, 0), POSITION (-10, 0, 0), pi, -10, 10, 0, 10 },         // passes Y + 10
        { POSITION (10, 0, 0), POSITION (-10, 0, 0), -pi, -10, 10, -10, 0 },       // clockwise: Y − 10
    };
    for (const Case& c : cases)
    {
        MotionCmd::Data first;
        first.type = MotionCmd::typeMoveTraverse;
        c.start.ToAxisArray (first.move.start);
        c.start.ToAxisArray (first.move.end);
        for (int i = 0; i < 2; ++i)
            first.move.axisFlags[i] = 1;

        // Copying the first record carries over the start point and the axis flags, so only the
        // fields that make it an arc need to be filled in. Without the X and Y flags the arc's
        // ends would not count.
        MotionCmd::Data arc = first;
        arc.type = MotionCmd::typeMoveArc;
        c.end.ToAxisArray (arc.move.end);
        arc.move.arcRadius = 10;
        arc.move.arcSweep = c.sweep;
        arc.move.feed = 10;

        Interpreter::ProgramStatisticsCls stats;
        Interpreter::ProgramStatisticsCls::Limits limits;
        Interpreter::CompleteMotionRecord (&first, nullptr, Interpreter::RunSettings());
        // The positioning move has to be added first, since the arc counts as a path only once
        // there is a previous position.
        stats.Add (first, limits);
        stats.Add (arc, limits);
        EXPECT_DOUBLE_EQ (stats.all.min[0], c.xMin);
        EXPECT_DOUBLE_EQ (stats.all.max[0], c.xMax);
        EXPECT_DOUBLE_EQ (stats.all.min[1], c.yMin);
        EXPECT_DOUBLE_EQ (stats.all.max[1], c.yMax);
    }
}

namespace
{
    /** The extents as POSITION's masked Min and Max give them, move by move:
        the end point on the named axes, for feed and rapid moves the previous
        position on the others. */
    struct ReferenceExtents
    {
        Interpreter::ProgramStatisticsCls::Extent all, feed, cutting, rapid;
        // Starts undefined so that an axis no move has named yet cannot put an invented zero into
        // the feed or rapid extents.
        POSITION previous = POSITION::Undefined();
        int32_t previousType = 0;

        ReferenceExtents() { all.Reset(); feed.Reset(); cutting.Reset(); rapid.Reset(); }

        /** An arc's extremes are given as (axis, value) pairs in the order
            X+, X-, Y+, Y- of its plane. */
        void Add (const MotionCmd::Data& r, const std::vector<std::pair<int, double>>& arcExtremes = {})
        {
            const POSITION end (r.move.end);
            // The flags serve directly as the mask: a non-zero byte of whatever value names the
            // axis, and the others leave the bounds alone.
            const char* mask = reinterpret_cast<const char*> (r.move.axisFlags);
            all.min.Min (end, mask);
            all.max.Max (end, mask);
            const bool feedMove = r.type == MotionCmd::typeMoveLine || r.type == MotionCmd::typeMoveArc;
            Interpreter::ProgramStatisticsCls::Extent& path = feedMove ? feed : rapid;
            path.min.Min (end, mask, previous);
            path.max.Max (end, mask, previous);
            bool cuttingMove = false;
            // The first move is never a cutting one, as nothing precedes it. After that a feed
            // move cuts if it travels in X, Y, U or V; travel in Z or W alone does not count. The
            // threshold keeps rounding residue in a delta from passing for travel.
            if (feedMove && previousType != 0)
                for (int i : { 0, 1, 6, 7 })
                    cuttingMove = cuttingMove || std::fabs (r.move.delta[i]) >= 1e-13;
            if (cuttingMove)
            {
                cutting.min.Min (end, mask);
                cutting.max.Max (end, mask);
            }
            for (const auto& [axis, value] : arcExtremes)
                for (Interpreter::ProgramStatisticsCls::Extent* e : { &all, &feed, cuttingMove ? &cutting : nullptr })
                    if (e != nullptr && std::isfinite (value))
                    {
                        // The current bound comes first because std::min and std::max return their
                        // first argument on a tie, which keeps the earlier of -0 and +0. An
                        // undefined bound also stays undefined, since comparisons with NaN are
                        // false.
                        e->min[axis] = std::min (e->min[axis], value);
                        e->max[axis] = std::max (e->max[axis], value);
                    }
            previous.SetMasked (end, mask);
            // Must follow the cutting test above, which has to see the type of the move before
            // this one.
            previousType = r.type;
        }

        /** As the statistics' Complete of a run that did not fail. */
        void Complete()
        {
            for (Interpreter::ProgramStatisticsCls::Extent* e : { &all, &feed, &cutting, &rapid })
                for (int i = 0; i < POSITION::numAxes; ++i)
                    if (! (e->min[i] <= e->max[i]))
                        e->min[i] = e->max[i] = std::numeric_limits<double>::quiet_NaN();
        }

        void ExpectSameAs (const Interpreter::ProgramStatisticsCls& stats, const std::string& where) const;
    };

    // Comparing bits instead of values tells -0 from +0 and lets equal NaNs match, where == would
    // accept the first difference and reject the second. Copying with memcpy avoids reading a
    // double through a pointer of another type.
    uint64_t Bits (double v)
    {
        uint64_t b;
        std::memcpy (&b, &v, sizeof b);
        return b;
    }

    void ReferenceExtents::ExpectSameAs (const Interpreter::ProgramStatisticsCls& stats, const std::string& where) const
    {
        const std::pair<const Interpreter::ProgramStatisticsCls::Extent*, const Interpreter::ProgramStatisticsCls::Extent*> extents[] = {
            { &stats.all, &all }, { &stats.feed, &feed }, { &stats.cutting, &cutting }, { &stats.rapid, &rapid } };
        for (size_t e = 0; e < std::size (extents); ++e)
            for (int i = 0; i < 9; ++i)
            {
                EXPECT_EQ (Bits (extents[e].first->min[i]), Bits (extents[e].second->min[i])) << where << " extent " << e << " axis " << i;
                EXPECT_EQ (Bits (extents[e].first->max[i]), Bits (extents[e].second->max[i])) << where << " extent " << e << " axis " << i;
            }
    }
}

TEST (HandlersStatistics, ExtentsMatchMaskedMinMax)
{
    // Flags other than 1 name an axis too, W is the ninth flag outside the
    // first eight, an undefined or infinite end leaves the axis without a
    // previous value, and ties of -0 and +0 keep the value that came first.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Move { int32_t type; uint8_t flags[9]; double end[9]; double deltaX; };
    // Unnamed axes carry decoy values such as 9 or 7 that must not show up in any extent. The move
    // without flags still widens the feed extent, because it takes all axes from the previous
    // position. In the third move +0 ties with the earlier -0 on Z in the feed extent but is the
    // first value in the cutting extent.
    const Move moves[] = {
        { MotionCmd::typeMoveTraverse, { 1, 1, 1, 0, 0, 0, 0, 0, 0 }, { 0.0, 0.0, 5, 0, 0, 0, 0, 0, 0 }, 0 },
        { MotionCmd::typeMoveLine, { 0, 0, 1, 0, 0, 0, 0, 0, 0 }, { 9, 9, -0.0, 9, 9, 9, 9, 9, 9 }, 0 },
        { MotionCmd::typeMoveLine, { 0x80, 0, 1, 0, 0, 0, 0, 2, 0x80 }, { -4, 7, 0.0, 7, 7, 7, 7, 3, -3 }, 1 },
        { MotionCmd::typeMoveTraverse, { 0, 0, 0, 0, 0, 0, 0, 0, 0xff }, { 1, 1, 1, 1, 1, 1, 1, 1, 4 }, 0 },
        { MotionCmd::typeMoveLine, { 0, 0, 0, 1, 1, 0, 1, 0, 0 }, { 1, 1, 1, nan, inf, 1, 2.5, 1, 1 }, 0 },
        { MotionCmd::typeMoveTraverse, { 0, 1, 0, 0, 0, 0, 0, 0, 0 }, { 1, -2, 1, 1, 1, 1, 1, 1, 1 }, 0 },
        { MotionCmd::typeMoveLine, { 1, 0, 0, 0, 0, 0, 0, 0, 0 }, { 12, 1, 1, 1, 1, 1, 1, 1, 1 }, 12 },
        { MotionCmd::typeMoveLine, { 0, 0, 0, 0, 0, 0, 0, 0, 0 }, { 1, 1, 1, 1, 1, 1, 1, 1, 1 }, 0 },
        { MotionCmd::typeMoveTraverse, { 1, 1, 1, 1, 1, 1, 1, 1, 1 }, { -1, -1, -1, -1, -1, -1, -1, -1, -1 }, 0 },
        { MotionCmd::typeMoveLine, { 0, 0, 1, 0, 0, 0, 0, 0, 1 }, { 0, 0, 0.0, 0, 0, 0, 0, 0, 8 }, 0 },
    };

    Interpreter::ProgramStatisticsCls stats;
    const Interpreter::ProgramStatisticsCls::Limits limits;
    ReferenceExtents reference;
    for (size_t n = 0; n < std::size (moves); ++n)
    {
        const Move& m = moves[n];
        MotionCmd::Data r;
        r.type = m.type;
        for (int i = 0; i < 9; ++i)
        {
            r.move.axisFlags[i] = m.flags[i];
            r.move.end[i] = m.end[i];
        }
        // The records do not go through CompleteMotionRecord, so the delta that decides about
        // cutting is set by hand and need not agree with the end points.
        r.move.delta[0] = m.deltaX;
        stats.Add (r, limits);
        reference.Add (r);
        // Checked after every move and not just at the end, because a later, wider move could
        // cover up a wrong bound.
        reference.ExpectSameAs (stats, "move " + std::to_string (n));
    }
}

TEST (HandlersStatistics, NestedExtentsMatchSingleComparisons)
{
    // The cutting extent lies within the feed extent and both within the
    // extent of all moves; a value each takes must change every bound as a
    // comparison of its own would, also where an inner bound was never set,
    // ties of -0 and +0, arc extremes beyond the line ends, circles inside
    // the extents or beyond them on one axis, values outside the finite
    // range, and after Complete has left undefined bounds.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    enum { rapid = MotionCmd::typeMoveTraverse, line = MotionCmd::typeMoveLine, arc = MotionCmd::typeMoveArc };
    struct Move
    {
        int32_t type;
        double x, y, z;
        bool namesZ;
        double deltaX;                              ///< non-zero: a cutting move
        double centreX, centreY, radius, sweep;     ///< arcs in XY
        std::vector<std::pair<int, double>> extremes;
        bool completeAfter;
    };
    const double halfTurn = 3.141592653589793;
    // Each arc starts at the previous row's end, and its extremes are worked out by hand. The
    // first runs clockwise from (3, -2) around (0, -2) with radius 3, so it passes the bottom at Y
    // -2 - 3 = -5. The sweep of 7.0 exceeds a full turn of 6.28, so that arc lists all four
    // extremes.
    const Move moves[] = {
        { rapid, 0.0, 0.0, 5, true, 0, 0, 0, 0, 0, {}, false },
        { line, 0.0, 0.0, 0.0, true, 0, 0, 0, 0, 0, {}, false },          // feed only
        { line, -0.0, 4, 0, false, 1, 0, 0, 0, 0, {}, false },            // -0 after +0 in feed, first in cutting
        { line, 3, -2, 0, false, 3, 0, 0, 0, 0, {}, false },
        { arc, -3, -2, 0, false, -6, 0, -2, 3, -halfTurn, { { 0, 3 }, { 1, -5 } }, false },
        { arc, 3, -2, 0, false, 6, 0, -2, 3, -halfTurn, { { 1, 1 } }, false },     // the circle inside
        { arc, 3, -2, 0, false, 0, 0, -2, 3, 7.0, { { 0, 3 }, { 0, -3 }, { 1, 1 }, { 1, -5 } }, false },
        { arc, 3, 4, 0, false, 1, 3, 1, 3, halfTurn, { { 0, 6 } }, false },        // the circle beyond X alone
        { line, 1, 1, -0.0, true, 0, 0, 0, 0, 0, {}, false },             // Z: -0 after +0, not cutting
        { rapid, 9, 9, 9, true, 0, 0, 0, 0, 0, {}, false },
        { rapid, 5, 7, 9, true, 0, 0, 0, 0, 0, {}, false },
        { arc, 3, 5, 0, false, -2, 5, 5, 2, -3 * halfTurn / 2, { { 0, 7 }, { 1, 3 } }, false },   // inside all, not cutting
        { line, inf, -inf, 0, false, 1, 0, 0, 0, 0, {}, false },
        { line, nan, 0.5, 0, false, 1, 0, 0, 0, 0, {}, true },
        { line, -20, 30, -30, true, 1, 0, 0, 0, 0, {}, false },           // cutting Z undefined, feed Z not
        { arc, -20, 20, 0, false, 0, -20, 25, 5, -halfTurn, { { 0, -15 } }, false },
        { line, 1, 1, 1, true, 0, 0, 0, 0, 0, {}, false },
    };

    Interpreter::ProgramStatisticsCls stats;
    const Interpreter::ProgramStatisticsCls::Limits limits;
    ReferenceExtents reference;
    MotionCmd::Data previous;
    for (size_t n = 0; n < std::size (moves); ++n)
    {
        const Move& m = moves[n];
        MotionCmd::Data r;
        r.type = m.type;
        r.move.axisFlags[0] = r.move.axisFlags[1] = 1;
        r.move.axisFlags[2] = m.namesZ ? 1 : 0;
        // The table holds no start points; chaining from the previous record supplies them.
        // Reordering or inserting rows changes where the following arc begins and with it the
        // extremes listed for that arc.
        r.move.start = previous.move.end;
        r.move.end[0] = m.x;
        r.move.end[1] = m.y;
        r.move.end[2] = m.z;
        r.move.delta[0] = m.deltaX;
        if (m.type == arc)
        {
            r.move.arcPlane = 0;
            r.move.arcCenter[0] = m.centreX;
            r.move.arcCenter[1] = m.centreY;
            r.move.arcRadius = m.radius;
            r.move.arcSweep = m.sweep;
        }
        stats.Add (r, limits);
        reference.Add (r, m.extremes);
        reference.ExpectSameAs (stats, "move " + std::to_string (n));
        if (m.completeAfter)
        {
            // The false marks a run that did not fail. Moves continue afterwards on the same
            // object, so the bounds left undefined here have to behave alike in both models.
            stats.Complete (false);
            reference.Complete();
            reference.ExpectSameAs (stats, "complete after move " + std::to_string (n));
        }
        previous = r;
    }
}

// Feeds the same moves to two objects: one gets ready-made limits with every call, the other gets
// the settings and derives the limits itself. The results must be identical to the bit, as both
// should do the same arithmetic.
TEST (HandlersStatistics, RunLimitsWorkedOutOnceMatchTheLimitsMoveByMove)
{
    // A run's limits per axis group and named axes are worked out at its first
    // move; each move must plan with what the limits give move by move: motor
    // limits that are zero, negative, undefined, above or below the path
    // limit, moves whose longest group is each of the three, blended or not,
    // and new limits for the next run in the same settings record.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct LimitCase { double path[2]; double motorA[9]; double motorR[9]; };
    const LimitCase limitCases[] = {
        { { 100, 80 }, { 50, 0, 120, 30, -5, 70, 90, 20, 0 }, { 0, 40, 60, 10, 25, -1, 75, 5, 200 } },
        { { 25, 25 }, { 25, 25, 25, 25, 25, 25, 25, 25, 25 }, { 25, 25, 25, 25, 25, 25, 25, 25, 25 } },
        { { 0, 60 }, { 10, 20, 30, 40, 50, 60, 70, 80, 90 }, { 90, 80, 70, 60, 50, 40, 30, 20, 10 } },
        { { 300, 200 }, { nan, 150, 0, 0, 0, 0, 0, 0, 0 }, { 40, nan, 0, 0, 0, 0, 0, 0, 0 } },
    };
    struct Move { double lengths[3]; std::initializer_list<int> named; };
    const Move moves[] = {
        { { 5, 0, 0 }, { 0, 1, 2 } },
        { { 0.2, 0, 0 }, { 0 } },
        { { 3, 0, 0 }, { 1, 2 } },
        { { 1, 40, 0 }, { 0, 3, 5 } },          // the rotary group is longest
        { { 0, 0, 12 }, { 6, 8 } },
        { { 2, 2, 9 }, { 0, 4, 7 } },
        { { 7, 7, 0 }, { 0, 3 } },              // a tie: the linear group plans
        { { 150, 0, 0 }, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } },
    };

    // Both live outside the loops on purpose. The settings change in place at the same address and
    // byRun is only reset, so limits kept from an earlier run would show up as a difference in the
    // next case.
    Interpreter::ProgramStatisticsCls byRun;
    Interpreter::RunSettings settings;
    for (const LimitCase& c : limitCases)
    {
        Interpreter::ProgramStatisticsCls::Limits limits;
        limits.maxAcceleration = settings.motionMaxAcceleration = c.path[0];
        limits.maxDeceleration = settings.motionMaxDeceleration = c.path[1];
        for (int i = 0; i < 9; ++i)
        {
            limits.motorAcceleration[i] = settings.motorMaxAcceleration[i] = c.motorA[i];
            limits.motorDeceleration[i] = settings.motorMaxDeceleration[i] = c.motorR[i];
        }
        for (double tolerance : { 0.0, 0.05 })
        {
            // Tolerance 0 stands for exact stop and 0.05 for blending, so each set of limits is
            // planned both ways.
            limits.exactStop = tolerance == 0.0;
            limits.blendTolerance = tolerance;
            Interpreter::ProgramStatisticsCls byMove;
            byRun.Reset();
            MotionCmd::Data start;
            start.type = MotionCmd::typeMoveTraverse;
            // Both objects need a positioning move first so that the following moves add time. For
            // byRun this is also the first move of the run, at which the limits are worked out.
            byMove.Add (start, limits);
            byRun.Add (start, settings, limits.exactStop, tolerance);
            for (size_t n = 0; n < std::size (moves); ++n)
            {
                MotionCmd::Data r;
                r.type = MotionCmd::typeMoveLine;
                r.move.feed = 10;
                // Lengths are set per axis group, X to Z, A to C and U to W, without matching end
                // points, because only the times are compared here.
                for (int g = 0; g < 3; ++g)
                    r.move.groupLength[g] = moves[n].lengths[g];
                for (int i : moves[n].named)
                    r.move.axisFlags[i] = 1;
                byMove.Add (r, limits);
                byRun.Add (r, settings, limits.exactStop, tolerance);
                const std::string where = "limits " + std::to_string (&c - limitCases) + " tolerance "
                                        + std::to_string (tolerance) + " move " + std::to_string (n);
                // The times are running sums, so one wrong move also makes the moves after it
                // fail; the first message names the culprit.
                EXPECT_EQ (Bits (byRun.timeAccel), Bits (byMove.timeAccel)) << where;
                EXPECT_EQ (Bits (byRun.timeBlend), Bits (byMove.timeBlend)) << where;
            }
        }
    }
}

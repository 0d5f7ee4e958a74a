/*
 * Runs the motion handlers on a Handlers object and checks the records they emit and the positions
 * they leave in the state. A handler takes a program end and a machine end, corrects the latter
 * for transformation and warp and appends one or more records. Straight moves and threads then
 * take over both ends as the new positions, while a simulated probe and a rigid tap keep the old
 * ones. completed(i) works out the final feed from a stored record with the settings and spindle
 * readings of that moment, so it can differ from what the handler wrote.
 */
#include "HandlerFixture.h"

#include "../state/FakeMachineStateProvider.h"

using namespace HandlerTest;

namespace
{
    POSITION At (double x, double y, double z) { return POSITION (x, y, z); }

    // The corners at X -100 and 100 have heights -10 and 10. The tests count on a correction of 1
    // at X 10 and 2 at X 20.
    void AddTiltedWarp (Interpreter::ModalStateCls& s)
    {
        // A plane rising 0.1 mm per mm of X: the correction at (x, y) is 0.1 x.
        s.warpPoints.Clear();
        for (double x : { -100.0, 100.0 })
            for (double y : { -100.0, 100.0 })
                s.warpPoints.Add (POSITION (x, y, 0.1 * x));
        s.warpEnabled = true;
    }
}

TEST (HandlersStraight, FeedMoveFillsRecordAndMovesPositions)
{
    Handlers h;
    // The two ends differ by 10 in X, which shows where each one goes: the program end to
    // programPos, the machine end to the record and machinePos.
    ASSERT_EQ (h.Cmd_MotionStraight (false, false, At (1, 2, 3), At (11, 2, 3)), 0);
    ASSERT_EQ (h.records.size(), 1u);
    const MotionCmd::Data& r = h.records[0];
    EXPECT_EQ (r.type, MotionCmd::typeMoveLine);
    EXPECT_EQ (r.line, 7);
    EXPECT_EQ (r.move.segment, 1);
    EXPECT_EQ (r.move.feedF, 600.0);
    // feedF counts per minute and feed per second, so 600 / 60 = 10.
    EXPECT_EQ (r.move.feed, 10.0);
    ExpectPosition (r.move.end, At (11, 2, 3));
    ExpectPosition (h.state.programPos, At (1, 2, 3));
    ExpectPosition (h.state.machinePos, At (11, 2, 3));
    EXPECT_EQ (h.MoveCounter, 1);
}

TEST (HandlersStraight, RotaryTraverseTakesTheRotaryRateAtCompletion)
{
    Handlers h;
    h.Settings.speedTraverse = 3000;
    h.Settings.speedTraverseABC = 720;
    POSITION aOnly (0, 0, 0, 90, 0, 0, 0, 0, 0);
    ASSERT_EQ (h.Cmd_MotionStraight (false, true, aOnly, aOnly), 0);
    EXPECT_EQ (h.records[0].move.feedF, 3000.0);        // the handler cannot tell yet
    EXPECT_EQ (h.completed (0).move.feedF, 720.0);
    EXPECT_EQ (h.completed (0).move.feed, 12.0);

    // A goes on from 90 to 180 while X moves as well, so the linear rate of 3000 applies and not
    // the rotary 720.
    POSITION aAndX (5, 0, 0, 180, 0, 0, 0, 0, 0);
    ASSERT_EQ (h.Cmd_MotionStraight (false, true, aAndX, aAndX), 0);
    EXPECT_EQ (h.completed (1).move.feedF, 3000.0);
}

TEST (HandlersStraight, InverseTimeWithoutFeedFailsAndKeepsPositions)
{
    Handlers h;
    h.state.feedMode = Interpreter::feedInverseTimeMode;
    h.state.feedInverseTime = 0.0;
    EXPECT_EQ (h.Cmd_MotionStraight (false, false, At (5, 0, 0), At (5, 0, 0)), 1);
    EXPECT_EQ (h.message(), "Inverse time move without F word is not valid");
    // The trace lists the innermost function first. The failure has to leave records and positions
    // untouched, or the next move would start from a point that was never reached.
    ASSERT_EQ (h.errors.GetTraceCount(), 2);
    EXPECT_EQ (h.trace (0), "SetMove");
    EXPECT_EQ (h.trace (1), "Cmd_MotionStraight");
    EXPECT_TRUE (h.records.empty());
    ExpectPosition (h.state.machinePos, At (0, 0, 0));
}

TEST (HandlersStraight, FeedPerRevolutionInSimulation)
{
    Handlers h;
    h.state.feedMode = Interpreter::feedPerRevMode;
    h.state.feedPerRev = 0.2;
    h.state.spindleRpm = 1500;

    h.Settings.spindleSync = 1;
    ASSERT_EQ (h.Cmd_MotionStraight (false, false, At (10, 0, 0), At (10, 0, 0)), 0);
    const MotionCmd::Data r = h.completed (0);
    EXPECT_EQ (r.move.spindleForFeed, -1500.0);     // no machine: no reading replaces it
    EXPECT_EQ (r.move.feedMode, MotionCmd::feedPerRevolution);
    EXPECT_DOUBLE_EQ (r.move.feed, 1500 * 0.2 / 60);

    // With spindleSync 0 the feed becomes a plain one from the programmed speed: 1500 * 0.2 = 300
    // per minute, or 5 per second.
    h.Settings.spindleSync = 0;
    ASSERT_EQ (h.Cmd_MotionStraight (false, false, At (20, 0, 0), At (20, 0, 0)), 0);
    const MotionCmd::Data plain = h.completed (1);
    EXPECT_EQ (plain.move.feedMode, MotionCmd::feedUnitsPerMinute);
    EXPECT_DOUBLE_EQ (plain.move.feedF, 300.0);
    EXPECT_DOUBLE_EQ (plain.move.feed, 5.0);
}

TEST (HandlersStraight, FeedPerRevolutionFollowsTheMeasuredSpindle)
{
    CorvantixTest::FakeMachineStateProvider machine;
    machine.spindleIndexRpm = 1000;
    machine.spindleEncoder = -800;

    Handlers h;
    h.state.SetMachineStateProvider (&machine);
    h.state.feedMode = Interpreter::feedPerRevMode;
    h.state.feedPerRev = 0.3;
    h.state.spindleRpm = 1500;

    h.Settings.spindleSync = 1;
    ASSERT_EQ (h.Cmd_MotionStraight (false, false, At (10, 0, 0), At (10, 0, 0)), 0);
    EXPECT_DOUBLE_EQ (h.completed (0).move.feed, 1000 * 0.3 / 60);
    // The same record is completed again with another source. The encoder's -800 counts by size
    // and gives 800 * 0.3 / 60 = 4, where the index reading gave 5; the programmed 1500 enters
    // neither.
    h.Settings.spindleSync = 2;
    EXPECT_DOUBLE_EQ (h.completed (0).move.feed, 800 * 0.3 / 60);
}

TEST (HandlersStraight, WarpSplitsFeedMovesAndSpreadsInverseTime)
{
    Handlers h;
    h.Settings.warpResolution = 1.0;
    AddTiltedWarp (h.state);
    h.state.feedMode = Interpreter::feedInverseTimeMode;
    // 2 per minute means half a minute for the whole move. At a resolution of 1 the 10 units
    // become ten pieces with 0.05 minutes each, hence 20 per minute in every record.
    h.state.feedInverseTime = 2.0;

    ASSERT_EQ (h.Cmd_MotionStraight (false, false, At (10, 0, 0), At (10, 0, 0)), 0);
    ASSERT_EQ (h.records.size(), 10u);
    for (size_t i = 0; i < h.records.size(); ++i)
    {
        const MotionCmd::Data& r = h.records[i];
        EXPECT_EQ (r.move.segment, i + 1 == h.records.size() ? 1 : 0);
        // The move keeps its programmed half minute: ten pieces at 20 per minute.
        EXPECT_DOUBLE_EQ (r.move.feedF, 20.0);
        EXPECT_NEAR (r.move.end[0], double (i + 1), 1e-9);
        EXPECT_NEAR (r.move.end[2], 0.1 * double (i + 1), 1e-9);
    }
    double minutes = 0;
    for (size_t i = 0; i < h.records.size(); ++i)
    {
        const MotionCmd::Data r = h.completed (i);
        // feed is per second, so 60 times it is the length per minute, and the sum is the duration
        // of the whole move.
        minutes += r.move.groupLength[0] / (r.move.feed * 60.0);
    }
    EXPECT_NEAR (minutes, 0.5, 1e-12);
    // machinePos includes the correction and programPos does not; warpZ keeps the difference for
    // the next move to take off.
    EXPECT_NEAR (h.state.machinePos[2], 1.0, 1e-9);
    EXPECT_NEAR (h.state.warpZ, 1.0, 1e-9);
    ExpectPosition (h.state.programPos, At (10, 0, 0));

    // A rapid under the same warp goes straight to the corrected end, taking the
    // last correction off the start.
    ASSERT_EQ (h.Cmd_MotionStraight (false, true, At (20, 0, 0), At (20, 0, 0)), 0);
    ASSERT_EQ (h.records.size(), 11u);
    EXPECT_NEAR (h.records[10].move.start[2], 1.0, 1e-9);
    EXPECT_NEAR (h.records[10].move.end[2], 2.0, 1e-9);
}

TEST (HandlersStraight, MachineCoordinatesSkipTransformationAndWarp)
{
    Handlers h;
    AddTiltedWarp (h.state);
    // Nine values of a unit matrix followed by the shift, which moves X by 5.
    const double shift[12] = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0 };
    ASSERT_TRUE (h.state.transformation.SetMatrix (shift));

    ASSERT_EQ (h.Cmd_MotionStraight (true, true, At (10, 0, 0), At (10, 0, 0)), 0);
    ASSERT_EQ (h.records.size(), 1u);
    ExpectPosition (h.records[0].move.end, At (10, 0, 0));

    // Leaves the transformation as the one correction: 10 + 5 = 15.
    h.state.warpEnabled = false;
    ASSERT_EQ (h.Cmd_MotionStraight (false, false, At (10, 0, 0), At (10, 0, 0)), 0);
    ExpectPosition (h.records[1].move.end, At (15, 0, 0));
    EXPECT_TRUE (h.state.transformationApplied);
}

TEST (HandlersProbe, SimulationEmitsOnlyTheMoveAndKeepsPositions)
{
    Handlers h;
    h.state.machinePos = At (1, 2, 3);
    h.state.programPos = At (1, 2, 3);
    ASSERT_EQ (h.Cmd_MotionProbe (false, At (1, 2, -50), At (1, 2, -50), 2), 0);
    ASSERT_EQ (h.records.size(), 1u);
    const MotionCmd::Data& r = h.records[0];
    EXPECT_EQ (r.type, MotionCmd::typeMoveLine);
    EXPECT_EQ (r.move.probeKind, 2);
    EXPECT_EQ (r.move.moveKind, 3);
    EXPECT_EQ (r.noBlend, 1);
    EXPECT_EQ (r.stopHere, 1);
    // Where a probe touches is not known beforehand, so the programmed end must not be taken over
    // as the position reached.
    ExpectPosition (h.state.machinePos, At (1, 2, 3));
    ExpectPosition (h.state.programPos, At (1, 2, 3));
}

TEST (HandlersProbe, MachineRunBracketsTheMove)
{
    Handlers h;
    // Switches from simulation to a machine run. The order of the records matters: the probe
    // record comes ahead of the move it concerns, and the synchronize record closes the group
    // behind it.
    h.cmdSink = true;
    ASSERT_EQ (h.Cmd_MotionProbe (false, At (0, 0, -10), At (0, 0, -10), 3), 0);
    ASSERT_EQ (h.records.size(), 3u);
    EXPECT_EQ (h.records[0].type, MotionCmd::typeProbe);
    EXPECT_EQ (h.records[0].probe.probeKind, 3);
    EXPECT_EQ (h.records[1].type, MotionCmd::typeMoveLine);
    EXPECT_EQ (h.records[2].type, MotionCmd::typeSynchronize);
    EXPECT_EQ (h.records[2].synchronize.resync, 1);
}

TEST (HandlersSync, ThreadingFollowsTheReportedSpindle)
{
    CorvantixTest::FakeMachineStateProvider machine;
    machine.spindle = 1000;

    Handlers h;
    // Threading follows the spindle even with spindleSync 0: 1000 * 1.5 / 60 = 25, while feedF
    // keeps the 1.5 per turn.
    h.Settings.spindleSync = 0;
    h.state.SetMachineStateProvider (&machine);
    ASSERT_EQ (h.Cmd_MotionSync (false, At (0, 0, -20), At (0, 0, -20), 1.5, false, 0), 0);
    const MotionCmd::Data& r = h.records[0];
    EXPECT_EQ (r.move.feedMode, MotionCmd::feedSpindleSync);
    EXPECT_DOUBLE_EQ (r.move.feed, 25.0);
    EXPECT_EQ (r.move.feedF, 1.5);
    ExpectPosition (h.state.machinePos, At (0, 0, -20));
    // Completion leaves synchronised feeds alone.
    EXPECT_DOUBLE_EQ (h.completed (0).move.feed, 25.0);

    // A standing spindle is no error here; the move is still emitted, with feed 0.
    machine.spindle = 0;
    ASSERT_EQ (h.Cmd_MotionSync (false, At (0, 0, -30), At (0, 0, -30), 1.5, false, 0), 0);
    EXPECT_EQ (h.records[1].move.feed, 0.0);
}

TEST (HandlersSync, RigidTapReturnsToItsStart)
{
    Handlers h;
    h.state.spindleRpm = 600;
    ASSERT_EQ (h.Cmd_MotionSync (false, At (0, 0, -10), At (0, 0, -10), 1.0, true, 2), 0);
    const MotionCmd::Data& r = h.records[0];
    EXPECT_EQ (r.move.feedMode, MotionCmd::feedRigidTap);
    EXPECT_EQ (r.move.spindleForFeed, 2.0);
    EXPECT_DOUBLE_EQ (r.move.feed, 10.0);       // programmed speed without a machine
    // The tap goes in and comes out again within one command. Taking over Z -10 would give the
    // next move a false start.
    ExpectPosition (h.state.machinePos, At (0, 0, 0));
    ExpectPosition (h.state.programPos, At (0, 0, 0));
}

TEST (HandlersSync, TransformationAppliesOnce)
{
    Handlers h;
    const double shift[12] = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0 };
    ASSERT_TRUE (h.state.transformation.SetMatrix (shift));
    ASSERT_EQ (h.Cmd_MotionSync (false, At (0, 0, -10), At (0, 0, -10), 1.0, false, 0), 0);
    // Applied once, the shift gives X 5; a second time would make it 10.
    ExpectPosition (h.records[0].move.end, At (5, 0, -10));
}

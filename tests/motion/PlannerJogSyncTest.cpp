// Jogging (rounding on release, soft limits, direction scaling) and the rigid
// tapping cycle of spindle-synchronised moves, on the sample stream.
#include "PlannerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PlannerTest;

namespace
{
// The record carries no more than its type. Speed, rounding and direction reach the planner
// through SetJog on the simulator, which the tests call before Run.
Data MakeJog()
{
    Data d;
    d.type = MotionCmd::typeJog;
    return d;
}

/** Jogs with direction dir until sample releaseAt, then releases the key. */
struct JogScript : PlanSimulatorCls::Listener
{
    // releaseAt, speed and round have no default value, so a test must set them before Run. speed
    // and round repeat what the test gave to SetJog, because the release passes them again.
    int64_t releaseAt;
    double speed, round;
    // Storage for the test, which hands it to SetJog itself; the script's own code does not read
    // it.
    double dir[9] = {};
    std::vector<double> x;
    double largestStep = 0.0;
    double last[9] = {};
    bool haveLast = false;

    void PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& s) override
    {
        x.push_back (s.position[0]);
        // The first sample has no predecessor. Without this guard a run starting at X 0.25 would
        // record a step of 0.25, far above the 0.0003 that a jog at 0.3 units/s makes in a cycle
        // of 1 ms.
        if (haveLast)
            largestStep = std::max (largestStep, std::fabs (s.position[0] - last[0]));
        std::memcpy (last, s.position, sizeof (last));
        haveLast = true;
        // The null direction is the release of the key. Speed and rounding go with it, since the
        // rounding decides where the axis comes to rest.
        if (s.index == releaseAt)
            sim.SetJog (speed, round, nullptr);
    }
};

// Starts at x0 in X with the other eight axes at zero. The end record follows the jog directly, so
// the run reaches stateEnd once the released jog is at rest.
std::vector<Data> JogRun (double x0)
{
    const double start[9] = { x0 };
    return { MakeBegin (start), MakeJog(), MakeEnd() };
}
}

TEST (PlannerJog, ReleaseWithRoundingStopsOnTheGrid)
{
    // Both directions start from 0.25, off the grid. Forward the release comes near 0.55 and the
    // axis goes on to 1. Backward it comes near -0.05 and the axis goes on to -1, although 0 is
    // closer: the rounding continues in the direction of travel and does not turn back.
    for (double dirX : { 1.0, -1.0 })
    {
        SCOPED_TRACE (testing::Message() << "direction " << dirX);
        SettingsStruct s = MakeSettings();
        PlanSimulatorCls sim (s);
        JogScript script;
        script.releaseAt = 1000;
        script.speed = 0.3;
        script.round = 1.0;
        script.dir[0] = dirX;
        sim.SetJog (0.3, 1.0, script.dir);
        const auto result = sim.Run (JogRun (0.25), &script);
        EXPECT_EQ (result.state, MotionInterp::stateEnd);
        // About 0.3 units travelled before the release; at rest on the next whole unit.
        EXPECT_NEAR (sim.GetPlanner().position[0], dirX > 0 ? 1.0 : -1.0, 1e-9);
        // The stretch from the release to the grid is covered as well, so rounding must not move
        // the axis faster than the jog speed.
        EXPECT_LE (script.largestStep, 0.3 * s.cycleTime * (1.0 + 1e-9));
    }
}

TEST (PlannerJog, SoftLimitStopsTheAxisOnTheLimit)
{
    SettingsStruct s = MakeSettings();
    s.motionLimitNeg[0] = -5.0;
    s.motorLimitNeg[0] = -50.0;
    // Both limits are enabled, and the nearer one at -5 has to stop the axis; the one at -50 lies
    // well beyond it.
    s.motionLimitNegEn[0] = s.motorLimitNegEn[0] = 1;
    {
        PlanSimulatorCls sim (s);
        JogScript script;
        // Five seconds at 10 units/s would carry the axis almost 50 units, so the key is still
        // held when the limit stops it at -5.
        script.releaseAt = 5000;
        script.speed = 10.0;
        script.round = 0.0;
        script.dir[0] = -1.0;
        sim.SetJog (10.0, 0.0, script.dir);
        EXPECT_EQ (sim.Run (JogRun (0.0), &script).state, MotionInterp::stateEnd);
        EXPECT_NEAR (sim.GetPlanner().position[0], -5.0, 1e-9);
        // Checking the whole trace also catches an overshoot that returns to -5 before the end.
        for (double x : script.x)
            ASSERT_GE (x, -5.0 - 1e-9);
        EXPECT_EQ (sim.GetJogLimitHit()[0], 1);
    }
    {
        // From the limit the axis jogs away.
        PlanSimulatorCls sim (s);
        JogScript script;
        // Half a second at 2 units/s is about one unit, from -5 to about -4. The bound of -4.5
        // below leaves room for the ramps and still fails if the limit blocks the way out.
        script.releaseAt = 500;
        script.speed = 2.0;
        script.round = 0.0;
        script.dir[0] = 1.0;
        sim.SetJog (2.0, 0.0, script.dir);
        sim.Run (JogRun (-5.0), &script);
        EXPECT_GT (sim.GetPlanner().position[0], -4.5);
    }
    {
        // Limits ignored: the jog passes the limit.
        s.softLimitsIgnore = 3;
        PlanSimulatorCls sim (s);
        JogScript script;
        // Three seconds at 10 units/s lead to about -30, clearly past the limit at -5 and short of
        // the one at -50.
        script.releaseAt = 3000;
        script.speed = 10.0;
        script.round = 0.0;
        script.dir[0] = -1.0;
        sim.SetJog (10.0, 0.0, script.dir);
        sim.Run (JogRun (0.0), &script);
        EXPECT_LT (sim.GetPlanner().position[0], -10.0);
    }
}

TEST (PlannerJog, DirectionsLongerThanOneAreScaled)
{
    SettingsStruct s = MakeSettings();
    PlanSimulatorCls sim (s);
    // X and Y together have length 1.41 and A has 2. Dividing everything by 2 gives 0.5, 0.5 and 1
    // and keeps the ratio between the axes. Scaling the groups separately would make X and Y 0.71.
    const double dir[9] = { 1.0, 1.0, 0.0, 2.0 };
    sim.SetJog (5.0, 0.0, dir);
    struct Look : JogScript
    {
        double seen[9] = {};
        void PlanSampleDone (PlanSimulatorCls& sm, const PlanSample& smp) override
        {
            // Read from the planner during the run, at sample 5, while the key is still held; the
            // release comes at sample 10.
            if (smp.index == 5)
                std::memcpy (seen, sm.GetPlanner().jogDirection, sizeof (seen));
            JogScript::PlanSampleDone (sm, smp);
        }
    } script;
    script.releaseAt = 10;
    script.speed = 5.0;
    script.round = 0.0;
    sim.Run (JogRun (0.0), &script);
    // The longer group vector (A, length 2) becomes 1; the others shrink with it.
    EXPECT_NEAR (script.seen[0], 0.5, 1e-12);
    EXPECT_NEAR (script.seen[1], 0.5, 1e-12);
    EXPECT_NEAR (script.seen[3], 1.0, 1e-12);
}

namespace
{
// A tap from the origin down to -depth, so depth is given as a positive number. In this feed mode
// feedF holds the pitch, not a speed, and returnParam selects what the spindle does at the top: 0
// reverses it again, 1 leaves it stopped.
Data RigidTap (double depth, double pitch, double returnParam)
{
    const double from[9] = {}, to[9] = { 0.0, 0.0, -depth };
    Data d = MakeLine (from, to, 0.0);
    d.move.feedMode = MotionCmd::feedRigidTap;
    d.move.feedF = pitch;
    d.move.spindleForFeed = returnParam;
    return d;
}

struct ZWatch : PlanSimulatorCls::Listener
{
    // last starts at 0 and the first sample is not skipped, so largestStep is meaningful just for
    // runs that begin at Z 0.
    double minZ = 1e9, maxZ = -1e9, largestStep = 0.0, last = 0.0;
    void PlanSampleDone (PlanSimulatorCls&, const PlanSample& s) override
    {
        minZ = std::min (minZ, s.position[2]);
        maxZ = std::max (maxZ, s.position[2]);
        largestStep = std::max (largestStep, std::fabs (s.position[2] - last));
        last = s.position[2];
    }
};
}

TEST (PlannerSync, RigidTapGoesInReversesAndComesBack)
{
    SettingsStruct s = MakeSettings();
    PlanSimulatorCls sim (s);
    sim.SetSpindleRpm (600.0);     // 10 units/s at a pitch of 1
    const double start[9] = {};
    std::vector<Data> records { MakeBegin (start), RigidTap (10.0, 1.0, 0.0), MakeEnd() };
    ZWatch watch;
    const auto result = sim.Run (records, &watch);
    EXPECT_EQ (result.state, MotionInterp::stateEnd);
    // In to the depth (and on while the spindle stops: 10²/(2·25) = 2), back out past the start.
    EXPECT_LE (watch.minZ, -10.0);
    // The margin of 0.05 is the travel of five samples at 10 units/s.
    EXPECT_GE (watch.minZ, -12.0 - 0.05);
    EXPECT_GE (watch.maxZ, -0.05);
    EXPECT_LE (watch.largestStep, 10.0 * s.cycleTime * (1.0 + 1e-6));
    // The order matters: stop and reverse at the depth to back out, then stop and reverse at the
    // top to restore the first direction.
    const std::vector<int> expected { 1, 5, 1, 5 };
    EXPECT_EQ (sim.spindleCommands, expected);

    // With a return value the spindle is stopped at the top instead of reversed.
    PlanSimulatorCls sim2 (s);
    sim2.SetSpindleRpm (600.0);
    std::vector<Data> records2 { MakeBegin (start), RigidTap (10.0, 1.0, 1.0), MakeEnd() };
    EXPECT_EQ (sim2.Run (records2, nullptr).state, MotionInterp::stateEnd);
    // The same sequence up to the top, where the last command is a stop in place of the reversal.
    const std::vector<int> expected2 { 1, 5, 1, 1 };
    EXPECT_EQ (sim2.spindleCommands, expected2);
}

// The tap to -10 crosses the limit at -5. It has to be refused before the first sample and before
// a spindle command goes out, or the tool could be left in the material halfway through the cycle.
TEST (PlannerSync, TapOutsideTheLimitsIsNotRun)
{
    SettingsStruct s = MakeSettings();
    s.motionLimitNeg[2] = -5.0;
    s.motionLimitNegEn[2] = 1;
    PlanSimulatorCls sim (s);
    sim.SetSpindleRpm (600.0);
    const double start[9] = {};
    std::vector<Data> records { MakeBegin (start), RigidTap (10.0, 1.0, 0.0), MakeEnd() };
    const auto result = sim.Run (records, nullptr);
    EXPECT_EQ (result.state, MotionInterp::stateLimit);
    EXPECT_EQ (result.samples, 0);
    EXPECT_TRUE (sim.spindleCommands.empty());
}

TEST (PlannerSync, SynchronisedMoveTooFastForAnAxisFails)
{
    // Threading at a pitch of 5 with the spindle at 600 rpm needs 50 units/s of Z,
    // more than its 20; at 200 rpm (16.7 units/s) it runs.
    SettingsStruct s = MakeSettings();
    s.motorMaxSpeed[2] = 20.0;
    PlanSimulatorCls sim (s);
    sim.SetSpindleRpm (600.0);
    const double start[9] = {}, to[9] = { 0.0, 0.0, -30.0 };
    Data thread = MakeLine (start, to, 0.0);
    thread.move.feedMode = MotionCmd::feedSpindleSync;
    thread.move.feedF = 5.0;
    std::vector<Data> records { MakeBegin (start), thread, MakeEnd() };
    // The move fails instead of running slower, because a Z slower than the spindle asks for would
    // cut a wrong pitch.
    EXPECT_EQ (sim.Run (records, nullptr).state, MotionInterp::stateSyncFailed);

    PlanSimulatorCls slow (s);
    slow.SetSpindleRpm (200.0);
    ZWatch watch;
    EXPECT_EQ (slow.Run (records, &watch).state, MotionInterp::stateEnd);
    EXPECT_NEAR (slow.GetPlanner().position[2], -30.0, 1e-9);
    // Checked from both sides: 200 rpm at a pitch of 5 is 16.67 units/s, or 0.01667 units in a
    // sample of 1 ms.
    EXPECT_NEAR (watch.largestStep, 200.0 * 5.0 / 60.0 * s.cycleTime, 1e-9);
}

TEST (PlannerSync, ThreadFollowsTheSpindleTheProgramStarts)
{
    // No spindle speed is set on the simulator: only the program's own spindle
    // records turn it, as they would turn the simulator controller's.
    auto spindle = [] (int direction, double rpm) {
        // Direction 1 turns the spindle forward, -1 in reverse, and 0 stops it.
        Data d;
        d.type = MotionCmd::typeSpindle;
        d.spindle.direction = direction;
        d.spindle.speed = rpm;
        return d;
    };
    auto spindleCmd = [] (int command, double rpm) {
        Data d;
        d.type = MotionCmd::typeSpindleCmd;
        d.spindleCmd.command = command;
        d.spindleCmd.speed = rpm;
        return d;
    };
    struct Case
    {
        const char* name;
        std::vector<Data> spindleRecords;
        double unitsPerSecond;      // at a pitch of 1
    };
    // The expected feed is rpm / 60 at a pitch of 1: 600 gives 10, 300 gives 5 and 120 gives 2.
    // The last case restarts with a speed of 0.0 and still expects 10, so the restart has to take
    // up the earlier 600 rpm.
    const Case cases[] = {
        { "forward", { spindle (1, 600.0) }, 10.0 },
        { "reverse", { spindle (-1, 300.0) }, 5.0 },
        { "speed set while turning", { spindle (1, 600.0), spindleCmd (3, 120.0) }, 2.0 },
        { "stopped and restarted", { spindle (1, 600.0), spindleCmd (1, 0.0), spindleCmd (4, 0.0) }, 10.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SettingsStruct s = MakeSettings();
        PlanSimulatorCls sim (s);
        const double start[9] = {}, to[9] = { 0.0, 0.0, -10.0 };
        Data thread = MakeLine (start, to, 0.0);
        thread.move.feedMode = MotionCmd::feedSpindleSync;
        thread.move.feedF = 1.0;
        std::vector<Data> records { MakeBegin (start) };
        // The spindle records go before the thread, which has no other source for its feed.
        records.insert (records.end(), c.spindleRecords.begin(), c.spindleRecords.end());
        records.push_back (thread);
        records.push_back (spindle (0, 0.0));
        records.push_back (MakeEnd());

        ZWatch watch;
        const auto result = sim.Run (records, &watch, 5000000);
        ASSERT_EQ (result.state, MotionInterp::stateEnd);
        // This holds for the reverse case too: the turning direction does not change which way Z
        // moves.
        EXPECT_NEAR (sim.GetPlanner().position[2], -10.0, 1e-9);
        EXPECT_NEAR (watch.largestStep, c.unitsPerSecond * s.cycleTime, 1e-9);
        EXPECT_EQ (sim.GetSpindleRpm(), 0.0) << "the program's M5 stops it";
    }
}

TEST (PlannerJog, StopAndPauseDuringAJogDecelerate)
{
    for (bool pause : { false, true })
    {
        SCOPED_TRACE (pause ? "pause" : "stop");
        SettingsStruct s = MakeSettings();
        PlanSimulatorCls sim (s);
        const double dir[9] = { 1.0 };
        sim.SetJog (10.0, 0.0, dir);
        struct Script : PlanSimulatorCls::Listener
        {
            bool pause = false;
            double last = 0.0, lastSpeed = 0.0, worstChange = 0.0;
            void PlanSampleDone (PlanSimulatorCls& sm, const PlanSample& smp) override
            {
                const double v = (smp.position[0] - last) / sm.GetSettings().cycleTime;
                // Change of speed from one sample to the next, so the bound below is 25 times the
                // cycle time, 0.025 units/s at 1 ms. last and lastSpeed start at 0, which fits a
                // run starting at rest at X 0.
                worstChange = std::max (worstChange, std::fabs (v - lastSpeed));
                lastSpeed = v;
                last = smp.position[0];
                if (smp.index == 2000)
                    pause ? sm.RequestPause() : sm.RequestStop();
            }
            void PlanStep (PlanSimulatorCls& sm) override
            {
                // Resumes as soon as the pause is reached, so that the run can go on to stateEnd.
                if (sm.GetPlanner().GetState() == MotionInterp::statePaused)
                    sm.RequestResume();
            }
        } script;
        script.pause = pause;
        const auto result = sim.Run (JogRun (0.0), &script);
        EXPECT_EQ (result.state, pause ? MotionInterp::stateEnd : MotionInterp::stateStopped);
        // From 10 units/s to rest with the path deceleration of 25: 0.4 s, 2 units.
        EXPECT_LE (script.worstChange, 25.0 * s.cycleTime * (1.0 + 1e-9));
        // The same count holds for stop and pause. The key is not released in this test, yet the
        // resumed run must end without taking up the jog again, which would add samples.
        EXPECT_NEAR (double (result.samples), 2000.0 + 400.0, 3.0);
    }
}

// The motion engine end to end on the simulator: a program with straight
// moves, arcs, a canned cycle, a subroutine, a dwell, spindle, coolant and
// outputs runs to its end; second runs, line ranges, loops and nested runs.

#include "EngineTestSupport.h"

#include <cmath>

using namespace EngineTest;

namespace
{
    // Runs whole programs and short pieces of code through the engine's own thread and judges them
    // by the simulator's recorded calls, the machine position and the dialogs. A test starts a run
    // with a counter as its end callback, then polls until the counter has risen and the engine is
    // idle; the counter must end at exactly one, also for refused starts and lost connections.
    // Expected values depend on the position left by the previous run, and the recorded calls pile
    // up until ClearCalls. Program lines are 0-based in calls and start arguments, but 1-based in
    // the start parameters.
    const std::string program1 =
        "G21 G90 G17 G94\n"                     // 1
        "O100 sub\n"                            // 2
        "  G1 Y#1 F3000\n"                      // 3
        "O100 endsub\n"                         // 4
        "G0 X0 Y0 Z1\n"                         // 5
        "M3 S1000\n"                            // 6
        "M8\n"                                  // 7
        "G1 Z-1 F1200\n"                        // 8
        "G1 X10 F3000\n"                        // 9
        "G2 X20 Y0 I5 J0\n"                     // 10
        "M62 P3 Q1\n"                           // 11
        "G4 P0.3\n"                             // 12
        "O100 call [5]\n"                       // 13
        "G0 Z2\n"                               // 14
        "G81 X15 Y5 Z-2 R1 F1200\n"             // 15
        "G80\n"                                 // 16
        "M62 P3 Q0\n"                           // 17
        "M9\n"                                  // 18
        "M5\n"                                  // 19
        "G0 X3 Y4 Z2\n"                         // 20
        "M30\n";                                // 21

    // Leaves out Move and Delay, whose number depends on sampling and timing, so that the
    // remaining calls can be compared as an exact ordered list.
    std::vector<std::string> ioSequence (const std::vector<ControllerCall>& calls)
    {
        std::vector<std::string> v;
        for (const auto& c : calls)
            if (c.name != "Move" && c.name != "Delay")
                v.push_back (c.name + " " + std::to_string (c.a) + " " + std::to_string (c.b));
        return v;
    }
}

TEST_F (Engine, ProgramRunsToItsEndOnTheSimulator)
{
    Start();
    Load (program1);

    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));

    // The I/O the machine shows follows the records while the program runs.
    std::vector<int> spindle, flood, out3;
    // The tracking runs inside the polled condition, about once a millisecond, and stores a value
    // only when it differs from the last one. A state shorter than a poll could be missed; the 0.3
    // s dwell between switching output 3 on and off keeps that state long enough to be seen.
    const bool finished = WaitFor ([&]
    {
        auto track = [] (std::vector<int>& v, int value) { if (v.empty() || v.back() != value) v.push_back (value); };
        track (spindle, MachineStatus.spindleDir.load());
        track (flood, MachineStatus.flood.load());
        // Output n is bit n - 1, so shifting by 2 isolates output 3, the one M62 P3 switches.
        track (out3, (int) ((MachineStatus.outputs.load() >> 2) & 1u));
        return ended.load() > 0 && engine->IsIdle();
    }, 60000);
    ASSERT_TRUE (finished);

    EXPECT_EQ (ended.load(), 1);
    EXPECT_NEAR (MachineAxis (0), 3.0, 1e-3);
    EXPECT_NEAR (MachineAxis (1), 4.0, 1e-3);
    EXPECT_NEAR (MachineAxis (2), 2.0, 1e-3);
    EXPECT_EQ (spindle, (std::vector<int> { 0, 1, 0 }));
    EXPECT_EQ (flood, (std::vector<int> { 0, 1, 0 }));
    EXPECT_EQ (out3, (std::vector<int> { 0, 1, 0 }));

    const auto calls = sim->Calls();
    // M9 accounts for two entries, Mist 0 and Flood 0, which makes seven calls in all. The second
    // run below is checked against that same count.
    EXPECT_EQ (ioSequence (calls), (std::vector<std::string> { "Spindle 1 0", "Flood 1 0", "Output 3 1", "Output 3 0",
                                                               "Mist 0 0", "Flood 0 0", "Spindle 0 0" }));

    // The arc's samples stay on its circle, and the drilling cycle goes down.
    bool sawCycle = false;
    for (const auto& c : calls)
    {
        if (c.name != "Move")
            continue;
        // Away from its ends, where the corners are blended.
        if (c.line == 10 - 1 && std::fabs (c.steps[0] / 1000.0 - 15.0) < 3.5)
        {
            const double x = c.steps[0] / 1000.0 - 15.0, y = c.steps[1] / 1000.0;
            EXPECT_NEAR (std::hypot (x, y), 5.0, 0.01);
        }
        // At 1000 steps per unit, Z-2 is -2000 steps. The earlier G1 Z-1 only reaches -1000, so
        // this depth can come only from the G81 cycle.
        sawCycle = sawCycle || c.steps[2] == -2000;
    }
    EXPECT_TRUE (sawCycle) << "the drilling cycle goes down to Z-2";
    EXPECT_FALSE (dialogs.IsAlertOpen());
    // Polled rather than read at once, so the test does not require the host to have been told by
    // the moment the engine is idle.
    ASSERT_TRUE (WaitFor ([this] { return host.lineCalls.load() == 1; }));
    EXPECT_EQ (host.lastLineNumber.load(), 20) << "the number of the last line that moved (0-based index plus one)";

    // A second run starts from where the first ended and ends the same way.
    sim->ClearCalls();
    std::atomic<int> again { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (again), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return again.load() > 0 && engine->IsIdle(); }, 60000));
    EXPECT_EQ (again.load(), 1);
    EXPECT_NEAR (MachineAxis (0), 3.0, 1e-3);
    EXPECT_EQ (ioSequence (sim->Calls()).size(), 7u);
}

TEST_F (Engine, LineRangeAndLoopsSetTheStartParameters)
{
    Start();
    std::string text = "G21 G90 G0 X0 Y0 Z0\n";
    // The first line has index 0, so the line made for i also has index i. X is i % 7 and differs
    // from one line to the next, so each of these lines really moves and can be found in the
    // calls.
    for (int i = 1; i <= 30; ++i)
        text += "G1 X" + std::to_string (i % 7) + " Y" + std::to_string (i % 3) + " F6000\n";
    text += "M30\n";
    Load (text);

    auto movesOn = [this] (int line)
    {
        int n = 0;
        int previous = -2;
        for (const auto& c : sim->Calls())
            if (c.name == "Move")
            {
                if (c.line == line && previous != line)
                    ++n;
                previous = c.line;
            }
        return n;
    };

    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 10, 20, 3));
    EXPECT_DOUBLE_EQ (program.modalState.parameters.GetValue ("_start_firstline", true, true, -1), 11.0);
    EXPECT_DOUBLE_EQ (program.modalState.parameters.GetValue ("_start_lastline", true, true, -1), 21.0);
    EXPECT_DOUBLE_EQ (program.modalState.parameters.GetValue ("_start_loops", true, true, -1), 3.0);
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }, 60000));
    EXPECT_EQ (ended.load(), 1);
    EXPECT_EQ (movesOn (25), 3) << "three loops run the whole program three times";

    // One pass over lines 10 to 20 (0-based indices) moves only those lines.
    sim->ClearCalls();
    std::atomic<int> ranged { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ranged), 10, 20, 1));
    ASSERT_TRUE (WaitFor ([&] { return ranged.load() > 0 && engine->IsIdle(); }, 60000));
    EXPECT_EQ (ranged.load(), 1);
    EXPECT_EQ (movesOn (25), 0);
    // Index 21 is the first line after the range, which shows that the last line is inclusive and
    // that nothing beyond it is executed.
    EXPECT_EQ (movesOn (21), 0);
    // The end of the range ends the run only after the moves already made
    // ran: the last lines of a range must not depend on the look-ahead.
    for (int line = 10; line <= 20; ++line)
        EXPECT_GE (movesOn (line), 1) << "line " << line;
}

TEST_F (Engine, CodeStartedTheMomentTheEngineStartsRunsOrEndsOnce)
{
    ASSERT_TRUE (machine.Connect (0, 0, 0, 0, 0));
    for (int round = 0; round < 10; ++round)
    {
        engine->StartEngine();
        std::atomic<int> ended { 0 };
        // The thread has not made a pass yet: the run's context must survive
        // whatever the thread does when it starts.
        const double target = (round % 2 == 0) ? 1.0 : 0.0;
        ASSERT_TRUE (engine->StartCode (Counter (ended), "G21 G90 G1 X" + juce::String (target) + " F3000", false, nullptr)) << round;
        EXPECT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }, 20000)) << round;
        EXPECT_EQ (ended.load(), 1) << round;
        // It ran: it was not ended unrun as a run of a lost connection.
        EXPECT_NEAR (MachineAxis (0), target, 1e-3) << round;
        // Stops the thread before the next StartEngine, and before the counter that the end
        // callback uses goes out of scope.
        engine->StopEngine();
    }
}

TEST_F (Engine, NoProgramStartsWhileAnImportWritesIt)
{
    Start();
    // The program needs a line, or the start could be refused for being empty instead of for the
    // import.
    program.lines.AddLine ("G1 X1 F3000");
    program.SetImporting (true);
    std::atomic<int> ended { 0 };
    EXPECT_FALSE (engine->StartProgram (Counter (ended), 0, 0, 1));
    // A refused start returns false and still calls the end callback once, so a caller must not
    // report the end a second time on false.
    EXPECT_EQ (ended.load(), 1);
    EXPECT_TRUE (dialogs.HasAlert ("An import is already running!"));
    program.SetImporting (false);
}

TEST_F (Engine, StartRefusalsReportTheirEndOnce)
{
    Start();

    std::atomic<int> ended { 0 };
    EXPECT_FALSE (engine->StartProgram (Counter (ended), 0, 0, 1));
    EXPECT_EQ (ended.load(), 1);
    EXPECT_TRUE (dialogs.HasAlert ("Program is empty"));
    for (const char* n : { "_start_firstline", "_start_lastline", "_start_loops" })
        EXPECT_DOUBLE_EQ (program.modalState.parameters.GetValue (n, true, true, -1), 0.0) << n;

    // Four nested code runs can be prepared; the fifth is refused.
    dialogs.PressButtons (true, false, nullptr);
    std::atomic<int> prepared { 0 };
    for (int i = 0; i < MotionEngineCls::maxContexts; ++i)
        EXPECT_NE (engine->PrepareCode (Counter (prepared)), nullptr) << i;
    EXPECT_EQ (engine->PrepareCode (Counter (prepared)), nullptr);
    EXPECT_TRUE (dialogs.HasAlert ("Motion engine is not ready!"));
    // Only the refused fifth call has reported an end. The four prepared runs were never started,
    // so their callbacks have not been called.
    EXPECT_EQ (prepared.load(), 1);

    // A step move without direction is refused and leaves the engine idle.
    const double none[9] = {};
    EXPECT_FALSE (engine->StartStepMove (none, 10.0, 1.0));
}

TEST_F (Engine, MdiDuringAProgramPauseReturnsToThePause)
{
    Start();
    Load ("G21 G90 G0 X0 Y0 Z0\nG1 X5 F3000\nM0\nG1 X10\nM30\n");

    std::atomic<int> programEnded { 0 }, codeEnded { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (programEnded), 0, 0, 1));
    // Both conditions are needed: the interpreter has to rest at the M0 record, and the engine has
    // to be ready to take a nested run.
    ASSERT_TRUE (WaitFor ([&] { return engine->GetInterpState() == MotionInterp::statePausedAtRecord
                                       && engine->IsReadyForCommand(); }));
    EXPECT_NEAR (MachineAxis (0), 5.0, 2e-3) << "a stop may rest a step short";

    // Empties the list so that the line check below sees only the nested run's moves, not those of
    // the program before its pause.
    sim->ClearCalls();
    ASSERT_TRUE (engine->StartCode (Counter (codeEnded), "G0 Y3", false, nullptr));
    ASSERT_TRUE (WaitFor ([&] { return codeEnded.load() > 0 && engine->GetInterpState() == MotionInterp::statePausedAtRecord; }));
    EXPECT_EQ (codeEnded.load(), 1);
    EXPECT_EQ (programEnded.load(), 0) << "the program is still waiting at its pause";
    // The engine counts as running while the program waits at M0, so this state alone does not
    // tell a pause from motion.
    EXPECT_EQ (engine->GetState(), MotionControlBlock::stateRunning);
    EXPECT_NEAR (MachineAxis (1), 3.0, 1e-3);
    for (const auto& c : sim->Calls())
        EXPECT_EQ (c.line, -1) << "records of a nested run carry no program line";

    ASSERT_TRUE (engine->RequestResume());
    ASSERT_TRUE (WaitFor ([&] { return programEnded.load() > 0 && engine->IsIdle(); }));
    EXPECT_EQ (programEnded.load(), 1);
    EXPECT_EQ (codeEnded.load(), 1);
    EXPECT_NEAR (MachineAxis (0), 10.0, 1e-3);
    // G1 X10 names no Y, so the resumed program has to continue from the Y3 left by the nested
    // run. Continuing from its own old position would bring Y back to 0.
    EXPECT_NEAR (MachineAxis (1), 3.0, 1e-3);
}

TEST_F (Engine, APauseOrStopAskedBeforeTheEngineTakesTheStartReachesTheRun)
{
    Start();
    Load ("G21 G91 G1 X20 F600\nM30\n");
    auto& control = engine->GetControlBlock();

    for (const bool stop : { true, false })
    {
        SCOPED_TRACE (stop ? "stop" : "pause");
        // Read anew in each round because G91 makes the 20 mm relative, and the stopped first
        // round leaves the axis at a position not known beforehand.
        const double x0 = MachineAxis (0);
        std::atomic<int> ended { 0 };

        // The engine cannot take the start while the test holds the control
        // lock: the request lands between the start and the pickup.
        ASSERT_TRUE (WaitFor ([&] { return control.TryLockControl(); }));
        // The results are only stored here and asserted after UnlockControl. A failing ASSERT
        // returns from the test at once and would leave the control lock held.
        const bool started = engine->StartProgram (Counter (ended), 0, 0, 1);
        const bool asked = stop ? engine->RequestStop() : engine->RequestPause();
        control.UnlockControl();
        ASSERT_TRUE (started);
        ASSERT_TRUE (asked);

        if (stop)
        {
            ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }, 20000));
            EXPECT_EQ (ended.load(), 1);
            // A full run travels 20 mm, so anything under 19 mm shows that the request took effect
            // before the end. The same limit serves the pause below.
            EXPECT_LT (MachineAxis (0), x0 + 19.0) << "the stopped run did not go on to its end";
            continue;
        }

        ASSERT_TRUE (WaitFor ([&] { return engine->GetControlRequest() == MotionControlBlock::requestPaused; }, 20000));
        EXPECT_EQ (ended.load(), 0);
        EXPECT_LT (MachineAxis (0), x0 + 19.0) << "the run rests at its pause";
        ASSERT_TRUE (engine->RequestResume());
        ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }, 20000));
        EXPECT_EQ (ended.load(), 1);
        // The resumed run still covers its full 20 mm, so the pause cost no distance.
        EXPECT_NEAR (MachineAxis (0), x0 + 20.0, 1e-3);
    }
}

TEST_F (Engine, StepMovesAndImmediateRecords)
{
    Start();
    const double x[9] = { 1.0 };
    // The third argument is the distance: 2.5 along the direction X1 brings the axis from 0 to
    // 2.5.
    ASSERT_TRUE (engine->StartStepMove (x, 20.0, 2.5));
    ASSERT_TRUE (WaitIdle());
    EXPECT_NEAR (MachineAxis (0), 2.5, 1e-3);

    // An immediate output reaches the controller at once; an immediate input
    // wait is dropped without effect.
    auto* wait = new MotionCmd::Data();
    wait->type = MotionCmd::typeWaitForInput;
    wait->waitForInput.input = 3;
    // The record is made with new and passed as a raw pointer; the test neither deletes it nor
    // touches it afterwards. Queuing the wait first also shows that it does not hold up the output
    // that follows.
    ASSERT_TRUE (engine->AddImmediateCmd (wait));
    auto* out = new MotionCmd::Data();
    out->type = MotionCmd::typeOutput;
    out->output.output = 2;
    out->output.value = 1;
    out->output.immediate = 1;
    ASSERT_TRUE (engine->AddImmediateCmd (out));
    // Output 2 is bit 1, hence the mask 2.
    ASSERT_TRUE (WaitFor ([] { return (MachineStatus.outputs.load() & 2u) != 0; }));
    EXPECT_TRUE (engine->IsIdle());
}

TEST_F (Engine, DisconnectDuringARunEndsItOnce)
{
    Start();
    Load ("G21 G90 G0 X0\nG1 X40 F600\nM30\n");
    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    // Waits until the axis is moving, so that the disconnect falls inside the 40 mm move, which
    // takes about 4 s at F600.
    ASSERT_TRUE (WaitFor ([&] { return MachineAxis (0) > 0.5; }));
    machine.Disconnect();
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }));
    // Gives a second end callback or a second alert time to arrive; without the delay, the checks
    // for exactly one could pass too early.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (ended.load(), 1);
    int shown = 0;
    for (const auto& a : dialogs.Alerts())
        shown += a.text == "Controller disconnected!" ? 1 : 0;
    EXPECT_EQ (shown, 1);

    // A controller that connects while the engine is idle brings no dialog.
    const size_t before = dialogs.Alerts().size();
    ASSERT_TRUE (machine.Connect (0, 0, 0, 0, 0));
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (dialogs.Alerts().size(), before);
}

// The motion engine's reaction to each planner end state and posted abort
// code, from a controller that executes at once and posts what a real one
// posts; and stop, pause and emergency stop on the simulator.

#include "EngineTestSupport.h"
#include "FakeController.h"

using namespace EngineTest;

namespace
{
    // Drives runs into an early end and checks the alert, the resting position, the host's notices
    // and that the end is counted once. The table cases share one test body: a FakeController hook
    // watches the moves sent and posts a probe trip on a chosen one, or on none, and the row says
    // what must follow. The interpreter error and machine limit tests use the same controller
    // without a hook. The last three run on the simulator, where a test first waits for motion or
    // a dialog, then asks for a pause, stop or emergency stop.
    struct EndCase
    {
        const char* name;
        const char* program;
        /** Post 201 on this move of the run (0 never); onlyProbing counts only probing moves. */
        int tripOnMove;
        bool onlyProbing;
        const char* alert;          ///< expected alert text, or null for none
        double endZ;                ///< NaN: not checked
        bool reachesEnd;            ///< the program's last move was executed
    };

    // NaN equals nothing, not even itself, so the test body asks std::isnan. It also marks zAtTrip
    // as not yet set.
    const double unchecked = std::numeric_limits<double>::quiet_NaN();

    // Z7 after the tested line is a marker: a run that went on ends there, one that failed stays
    // below 6.9. G38.2 must trip and G38.3 may miss, so the same probe to Z-2 without a trip gives
    // an alert in one row and Z7 in the other.
    const EndCase endCases[] = {
        { "abort code outside a probing move", "G21 G90 G0 X0 Z0\nG1 X20 F600\nG0 Z7\nM30\n", 40, false,
          "Probe trip received but not expected.", unchecked, false },
        { "probe that must trip but does not", "G21 G90 G0 X0 Z0\nG38.2 Z-2 F600\nG0 Z7\nM30\n", 0, false,
          "Probe was expected to trip.", unchecked, false },
        { "probe that may miss and does", "G21 G90 G0 X0 Z0\nG38.3 Z-2 F600\nG0 Z7\nM30\n", 0, false,
          nullptr, 7.0, true },
        { "probe trip continues from where it tripped", "G21 G90 G0 X0 Z0\nG38.2 Z-5 F600\nG91 G0 Z1\nG90\nM30\n", 30,
          true, nullptr, unchecked, true },
    };

    class EngineEnd : public Engine, public ::testing::WithParamInterface<EndCase>
    {
    };
}

TEST_P (EngineEnd, EndsAsThePlannerStateSays)
{
    const EndCase& c = GetParam();
    FakeController* fake = nullptr;
    std::atomic<int> moves { 0 };
    std::atomic<double> zAtTrip { unchecked };
    makeController = [&] () -> std::unique_ptr<ControllerCls>
    {
        auto f = std::make_unique<FakeController>();
        fake = f.get();
        f->onCall = [&c, &moves, &zAtTrip] (FakeController& self, const std::string& name)
        {
            if (name != "Move" || c.tripOnMove == 0)
                return;
            // Bit 0x40 of the move code marks a probing move here. Others return before the count,
            // so tripOnMove 30 means the 30th probing move, however many moves came first.
            if (c.onlyProbing && (self.lastMoveCode.load() & 0x40) == 0)
                return;
            if (++moves == c.tripOnMove)
            {
                zAtTrip.store (MachineStatus.motorPos[2].load());
                self.PostAbort (MotionControlBlock::abortProbeTripped);
            }
        };
        return f;
    };
    Start();
    Load (c.program);

    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); })) << c.name;
    // Leaves time for a second end report to arrive before the count is compared with 1.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_EQ (ended.load(), 1) << c.name;

    if (c.alert != nullptr)
    {
        EXPECT_TRUE (dialogs.HasAlert (c.alert)) << c.name;
    }
    else
    {
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE (dialogs.Alerts().empty()) << c.name << ": " << dialogs.Alerts().front().text;
    }
    if (! std::isnan (c.endZ))
    {
        EXPECT_NEAR (MachineAxis (2), c.endZ, 1e-6) << c.name;
    }
    if (c.tripOnMove != 0 && c.onlyProbing)
    {
        // The program went on from the position the probe tripped at.
        ASSERT_FALSE (std::isnan (zAtTrip.load()));
        EXPECT_LT (zAtTrip.load(), 0.0);
        EXPECT_GT (zAtTrip.load(), -5.0);
        // G91 G0 Z1 is relative: a trip at Z-1.5 has to end at Z-0.5. Had the run gone on from the
        // programmed Z-5, it would end at Z-4.
        EXPECT_NEAR (MachineAxis (2), zAtTrip.load() + 1.0, 0.01) << c.name;
    }
    if (! c.reachesEnd)
    {
        EXPECT_LT (MachineAxis (2), 6.9) << c.name << ": the moves after the failure never ran";
    }
    // Holds for each row, also those that reach M30. The abort code then reads 0 again, so a trip
    // does not linger after its run.
    EXPECT_GE (fake->Count ("Abort"), 1) << c.name;
    EXPECT_EQ (engine->GetCtrlAbortCodeValue(), 0);
}

// Named by index, as GoogleTest takes only letters, digits and underscores in these names; the
// row's own name, which has spaces, goes into the failure messages.
INSTANTIATE_TEST_SUITE_P (States, EngineEnd, ::testing::ValuesIn (endCases),
                          [] (const auto& info) { return std::to_string (info.index); });

TEST_F (Engine, InterpreterErrorEndsTheRunOnce)
{
    makeController = [] { return std::make_unique<FakeController>(); };
    Start();
    const std::string text = "G21 G90 G0 X0\nG1 X2 F600\nG1 X[1/0]\nG1 X5\nM30\n";
    program.LoadMemory (nullptr, nullptr, nullptr, true, text.data(), (int) text.size(), L"bad.nc", true);
    ASSERT_TRUE (program.WaitForLoad (20000));

    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }));
    EXPECT_EQ (ended.load(), 1);
    // 4 lies between the last good target X2 and the X5 after the failing line, so one bound tells
    // whether that later move ran.
    EXPECT_LT (MachineAxis (0), 4.0) << "nothing after the failing line moves";
}

TEST_F (Engine, MachineLimitEndsARunWithAnAlertButAJogWithout)
{
    MySettings.softLimitsIgnore = 0;
    for (int i = 0; i < 9; ++i)
    {
        MySettings.motionLimitNeg[i] = MySettings.motorLimitNeg[i] = -100.0;
        MySettings.motionLimitPos[i] = MySettings.motorLimitPos[i] = 100.0;
        MySettings.motionLimitNegEn[i] = MySettings.motionLimitPosEn[i] = 1;
    }
    // Set after the loop, which would overwrite it. Only the motion limit of X is narrowed; its
    // motor limit stays at 100, so the G53 move to X20 breaks the one at 10.
    MySettings.motionLimitPos[0] = 10.0;
    makeController = [] { return std::make_unique<FakeController>(); };
    Start();
    Load ("G21 G90 G0 X0\nG1 X5 F600\nG53 G1 X20\nM30\n");

    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }));
    EXPECT_EQ (ended.load(), 1);
    EXPECT_TRUE (dialogs.HasAlert ("Machine limit reached."));
    EXPECT_LE (MachineAxis (0), 10.0 + 1e-6);
}

TEST_F (Engine, AnErrorAlertOutlivesItsRunAndHoldsOnlyARunThatShowsInIt)
{
    MySettings.softLimitsIgnore = 0;
    for (int i = 0; i < 9; ++i)
    {
        MySettings.motionLimitNeg[i] = MySettings.motorLimitNeg[i] = -100.0;
        MySettings.motionLimitPos[i] = MySettings.motorLimitPos[i] = 100.0;
        MySettings.motionLimitNegEn[i] = MySettings.motionLimitPosEn[i] = 1;
    }
    MySettings.motionLimitPos[0] = 10.0;
    makeController = [] { return std::make_unique<FakeController>(); };
    Start();

    // The end of the run leaves the operator the alert to read; it holds nothing.
    Load ("G21 G90 G0 X0\nG53 G1 X20 F600\nM30\n");
    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }));
    EXPECT_TRUE (dialogs.IsAlertOpen()) << "the end of the run closed the alert";
    EXPECT_FALSE (engine->IsDialogShown());

    // A run that does not show anything runs past it.
    Load ("G21 G90 G1 X2 F600\nM30\n");
    ASSERT_TRUE (WaitFor ([&] { return engine->IsReadyForCommand(); }));
    // Cleared before the start, or the wait below would pass on the end of the run before.
    ended = 0;
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }));
    EXPECT_NEAR (MachineAxis (0), 2.0, 2e-3);

    // A message shown in the open alert holds the run until the alert closes.
    Load ("G21 G90 G1 X3 F600\n(msg,Again)\nG1 X4\nM30\n");
    ASSERT_TRUE (WaitFor ([&] { return engine->IsReadyForCommand(); }));
    ended = 0;
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    // The message can appear while the move to X3 is still running, so the empty buffer is needed
    // too before X is compared.
    ASSERT_TRUE (WaitFor ([&] { return engine->IsDialogShown() && machine.IsBuffEmpty(); }));
    EXPECT_EQ (dialogs.ShownText(), "Again");
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (ended.load(), 0);
    EXPECT_NEAR (MachineAxis (0), 3.0, 2e-3);
    juce::WaitableEvent pressed;
    std::thread ([&] { engine->SendDialogButtonsASync (true, false, &pressed); }).join();
    ASSERT_TRUE (pressed.wait (5000));
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }));
    EXPECT_NEAR (MachineAxis (0), 4.0, 2e-3);
    EXPECT_FALSE (dialogs.IsAlertOpen());
}

//==============================================================================
// On the simulator, in real time

TEST_F (Engine, StopDuringAPauseRunsTheStopWork)
{
    Start();
    Load ("G21 G90 G0 X0\nG1 X30 F1200\nM30\n");
    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    // 30 mm at 20 mm per second last about 1.5 s, so a pause asked for just past X1 lands within
    // the move.
    ASSERT_TRUE (WaitFor ([&] { return MachineAxis (0) > 1.0; }));
    ASSERT_TRUE (engine->RequestPause());
    ASSERT_TRUE (WaitFor ([&] { return engine->GetControlRequest() == MotionControlBlock::requestPaused; }));
    ASSERT_TRUE (WaitFor ([&] { return machine.IsBuffEmpty(); }));
    // Read only after the pause has been reached and the buffer has run empty; an earlier reading
    // could catch the axis still moving.
    const double restX = MachineAxis (0);
    EXPECT_LT (restX, 30.0);

    ASSERT_TRUE (engine->RequestStop());
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }));
    ASSERT_TRUE (WaitFor ([&] { return host.onStop.load() == 1; }));
    EXPECT_EQ (ended.load(), 1);
    EXPECT_EQ (engine->GetControlRequest(), MotionControlBlock::requestNone);
    EXPECT_NEAR (MachineAxis (0), restX, 1e-3) << "a stop from a pause does not move";
    EXPECT_EQ (host.onEStop.load(), 0);
}

TEST_F (Engine, ImmediateStopEndsTheRunUntilCleared)
{
    Start();
    Load ("G21 G90 G0 X0\nG1 X30 F1200\nM30\n");
    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return MachineAxis (0) > 1.0; }));

    ASSERT_NE (machine.SetEStop (1), 0);
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }, 2000)) << "acts at once";
    ASSERT_TRUE (WaitFor ([&] { return host.onEStop.load() == 1; }));
    EXPECT_EQ (ended.load(), 1);
    // Unlike the plain stop above, which falls back to requestNone, the emergency stop stays
    // requested until SetEStop (0).
    EXPECT_EQ (engine->GetControlRequest(), MotionControlBlock::requestStopped);
    const double restX = MachineAxis (0);
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (MachineAxis (0), restX) << "nothing moves after the emergency stop";

    machine.SetEStop (0);
    EXPECT_EQ (engine->GetControlRequest(), MotionControlBlock::requestNone);
}

TEST_F (Engine, ImmediateStopWhileADialogWaits)
{
    Start();
    Load ("G21 G90 G0 X0\nG1 X2 F1200\n(msg,Title|Hello)\nG1 X4\nM30\n");
    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return engine->IsDialogShown() && machine.IsBuffEmpty(); }));
    machine.SetEStop (1);
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }, 2000));
    EXPECT_EQ (ended.load(), 1);
    // No button was pressed: the emergency stop itself takes the dialog away and ends the wait,
    // and G1 X4 never runs.
    EXPECT_FALSE (engine->IsDialogShown());
    EXPECT_GE (dialogs.closeAllCount, 1);
    EXPECT_NEAR (MachineAxis (0), 2.0, 2e-3);
    machine.SetEStop (0);
}

// The idle engine sleeps until something wakes it: its sleep on the simulator
// at rest has no time limit, so only a wake-up can explain an answer within
// the generous limits of these tests: stop and pause requests from any
// thread, records queued while it waits, starts, a dialog closing during a
// run, the simulator coming to rest and the stop of the thread.

#include "EngineTestSupport.h"

#include <thread>

using namespace EngineTest;

namespace
{
constexpr int answerMs = 10000;
}

class EngineWake : public Engine
{
protected:
    void StartResting()
    {
        Start();
    }
};

TEST_F (EngineWake, RequestsFromAnyThreadAreSettledAtOnce)
{
    StartResting();
    auto& block = engine->GetControlBlock();

    // A controller's stop input posts straight on the control block, from its own thread.
    std::thread ([&block] { block.RequestImmediateStop(); }).join();
    ASSERT_TRUE (WaitFor ([&] { return engine->GetControlRequest() == MotionControlBlock::requestStopped; }, answerMs));
    std::thread ([&block] { block.ClearImmediateStop(); }).join();
    EXPECT_EQ (engine->GetControlRequest(), MotionControlBlock::requestNone);

    // A pause asked for while nothing runs is dropped by the idle pass.
    std::thread ([this] { EXPECT_TRUE (engine->RequestPause()); }).join();
    EXPECT_TRUE (WaitFor ([&] { return engine->GetControlRequest() == MotionControlBlock::requestNone; }, answerMs));

    // The simulator's emergency stop: the ring is flushed and the request settles.
    ASSERT_NE (sim, nullptr);
    std::thread ([this] { sim->SetEStop (1); }).join();
    EXPECT_TRUE (WaitFor ([&] { return engine->GetControlRequest() == MotionControlBlock::requestStopped; }, answerMs));
    sim->SetEStop (0);
    EXPECT_EQ (engine->GetControlRequest(), MotionControlBlock::requestNone);
}

TEST_F (EngineWake, RecordsQueuedWhileTheEngineRestsAreSent)
{
    StartResting();
    // Immediate: the simulator applies it on the engine thread. Queued: it
    // runs on the simulator's thread, which wakes the engine when it comes to
    // rest, so that the output is published without the engine looking.
    for (const uint8_t immediate : { (uint8_t) 1, (uint8_t) 0 })
    {
        SCOPED_TRACE (immediate != 0 ? "immediate" : "queued");
        const uint32_t bit = immediate != 0 ? 4u : 8u;
        auto* out = new MotionCmd::Data();
        out->type = MotionCmd::typeOutput;
        out->output.output = immediate != 0 ? 3 : 4;
        out->output.value = 1;
        out->output.immediate = immediate;
        ASSERT_TRUE (engine->AddImmediateCmd (out));
        EXPECT_TRUE (WaitFor ([bit] { return (MachineStatus.outputs.load() & bit) != 0; }, answerMs));
    }
    EXPECT_TRUE (engine->IsIdle());
}

TEST_F (EngineWake, ARunStartsAndReportsItsEndWithoutWaiting)
{
    StartResting();
    Load ("G21 G90 G0 X0\nG1 X2 F1200\nM30\n");
    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    // The end of the run is reported by the idle pass that follows it, and the
    // buffer's last state is published when the simulator comes to rest.
    ASSERT_TRUE (WaitFor ([&] { return ended.load() == 1 && host.idle.load() == 1 && engine->IsIdle() && machine.IsBuffEmpty(); },
                          answerMs));
    EXPECT_NEAR (MachineAxis (0), 2.0, 1e-3);

    // The next run is taken at once as well.
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    EXPECT_TRUE (WaitFor ([&] { return ended.load() == 2 && host.idle.load() == 2; }, answerMs));
}

TEST_F (EngineWake, ARunWaitingForTheOperatorGoesOnWhenTheDialogCloses)
{
    StartResting();
    Load ("G21 G90 G0 X0\n(msg,Go on?)\nG1 X3 F1200\nM30\n");
    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return engine->IsDialogShown(); }, answerMs));
    std::thread ([this] { engine->SendDialogButtonsASync (true, false, nullptr); }).join();
    ASSERT_TRUE (WaitFor ([&] { return ended.load() == 1 && engine->IsIdle() && machine.IsBuffEmpty(); }, answerMs));
    EXPECT_NEAR (MachineAxis (0), 3.0, 1e-3);

    // A stop from another thread ends a run that waits at a dialog.
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return engine->IsDialogShown(); }, answerMs));
    std::thread ([this] { EXPECT_TRUE (engine->RequestStop()); }).join();
    EXPECT_TRUE (WaitFor ([&] { return ended.load() == 2 && engine->IsIdle(); }, answerMs));
}

TEST_F (EngineWake, AStopEndsTheRestingThreadAtOnce)
{
    // Stopping waits up to the engine's stop limit (15 s) for the thread: a
    // thread still running when it returns slept through its stop.
    StartResting();
    ASSERT_TRUE (WaitFor ([&] { return engine->IsIdle() && machine.IsBuffEmpty(); }, answerMs));
    std::thread ([this] { engine->StopEngine(); }).join();
    EXPECT_FALSE (engine->IsEngineRunning());
    // It starts again and answers as before.
    engine->StartEngine();
    ASSERT_TRUE (WaitFor ([&] { return engine->IsEngineRunning(); }, answerMs));
    std::thread ([this] { EXPECT_TRUE (engine->RequestPause()); }).join();
    EXPECT_TRUE (WaitFor ([&] { return engine->GetControlRequest() == MotionControlBlock::requestNone; }, answerMs));
}

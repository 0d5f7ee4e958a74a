#include "motion/MotionControlBlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{

struct CountingListener : MotionControlBlock::Listener
{
    std::atomic<int> changes { 0 };
    void ControlRequestChanged() override { ++changes; }
};

using Op = std::function<bool (MotionControlBlock&)>;

struct RuleRow
{
    const char* name;
    Op op;
    // For each starting word 0..7: the answer and the word afterwards.
    bool answer[8];
    int32_t after[8];
};

// The request-word rules, written out for every starting value.
const RuleRow ruleTable[] = {
    { "RequestPause", [] (MotionControlBlock& b) { return b.RequestPause(); },
      { 1, 0, 0, 0, 0, 0, 0, 0 }, { 1, 1, 2, 3, 4, 5, 6, 7 } },
    { "AcknowledgePause", [] (MotionControlBlock& b) { return b.AcknowledgePause(); },
      { 1, 1, 0, 0, 0, 0, 0, 0 }, { 2, 2, 2, 3, 4, 5, 6, 7 } },
    { "RequestResume", [] (MotionControlBlock& b) { return b.RequestResume(); },
      { 0, 0, 1, 0, 0, 0, 0, 0 }, { 0, 1, 3, 3, 4, 5, 6, 7 } },
    { "AcceptResume", [] (MotionControlBlock& b) { return b.AcceptResume(); },
      { 1, 1, 1, 1, 0, 0, 0, 0 }, { 0, 0, 0, 0, 4, 5, 6, 7 } },
    { "RequestStop", [] (MotionControlBlock& b) { return b.RequestStop(); },
      { 1, 1, 1, 1, 1, 0, 0, 0 }, { 4, 4, 4, 4, 4, 5, 6, 7 } },
    { "AcknowledgeStop", [] (MotionControlBlock& b) { return b.AcknowledgeStop(); },
      { 1, 1, 1, 1, 1, 0, 0, 0 }, { 5, 5, 5, 5, 5, 5, 6, 7 } },
    { "FinishStop", [] (MotionControlBlock& b) { return b.FinishStop(); },
      { 0, 0, 0, 0, 1, 1, 0, 0 }, { 0, 1, 2, 3, 0, 0, 6, 7 } },
    { "RequestImmediateStop", [] (MotionControlBlock& b) { return b.RequestImmediateStop(); },
      { 1, 1, 1, 1, 1, 1, 1, 0 }, { 6, 6, 6, 6, 6, 6, 6, 7 } },
    { "AcknowledgeImmediateStop", [] (MotionControlBlock& b) { return b.AcknowledgeImmediateStop(); },
      { 1, 1, 1, 1, 1, 1, 1, 0 }, { 7, 7, 7, 7, 7, 7, 7, 7 } },
    { "ClearImmediateStop", [] (MotionControlBlock& b) { return b.ClearImmediateStop(); },
      { 1, 0, 0, 0, 0, 0, 1, 1 }, { 0, 1, 2, 3, 4, 5, 0, 0 } },
    // The engine's settling of the word: idle pass and start of a run.
    { "SettleWhileIdle", [] (MotionControlBlock& b) { return b.SettleWhileIdle(); },
      { 0, 1, 1, 1, 1, 1, 1, 0 }, { 0, 0, 0, 0, 0, 0, 7, 7 } },
    { "EnterStart", [] (MotionControlBlock& b) { return b.EnterStart (MotionControlBlock::stateRunStart); },
      { 0, 1, 1, 1, 1, 1, 0, 0 }, { 0, 0, 0, 0, 0, 0, 6, 7 } },
};

} // namespace

TEST (MotionControlBlock, EveryRuleFromEveryWord)
{
    for (const auto& row : ruleTable)
    {
        for (int32_t start = 0; start < 8; ++start)
        {
            MotionControlBlock block;
            block.SetControlRequest (start);
            CountingListener listener;
            block.SetListener (&listener);

            const bool answer = row.op (block);
            const int32_t after = block.GetControlRequest();

            EXPECT_EQ (answer, row.answer[start]) << row.name << " from " << start;
            EXPECT_EQ (after, row.after[start]) << row.name << " from " << start;
            EXPECT_EQ (listener.changes.load(), after != start ? 1 : 0) << row.name << " from " << start;
            block.SetListener (nullptr);
        }
    }
}

TEST (MotionControlBlock, PauseAndStopCyclesAndIdleSettling)
{
    MotionControlBlock block;
    CountingListener listener;
    block.SetListener (&listener);

    // Pause: command, planner at rest, command, planner resumed.
    EXPECT_TRUE (block.RequestPause());
    EXPECT_TRUE (block.AcknowledgePause());
    EXPECT_FALSE (block.RequestPause());        // already paused
    EXPECT_TRUE (block.RequestResume());
    EXPECT_TRUE (block.AcceptResume());
    EXPECT_EQ (block.GetControlRequest(), 0);

    // Resume while not paused answers false and changes nothing.
    EXPECT_FALSE (block.RequestResume());
    EXPECT_EQ (block.GetControlRequest(), 0);

    // Stop: command, planner stopping, end of run.
    EXPECT_TRUE (block.RequestStop());
    EXPECT_TRUE (block.AcknowledgeStop());
    EXPECT_FALSE (block.RequestPause());
    EXPECT_TRUE (block.FinishStop());
    EXPECT_EQ (listener.changes.load(), 7);

    // A pause asked for while idle is dropped by the next idle pass.
    EXPECT_TRUE (block.RequestPause());
    EXPECT_TRUE (block.SettleWhileIdle());
    EXPECT_EQ (block.GetControlRequest(), 0);

    // An immediate stop while idle becomes "stopped" and stays so until the
    // controller clears it.
    EXPECT_TRUE (block.RequestImmediateStop());
    EXPECT_TRUE (block.SettleWhileIdle());
    EXPECT_EQ (block.GetControlRequest(), 7);
    EXPECT_FALSE (block.SettleWhileIdle());
    EXPECT_FALSE (block.RequestImmediateStop());
    EXPECT_EQ (block.GetControlRequest(), 7);
    EXPECT_TRUE (block.ClearImmediateStop());
    EXPECT_EQ (block.GetControlRequest(), 0);
    block.SetListener (nullptr);
}

TEST (MotionControlBlock, ARequestMadeAfterAStartReachesTheRun)
{
    // A pause or stop pressed between a start and the engine's pickup of it
    // belongs to the run: neither the idle pass nor a repeated start (new
    // start parameters) may drop it.
    for (const int32_t startState : { (int32_t) MotionControlBlock::stateRunStart, (int32_t) MotionControlBlock::stateJogStart })
    {
        for (const bool stop : { false, true })
        {
            MotionControlBlock block;
            block.SetControlRequest (MotionControlBlock::requestPaused);     // a paused program
            EXPECT_TRUE (block.EnterStart (startState));
            EXPECT_EQ (block.GetState(), startState);
            EXPECT_EQ (block.GetControlRequest(), MotionControlBlock::requestNone);

            EXPECT_TRUE (stop ? block.RequestStop() : block.RequestPause());
            const int32_t asked = block.GetControlRequest();
            EXPECT_FALSE (block.SettleWhileIdle());
            EXPECT_FALSE (block.EnterStart (startState));
            EXPECT_EQ (block.GetControlRequest(), asked) << startState << " " << stop;

            // Back at idle, the idle pass drops it again.
            block.SetState (MotionControlBlock::stateIdle);
            EXPECT_TRUE (block.SettleWhileIdle());
            EXPECT_EQ (block.GetControlRequest(), MotionControlBlock::requestNone);
        }
    }
}

TEST (MotionControlBlock, WordsAndAbortCode)
{
    MotionControlBlock block;
    EXPECT_TRUE (block.IsIdle());
    block.SetState (MotionControlBlock::stateRunning);
    EXPECT_EQ (block.GetState(), 4);
    EXPECT_FALSE (block.IsIdle());

    block.SetDialogShown (true);
    EXPECT_TRUE (block.IsDialogShown());
    block.SetContextDepth (2);
    EXPECT_EQ (block.GetContextDepth(), 2);

    CountingListener listener;
    block.SetListener (&listener);
    block.SetCtrlAbortCode (MotionControlBlock::abortProbeTripped);
    EXPECT_EQ (block.GetCtrlAbortCode(), 201);
    block.SetCtrlAbortCode (0);
    EXPECT_EQ (block.GetCtrlAbortCode(), 0);
    EXPECT_EQ (listener.changes.load(), 0);     // the abort code is not the request word
    block.SetListener (nullptr);
}

TEST (MotionControlBlock, ControllerGivesUpWhileTheLockIsBusy)
{
    MotionControlBlock block;
    std::atomic<bool> holding { false }, release { false };

    std::thread holder ([&]
    {
        ASSERT_TRUE (block.TryLockControl());
        holding = true;
        while (! release.load())
            std::this_thread::yield();
        block.UnlockControl();
    });
    while (! holding.load())
        std::this_thread::yield();

    EXPECT_FALSE (block.TryLockControl());
    release = true;
    holder.join();

    // Free again: the controller posts under the lock it tried, re-entering it
    // through the posting operations.
    ASSERT_TRUE (block.TryLockControl());
    EXPECT_TRUE (block.RequestImmediateStop());
    block.SetCtrlAbortCode (MotionControlBlock::abortInputStop);
    block.UnlockControl();
    EXPECT_EQ (block.GetControlRequest(), 6);
    EXPECT_EQ (block.GetCtrlAbortCode(), 122);
}

// A command thread, a planner thread and a controller thread work on one block
// at once. The command thread runs pause and stop cycles and waits for the
// planner to acknowledge each step; the planner reacts to what it reads; the
// controller posts abort codes only when it gets the lock at once. A pause
// cycle makes exactly four changes and a stop cycle three, so any lost or extra
// transition shows in the listener's count, and a lost acknowledgement ends the
// test by its deadline.
TEST (MotionControlBlock, ThreeThreadsMakeExactlyTheTransitionsOfTheCycles)
{
    MotionControlBlock block;
    CountingListener listener;
    block.SetListener (&listener);

    constexpr int cycles = 2000;
    std::atomic<bool> done { false };
    std::atomic<bool> failed { false };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);

    auto waitFor = [&] (int32_t word)
    {
        while (block.GetControlRequest() != word)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                failed = true;
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    };

    std::thread planner ([&]
    {
        while (! done.load())
        {
            switch (block.GetControlRequest())
            {
                case MotionControlBlock::requestPause:   block.AcknowledgePause(); break;
                case MotionControlBlock::requestResume:  block.AcceptResume(); break;
                case MotionControlBlock::requestStop:    block.AcknowledgeStop(); break;
                default: break;
            }
            std::this_thread::yield();
        }
    });

    std::atomic<int> posted { 0 }, gaveUp { 0 };
    std::thread controller ([&]
    {
        int code = 0;
        while (! done.load())
        {
            if (block.TryLockControl())
            {
                block.SetCtrlAbortCode (code++ % 2 == 0 ? MotionControlBlock::abortProbeTripped : 0);
                block.UnlockControl();
                ++posted;
            }
            else
            {
                ++gaveUp;
            }
            std::this_thread::yield();
        }
    });

    int pauseAnswers = 0, resumeAnswers = 0, stopAnswers = 0, finishAnswers = 0;
    for (int i = 0; i < cycles && ! failed.load(); ++i)
    {
        if (i % 2 == 0)
        {
            pauseAnswers += block.RequestPause() ? 1 : 0;
            if (! waitFor (MotionControlBlock::requestPaused))
                break;
            resumeAnswers += block.RequestResume() ? 1 : 0;
            if (! waitFor (MotionControlBlock::requestNone))
                break;
        }
        else
        {
            stopAnswers += block.RequestStop() ? 1 : 0;
            if (! waitFor (MotionControlBlock::requestStopping))
                break;
            finishAnswers += block.FinishStop() ? 1 : 0;
        }
    }
    // The controller thread must have got the lock at least once, however the
    // threads were scheduled; wait for it (bounded) before stopping the threads.
    const auto postDeadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (posted.load() == 0 && std::chrono::steady_clock::now() < postDeadline)
        std::this_thread::yield();
    done = true;
    planner.join();
    controller.join();
    block.SetListener (nullptr);

    ASSERT_FALSE (failed.load()) << "a transition was lost";
    EXPECT_EQ (pauseAnswers, cycles / 2);
    EXPECT_EQ (resumeAnswers, cycles / 2);
    EXPECT_EQ (stopAnswers, cycles / 2);
    EXPECT_EQ (finishAnswers, cycles / 2);
    // Pause cycle: 0-1-2-3-0; stop cycle: 0-4-5-0.
    EXPECT_EQ (listener.changes.load(), (cycles / 2) * 4 + (cycles / 2) * 3);
    EXPECT_EQ (block.GetControlRequest(), 0);
    EXPECT_GT (posted.load(), 0);
}

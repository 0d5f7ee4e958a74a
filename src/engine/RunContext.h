#pragma once

#include "interpreter/run/InterpreterCls.h"
#include "interpreter/source/LineListCls.h"
#include "motioncmd/MotionCmd.h"

#include <deque>
#include <functional>
#include <memory>

/** One nested run of the motion engine: a code run with its own runner and
    line list, or a jog whose records wait in pending to be fed into the ring
    one by one. The engine keeps them on a stack while a program is paused at
    a stop, so that the program is taken up again, state intact, when the
    nested run has ended. The context owns everything it holds; the runner
    is detached from its line list before either is deleted. */
class RunContext
{
public:
    RunContext() = default;
    ~RunContext();

    RunContext (const RunContext&) = delete;
    RunContext& operator= (const RunContext&) = delete;

    /** Null for a jog context. */
    std::unique_ptr<Interpreter::InterpreterCls> runner;
    std::unique_ptr<Interpreter::LineListCls> lines;
    std::deque<MotionCmd::Data> pending;
    /** The context was pushed while a program run was paused. */
    bool startedWhilePaused = false;
    /** The completion callback of the run this one interrupted; it becomes
        the engine's callback again when this run returns to it. */
    std::function<void()> outerCallback;
};

#pragma once

#include <cstdio>

namespace Interpreter
{
class ErrorInfoCls;
class InterpreterCls;
}

/** The planning mode of the stand-alone simulation (--plan): the program's
    records go from the interpreter's runner through the trajectory planner with
    the settings in force, as the motion engine would run them on a machine that
    executes every sample at once.

    Without quiet it prints one line per sample period: the time at the end of
    the sample (seconds), the nine axis positions X to W, and the planner's nine
    per-axis velocities (units per second). With quiet it prints one summary
    line: the planned seconds, the number of samples, the largest per-axis speed
    and acceleration of the sample stream as a fraction of the axis's limit (with
    the axis), and the largest distance of a sample from the programmed path in
    X/Y/Z. Numbers use the system's number form whatever the locale.

    The runner must be set up and not yet started. Answers the exit code: 0 when
    the run reached its end, 1 after an interpreter error or a planner state that
    ends a run early (its message goes to standard error). */
int RunPlan (Interpreter::InterpreterCls& runner, Interpreter::ErrorInfoCls& messages, bool quiet, std::FILE* out);

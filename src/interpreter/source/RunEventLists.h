#pragma once

namespace Interpreter
{

/** The event expression lists a run evaluates at its own moments: "#OnStart"
    when a program run goes live, "#OnCmd" when a run of another kind does, and
    "#OnEnd" at the end of the program. Each answers the value of the list's
    last expression (0 for an empty list or a failed last expression); a value
    that is not finite refuses the start. The state manager of the application
    implements it; a run without one (previews, tools, tests) evaluates nothing.
    Called on the thread that drives the run. */
class RunEventLists
{
public:
    virtual ~RunEventLists() = default;
    virtual double RunOnStart() = 0;
    virtual double RunOnCmd() = 0;
    virtual double RunOnEnd() = 0;
};

} // namespace Interpreter

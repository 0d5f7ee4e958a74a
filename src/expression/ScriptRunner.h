#pragma once

#include <string>

namespace Corvantix::ExpressionUtils
{
/** Where the "py" and "pythr" built-ins hand a script: the scripting runtime
    of the running application. The evaluator part knows nothing of the
    runtime, so it is reached through this interface
    (MachineServices::GetScriptRunner); without one, or while IsAvailable is
    false, the built-ins answer NaN. May be called from any evaluating thread.
    Not deleted through this interface. */
class ScriptRunner
{
public:
    /** The runtime is loaded and initialised: scripts can run now. */
    virtual bool IsAvailable() = 0;

    /** Runs a script reference (Python code, a script file with its arguments,
        or a file name and code separated by "|"): with inThread false to its
        end on the calling thread, with inThread true on a thread of its own
        (the call returns once that thread is started). True on success, with
        the script's (or the starter's) value in value; false when the run
        failed, value then undefined. */
    virtual bool RunScript (const std::string& reference, bool inThread, double& value) = 0;

protected:
    ~ScriptRunner() = default;
};
}

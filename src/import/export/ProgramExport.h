#pragma once

#include "interpreter/run/LineParseCls.h"
#include "interpreter/source/SubsPathCls.h"

#include <string>

namespace Corvantix
{
class ThreadHandler;
}

namespace Corvantix::ExpressionUtils
{
class Evaluator;
}

namespace Interpreter
{
class BuiltInScriptsCls;
class InterpreterPosCls;
class LineListCls;
class ModalStateCls;
}

/** What an export runs the loaded program with. The exporters never touch
    the program's own modal state, the machine or the program: they run a
    private interpreter over a copy of the modal state (with its parameters)
    and hand every position to their sink. The links must outlive the run.

    An export runs the whole program: the line, loop and time limits of the
    options, which bound the preview, do not cut it. Its own bounds are the
    time limit and the point limit here and the cancel of the progress
    handler. */
struct ProgramExportSetup
{
    /** How long a run may take before it fails as a program that never ends. */
    static constexpr int defaultTimeLimitMs = 10 * 60 * 1000;

    Interpreter::LineListCls* lines = nullptr;
    /** The program's modal state: copied with its parameters when the run begins. */
    const Interpreter::ModalStateCls* modalState = nullptr;
    Interpreter::SubsPathCls subsPath;
    /** The interpreter options of the program's simulation; the run switches
        on the hand-over of moves to the sink and off the probe arrows, and
        leaves out the preview's limits. */
    Interpreter::LineParseCls::Options options;
    Corvantix::ExpressionUtils::Evaluator* evaluator = nullptr;
    Interpreter::BuiltInScriptsCls* scripts = nullptr;
    /** Told the run's progress (100 at its start, fractions, 0 at its end)
        from the calling thread, which it must have registered; an answer of
        false cancels the run. May be null. */
    Corvantix::ThreadHandler* progress = nullptr;
    /** The run fails when the program has not ended after this long (taken
        as at least 1 ms). */
    int timeLimitMs = defaultTimeLimitMs;
    /** The run fails when its points pass this many: a program that never
        ends fills no disk before its time limit. As many as the lines an
        import may write. */
    long long pointLimit = defaultPointLimit;
    static const long long defaultPointLimit;
};

/** How an export ended. */
struct ProgramExportResult
{
    enum class Outcome
    {
        nothing,     ///< empty program: no file written
        notWritten,  ///< the file could not be created or written
        written,     ///< the file replaced the target
        cancelled,   ///< the run was cancelled: nothing written, the target as it was
        timedOut,    ///< the program did not end within the time limit: nothing written, error says so
        tooLarge     ///< the run passed the point limit: nothing written, error says so
    };

    Outcome outcome = Outcome::nothing;
    /** The program ran to its end (when false and written, an error stopped
        it: the file holds the path up to the error). */
    bool complete = false;
    /** The G-code error that stopped the run, with its line; empty otherwise. */
    std::string error;
    /** Why the file could not be written; empty otherwise. */
    std::string writeError;

    bool IsWritten() const noexcept { return outcome == Outcome::written; }
    /** Cancelled, timed out or too large: the run was stopped before the program's end. */
    bool IsStopped() const noexcept
    {
        return outcome == Outcome::cancelled || outcome == Outcome::timedOut || outcome == Outcome::tooLarge;
    }
};

namespace ProgramExport
{
/** True when the setup has a program with lines. */
bool HasLines (const ProgramExportSetup& setup);

/** Runs the whole program into sink. The copied modal state starts at zero,
    or, with fromMachine, where the program's machine-state provider says the
    machine is (at zero when any axis is not known). Fills complete and error
    of result; a run stopped by the cancel, the time limit or the point limit
    sets its outcome to cancelled, timedOut or tooLarge (and error says why),
    which the exporter then leaves unwritten. */
void Run (const ProgramExportSetup& setup, Interpreter::InterpreterPosCls& sink, bool fromMachine,
          ProgramExportResult& result);
}

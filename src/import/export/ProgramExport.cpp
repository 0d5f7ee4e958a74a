/*
 * Runs a loaded program through a private interpreter and passes its positions to an exporter's
 * sink. ProgramExport::Run prepares a copy of the modal state, wraps the sink in a CountingSink
 * and watches the run with a RunBound, which stops it on cancel, on too many points or at the
 * deadline. The counter and the bound work together: the sink side counts, and the bound compares
 * the count whenever the interpreter reports progress. Afterwards the flags of the bound and the
 * interpreter's code decide what goes into the result.
 */
#include "import/export/ProgramExport.h"

#include "core/ThreadHandler.h"
#include "import/writer/ImportLimits.h"
#include "interpreter/run/ErrorInfoCls.h"
#include "interpreter/run/InterpreterCls.h"
#include "interpreter/run/InterpreterPosCls.h"
#include "interpreter/source/LineListCls.h"
#include "interpreter/state/MachineStateProviderCls.h"
#include "interpreter/state/ModalStateCls.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

const long long ProgramExportSetup::defaultPointLimit = ImportLimits::maxLines;

bool ProgramExport::HasLines (const ProgramExportSetup& setup)
{
    return setup.lines != nullptr && setup.lines->GetLineCount() > 0;
}

namespace
{
bool finite (const POSITION& p)
{
    for (int i = 0; i < 9; ++i)
        if (! std::isfinite (p[i]))
            return false;
    return true;
}

/** Hands every call on to the exporter's sink and counts the points it
    gets (an arc the sink takes whole counts as one). */
class CountingSink : public Interpreter::InterpreterPosCls
{
public:
    explicit CountingSink (Interpreter::InterpreterPosCls& s) : sink (s) {}

    void Reset() override { sink.Reset(); }
    void Start (int lineCount, const POSITION* startPosition) override { sink.Start (lineCount, startPosition); }
    void End (int result) override { sink.End (result); }
    bool Point (int line, const POSITION& position, int kind, int segment, const uint8_t* axisFlags, int32_t colour) override
    {
        ++points;
        return sink.Point (line, position, kind, segment, axisFlags, colour);
    }
    bool Arc (int line, const POSITION& start, const POSITION& end, double sweep, double radius, double tolerance,
              const double* centre, const double* axial, const double* normal, int segment, const uint8_t* axisFlags,
              int32_t colour, bool& handled) override
    {
        // An arc the sink does not take whole is not counted here; its points are counted as they
        // arrive through Point.
        const bool taken = sink.Arc (line, start, end, sweep, radius, tolerance, centre, axial, normal, segment, axisFlags,
                                     colour, handled);
        points += handled ? 1 : 0;
        return taken;
    }

    long long points = 0;

private:
    Interpreter::InterpreterPosCls& sink;
};

/** The bound of one export run: passes the progress on to the caller's
    handler and answers false, and remembers why, once that handler cancels,
    the time limit has passed or the sink has had more points than the
    limit. */
class RunBound : public Corvantix::ThreadHandler
{
public:
    // The time starts here, so the bound is built just before the run.
    RunBound (Corvantix::ThreadHandler* user, int limitMs, const CountingSink& counted, long long maxPoints)
        : userHandler (user), deadline (std::chrono::steady_clock::now() + std::chrono::milliseconds (limitMs)),
          sink (counted), pointLimit (maxPoints)
    {
    }

    bool ThreadProgress (std::thread::id id, double progress) override
    {
        // The caller's handler is asked first, so it hears of each report and its cancel goes
        // before the two limits.
        if (userHandler != nullptr && ! userHandler->ThreadProgress (id, progress))
        {
            cancelled = true;
            return false;
        }
        // Exactly pointLimit points are still allowed. The count is looked at only on a progress
        // report, so a run can pass the limit by some points before it stops.
        if (sink.points > pointLimit)
        {
            tooLarge = true;
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline)
        {
            timedOut = true;
            return false;
        }
        return true;
    }

    bool cancelled = false;
    bool timedOut = false;
    bool tooLarge = false;

private:
    Corvantix::ThreadHandler* userHandler;
    std::chrono::steady_clock::time_point deadline;
    const CountingSink& sink;
    long long pointLimit;
};

std::string timeText (int ms)
{
    // 600000 gives "600 s" and 1500 gives "1500 ms".
    return ms % 1000 == 0 ? std::to_string (ms / 1000) + " s" : std::to_string (ms) + " ms";
}
}

void ProgramExport::Run (const ProgramExportSetup& setup, Interpreter::InterpreterPosCls& sink, bool fromMachine,
                         ProgramExportResult& result)
{
    // On the heap: the runner and the modal state are large.
    Interpreter::ErrorInfoCls errors;
    // The runner keeps a pointer to errors, which is declared first and so outlives it.
    auto runner = std::make_unique<Interpreter::InterpreterCls> (&errors);
    auto state = std::make_unique<Interpreter::ModalStateCls>();

    if (setup.modalState != nullptr)
        state->CopyFrom (setup.modalState, true);
    // Comes after the copy, so that the run starts at zero and not where the program's own state
    // stood.
    state->ResetPositions();
    auto* provider = setup.modalState != nullptr ? setup.modalState->GetMachineStateProvider() : nullptr;
    if (fromMachine && provider != nullptr)
    {
        provider->UpdateModalState (state.get());
        // One unknown axis is enough to drop the whole machine position: a start with some axes
        // real and others undefined would spoil the first moves.
        if (! finite (state->machinePos) || ! finite (state->programPos))
            state->ResetPositions();
    }

    runner->SetSubsPath (setup.subsPath);
    runner->SetModalState (state.get(), nullptr);
    Interpreter::LineParseCls::Options options = setup.options;
    options.NoStartCheckA = false; // no probe arrows
    options.NoStartCheckB = true;  // every move goes to the sink
    // The limits that keep a preview short would cut the file: the export
    // has its own bound below.
    options.LineLimit = options.TimeLimit = options.LoopLimit = 0;
    runner->SetOptions (options);
    // Lives on this stack and holds a reference to the sink; runner and bound both use it until
    // RunToEnd returns.
    CountingSink counted (sink);
    runner->SetSinks (nullptr, &counted);
    runner->SetLineList (setup.lines);
    runner->SetExpressionEvaluator (setup.evaluator);
    runner->SetBuiltInScripts (setup.scripts);

    // A limit of zero or less becomes 1 ms, and the same is done with the point limit, so both
    // bounds stay in force.
    const int limitMs = std::max (1, setup.timeLimitMs);
    RunBound bound (setup.progress, limitMs, counted, std::max (1LL, setup.pointLimit));
    const std::thread::id self = std::this_thread::get_id();
    // Asked once before the start: a caller that has already cancelled gets no run at all, and
    // code 2 stands in for the interpreter's answer.
    if (setup.progress != nullptr && ! setup.progress->ThreadProgress (self, 100.0))
        bound.cancelled = true;

    // The pre-scan lets a line call a subroutine defined further down.
    const int code = bound.cancelled ? 2 : runner->RunToEnd (true, &bound);
    // Sent after a cancelled run too; the answer no longer matters.
    if (setup.progress != nullptr)
        setup.progress->ThreadProgress (self, 0.0);

    // The codes 0 and -1 count as a program that ended. The flags are tested as well, so a stopped
    // run is not complete whatever its code.
    result.complete = (code == 0 || code == -1) && ! bound.cancelled && ! bound.timedOut && ! bound.tooLarge;
    if (bound.cancelled)
    {
        result.outcome = ProgramExportResult::Outcome::cancelled;
        result.error = "cancelled";
    }
    else if (bound.tooLarge)
    {
        result.outcome = ProgramExportResult::Outcome::tooLarge;
        result.error = "The program makes more than " + std::to_string (std::max (1LL, setup.pointLimit))
                       + " points: the export is stopped and no file is written (does a loop never end?)";
    }
    else if (bound.timedOut)
    {
        result.outcome = ProgramExportResult::Outcome::timedOut;
        result.error = "The program has not ended within " + timeText (limitMs)
                       + ": the export is stopped and no file is written (does a loop never end?)";
    }
    else if (! result.complete)
    {
        // The outcome is left alone here. IsStopped then answers false, and the exporter keeps the
        // path up to the error and sets the outcome itself.
        result.error = errors.FormatMessage (true);
        if (result.error.empty())
            result.error = "Error in G code";
    }
}

#include "import/export/ProgramExport.h"

#include "core/ThreadHandler.h"
#include "interpreter/exec/ErrorInfoCls.h"
#include "interpreter/exec/InterpreterCls.h"
#include "interpreter/source/LineListCls.h"
#include "interpreter/state/MachineStateProviderCls.h"
#include "interpreter/state/ModalStateCls.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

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

/** The bound of one export run: passes the progress on to the caller's
    handler and answers false, and remembers why, once that handler cancels
    or the time limit has passed. */
class RunBound : public Corvantix::ThreadHandler
{
public:
    RunBound (Corvantix::ThreadHandler* user, int limitMs)
        : userHandler (user), deadline (std::chrono::steady_clock::now() + std::chrono::milliseconds (limitMs))
    {
    }

    bool ThreadProgress (std::thread::id id, double progress) override
    {
        if (userHandler != nullptr && ! userHandler->ThreadProgress (id, progress))
        {
            cancelled = true;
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

private:
    Corvantix::ThreadHandler* userHandler;
    std::chrono::steady_clock::time_point deadline;
};

std::string timeText (int ms)
{
    return ms % 1000 == 0 ? std::to_string (ms / 1000) + " s" : std::to_string (ms) + " ms";
}
}

void ProgramExport::Run (const ProgramExportSetup& setup, Interpreter::InterpreterPosCls& sink, bool fromMachine,
                         ProgramExportResult& result)
{
    // On the heap: the runner and the modal state are large.
    Interpreter::ErrorInfoCls errors;
    auto runner = std::make_unique<Interpreter::InterpreterCls> (&errors);
    auto state = std::make_unique<Interpreter::ModalStateCls>();

    if (setup.modalState != nullptr)
        state->CopyFrom (setup.modalState, true);
    state->ResetPositions();
    auto* provider = setup.modalState != nullptr ? setup.modalState->GetMachineStateProvider() : nullptr;
    if (fromMachine && provider != nullptr)
    {
        provider->UpdateModalState (state.get());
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
    runner->SetSinks (nullptr, &sink);
    runner->SetLineList (setup.lines);
    runner->SetExpressionEvaluator (setup.evaluator);
    runner->SetBuiltInScripts (setup.scripts);

    const int limitMs = std::max (1, setup.timeLimitMs);
    RunBound bound (setup.progress, limitMs);
    const std::thread::id self = std::this_thread::get_id();
    if (setup.progress != nullptr && ! setup.progress->ThreadProgress (self, 100.0))
        bound.cancelled = true;

    // The pre-scan lets a line call a subroutine defined further down.
    const int code = bound.cancelled ? 2 : runner->RunToEnd (true, &bound);
    if (setup.progress != nullptr)
        setup.progress->ThreadProgress (self, 0.0);

    result.complete = (code == 0 || code == -1) && ! bound.cancelled && ! bound.timedOut;
    if (bound.cancelled)
    {
        result.outcome = ProgramExportResult::Outcome::cancelled;
        result.error = "cancelled";
    }
    else if (bound.timedOut)
    {
        result.outcome = ProgramExportResult::Outcome::timedOut;
        result.error = "The program has not ended within " + timeText (limitMs)
                       + ": the export is stopped and no file is written (does a loop never end?)";
    }
    else if (! result.complete)
    {
        result.error = errors.FormatMessage (true);
        if (result.error.empty())
            result.error = "Error in G code";
    }
}

/*
 * Turns the outcome recorded in the program object into what the user and the host program see.
 * OnMessageThread copies the results and picks a path by the outcome: failure and abort share
 * discard, while a successful load refreshes the views and passes on its line count. Message boxes
 * come last, after the views are updated.
 */
#include "commands/OpenSignal.h"

#include "commands/LoadEndHost.h"
#include "interpreter/source/ProgramCls.h"

namespace
{
constexpr int warningIcon = 2;
}

OpenSignal::Results OpenSignal::Results::From (const Interpreter::ProgramCls& program)
{
    Results r;
    r.outcome = program.result;
    r.fileName = program.fileName;
    r.size = program.size;
    r.lineCount = program.lineCount;
    r.toolCompErrors = program.toolCompErrors;
    // The simulation records the line at which its line limit stopped it,
    // which happens at most once per run.
    r.lineLimitHits = program.stopLine != 0 ? 1 : 0;
    r.loopLimitHits = program.loopCutoffs;
    return r;
}

void OpenSignal::OnMessageThread (int flags)
{
    // Read once, so that a SetHost from another thread cannot change the pointer between the test
    // and its use.
    LoadEndHost* h = host.load();
    if (h == nullptr)
        return;
    Interpreter::ProgramCls* program = h->GetProgram();
    if (program == nullptr)
        return;

    const Results results = Results::From (*program);
    switch (results.outcome)
    {
        case 1:  failed (*h, flags); break;
        case 2:  aborted (*h, flags); break;
        case -1:
        case 0:  loaded (*h, results, flags); break;
        default: break;
    }
}

void OpenSignal::discard (LoadEndHost& h, int flags)
{
    h.ClearToolpath();
    if ((flags & notNewProgram) == 0)
        h.CloseProgram();
    h.ProgramChanged (true);
    h.StartRefreshTimer();
    h.RefreshMainWindow();
    // The -1 tells the callback that no program was loaded; a successful load passes its line
    // count instead.
    if ((flags & notNewProgram) == 0)
        h.CallOpenCallback (-1);
}

void OpenSignal::failed (LoadEndHost& h, int flags)
{
    // Taken before the clean-up: closing the program drops its error record.
    const juce::String error = h.ReportGCodeError();
    discard (h, flags);

    h.LogNewLine (false);
    h.LogLine ("Error in G-Code!");
    h.ShowMessage (warningIcon, h.Translate ("Error in G-Code!"), error.isNotEmpty() ? error : h.Translate ("Unknown error!"));
}

void OpenSignal::aborted (LoadEndHost& h, int flags)
{
    discard (h, flags);

    h.LogNewLine (false);
    h.LogLine ("Operation is aborted!");
    h.ShowMessage (warningIcon, h.Translate ("Operation is aborted!"), h.Translate ("Operation is aborted!"));
}

void OpenSignal::logWarnings (LoadEndHost& h, const Results& results)
{
    // Counts of 2, 0 and 1 give two log lines, one ending in "ToolCompError=2" and one in
    // "LoopLimitCount=1".
    const std::pair<const char*, int> counters[] = {
        { ": ToolCompError=", results.toolCompErrors },
        { ": LineLimitCount=", results.lineLimitHits },
        { ": LoopLimitCount=", results.loopLimitHits },
    };
    for (const auto& [label, count] : counters)
        if (count != 0)
            h.LogLine (h.Translate ("Warning") + label + juce::String (count));
}

void OpenSignal::loaded (LoadEndHost& h, const Results& results, int flags)
{
    // An empty program text adds no recent file and logs no counters, but the views and the
    // callback still follow.
    if (results.size > 0)
    {
        h.AddRecentFile (results.fileName);
        logWarnings (h, results);
    }
    // With flags 0x4000 the toolpath is cleared and ProgramChanged gets false. With 0x8000 the
    // toolpath stays, ProgramChanged gets true and the open callback is skipped.
    if ((flags & readOnly) != 0)
        h.ClearToolpath();

    h.ProgramChanged ((flags & readOnly) == 0);
    h.StartRefreshTimer();
    h.RefreshMainWindow();
    if ((flags & notNewProgram) == 0)
        h.CallOpenCallback (results.lineCount);

    // These errors do not undo the load: the program stays open, and the callback has already been
    // given its line count.
    if (results.toolCompErrors != 0)
    {
        h.LogNewLine (false);
        h.LogLine ("Error in G-Code!");
        h.ShowMessage (warningIcon, h.Translate ("Error in G-Code!"), h.Translate ("Tool compensation failed."));
    }
}

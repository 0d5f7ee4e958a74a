/*
 * Holds the set-up, error reporting and call queuing that the flow steps share; its members refer
 * to parts of one RunState, so a change made here is seen by the whole run.
 */
#include "interpreter/source/CallFlowCls.h"

#include "interpreter/run/GMCodeTables.h"

#include <cstdarg>

namespace Interpreter
{

CallFlowCls::CallFlowCls (RunState& run, LineReaderCls& reader)
    : Run (run), Reader (reader), Blk (run.Blk), Line (run.Line), Calls (run.Calls), Flow (run.Flow),
      Progress (run.Progress), Opts (run.Opts), BlockStack (run.BlockStack), Subs (run.Subs)
{
}

void CallFlowCls::Reset()
{
    BlockStack.Clear();
    Run.InDataCall = false;
    Run.AfterModalSet = AfterSet::none;
    Run.ModalStoreSaved = nullptr;
}

int CallFlowCls::fail (const char* tag, const char* format, ...)
{
    va_list args;
    va_start (args, format);
    const int result = Run.FailV (tag, format, args);
    va_end (args);
    return result;
}

int CallFlowCls::failChar (const char* tag)
{
    const char c[2] = { peek(), 0 };
    return fail (tag, "Unexpected character '%s'", c);
}

void CallFlowCls::QueueCall (SubsCls::Data* entry)
{
    // A null entry, or a run with no current frame, is dropped without a message.
    if (entry != nullptr && Calls.GetCurrent() != nullptr)
        Calls.GetCurrent()->PendingCalls.push_back (entry);
}

void CallFlowCls::EndCallAsReturn()
{
    // Where endsub passes its key and true, this end names no sub and passes false.
    Flow.QueueEndCall ({}, false);
    Run.InDataCall = false;
    Blk.G[GGroup::nonModal] = GCode::G9;
    Blk.BlockLine = Run.LineOfBlock;
    // Set to 1 outright, whatever was read before, while endsub raises the count.
    Reader.SetWordCount (1);
}

} // namespace Interpreter

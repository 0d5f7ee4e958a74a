#include "interpreter/source/CallFlowCls.h"

#include "interpreter/run/GMCodeTables.h"

#include <cstdarg>

namespace Interpreter
{

CallFlowCls::CallFlowCls (CallFlowHost& host, Block& block, LineTextCls& line, ContextCls& calls, LineFlowCls& flow,
                          RunProgressCls& progress, const Options& options, SubsCls* subs)
    : Host (host), Blk (block), Line (line), Calls (calls), Flow (flow), Progress (progress), Opts (options), Subs (subs)
{
}

void CallFlowCls::Reset()
{
    BlockStack.Clear();
    InDataCall = false;
}

int CallFlowCls::fail (const char* tag, const char* format, ...)
{
    va_list args;
    va_start (args, format);
    const int result = Host.FlowFailV (tag, format, args);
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
    if (entry != nullptr && Calls.GetCurrent() != nullptr)
        Calls.GetCurrent()->PendingCalls.push_back (entry);
}

void CallFlowCls::EndCallAsReturn()
{
    Flow.QueueEndCall ({}, false);
    InDataCall = false;
    Blk.G[GGroup::nonModal] = GCode::G9;
    Blk.BlockLine = Host.FlowLineOfBlock();
    Host.FlowSetWordCount (1);
}

} // namespace Interpreter

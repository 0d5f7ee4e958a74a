/*
 * Resets the flow state of a run and hands a queued end of call over exactly once, clearing it as
 * it is taken.
 */
#include "interpreter/source/LineFlowCls.h"

namespace Interpreter
{

void LineFlowCls::Reset()
{
    skipTarget.clear();
    gotoTarget = 0;
    ifFlag = false;
    gotoUsed = false;
    duplicateLabels = false;
    ClearEndCall();
}

bool LineFlowCls::TakeEndCall (std::string& name, bool& bySubEnd)
{
    // With nothing queued, name and bySubEnd keep the caller's values.
    if (! endCallPending)
        return false;
    name = std::move (endCallName);
    bySubEnd = endCallBySubEnd;
    ClearEndCall();
    return true;
}

void LineFlowCls::ClearEndCall() noexcept
{
    endCallPending = false;
    endCallName.clear();
    endCallBySubEnd = false;
}

} // namespace Interpreter

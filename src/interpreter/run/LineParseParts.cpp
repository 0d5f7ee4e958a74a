// The run's entry points that forward to block execution.

#include "interpreter/run/LineParseCls.h"

#include "interpreter/exec/BlockExecCls.h"

namespace Interpreter
{

int LineParseCls::ExecCode()
{
    return Exec->ExecCode();
}

int LineParseCls::ExecCheck()
{
    return Exec->ExecCheck();
}

// When the call flow asked for these modes, continueFlowStep passes this result to
// ContinueAfterModalSet, so that the halted step goes on from it.
int LineParseCls::RestoreModalStateSet (const ModalStateCls& stored)
{
    return Exec->RestoreModalStateSet (stored);
}

int LineParseCls::RestoreModalStateCmd (const ModalStateCls& stored, bool all, bool& done)
{
    return Exec->RestoreModalStateCmd (stored, all, done);
}

int LineParseCls::UnwindCallLevels (bool commandsNow)
{
    return Exec->UnwindCallLevels (commandsNow);
}

bool LineParseCls::ResyncFromMachine()
{
    // Without a working state the handlers are not asked and the answer is false.
    return State != nullptr && Handlers.BeginFromMachine();
}

} // namespace Interpreter

// The run as the mediator of its executing parts: the entry points that
// forward to block execution, and what the handlers and block execution read
// of the run through their host links.

#include "interpreter/source/LineParseCls.h"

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
    return State != nullptr && Handlers.BeginFromMachine();
}

//==============================================================================
void LineParseCls::RunAxisFlags (uint8_t flags[9])
{
    const Word axes[9] = { wX, wY, wZ, wA, wB, wC, wU, wV, wW };
    for (int i = 0; i < 9; ++i)
        flags[i] = Blk.Has (axes[i]) ? 1 : 0;

    // A polar word moves X and Y.
    if (Blk.Has (wPolarAngle) || Blk.Has (wPolarDist))
        flags[0] = flags[1] = 1;
}

void LineParseCls::RunEnterLivePhase()
{
    if (! Live)
    {
        bool abort = false;
        StartLivePhase (false, abort);
    }
}

std::wstring LineParseCls::ExecMainFileName()
{
    return MainLines != nullptr ? MainLines->GetFileName() : std::wstring();
}

} // namespace Interpreter

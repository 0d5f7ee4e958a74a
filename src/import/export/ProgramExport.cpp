#include "import/export/ProgramExport.h"

#include "interpreter/exec/ErrorInfoCls.h"
#include "interpreter/exec/InterpreterCls.h"
#include "interpreter/source/LineListCls.h"
#include "interpreter/state/MachineStateProviderCls.h"
#include "interpreter/state/ModalStateCls.h"

#include <cmath>
#include <memory>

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
    runner->SetOptions (options);
    runner->SetSinks (nullptr, &sink);
    runner->SetLineList (setup.lines);
    runner->SetExpressionEvaluator (setup.evaluator);
    runner->SetBuiltInScripts (setup.scripts);

    // The pre-scan lets a line call a subroutine defined further down.
    const int code = runner->RunToEnd (true);
    result.complete = code == 0 || code == -1;
    if (! result.complete)
    {
        result.error = errors.FormatMessage (true);
        if (result.error.empty())
            result.error = "Error in G code";
    }
}

/*
 * Ends an import either by discarding the program or by loading the converted lines, always on the
 * message thread.
 */
#include "commands/ImportSignal.h"

#include "commands/LoadEndHost.h"
#include "commands/OpenSignal.h"
#include "interpreter/source/ProgramCls.h"

void ImportSignal::discard (LoadEndHost& h)
{
    // The state is emptied before the views refresh, so they show the program as closed.
    h.ClearToolpath();
    h.CloseProgram();
    h.ProgramChanged (true);
    h.StartRefreshTimer();
    h.RefreshMainWindow();
}

void ImportSignal::OnMessageThread (int result)
{
    LoadEndHost* h = host.load();
    if (h == nullptr)
        return;

    if (result != 0)
    {
        discard (*h);
        h->ShowMessage (2, h->Translate ("Error in import!"), h->Translate ("Error in import!"));
        return;
    }

    Interpreter::ProgramCls* program = h->GetProgram();
    // The null test must stay first, as the line count dereferences program.
    if (program == nullptr || h->IsControllerRunning() || program->lines.GetLineCount() == 0)
    {
        discard (*h);
        return;
    }

    program->Load (&handler, &loadEnd, h->GetToolpathSink(), true, true);
}

// MyGlobalsCls: the imports into the loaded program.

#include "globals/MyGlobalsCls.h"

#include "import/worker/ImportConverter.h"

bool MyGlobalsCls::StartImport (std::unique_ptr<ImportConverter> converter, Corvantix::ThreadHandler* handler,
                                Corvantix::SignalCallback* done)
{
    // A null converter returns false with no message box, while a refusal by the worker below also
    // returns false but first shows the operator the busy message.
    if (converter == nullptr)
        return false;
    if (! importWorker.Start (std::move (converter), handler, done))
    {
        PostMessageBox (2, Translate ("Error"), Translate (ImportWorker::busyMessage));
        return false;
    }
    return true;
}

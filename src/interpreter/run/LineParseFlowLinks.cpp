// The O-word flow's links to this run: the call flow steps, and the modes of a
// stored state set at once where a step asks for it.

#include "interpreter/run/LineParseCls.h"

#include "interpreter/source/CallFlowCls.h"
#include "interpreter/source/LineReaderCls.h"
#include "interpreter/state/ModalStateCls.h"

#include <memory>

namespace Interpreter
{

void LineParseCls::SetBuiltInScripts (BuiltInScriptsCls* scripts)
{
    CallFlow->SetBuiltInScripts (scripts);
}

int LineParseCls::ProcessLine()
{
    if (CheckLine() != 0)
        return fail ("ProcessLine");
    return continueFlowStep (CallFlow->ProcessLine());
}

SubsCls::Data* LineParseCls::CreateSubFromText (const std::string& name, const std::string& text)
{
    return CallFlow->CreateSubFromText (name, text);
}

//==============================================================================
int LineParseCls::continueFlowStep (int result)
{
    if (ModalSetRequest == nullptr)
        return result;
    const ModalStateCls& stored = *ModalSetRequest;
    ModalSetRequest = nullptr;
    return CallFlow->ContinueAfterModalSet (RestoreModalStateSet (stored));
}

} // namespace Interpreter

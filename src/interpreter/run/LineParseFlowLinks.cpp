// The O-word flow's links to this run: the CallFlowHost side of the parser.
// Each forwards to the part of the run that holds the thing, so that the call
// flow never reaches into the parser's fields.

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
    return CallFlow->ProcessLine();
}

SubsCls::Data* LineParseCls::CreateSubFromText (const std::string& name, const std::string& text)
{
    return CallFlow->CreateSubFromText (name, text);
}

//==============================================================================
int LineParseCls::FlowReadNumberValue (double& value, bool strict, bool zeroInvalid)
{
    return Reader->ReadNumberValue (value, strict, zeroInvalid);
}

int LineParseCls::FlowReadInteger (int& value)
{
    return Reader->ReadInteger (value);
}

int LineParseCls::FlowReadString (std::string& text, char stop, bool allowLetters, bool allowDigits, bool allowOther,
                                  bool substitute)
{
    return Reader->ReadString (text, stop, allowLetters, allowDigits, allowOther, substitute);
}

int LineParseCls::FlowReadComment (char substitute)
{
    return Reader->ReadComment (substitute);
}

int LineParseCls::FlowWordCount() const
{
    return Reader->GetWordCount();
}

void LineParseCls::FlowSetWordCount (int count)
{
    Reader->SetWordCount (count);
}

void LineParseCls::FlowRestartText()
{
    Reader->SetTextState (LineReaderCls::textBeforeStart);
}

int LineParseCls::FlowFailV (const char* tag, const char* format, va_list args)
{
    return failV (tag, format, args);
}

//==============================================================================
ModalStateCls* LineParseCls::FlowState()
{
    return State;
}

ModalStateCls* LineParseCls::FlowRootSavedState()
{
    return RootSavedState;
}

bool LineParseCls::FlowHasCmdSink()
{
    return CmdSink != nullptr;
}

bool LineParseCls::FlowHasPosSink()
{
    return PosSink != nullptr;
}

bool LineParseCls::FlowIsLive()
{
    return Live;
}

bool LineParseCls::FlowStrictValues()
{
    return strictApplies();
}

int LineParseCls::FlowLineOfBlock()
{
    return LineOfBlock;
}

LineListCls* LineParseCls::FlowMainLines()
{
    return MainLines;
}

//==============================================================================
POSITION LineParseCls::FlowAxisWords (double defaultValue)
{
    return GetAxisWords (defaultValue);
}

int LineParseCls::FlowClearWords (const char* letters)
{
    return ClearWords (letters);
}

int LineParseCls::FlowRestoreModalStateSet (const ModalStateCls& stored)
{
    return RestoreModalStateSet (stored);
}

void LineParseCls::FlowQueueModalRestore (const ModalStateCls& stored)
{
    QueueModalRestore (stored);
}

void LineParseCls::FlowInjectDataBlock (int motion, const std::vector<double>& words)
{
    InjectDataBlock (motion, words);
}

} // namespace Interpreter

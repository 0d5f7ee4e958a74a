// MyGlobalsCls: the services over the loaded program: the G-code error report,
// the program check without motion and the two program queries.
#include "globals/MyGlobalsCls.h"

#include "core/StringList.h"
#include "core/TextEncoding.h"
#include "interpreter/run/ErrorInfoCls.h"
#include "interpreter/run/InterpreterCls.h"
#include "interpreter/state/ModalStateCls.h"

#include <memory>
#include <vector>

std::string MyGlobalsCls::ReportGCodeError()
{
    const Interpreter::ErrorInfoCls& e = program.messages;

    std::string shown = e.FormatMessage (true);
    if (shown.empty())
        return shown;

    int line = -1;
    const std::string lineText = e.GetErrorLine (line);
    LogGCodeError (Corvantix::StdToJuceString (e.GetMessage()), Corvantix::StdToJuceString (lineText), line,
                   Corvantix::StdToJuceString (e.GetFileName()));
    return shown;
}

//==============================================================================
bool MyGlobalsCls::TestProgram (Interpreter::LineListCls& lines, int& lineNumber, std::string& text)
{
    // On the heap: the runner and the modal state are large, and the check may
    // run on the message thread deep inside a command handler.
    Interpreter::ErrorInfoCls errors;
    auto runner = std::make_unique<Interpreter::InterpreterCls> (&errors);
    auto state = std::make_unique<Interpreter::ModalStateCls>();

    // The check starts where the machine is, with the loaded program's modes,
    // offsets and parameters. The applied tool offset is dropped with the
    // positions so that the position taken from the machine is not shifted by
    // a tool the check never loaded.
    state->CopyFrom (&program.modalState, true);
    state->ResetPositions();
    state->toolOffset.SetZero();
    machineState.UpdateModalState (state.get());

    runner->SetSubsPath (program.subsPath);
    runner->SetModalState (state.get(), nullptr);
    runner->SetOptions (program.simulationOptions);
    runner->SetSinks (nullptr, nullptr);
    runner->SetLineList (&lines);
    // Without the program's evaluator every bracketed expression would fail.
    runner->SetExpressionEvaluator (program.GetExpressionEvaluator());
    runner->SetBuiltInScripts (program.GetBuiltInScripts());

    // The pre-scan lets a line call a subroutine defined further down, as in a real run.
    const int result = runner->RunToEnd (true);
    if (result == 0 || result == -1)
        return true;

    int line = -1;
    errors.GetErrorLine (line);
    lineNumber = line + 1;
    text = errors.FormatMessage (false);
    return false;
}

bool MyGlobalsCls::TestFile (const std::wstring& path, int& lineNumber, std::string& text)
{
    // A file that cannot be read leaves the list empty, and the run reports that.
    Interpreter::LineListCls lines;
    lines.LoadFromFile (path);
    return TestProgram (lines, lineNumber, text);
}

bool MyGlobalsCls::TestCode (const std::string& code, int& lineNumber, std::string& text)
{
    const Corvantix::StringList split (code);
    std::vector<std::string> items;
    items.reserve ((size_t) split.GetCount());
    for (int i = 0; i < split.GetCount(); ++i)
        items.push_back (split.GetAtRef (i));

    Interpreter::LineListCls lines;
    lines.LoadFromStringList (items, {});
    return TestProgram (lines, lineNumber, text);
}

//==============================================================================
bool MyGlobalsCls::IsProgramLoaded()
{
    return uiHost.load() != nullptr && program.IsReady();
}

bool MyGlobalsCls::HasProgramLines()
{
    return uiHost.load() != nullptr && program.HasLines();
}

// The built-ins of programs and scripts: the log, the status line and the
// message box, named parameters, the command table, program starts and the
// scripting runtime.
#include "expression/builtins/BuiltInTable.h"

#include "core/NumberUtils.h"
#include "core/TextEncoding.h"
#include "expression/MachineServices.h"
#include "expression/NumberConversions.h"
#include "expression/PreviewRun.h"
#include "expression/Scope.h"
#include "expression/ScriptRunner.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace Corvantix::ExpressionUtils
{
namespace
{
constexpr size_t maxScriptBytes = 1024;

MachineServices* services (const BuiltInCall& call) { return call.scope.GetMachineServices(); }

/** The services for what a preview must not do (see PreviewRunMark): none there. */
MachineServices* actingServices (const BuiltInCall& call)
{
    return PreviewRunMark::InPreview() ? nullptr : services (call);
}

// ---- texts from arguments --------------------------------------------------

/** "%f" with the trailing zeros and then a trailing point cut, in the C
    locale: 1.5 gives 1.5, 2 gives 2, 0.0000001 gives 0 and -0.0000001 -0. */
std::string printedNumber (double value)
{
    if (std::isnan (value))
        return "nan";
    if (std::isinf (value))
        return value < 0 ? "-inf" : "inf";
    return Corvantix::FormatDouble (value, 6, true);
}

std::string printed (const ArgValue& arg)
{
    return arg.IsText() ? arg.Text : printedNumber (arg.Number);
}

std::string joined (const BuiltInCall& call, const char* separator)
{
    std::string text;
    for (size_t i = 0; i < call.Count(); ++i)
    {
        if (i > 0)
            text += separator;
        text += printed (call.args[i]);
    }
    return text;
}

/** The two characters backslash and n stand for a line feed in code texts. */
std::string withLineFeeds (const std::string& code)
{
    std::string text;
    text.reserve (code.size());
    for (size_t i = 0; i < code.size(); ++i)
    {
        if (code[i] == '\\' && i + 1 < code.size() && code[i + 1] == 'n')
        {
            text += '\n';
            ++i;
        }
        else
            text += code[i];
    }
    return text;
}

// ---- log, status, message box ----------------------------------------------

/** The pieces join without separators into one line of their own. */
double fnPrint (BuiltInCall& call)
{
    if (auto* s = services (call))
    {
        s->LogNewLine();
        for (const auto& arg : call.args)
            s->LogAppend (printed (arg), false);
        s->LogNewLine();
    }
    return 0.0;
}

double fnClear (BuiltInCall& call)
{
    if (auto* s = services (call))
        s->LogClear();
    return 0.0;
}

double fnMsg (BuiltInCall& call)
{
    if (auto* s = actingServices (call))
        s->ShowMessage (joined (call, "\n"));
    return 0.0;
}

double fnStatus (BuiltInCall& call)
{
    if (auto* s = services (call))
        s->SetStatus (joined (call, ""));
    return 0.0;
}

// ---- named parameters ------------------------------------------------------

double fnGetParam (BuiltInCall& call) { return call.scope.GetSymbol (call.Text (0)); }

double fnSetParam (BuiltInCall& call)
{
    call.scope.SetSymbol (call.Text (0), true, call.Number (1));
    return call.Number (1);
}

// ---- command table ---------------------------------------------------------

/** Appends each listed text as a line of its own; the count of them. */
double logEach (MachineServices& s, const std::vector<std::string>& texts)
{
    double count = 0.0;
    for (const auto& text : texts)
    {
        s.LogAppend (text, true);
        ++count;
    }
    return count;
}

double fnCmdList (BuiltInCall& call)
{
    auto* s = services (call);
    if (s == nullptr)
        return 0.0;
    std::vector<std::string> listed;
    for (const auto& name : s->GetCommandNames())
        if (! name.empty() && name != "Not_Implemented")
            listed.push_back (name);
    return logEach (*s, listed);
}

double fnMdiList (BuiltInCall& call)
{
    auto* s = services (call);
    if (s == nullptr)
        return 0.0;
    std::vector<std::string> listed;
    for (const auto& code : s->GetMdiCodes())
    {
        const auto upper = Corvantix::StdToJuceString (code).toUpperCase().toStdString();
        if (! upper.empty())
            listed.push_back (upper);
    }
    return logEach (*s, listed);
}

/** NaN and the infinities name axis 0. */
int axisIndex (double value)
{
    return std::isfinite (value) ? ToInt32Round (value) : 0;
}

/** The argument record of the forms name, name + text, name + number,
    name + index + number, name + index + two numbers; null for a name alone. */
std::unique_ptr<MachineCommandArgument> commandArgument (const BuiltInCall& call)
{
    const size_t count = call.Count();
    for (size_t i = 1; count >= 3 && i < count; ++i)
        if (! call.args[i].IsNumber())
            call.FailKind (false, i + 1);
    if (count == 1)
        return nullptr;

    auto argument = std::make_unique<MachineCommandArgument>();
    if (count == 2 && call.args[1].IsText())
    {
        argument->type = MachineCommandArgument::typeText;
        argument->text = call.Text (1);
    }
    else if (count == 2)
    {
        argument->type = MachineCommandArgument::typeNumber;
        argument->value = call.Number (1);
    }
    else
    {
        argument->type = count == 3 ? MachineCommandArgument::typeIndexNumber : MachineCommandArgument::typeIndexTwoNumbers;
        argument->index = axisIndex (call.Number (1));
        argument->value = call.Number (2);
        argument->value2 = count == 4 ? call.Number (3) : 0.0;
    }
    return argument;
}

double runCommand (BuiltInCall& call, bool byMdi)
{
    const auto argument = commandArgument (call);
    auto* s = actingServices (call);
    return s != nullptr && s->RunCommand (byMdi, call.Text (0), argument.get()) ? 1.0 : 0.0;
}

double fnCmd (BuiltInCall& call) { return runCommand (call, false); }
double fnMdi (BuiltInCall& call) { return runCommand (call, true); }

// ---- programs --------------------------------------------------------------

double fnStartFn (BuiltInCall& call)
{
    auto* s = actingServices (call);
    return s != nullptr && s->StartFile (call.Text (0)) ? 1.0 : 0.0;
}

double fnStartCode (BuiltInCall& call)
{
    auto* s = actingServices (call);
    return s != nullptr && s->StartCode (withLineFeeds (call.Text (0))) ? 1.0 : 0.0;
}

// ---- scripts ---------------------------------------------------------------

/** NaN when no runtime is there or the run failed; a value that is not
    finite counts as 0, so that a script's result never poisons a program. */
double runScript (const BuiltInCall& call, bool inThread)
{
    constexpr double failed = std::numeric_limits<double>::quiet_NaN();
    auto* s = services (call);
    auto* runner = s != nullptr ? s->GetScriptRunner() : nullptr;
    if (runner == nullptr || ! runner->IsAvailable())
        return failed;

    const std::string code = withLineFeeds (call.Text (0));
    const auto reference = Corvantix::CharBufToJuceString (code.data(), int (std::min (code.size(), maxScriptBytes)));
    double value = 0.0;
    if (! runner->RunScript (reference.toStdString(), inThread, value))
        return failed;
    return std::isfinite (value) ? value : 0.0;
}

double fnPy (BuiltInCall& call)    { return runScript (call, false); }
double fnPyThr (BuiltInCall& call) { return runScript (call, true); }

// name, min, max, kinds, further kind, empties result text, own checks, function
constexpr BuiltInRow rows[] = {
    { "print",     0, -1, "",   '*', false, false, fnPrint },
    { "clear",     0,  0, "",   '*', false, false, fnClear },
    { "msg",       0, -1, "",   '*', false, false, fnMsg },
    { "status",    0, -1, "",   '*', false, false, fnStatus },
    { "getparam",  1,  1, "S",  '*', false, false, fnGetParam },
    { "setparam",  2,  2, "SV", '*', false, false, fnSetParam },
    { "cmdlist",   0,  0, "",   '*', false, false, fnCmdList },
    { "mdilist",   0,  0, "",   '*', false, false, fnMdiList },
    { "cmd",       1,  4, "S",  '*', false, false, fnCmd },
    { "mdi",       1,  4, "S",  '*', false, false, fnMdi },
    { "startfn",   1,  1, "S",  '*', false, false, fnStartFn },
    { "startcode", 1,  1, "S",  '*', false, false, fnStartCode },
    { "py",        1,  1, "S",  '*', false, false, fnPy },
    { "pythr",     1,  1, "S",  '*', false, false, fnPyThr },
};
}

BuiltInGroup GetProgramBuiltIns()
{
    return { rows, sizeof (rows) / sizeof (rows[0]) };
}
}

/*
 * Lets the expression evaluator reach the machine: units and axis conversion, log and messages,
 * commands, run control and outputs. Commands by name or MDI alias, and the starts with a file or
 * code text, are handed to the command table asynchronously while the caller waits with a time
 * limit. Start, Stop, SetPause and SetOutput skip that route and call the motion engine directly.
 * Commands, run control and outputs answer false or 0 until the globals are initialised.
 */
#include "commands/CommandMachineServices.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandID.h"
#include "commands/CommandPublicName.h"
#include "commands/CommandsCls.h"
#include "commands/api/ApiContext.h"
#include "core/TextEncoding.h"
#include "globals/MyGlobalsCls.h"
#include "motion/MotionControlBlock.h"
#include "motioncmd/MotionCmd.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
using Corvantix::ExpressionUtils::MachineCommandArgument;

juce::String fromUtf8 (const std::string& text) { return Corvantix::StdToJuceString (text); }

/** The command layer's record for the evaluator's argument; null for none. */
CommandArgsStruct* toCommandArgs (const MachineCommandArgument* argument)
{
    // A null argument and typeNone both end as null, which a handler takes as its default action.
    if (argument == nullptr || argument->type == MachineCommandArgument::typeNone)
        return nullptr;
    auto* args = new CommandArgsStruct();
    // The number is carried over unchanged, so the evaluator's type values have to agree with
    // those of CommandArgsStruct.
    args->type = static_cast<uint32_t> (argument->type);
    args->index = argument->index;
    args->value = argument->value;
    args->value2 = argument->value2;
    if (argument->type == MachineCommandArgument::typeText)
        args->text = argument->text;
    return args;
}

bool isEnabled (const CommandInfo* command) { return command != nullptr && command->enabled.load(); }
}

bool CommandMachineServices::started() const
{
    return globals.initialised.load();
}

//==============================================================================
bool CommandMachineServices::IsProgramInInches()
{
    return globals.program.modalState.units == Interpreter::unitsInches;
}

double CommandMachineServices::ConvertAxis (bool toMachine, int axis, double value)
{
    const auto& state = globals.program.modalState;
    // Starts from the whole current position in the source system and replaces one axis, so a
    // conversion in which axes influence each other sees the present values of the others.
    POSITION position = toMachine ? state.programPos : state.machinePos;
    position[axis] = value;
    const POSITION converted = toMachine ? state.ToMachine (position) : state.ToWork (position);
    return converted[axis];
}

//==============================================================================
void CommandMachineServices::LogNewLine() { globals.LogNewLine (false); }

void CommandMachineServices::LogAppend (const std::string& text, bool endLine)
{
    globals.LogAppendString (text, endLine);
}

void CommandMachineServices::LogClear() { globals.LogClear(); }

void CommandMachineServices::ShowMessage (const std::string& text)
{
    if (! started())
        return;
    // The limit counts bytes, not characters, and is applied as size_t so that the length is
    // already small when it is narrowed to int.
    const int length = static_cast<int> (std::min<size_t> (text.size(), maxMessageBytes));
    globals.ShowMessage (3, {}, Corvantix::CharBufToJuceString (text.data(), length));
}

void CommandMachineServices::SetStatus (const std::string& text)
{
    if (started())
        globals.SetStatusText (fromUtf8 (text));
}

//==============================================================================
std::vector<std::string> CommandMachineServices::GetCommandNames()
{
    std::vector<std::string> names;
    for (int id = firstListedCommand; id <= lastListedCommand; ++id)
        if (const auto* command = commands.GetCommand (id))
            names.push_back (GetCommandName (*command).toStdString());
    return names;
}

std::vector<std::string> CommandMachineServices::GetMdiCodes()
{
    std::vector<std::string> codes;
    // Walks the same ids as GetCommandNames and skips the same missing records, so equal positions
    // in both lists mean the same command. A command without an alias therefore adds an empty
    // string instead of being left out.
    for (int id = firstListedCommand; id <= lastListedCommand; ++id)
        if (const auto* command = commands.GetCommand (id))
            codes.push_back (command->GetMdiAlias().toStdString());
    return codes;
}

bool CommandMachineServices::waitForCommand (const juce::String& what,
                                             const std::function<void (bool&, juce::WaitableEvent*)>& start)
{
    bool timedOut = false;
    // A timeout only adds a log line; the caller still gets whatever ExecuteAndWait returned.
    const bool result = MyApi.ExecuteAndWait (start, &timedOut);
    if (timedOut)
        globals.LogAddLine (what + ": the message thread has not run the command within "
                                + juce::String (ApiContext::callTimeoutMs) + " ms",
                            true);
    return result;
}

bool CommandMachineServices::RunCommand (bool byMdi, const std::string& name, const MachineCommandArgument* argument)
{
    if (! started() || commands.GetCommandCount() == 0)
        return false;
    // Allocated after the early return, so a refused call leaves nothing to delete. From the
    // asynchronous call on, the execution owns the record and it must not be touched here.
    auto* args = toCommandArgs (argument);
    auto& table = commands;
    return waitForCommand (fromUtf8 (byMdi ? "mdi '" : "cmd '") + fromUtf8 (name) + "'",
                           [&table, byMdi, name, args] (bool& result, juce::WaitableEvent* done) {
                               if (byMdi)
                                   table.ExecCommandFromMDIASync (name, args, result, done);
                               else
                                   table.ExecCommandFromNameASync (name, args, result, done);
                           });
}

bool CommandMachineServices::startWithText (int id, const std::string& text)
{
    if (! started() || commands.GetCommandCount() == 0)
        return false;
    // Both text starts use a typeText record and differ only in the id: 355 for a file, 356 for
    // code.
    auto* args = new CommandArgsStruct();
    args->type = CommandArgsStruct::typeText;
    args->text = text;
    auto& table = commands;
    return waitForCommand (GetCommandName (CommandTable::GetRow (id).path),
                           [&table, id, args] (bool& result, juce::WaitableEvent* done) {
                               table.ExecuteCommandASync (id, args, result, done);
                           });
}

bool CommandMachineServices::StartFile (const std::string& fileName) { return startWithText (CommandIds::startFile, fileName); }
bool CommandMachineServices::StartCode (const std::string& code) { return startWithText (CommandIds::startCode, code); }

//==============================================================================
int CommandMachineServices::Start()
{
    if (! started())
        return 0;
    auto& engine = globals.motionEngine;
    // While a pause is requested or reached, Start means resume, and the test for a ready program
    // is not made. Otherwise a program has to be ready before the engine is asked to start it.
    const int request = engine.GetControlRequest();
    if (request == MotionControlBlock::requestPause || request == MotionControlBlock::requestPaused)
        return engine.RequestResume() ? 1 : 0;
    if (! globals.program.IsReady())
        return 0;
    return engine.StartProgram (nullptr, 0, 0, 0) ? 1 : 0;
}

int CommandMachineServices::Stop()
{
    if (! started() || ! globals.motionEngine.IsEngineRunning())
        return 0;
    // 1 tells that the engine took the request, not that motion has already ended.
    return globals.motionEngine.RequestStop() ? 1 : 0;
}

int CommandMachineServices::SetPause (bool pause)
{
    if (! started() || ! globals.motionEngine.IsEngineRunning())
        return 0;
    auto& engine = globals.motionEngine;
    // Needs a running engine in both directions; unlike Start, resuming here does not look at the
    // current control request.
    return (pause ? engine.RequestPause() : engine.RequestResume()) ? 1 : 0;
}

/** Only the 32 outputs of the output commands: any other index would reach a
    neighbouring command's record and switch the wrong output. */
bool CommandMachineServices::SetOutput (int index, bool on)
{
    if (! started() || index < 0 || index >= CommandIds::outputCount)
        return false;
    // Index 0 gives command 403 and index 31 gives 434, the last of the family; 435 is already the
    // PWM command.
    auto* command = commands.GetCommand (CommandIds::firstOutput + index);
    // Both the general output command and the one for this output must be enabled, and a missing
    // record counts as disabled.
    if (! isEnabled (commands.GetCommand (CommandIds::output)) || ! isEnabled (command))
        return false;
    if (! globals.machineState.IsInit() || ! globals.machineState.IsVersionOk())
        return false;

    auto record = std::make_unique<MotionCmd::Data>();
    record->type = MotionCmd::typeOutput;
    record->line = -1;
    // The record counts outputs from 1, so index 4 switches output 5.
    record->output.output = index + 1;
    record->output.value = on ? 1 : 0;
    record->output.immediate = 0;
    // The engine takes ownership only when it accepts the record; after a refusal the unique_ptr
    // still holds it and deletes it on return.
    if (! globals.motionEngine.AddImmediateCmd (record.get()))
        return false;
    record.release(); // the engine owns it now
    // Set only after the engine accepted, so a refused switch leaves the shown state as it was.
    command->checked.store (on);
    return true;
}

void CommandMachineServices::PostDeviceCommand (const std::string& device, const std::string& text)
{
    globals.hidManager.PostDeviceCommand (device, text);
}

Corvantix::ExpressionUtils::ScriptRunner* CommandMachineServices::GetScriptRunner()
{
    // Null before start-up and also while no runner is set, so callers have to test the result.
    return started() ? scripts.load() : nullptr;
}

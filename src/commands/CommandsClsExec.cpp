// Command execution: the dispatch through the handler table, the numbered
// families, the asynchronous entry points and the shut-down.
#include "commands/CommandsCls.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandHost.h"
#include "commands/CommandStateRules.h"
#include "commands/CommandStateSource.h"
#include "core/AppServices.h"
#include "core/TextEncoding.h"
#include "text/KeyCodes.h"

#include <exception>

namespace
{
bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

std::wstring wideFromUtf8 (const std::string& utf8)
{
    return std::wstring (Corvantix::ExternalUtf8ToJuceString (utf8).toWideCharPointer());
}

constexpr int axisCount = 9;
}

//==============================================================================
bool CommandsCls::notAvailable (const CommandRow& row)
{
    const juce::String text = Corvantix::Translate ("Command not available:") + " "
                            + GetCommandDisplayNamePath (row.id, "/") + " (" + Corvantix::ExternalUtf8ToJuceString (row.path) + ")";
    host.LogLine ("|!" + text);
    // The log alone is not enough: the operator reads the status strip.
    host.ShowStatusText (text);
    return false;
}

bool CommandsCls::invoke (const CommandRow& row, CommandArgsStruct* args)
{
    const auto* handler = handlers.Find (row.id);
    if (handler == nullptr)
        return notAvailable (row);

    const CommandCall call { *this, row.id, row.familyNumber, row.takesArgs ? args : nullptr };
    try
    {
        return (*handler) (call);
    }
    catch (const std::exception& e)
    {
        host.LogLine ("|!" + Corvantix::Translate ("Command failed:") + " " + Corvantix::ExternalUtf8ToJuceString (row.path)
                      + ": " + Corvantix::ExternalUtf8ToJuceString (e.what()));
    }
    catch (...)
    {
        host.LogLine ("|!" + Corvantix::Translate ("Command failed:") + " " + Corvantix::ExternalUtf8ToJuceString (row.path));
    }
    return false;
}

bool CommandsCls::ExecuteCommand (CommandID id, CommandArgsStruct* args)
{
    const auto* record = GetCommand (id);
    if (record == nullptr)
        return false;

    const auto& row = record->row;
    switch (row.dispatch)
    {
        case CommandDispatch::none:
        case CommandDispatch::runFamily:
        case CommandDispatch::alwaysFalse:
            return false;
        case CommandDispatch::noAction:
            return true;
        case CommandDispatch::handler:
        case CommandDispatch::family:
            return invoke (row, args);
        case CommandDispatch::alwaysTrue:
            // The result is fixed, but a missing handler or a failure is not hidden.
            if (handlers.Find (id) == nullptr)
                return notAvailable (row);
            invoke (row, args);
            return true;
    }
    return false;
}

bool CommandsCls::RunCommand (CommandID id, CommandArgsStruct* args)
{
    const auto* record = GetCommand (id);
    if (record == nullptr)
        return false;

    const auto& row = record->row;
    switch (row.family)
    {
        case CommandFamily::recentFile:
            return openRecentFile (row);
        case CommandFamily::generator:
        case CommandFamily::changeTool:
            return invoke (row, nullptr);
        case CommandFamily::language:
            // Switching the language always succeeds once there is a handler.
            if (handlers.Find (id) == nullptr)
                return notAvailable (row);
            invoke (row, nullptr);
            return true;
        default:
            return ExecuteCommand (id, args);
    }
}

bool CommandsCls::openRecentFile (const CommandRow& row)
{
    const int index = row.familyNumber - 1;
    {
        const juce::ScopedLock sl (host.GetRecentFilesLock());
        const auto entries = recentFiles.GetEntries();
        if (index < 0 || index >= entries.size())
        {
            host.LogLine ("|!" + Corvantix::Translate ("There is no recent file with this number:") + " "
                          + juce::String (row.familyNumber));
            return false;
        }

        // A file that has gone is never handed on to be opened.
        if (! recentFiles.GetFile (index).existsAsFile())
        {
            recentFiles.Remove (index, entries[index]);
            nameRecentFileCommands();
            host.LogLine ("|!" + Corvantix::Translate ("The recent file no longer exists and leaves the list:") + " "
                          + entries[index]);
            StartRefreshTimer();
            return false;
        }
    }
    // The handler runs without the list's lock: it opens the file and adds it
    // to the list again, and workers may add theirs meanwhile.
    return invoke (row, nullptr);
}

//==============================================================================
void CommandsCls::runRequest (AsyncCommandQueue::Request& request)
{
    CommandID id = request.id;
    if (request.lookup == AsyncCommandQueue::Lookup::byName)
        id = FindCommandByName (request.text);
    else if (request.lookup == AsyncCommandQueue::Lookup::byAlias)
        id = FindCommandByMdi (request.text);

    const auto* record = GetCommand (id);
    if (record == nullptr || record->id <= 0)
        return;     // an unknown command leaves the caller's result as it was

    if (host.IsStarted())
        UpdateCommandStates (id, id);
    bool result = record->enabled.load();
    if (result)
        result = RunCommand (id, request.args);
    if (request.result != nullptr)
        *request.result = result;
}

bool CommandsCls::runDirect (CommandID id, CommandArgsStruct* args, bool& result, juce::WaitableEvent* event)
{
    const auto* record = GetCommand (id);
    if (record == nullptr || (record->row.flags & CommandTable::flagDirect) == 0)
        return false;
    const auto handler = handlers.FindAnyThread (id);
    if (! handler)
        return false;

    AsyncCommandQueue::Request request;
    request.args = args;
    request.event = event;
    bool ran = false;
    if (host.IsStarted() && CommandStateRules::IsSafetyCommandEnabled (record->row, facts))
    {
        const CommandCall call { *this, id, record->row.familyNumber, record->row.takesArgs ? args : nullptr };
        try
        {
            ran = handler (call);
        }
        catch (...)
        {
            host.LogLine ("|!" + Corvantix::Translate ("Command failed:") + " " + record->path);
        }
    }
    result = ran;
    AsyncCommandQueue::Finish (request);
    StartRefreshTimer();
    return true;
}

void CommandsCls::execAsync (AsyncCommandQueue::Request request)
{
    if (onMessageThread())
    {
        runRequest (request);
        AsyncCommandQueue::Finish (request);
        return;
    }
    asyncQueue.Post (std::move (request));
}

AsyncCommandQueue::Request CommandsCls::makeRequest (AsyncCommandQueue::Lookup lookup, CommandID id, std::wstring text,
                                                     CommandArgsStruct* args, bool& result, juce::WaitableEvent* event)
{
    AsyncCommandQueue::Request request;
    request.lookup = lookup;
    request.id = id;
    request.text = std::move (text);
    request.args = args;
    request.result = &result;
    request.event = event;
    return request;
}

void CommandsCls::ExecuteCommandASync (CommandID id, CommandArgsStruct* args, bool& result, juce::WaitableEvent* event)
{
    if (! onMessageThread() && runDirect (id, args, result, event))
        return;
    execAsync (makeRequest (AsyncCommandQueue::Lookup::byId, id, {}, args, result, event));
}

void CommandsCls::ExecCommandFromNameASync (const std::wstring& name, CommandArgsStruct* args, bool& result,
                                            juce::WaitableEvent* event)
{
    execAsync (makeRequest (AsyncCommandQueue::Lookup::byName, CommandIds::none, name, args, result, event));
}

void CommandsCls::ExecCommandFromNameASync (const std::string& utf8Name, CommandArgsStruct* args, bool& result,
                                            juce::WaitableEvent* event)
{
    ExecCommandFromNameASync (wideFromUtf8 (utf8Name), args, result, event);
}

void CommandsCls::ExecCommandFromMDIASync (const std::wstring& alias, CommandArgsStruct* args, bool& result,
                                           juce::WaitableEvent* event)
{
    execAsync (makeRequest (AsyncCommandQueue::Lookup::byAlias, CommandIds::none, alias, args, result, event));
}

void CommandsCls::ExecCommandFromMDIASync (const std::string& utf8Alias, CommandArgsStruct* args, bool& result,
                                           juce::WaitableEvent* event)
{
    ExecCommandFromMDIASync (wideFromUtf8 (utf8Alias), args, result, event);
}

//==============================================================================
bool CommandsCls::IsCtrlAltDown (bool& shift)
{
    const auto modifiers = host.GetModifierKeysNow();
    shift = (modifiers & KeyCodes::shiftModifier) != 0;
    return (modifiers & KeyCodes::ctrlModifier) != 0 && (modifiers & KeyCodes::altModifier) != 0;
}

void CommandsCls::ApplyAxisArgument (const CommandArgsStruct* args)
{
    if (args == nullptr || args->type != CommandArgsStruct::typeIndexNumber)
        return;

    pendingTarget.target.SetZero();
    pendingTarget.mask.SetZero();
    if (args->index >= 0 && args->index < axisCount)
    {
        pendingTarget.target[args->index] = args->value;
        pendingTarget.mask[args->index] = 1.0;
    }
    else if (args->index == CommandArgsStruct::separateValueIndex)
    {
        pendingTarget.value = args->value;
        pendingTarget.valueSet = true;
    }
}

void CommandsCls::Shutdown()
{
    if (threadHandler.GetCount() > 0)
        threadHandler.RequestStop();
    refreshTimer.Stop();
    // The export uses the host: it ends before the host may go.
    if (profileExport.valid()
        && profileExport.wait_for (std::chrono::milliseconds (profileExportStopWaitMs)) != std::future_status::ready)
        host.LogLine ("Profile export: still running at shut-down after "
                      + juce::String (profileExportStopWaitMs) + " ms; waiting on");
    profileExportTask.Join();
    // A load or import ending later finds nobody to tell.
    SetLoadEndHost (nullptr);
    // Callers waiting on an execution are released before anything goes.
    asyncQueue.Close();
    installMaps (std::make_shared<CommandMaps>());
    host.StopPipeServer();
    transformHistory.Clear();
    commandCount.store (0, std::memory_order_release);
}

#include "commands/CommandsLifecycleHost.h"

#include "commands/CommandsCls.h"
#include "commands/python/PythonCls.h"
#include "core/AppServices.h"
#include "globals/MyGlobalsCls.h"

#include <memory>

Corvantix::ExpressionUtils::MachineServices* CommandsLifecycleHost::GetMachineServices (MyGlobalsCls& globals)
{
    if (machineServices == nullptr)
        machineServices = std::make_unique<CommandMachineServices> (globals, commands);
    return machineServices.get();
}

void CommandsLifecycleHost::InitPython()
{
    MyGlobals.engineLink.SetScriptRunner (&MyPython);
    if (machineServices != nullptr)
        machineServices->SetScriptRunner (&expressionScripts);
}

void CommandsLifecycleHost::FinalizePython()
{
    if (machineServices != nullptr)
        machineServices->SetScriptRunner (nullptr);
    MyGlobals.engineLink.SetScriptRunner (nullptr);
    MyPython.Unload();
}

void CommandsLifecycleHost::InitCommands()
{
    commands.InitCommands();
}

void CommandsLifecycleHost::ApplySettings()
{
    commands.SetMainSettings (nullptr);
}

void CommandsLifecycleHost::StartCommandRefreshTimer()
{
    commands.StartRefreshTimer();
}

void CommandsLifecycleHost::StopCommandWorkers()
{
    commands.StopWorkers (workerStopWaitMs);
}

void CommandsLifecycleHost::ShutdownCommands()
{
    commands.Shutdown();
}

//==============================================================================
bool CommandStateManagerHost::IsCommandEnabled (int32_t id)
{
    commands.UpdateCommandState (id);
    const auto* record = commands.GetCommand (id);
    return record != nullptr && record->enabled.load();
}

void CommandStateManagerHost::ExecuteCommandAndWait (int32_t id)
{
    // The execution writes the result and signals the event when it ends;
    // both outlive a wait that times out.
    struct Completion
    {
        bool result = false;
        juce::WaitableEvent done;
    };
    auto completion = std::make_unique<Completion>();
    commands.ExecuteCommandASync (id, nullptr, completion->result, &completion->done);
    if (! completion->done.wait (commandWaitMs))
    {
        completion.release();
        LogLine ("Input binding: command " + juce::String (id) + " has not ended within 5000 ms");
    }
}

void CommandStateManagerHost::RunCommand (int32_t id)
{
    commands.RunCommand (id, nullptr);
}

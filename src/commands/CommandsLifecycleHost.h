#pragma once

#include "commands/CommandMachineServices.h"
#include "commands/python/PythonExpressionRunner.h"
#include "globals/GlobalStateManagerHost.h"
#include "globals/LifecycleHost.h"

#include <memory>

class CommandsCls;

/** The command table's steps of start-up and shut-down: building the table,
    applying the settings, arming its refresh timer, stopping its workers
    before the devices and the runtime they use go, and its teardown. The
    steps of the windows, views and devices keep LifecycleHost's defaults
    here; the application shell derives from this class to add them. */
class CommandsLifecycleHost : public LifecycleHost
{
public:
    explicit CommandsLifecycleHost (CommandsCls& table) : commands (table) {}

    /** Longest wait for the command workers at shut-down, ms. */
    static constexpr int workerStopWaitMs = 5000;

    /** The command layer's services over globals and this host's table,
        made at the first call. */
    Corvantix::ExpressionUtils::MachineServices* GetMachineServices (MyGlobalsCls& globals) override;
    /** Installs the scripting runtime as the motion engine's and the
        evaluator's script runner; the library itself is loaded when the
        settings are applied. */
    void InitPython() override;
    void InitCommands() override;
    void ApplySettings() override;
    void StartCommandRefreshTimer() override;
    void StopCommandWorkers() override;
    void ShutdownCommands() override;
    /** Stops the script threads and finalises the interpreter. */
    void FinalizePython() override;

    /** The services handed to the evaluator, null before start-up asked for
        them; the scripting runtime installs itself there (SetScriptRunner). */
    CommandMachineServices* GetCommandMachineServices() noexcept { return machineServices.get(); }

protected:
    CommandsCls& commands;

private:
    std::unique_ptr<CommandMachineServices> machineServices;
    PythonExpressionRunner expressionScripts;
};

/** The refresh timer's bindings carried out by the command table: a command
    of the input table runs through the asynchronous execution with a bounded
    wait for its end, a command of an extension table directly. */
class CommandStateManagerHost : public GlobalStateManagerHost
{
public:
    CommandStateManagerHost (MyGlobalsCls& globals, CommandsCls& table)
        : GlobalStateManagerHost (globals), commands (table) {}

    /** Longest wait for a bound command's end, ms. */
    static constexpr int commandWaitMs = 5000;

    bool IsCommandEnabled (int32_t id) override;
    void ExecuteCommandAndWait (int32_t id) override;
    void RunCommand (int32_t id) override;

private:
    CommandsCls& commands;
};

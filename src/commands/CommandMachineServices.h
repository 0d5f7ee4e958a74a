#pragma once

#include "expression/MachineServices.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class CommandsCls;
class MyGlobalsCls;

/** The running system as the evaluator's machine, program and script
    built-ins reach it: the interpreter's units and coordinates of the loaded
    program's modal state, the global log, status line and message boxes, the
    command table's lookups and asynchronous executions, the motion engine's
    start, stop, pause and immediate records, the HID manager's command queues
    and the scripting runtime that installs itself here.

    Start, stop, pause and the outputs act on the calling thread, never
    through the message thread, so that they also work while it is busy.
    Commands and program starts run on the message thread; the caller waits
    at most ApiContext::callTimeoutMs for them (a log line tells of a wait
    that ran out), so an evaluation off the message thread never hangs when
    no message loop runs. Everything answers "nothing done" before start-up
    has completed and after shut-down has begun.

    Any thread. The global object and the command table outlive the object. */
class CommandMachineServices final : public Corvantix::ExpressionUtils::MachineServices
{
public:
    CommandMachineServices (MyGlobalsCls& globals, CommandsCls& commands) : globals (globals), commands (commands) {}

    /** The commands that cmdlist and mdilist walk. */
    static constexpr int firstListedCommand = 2;
    static constexpr int lastListedCommand = 1053;
    /** Texts handed to the message box are cut to this many bytes. */
    static constexpr int maxMessageBytes = 1024;

    /** Installs (or with null removes) the scripting runtime; it must stay
        alive until it is removed. */
    void SetScriptRunner (Corvantix::ExpressionUtils::ScriptRunner* runner) noexcept { scripts.store (runner); }

    bool IsProgramInInches() override;
    double ConvertAxis (bool toMachine, int axis, double value) override;

    void LogNewLine() override;
    void LogAppend (const std::string& text, bool endLine) override;
    void LogClear() override;
    void ShowMessage (const std::string& text) override;
    void SetStatus (const std::string& text) override;

    std::vector<std::string> GetCommandNames() override;
    std::vector<std::string> GetMdiCodes() override;
    bool RunCommand (bool byMdi, const std::string& name,
                     const Corvantix::ExpressionUtils::MachineCommandArgument* argument) override;
    bool StartFile (const std::string& fileName) override;
    bool StartCode (const std::string& code) override;

    int Start() override;
    int Stop() override;
    int SetPause (bool pause) override;
    bool SetOutput (int index, bool on) override;
    void PostDeviceCommand (const std::string& device, const std::string& text) override;

    Corvantix::ExpressionUtils::ScriptRunner* GetScriptRunner() override;

private:
    bool started() const;
    bool startWithText (int id, const std::string& text);
    bool waitForCommand (const juce::String& what, const std::function<void (bool&, juce::WaitableEvent*)>& start);

    MyGlobalsCls& globals;
    CommandsCls& commands;
    std::atomic<Corvantix::ExpressionUtils::ScriptRunner*> scripts { nullptr };
};

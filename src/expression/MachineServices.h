#pragma once

#include <string>
#include <vector>

namespace Corvantix::ExpressionUtils
{
class ScriptRunner;

/** The argument a "cmd" or "mdi" call hands its command: the command
    layer's argument record in the evaluator's terms. type 0 means none; the
    fields the type does not name carry nothing. */
struct MachineCommandArgument
{
    enum Type : int { typeNone = 0, typeNumber = 1, typeIndexNumber = 2, typeIndexTwoNumbers = 3, typeText = 4 };

    int type = typeNone;
    int index = 0;        ///< axis index of types 2 and 3
    double value = 0.0;   ///< number of types 1 to 3
    double value2 = 0.0;  ///< second number of type 3
    std::string text;     ///< text of type 4 (UTF-8)
};

/** What the machine, program and script built-ins reach of the running
    system: the interpreter's units and coordinates, the log, the status line
    and the message box, the command table, program starts, the machine's
    start, stop, pause and outputs, the HID devices and the scripting runtime.

    The evaluator part knows none of these, so the command layer answers this
    interface with its in-process operations and the application installs it
    in the evaluator at start-up (Evaluator::SetMachineServices). An evaluator
    without it (a tool, a test) answers as if nothing were running: the
    conversions keep their value, the log, status and message calls do
    nothing, commands and starts give 0 and scripts NaN.

    A run that drives no machine (see PreviewRunMark) calls only the
    conversions, the log and status line, the command lists, Stop, SetPause
    and the scripting runtime.

    Every operation may be called from any evaluating thread, the message
    thread and the motion engine's included; none waits without a limit. Not
    deleted through this interface. */
class MachineServices
{
public:
    // Interpreter state
    /** The interpreter's current length unit is the inch (G20). */
    virtual bool IsProgramInInches() = 0;
    /** The interpreter's current program position (toMachine) or machine
        position (otherwise) with the component of axis (0 to 8) replaced by
        value, converted to the other coordinates; the axis component of the
        result. The other axes take part with their current values. */
    virtual double ConvertAxis (bool toMachine, int axis, double value) = 0;

    // Log, status line and message box (UTF-8 texts)
    /** Ends the log's current line unless it is empty. */
    virtual void LogNewLine() = 0;
    virtual void LogAppend (const std::string& text, bool endLine) = 0;
    virtual void LogClear() = 0;
    /** An information box; returns when the operator has closed it. */
    virtual void ShowMessage (const std::string& text) = 0;
    /** Hands the text to the status line without waiting. */
    virtual void SetStatus (const std::string& text) = 0;

    // Command table
    /** The public names of the commands that exist, in CommandID order (empty
        names included; the caller filters). */
    virtual std::vector<std::string> GetCommandNames() = 0;
    /** The MDI codes of the commands, in CommandID order (empty ones included). */
    virtual std::vector<std::string> GetMdiCodes() = 0;
    /** Runs the command of that public name (byMdi false) or MDI code on the
        message thread and waits for its end; true when it existed, was
        enabled and succeeded. argument may be null. */
    virtual bool RunCommand (bool byMdi, const std::string& name, const MachineCommandArgument* argument) = 0;
    /** Machine/Start File and Machine/Start Code with the text, waiting for
        the command's end; its success. */
    virtual bool StartFile (const std::string& fileName) = 0;
    virtual bool StartCode (const std::string& code) = 0;

    // Machine, on the calling thread
    /** Resumes a paused program or starts the loaded one: 1 when done, else 0. */
    virtual int Start() = 0;
    /** Stops motion when the engine's state allows it; 1 when asked, else 0. */
    virtual int Stop() = 0;
    /** Pauses (true) or resumes (false); 1 when asked, else 0. */
    virtual int SetPause (bool pause) = 0;
    /** Switches output index (0-based) on or off; true when queued. */
    virtual bool SetOutput (int index, bool on) = 0;
    /** Queues a command text for the HID device of that name. */
    virtual void PostDeviceCommand (const std::string& device, const std::string& text) = 0;

    /** The scripting runtime, or null when there is none (or the system is
        not running). */
    virtual ScriptRunner* GetScriptRunner() = 0;

protected:
    ~MachineServices() = default;
};
}

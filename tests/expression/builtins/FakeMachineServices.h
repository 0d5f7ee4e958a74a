/*
 * Stands in for the machine and its scripting runtime, so that built-in functions can be tested
 * without either. Each action request is stored in a public list before an answer is given, so a
 * test runs an expression and then reads what arrived and in which order. Answers come from fields
 * the test sets beforehand, or are fixed. The script runner is a separate object that the test
 * owns and links in through a pointer; without it the services report no runner.
 */
#pragma once

#include "expression/MachineServices.h"
#include "expression/ScriptRunner.h"

#include <string>
#include <vector>

namespace MachineTest
{
/** A scripting runtime that answers what the test set and keeps each request. */
struct FakeScripts final : Corvantix::ExpressionUtils::ScriptRunner
{
    bool IsAvailable() override { return available; }
    bool RunScript (const std::string& reference, bool inThread, double& value) override
    {
        /* Stored first, so a run that is set to fail is still on record. */
        runs.push_back ({ reference, inThread });
        /* The value is written even when the run reports failure, which lets a test see whether
           the caller ignores it. */
        value = result;
        return succeeds;
    }

    struct Run
    {
        std::string reference;
        bool inThread;
    };
    bool available = true, succeeds = true;
    double result = 0.0;
    std::vector<Run> runs;
};

/** Machine services that write down every request and answer what the test
    set: a program position offset of 100 per axis index (machine = program
    + 100 * (axis + 1)), a log kept as lines, and fixed command answers. */
struct FakeMachineServices final : Corvantix::ExpressionUtils::MachineServices
{
    bool IsProgramInInches() override { return inches; }
    double ConvertAxis (bool toMachine, int axis, double value) override
    {
        converted.push_back ({ toMachine, axis, value });
        /* Each axis has its own offset, so a mixed-up axis shows in the result. For axis 1 it is
           200: program 5 becomes machine 205, and the way back subtracts the same. */
        const double offset = 100.0 * (axis + 1);
        return toMachine ? value + offset : value - offset;
    }

    void LogNewLine() override
    {
        /* Opens a line only when the current one has text, so repeated calls do not pile up empty
           lines. */
        if (! log.empty() && ! log.back().empty())
            log.emplace_back();
    }
    void LogAppend (const std::string& text, bool endLine) override
    {
        /* The last entry is the line still being written, so one must exist before text is added. */
        if (log.empty())
            log.emplace_back();
        log.back() += text;
        /* Ending a line leaves an empty entry behind: appending "a" with endLine gives "a" and "".
           Tests that compare the whole log must expect it. */
        if (endLine)
            log.emplace_back();
    }
    /* Counted because an emptied log looks the same as one that was never written. */
    void LogClear() override { log.clear(); ++clears; }
    void ShowMessage (const std::string& text) override { messages.push_back (text); }
    void SetStatus (const std::string& text) override { statuses.push_back (text); }

    std::vector<std::string> GetCommandNames() override { return names; }
    std::vector<std::string> GetMdiCodes() override { return codes; }
    bool RunCommand (bool byMdi, const std::string& name,
                     const Corvantix::ExpressionUtils::MachineCommandArgument* argument) override
    {
        /* The argument is copied, since the pointer belongs to the caller. hasArgument tells a
           missing argument from a default one. */
        Command c { byMdi, name, argument != nullptr, {} };
        if (argument != nullptr)
            c.argument = *argument;
        commands.push_back (c);
        /* Only this one name is reported as run; other names are recorded too but answered with
           false. */
        return name == knownCommand;
    }
    /* Files and code share one list to keep their order, and the prefix tells them apart. */
    bool StartFile (const std::string& fileName) override { started.push_back ("file:" + fileName); return true; }
    bool StartCode (const std::string& code) override { started.push_back ("code:" + code); return true; }

    int Start() override { calls.push_back ("start"); return 1; }
    int Stop() override { calls.push_back ("stop"); return 1; }
    int SetPause (bool pause) override { calls.push_back (pause ? "pause" : "resume"); return 1; }
    bool SetOutput (int index, bool on) override
    {
        outputs.push_back ({ index, on });
        /* Indexes 0 to 31 are accepted; others are recorded as well but refused. */
        return index >= 0 && index < 32;
    }
    void PostDeviceCommand (const std::string& device, const std::string& text) override
    {
        deviceTexts.push_back (device + "|" + text);
    }
    Corvantix::ExpressionUtils::ScriptRunner* GetScriptRunner() override { return scripts; }

    struct Conversion
    {
        bool toMachine;
        int axis;
        double value;
    };
    struct Command
    {
        bool byMdi;
        std::string name;
        bool hasArgument;
        Corvantix::ExpressionUtils::MachineCommandArgument argument;
    };
    struct Output
    {
        int index;
        bool on;
    };

    bool inches = false;
    std::string knownCommand = "Machine.Start";
    std::vector<std::string> names, codes;
    /* Null until a test sets it; the runner must outlive its use here. */
    FakeScripts* scripts = nullptr;

    std::vector<Conversion> converted;
    std::vector<std::string> log, messages, statuses, started, calls, deviceTexts;
    std::vector<Command> commands;
    std::vector<Output> outputs;
    int clears = 0;
};
}

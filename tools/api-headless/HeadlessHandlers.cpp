/*
 * Puts command handlers for a run without a window into the command table. The file commands hand
 * text or a path to the global program object and wait for the load to end, so their result tells
 * whether a program is ready to run. The run controls come from a shared family, with the one
 * question that needs a window answered by a refusal. Impl owns the families and the objects they
 * work on, and registers them once all of these exist.
 */
#include "HeadlessHandlers.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandHandlerTable.h"
#include "commands/CommandsCls.h"
#include "core/AppServices.h"
#include "core/TextEncoding.h"
#include "globals/MyGlobalsCls.h"
#include "handlers/GlobalRunControlMachine.h"
#include "handlers/HandlerHost.h"
#include "handlers/RunControlCommands.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
// Limit in milliseconds for one load, so an open command holds its caller for 20 seconds at most
// in WaitForLoad.
constexpr int loadTimeoutMs = 20000;

// Missing arguments and arguments of another type both give an empty string, which openCode and
// openFile refuse.
std::string textOf (const CommandCall& call)
{
    return call.args != nullptr && call.args->type == CommandArgsStruct::typeText ? call.args->text : std::string();
}

// The wait has to come first, because success and lineCount are read as the outcome of that load.
// A load that succeeds with no lines still counts as a failure.
bool finishLoad()
{
    auto& program = MyGlobals.program;
    return program.WaitForLoad (loadTimeoutMs) && program.success && program.lineCount > 0;
}

bool openCode (const std::string& code)
{
    if (code.empty())
        return false;
    MyGlobals.program.LoadMemory (nullptr, nullptr, nullptr, true, code.data(), static_cast<int> (code.size()), L"", true);
    return finishLoad();
}

bool openFile (const std::string& path)
{
    if (path.empty())
        return false;
    MyGlobals.program.LoadFromFile (nullptr, nullptr, nullptr, true, Corvantix::Utf8ToWide (path));
    return finishLoad();
}

/** What the handlers ask of a window, answered without one: no listing, no
    settings dialog, and a message box goes to the log and standard error. */
class Shell final : public HandlerHost
{
public:
    bool GetListingMarks (ListingMarks&) override { return false; }
    juce::ModifierKeys GetModifierKeysNow() override { return {}; }
    bool OpenSettings() override { return false; }
    void ShowMessage (int, const juce::String& title, const juce::String& text) override
    {
        // Joined once so that the log and standard error show the same words: title "Open" and
        // text "failed" give "Open: failed".
        const auto line = title + ": " + text;
        Corvantix::GetAppServices().LogAddLine (line, true);
        std::fprintf (stderr, "%s\n", line.toRawUTF8());
    }
    juce::String GetClipboardText() override { return {}; }
    void SetClipboardText (const juce::String&) override {}
};

/** The run controls with no window to ask the loop count in. */
class RunControl final : public RunControlCommands
{
public:
    using RunControlCommands::RunControlCommands;

private:
    // An empty optional means no count was given. The log line tells the client why the loop did
    // not start.
    std::optional<double> askLoopCount() override
    {
        Corvantix::GetAppServices().LogAddLine ("Start Loop asks for the number of loops in a window; there is none", true);
        return std::nullopt;
    }
};

/** The thin file commands, as a family so that they leave the table with it. */
class FileCommands final : public HandlerFamily
{
public:
    using HandlerFamily::HandlerFamily;

private:
    void registerHandlers() override
    {
        set (CommandIds::fileOpenCode, [] (const CommandCall& call) { return openCode (textOf (call)); });
        set (CommandIds::fileOpenFile, [] (const CommandCall& call) { return openFile (textOf (call)); });
        set (CommandIds::fileClose, [] (const CommandCall&) {
            MyGlobals.program.Close();
            return true;
        });
        // Only ends the dispatch loop; the teardown is left to the code that follows
        // runDispatchLoop in main.
        set (CommandIds::fileExit, [] (const CommandCall&) {
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return true;
        });
    }
};
} // namespace

struct Headless::Handlers::Impl
{
    Impl (CommandsCls& commands, CommandStateSource& facts, CommandHost& host)
        : context { commands, facts, host, shell }, runControl (context, machine), files (context)
    {
        runControl.Register();
        files.Register();
    }

    // The order of these members matters: context is built from shell, and the two families from
    // context and machine. They are destroyed in reverse, so the families go before what they use.
    Shell shell;
    HandlerContext context;
    GlobalRunControlMachine machine { MyGlobals };
    RunControl runControl;
    FileCommands files;
};

Headless::Handlers::Handlers (CommandsCls& commands, CommandStateSource& facts, CommandHost& host)
    : impl (std::make_unique<Impl> (commands, facts, host))
{
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
Headless::Handlers::~Handlers() = default;

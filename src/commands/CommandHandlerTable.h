#pragma once

#include "commands/CommandID.h"
#include "commands/CommandTableRows.h"

#include <functional>
#include <mutex>
#include <vector>

class CommandsCls;
struct CommandArgsStruct;

/** One execution as a handler sees it. */
struct CommandCall
{
    CommandsCls& commands;
    CommandID id;
    /** The running number n of a family member (from 1), 0 for other commands;
        the zero-based index of outputs, user commands, recent files, generators
        and languages is number - 1. */
    int number;
    /** The argument for the commands whose row takes one, else null; the
        handler never frees it. */
    CommandArgsStruct* args;
};

/** A command's action: true when it ran or accepted the request. */
using CommandHandler = std::function<bool (const CommandCall& call)>;

/** The one table from CommandID to handler through which every execution
    dispatches. The handlers of the command groups register here when their
    subsystem starts; a command without one answers "not available".

    A family has one handler for all its ids. A safety command may also have
    an any-thread handler, which asynchronous executions run on the calling
    thread so that it never waits for the message thread.

    Handlers are registered and run on the message thread; the any-thread
    handlers are registered and looked up under a lock. */
class CommandHandlerTable
{
public:
    CommandHandlerTable();

    /** Registers (or with an empty handler removes) the handler of one id. */
    void Set (CommandID id, CommandHandler handler);
    /** Registers the handler of every id of a family. */
    void SetFamily (CommandFamily family, CommandHandler handler);
    /** The handler of id, or null. */
    const CommandHandler* Find (CommandID id) const;

    /** Registers the any-thread handler of a direct command (flagDirect in its
        row); false, and nothing registered, for other ids. */
    bool SetAnyThread (CommandID id, CommandHandler handler);
    /** A copy of the any-thread handler of id; empty when none. */
    CommandHandler FindAnyThread (CommandID id) const;

    void Clear();

private:
    std::vector<CommandHandler> handlers;
    mutable std::mutex anyThreadLock;
    std::vector<CommandHandler> anyThreadHandlers;
};

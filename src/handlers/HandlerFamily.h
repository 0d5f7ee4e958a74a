#pragma once

#include "commands/CommandHandlerTable.h"
#include "handlers/HandlerContext.h"

#include <vector>

/** A family of command handlers: the commands of one menu group or subject,
    whose handlers are member functions of the family. The family enters its
    handlers in the command table itself (registerHandlers, through set,
    setFamily and setAnyThread) and takes every one of them out again at
    Unregister or when it is destroyed, so that no handler outlives its
    family. A new family derives from this class, lists its commands in
    registerHandlers and is added to CommandHandlers.

    Register and Unregister run on the message thread. */
class HandlerFamily
{
public:
    explicit HandlerFamily (const HandlerContext& context);
    virtual ~HandlerFamily();

    HandlerFamily (const HandlerFamily&) = delete;
    HandlerFamily& operator= (const HandlerFamily&) = delete;

    /** Enters the family's handlers (again after an Unregister). */
    void Register();
    /** Removes every handler the family entered. */
    void Unregister();
    bool IsRegistered() const noexcept { return registered; }

protected:
    /** The family's list of commands: one set, setFamily or setAnyThread call each. */
    virtual void registerHandlers() = 0;

    /** The handler of one command: a member function of the family. */
    template <typename Family>
    void set (CommandID id, bool (Family::*handler) (const CommandCall&))
    {
        set (id, [family = static_cast<Family*> (this), handler] (const CommandCall& call) { return (family->*handler) (call); });
    }
    void set (CommandID id, CommandHandler handler);
    /** The handler of every command of a numbered family. */
    template <typename Family>
    void setFamily (CommandFamily family, bool (Family::*handler) (const CommandCall&))
    {
        setFamily (family, [self = static_cast<Family*> (this), handler] (const CommandCall& call) { return (self->*handler) (call); });
    }
    void setFamily (CommandFamily family, CommandHandler handler);
    /** The any-thread handler of a direct command (Emergency Stop): what an
        asynchronous execution runs on the calling thread. It must be safe on
        any thread and never wait for the message thread or a lock that
        another thread may hold for long. */
    template <typename Family>
    void setAnyThread (CommandID id, bool (Family::*handler) (const CommandCall&))
    {
        setAnyThread (id, [family = static_cast<Family*> (this), handler] (const CommandCall& call) { return (family->*handler) (call); });
    }
    void setAnyThread (CommandID id, CommandHandler handler);

    HandlerContext context;

private:
    CommandHandlerTable& table();

    std::vector<CommandID> ids;
    std::vector<CommandFamily> families;
    std::vector<CommandID> anyThreadIds;
    bool registered = false;
};

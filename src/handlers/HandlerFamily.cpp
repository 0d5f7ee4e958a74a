/*
 * Enters a family's handlers in the shared command table and remembers their ids, so that these
 * entries can be emptied again. Register calls the derived class's registerHandlers, whose calls
 * fill three lists; Unregister walks the lists and clears them, after which Register may run
 * again.
 */
#include "handlers/HandlerFamily.h"

#include "commands/CommandsCls.h"


HandlerFamily::HandlerFamily (const HandlerContext& c) : context (c) {}

HandlerFamily::~HandlerFamily()
{
    Unregister();
}

CommandHandlerTable& HandlerFamily::table() { return context.commands.GetHandlers(); }

void HandlerFamily::Register()
{
    // A second run would put the same ids in the lists twice.
    if (registered)
        return;
    registered = true;
    registerHandlers();
}

void HandlerFamily::Unregister()
{
    if (! registered)
        return;
    for (const auto id : ids)
        table().Set (id, nullptr);
    for (const auto family : families)
        table().SetFamily (family, nullptr);
    for (const auto id : anyThreadIds)
        table().SetAnyThread (id, nullptr);
    ids.clear();
    families.clear();
    anyThreadIds.clear();
    registered = false;
}

void HandlerFamily::set (CommandID id, CommandHandler handler)
{
    table().Set (id, std::move (handler));
    ids.push_back (id);
}

void HandlerFamily::setFamily (CommandFamily family, CommandHandler handler)
{
    table().SetFamily (family, std::move (handler));
    families.push_back (family);
}

void HandlerFamily::setAnyThread (CommandID id, CommandHandler handler)
{
    // Only a direct command of the table may have one; anything else is a slip of the family's list.
    const bool taken = table().SetAnyThread (id, std::move (handler));
    // A refused id stays out of the list, so Unregister does not touch an entry this family never
    // made.
    jassert (taken);
    if (taken)
        anyThreadIds.push_back (id);
}

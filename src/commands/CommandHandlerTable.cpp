/*
 * Keeps two handler vectors with one slot per command id, so a lookup is a bounds check and an
 * index. The ordinary handlers are touched without a lock, which holds only while one thread uses
 * them; the any-thread ones are reached under anyThreadLock.
 */
#include "commands/CommandHandlerTable.h"

namespace
{
bool isSlot (CommandID id) noexcept
{
    return id >= 0 && id < CommandTable::slotCount;
}
}

CommandHandlerTable::CommandHandlerTable()
    : handlers ((size_t) CommandTable::slotCount),
      anyThreadHandlers ((size_t) CommandTable::slotCount)
{
}

void CommandHandlerTable::Set (CommandID id, CommandHandler handler)
{
    if (isSlot (id))
        handlers[(size_t) id] = std::move (handler);
}

void CommandHandlerTable::SetFamily (CommandFamily family, CommandHandler handler)
{
    // Rows that belong to no family carry this value too, so a single call would overwrite the
    // handlers of all of them.
    if (family == CommandFamily::none)
        return;
    for (CommandID id = 0; id < CommandTable::slotCount; ++id)
        if (CommandTable::GetRow (id).family == family)
            handlers[(size_t) id] = handler;
}

const CommandHandler* CommandHandlerTable::Find (CommandID id) const
{
    if (! isSlot (id) || ! handlers[(size_t) id])
        return nullptr;
    // Points into the vector, which keeps its size after construction; a later Set or Clear
    // changes the function behind the pointer.
    return &handlers[(size_t) id];
}

bool CommandHandlerTable::SetAnyThread (CommandID id, CommandHandler handler)
{
    if (! isSlot (id) || (CommandTable::GetRow (id).flags & CommandTable::flagDirect) == 0)
        return false;
    const std::lock_guard<std::mutex> guard (anyThreadLock);
    anyThreadHandlers[(size_t) id] = std::move (handler);
    return true;
}

CommandHandler CommandHandlerTable::FindAnyThread (CommandID id) const
{
    if (! isSlot (id))
        return {};
    // The copy is made under the lock, so the caller can run it after the lock is gone.
    const std::lock_guard<std::mutex> guard (anyThreadLock);
    return anyThreadHandlers[(size_t) id];
}

void CommandHandlerTable::Clear()
{
    for (auto& h : handlers)
        h = nullptr;
    const std::lock_guard<std::mutex> guard (anyThreadLock);
    for (auto& h : anyThreadHandlers)
        h = nullptr;
}

#include "motion/OfflineRingCls.h"

#include <algorithm>

OfflineRingCls::OfflineRingCls (int capacity)
    : slots (static_cast<size_t> (std::max (4, capacity))),
      occupied (slots.size(), 0)
{
}

bool OfflineRingCls::Push (const MotionCmd::Data& record)
{
    if (GetFreeCount() <= 0 || occupied[static_cast<size_t> (write)] != 0)
        return false;
    slots[static_cast<size_t> (write)] = record;
    slots[static_cast<size_t> (write)].slot = write;
    occupied[static_cast<size_t> (write)] = 1;
    write = Wrap (write + 1);
    return true;
}

MotionCmd::Data* OfflineRingCls::Read() noexcept
{
    if (GetUnreadCount() <= 0)
        return nullptr;
    MotionCmd::Data* r = GetItem (read);
    read = Wrap (read + 1);
    return r;
}

MotionCmd::Data* OfflineRingCls::GetItem (int index) const noexcept
{
    if (index < 0 || index >= GetCapacity() || occupied[static_cast<size_t> (index)] == 0)
        return nullptr;
    return &slots[static_cast<size_t> (index)];
}

void OfflineRingCls::freeSlot (int index) noexcept
{
    slots[static_cast<size_t> (index)].ClearSubRecords();
    occupied[static_cast<size_t> (index)] = 0;
}

void OfflineRingCls::ReleaseUpTo (int index) noexcept
{
    // An index behind the release index (in ring order beyond the read index) asks
    // for nothing: it must not free the whole ring by going round.
    index = Wrap (index);
    if (Wrap (index - release) > Wrap (read - release))
        return;
    while (release != read && release != index)
    {
        freeSlot (release);
        release = Wrap (release + 1);
    }
}

void OfflineRingCls::DropUnread() noexcept
{
    // Newest first, while something unread is left and a read record is still held.
    while (write != read && release != read)
    {
        write = Wrap (write - 1);
        freeSlot (write);
    }
}

void OfflineRingCls::Clear() noexcept
{
    for (int i = 0; i < GetCapacity(); ++i)
        if (occupied[static_cast<size_t> (i)] != 0)
            freeSlot (i);
    write = read = release = 0;
}

#pragma once

#include "motioncmd/MotionCmd.h"

/** What the trajectory planner needs of the motion command ring: reading the
    records in order, looking at any slot it still holds, moving the read index
    back after an abort, dropping what was read ahead, and releasing the oldest
    read record when the ring runs full. The names and meanings are those of the
    engine's command ring; the engine hands the planner an adapter over its ring,
    and tests and offline runs hand it a ring of their own.

    Slots are 0 to capacity - 1 and wrap. A slot holds a record from the moment it
    is pushed until it is released; the planner only ever reads slots between the
    release index and the read index. Called on the engine thread only. */
class PlannerRing
{
public:
    virtual ~PlannerRing() = default;

    /** Number of slots N (0 when the ring has none). */
    virtual int GetCapacity() const noexcept = 0;
    /** Records pushed but not yet read. */
    virtual int GetUnreadCount() const noexcept = 0;
    /** Slots that can still take a record (one slot always stays empty). */
    virtual int GetFreeCount() const noexcept = 0;
    /** The record at the read index, which then advances; null when nothing is unread.
        The ring keeps ownership. */
    virtual MotionCmd::Data* Read() noexcept = 0;
    /** The record in a slot; null for an empty slot or an index outside 0 .. N-1. */
    virtual MotionCmd::Data* GetItem (int index) const noexcept = 0;
    virtual int GetReadIndex() const noexcept = 0;
    virtual void SetReadIndex (int index) noexcept = 0;
    virtual int GetReleaseIndex() const noexcept = 0;
    /** Frees the oldest record when it has already been read. */
    virtual void ReleaseOne() noexcept = 0;
    /** Deletes the unread records, newest first, while a read record is still held. */
    virtual void DropUnread() noexcept = 0;

    /** Held while the planner rewrites records already in the ring (their end
        points, when it clips, blends or shifts them), so that another thread
        copying a record's end under the ring's lock never sees half a rewrite.
        Re-entrant. */
    virtual void LockRecords() noexcept {}
    virtual void UnlockRecords() noexcept {}

    /** LockRecords for a scope. */
    struct ScopedRecordLock
    {
        explicit ScopedRecordLock (PlannerRing& r) noexcept : ring (r) { ring.LockRecords(); }
        ~ScopedRecordLock() { ring.UnlockRecords(); }
        ScopedRecordLock (const ScopedRecordLock&) = delete;
        ScopedRecordLock& operator= (const ScopedRecordLock&) = delete;
        PlannerRing& ring;
    };

    /** (index + N) modulo N, for any index; 0 for a ring without slots. */
    int Wrap (int index) const noexcept
    {
        const int n = GetCapacity();
        if (n <= 0)
            return 0;
        const int r = index % n;
        return r < 0 ? r + n : r;
    }
};

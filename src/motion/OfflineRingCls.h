#pragma once

#include "motion/MotionCmd.h"
#include "motion/PlannerRing.h"

#include <cstdint>
#include <vector>

/** A bounded ring of motion records for planner runs outside the motion engine:
    tests, benchmarks and the G-code simulator's planning mode. It keeps the
    engine ring's indices and counts (write, read, release; one slot always
    empty) so that the planner sees the same slot arithmetic, but it has no lock
    and no waiting, because one thread pushes, plans and releases.

    The slots are allocated once; pushing copies a record into a slot, so a run
    allocates nothing per record unless the planner adds sub-records. */
class OfflineRingCls : public PlannerRing
{
public:
    /** capacity slots (at least 4). */
    explicit OfflineRingCls (int capacity);

    /** Copies the record into the next slot (its slot field set); false when only
        the one empty slot is left. */
    bool Push (const MotionCmd::Data& record);
    /** Frees read records from the release index up to, but not including, index
        (and never an unread one). */
    void ReleaseUpTo (int index) noexcept;
    /** Frees every record and resets the indices. */
    void Clear() noexcept;

    int GetCapacity() const noexcept override { return static_cast<int> (slots.size()); }
    int GetUnreadCount() const noexcept override { return Wrap (write - read); }
    int GetFreeCount() const noexcept override { return Wrap (release - write - 1); }
    int GetUsedCount() const noexcept { return Wrap (write - release); }
    MotionCmd::Data* Read() noexcept override;
    MotionCmd::Data* GetItem (int index) const noexcept override;
    int GetReadIndex() const noexcept override { return read; }
    void SetReadIndex (int index) noexcept override { read = Wrap (index); }
    int GetReleaseIndex() const noexcept override { return release; }
    int GetWriteIndex() const noexcept { return write; }
    void ReleaseOne() noexcept override { ReleaseUpTo (release + 1); }
    void DropUnread() noexcept override;

private:
    void freeSlot (int index) noexcept;

    mutable std::vector<MotionCmd::Data> slots;
    std::vector<uint8_t> occupied;
    int write = 0, read = 0, release = 0;
};

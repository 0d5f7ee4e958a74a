#pragma once

#include "motion/MotionCmdRing.h"
#include "motion/PlannerRing.h"

/** The planner's view of the engine's command ring: every operation forwards to
    the MotionCmdRing, and the record lock is the ring's own lock, under which
    the state refresh copies the end point of the record being executed. */
class PlannerRingAdapter : public PlannerRing
{
public:
    explicit PlannerRingAdapter (MotionCmdRing& ringToUse) noexcept : ring (ringToUse) {}

    int GetCapacity() const noexcept override { return ring.GetCapacity(); }
    int GetUnreadCount() const noexcept override { return ring.GetUnreadCount(); }
    int GetFreeCount() const noexcept override { return ring.GetFreeCount(); }
    MotionCmd::Data* Read() noexcept override { return ring.Read(); }
    MotionCmd::Data* GetItem (int index) const noexcept override { return ring.GetItem (index); }
    int GetReadIndex() const noexcept override { return ring.GetReadIndex(); }
    void SetReadIndex (int index) noexcept override { ring.SetReadIndex (index); }
    int GetReleaseIndex() const noexcept override { return ring.GetReleaseIndex(); }
    void ReleaseOne() noexcept override { ring.ReleaseOne(); }
    void DropUnread() noexcept override { ring.DropUnread(); }
    void LockRecords() noexcept override { ring.GetLock().enter(); }
    void UnlockRecords() noexcept override { ring.GetLock().exit(); }

private:
    MotionCmdRing& ring;
};

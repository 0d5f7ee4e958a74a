#pragma once

#include "core/Position.h"
#include "motioncmd/MotionCmd.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

/** The bounded queue of motion records between the interpreter side of the
    motion engine and the trajectory planner.

    The engine pushes copies of records; the planner reads them in order, keeps
    the ones it has read while it plans across them, and releases them once they
    are executed. The ring owns every record stored in it. Three indices run
    round the N slots: write (next slot to fill), read (next slot the planner
    reads) and release (oldest record read but not yet released), in ring order
    release <= read <= write. One slot always stays empty, so the ring holds at
    most N - 1 records.

    Threads. Pushing is done by one producer thread and reading by one consumer
    thread; in the system both are the engine thread, and the planner's tests
    may use two. Push and Read take no lock: each slot is an atomic pointer and
    each index an atomic, published after the slot it covers. Releasing and
    dropping delete records and take the ring's lock, because the state refresh
    of the user interface releases records too. Any thread may read the counts.
    Only the consumer dereferences the records it has read; every other thread
    reaches a record only through GetItemEnd, which copies under the lock, so
    it never touches a record while another thread frees it. A stage that
    rewrites the end position of a record already stored does so under the
    lock (GetLock) for the same reason.

    Release rule. Records before the one the controller executes are done with:
    the refresh frees them (ReleaseBefore, by sequence number, so that a slot
    seen before the ring wrapped or before the planner released past it frees
    nothing it should not). The planner therefore keeps no pointer to a record
    behind the one being executed, and the ring must hold more records than the
    controller can lag behind the planner. */
class MotionCmdRing
{
public:
    static constexpr int32_t minCapacity = 32;
    static constexpr int32_t maxCapacity = 1048576;
    /** The engine refuses a record while this many slots or fewer are free. */
    static constexpr int32_t reservedSlots = 3;

    MotionCmdRing() = default;
    ~MotionCmdRing();

    MotionCmdRing (const MotionCmdRing&) = delete;
    MotionCmdRing& operator= (const MotionCmdRing&) = delete;

    /** Makes the slots (clearing what was there): the request clamped to 32 to
        1,048,576; when memory runs out the capacity is halved and tried again
        down to 16 slots, below which the ring is left without slots. Before
        the producer and consumer start. */
    void Init (int32_t requested);
    /** Deletes every record, frees the slots and sets the indices to 0; the
        ring has no slots afterwards. Producer and consumer must be idle. */
    void Clear();

    //==============================================================================
    // Producer

    /** Stores a copy of the record (the caller keeps its own) in the slot at
        write, with slot set to that index, and advances write. Stores nothing
        without slots; stores nothing and logs "WARNING!!! --- WRITE BUFFER
        FAILURE ---" when the ring is full or the slot still holds a record.
        True when stored. */
    bool Push (const MotionCmd::Data& record);
    /** The engine's sink rule: refuses (false, nothing stored) while three or
        fewer slots are free, so that the interpreter offers the record again. */
    bool TryPush (const MotionCmd::Data& record);

    /** Blocks until at least count slots are free, polling every millisecond:
        true at once for a count below 1, false for a count of N or more, after
        the give-up limit or when the calling thread is asked to exit. After the
        log limit the log gets "WAITING FOR BUFFER" once. */
    bool WaitForFreeSlots (int32_t count);
    /** The two limits of WaitForFreeSlots in ms (15,000 and 600,000 unless a
        test shortens them). */
    void SetWaitLimits (int32_t logAfterMs, int32_t giveUpAfterMs) noexcept;

    //==============================================================================
    // Consumer

    /** The record at read, and read advanced; null without slots or when
        nothing is unread. The ring keeps the record. */
    MotionCmd::Data* Read() noexcept;
    /** The record at read without advancing; null when nothing is unread. */
    MotionCmd::Data* PeekRead() const noexcept;
    /** The record in a slot, null outside 0 .. N-1 or without slots. For the
        consumer, on records it has read. */
    MotionCmd::Data* GetItem (int32_t index) const noexcept;
    /** Moves read (wrapped); the index must lie between release and write. */
    void SetReadIndex (int32_t index) noexcept;
    /** Deletes unread records from the newest backwards while any are unread and
        at least one read record is still held, moving write back. Only where
        the producer and the consumer are one thread (the engine). */
    void DropUnread();

    //==============================================================================
    // Any thread

    /** Deletes read records from release forward, stopping before release
        reaches read or index. An index that does not lie between release and
        read (a slot already released, or filled again since) frees nothing. */
    void ReleaseUpTo (int32_t index);
    /** Frees the oldest record when it has been read. */
    void ReleaseOne() { ReleaseUpTo (release.load() + 1); }

    /** Copies the end position of the read record in a slot, under the lock;
        false when the slot is out of range, empty or holds an unread record. */
    bool GetItemEnd (int32_t index, POSITION& end) const;
    /** The same, with the record's sequence number: its place in the stream of
        records ever pushed (0 for the first), which unlike the slot stays
        unambiguous when the ring wraps. */
    bool GetItemEnd (int32_t index, POSITION& end, uint64_t& sequence) const;
    /** The state refresh's release: frees read records older than the given
        sequence number, oldest first, never an unread one. A sequence already
        released past frees nothing. */
    void ReleaseBefore (uint64_t sequence);

    int32_t GetCapacity() const noexcept { return capacity.load(); }
    int32_t GetWriteIndex() const noexcept { return write.load(); }
    int32_t GetReadIndex() const noexcept { return read.load(); }
    int32_t GetReleaseIndex() const noexcept { return release.load(); }
    /** Records held (read or not). */
    int32_t GetUsedCount() const noexcept;
    int32_t GetUnreadCount() const noexcept;
    int32_t GetFreeCount() const noexcept;
    /** Three or fewer free slots: the engine refuses records, and the planner
        releases its oldest read record on each of its steps. */
    bool IsNearlyFull() const noexcept { return GetFreeCount() <= reservedSlots; }
    /** (index + N) modulo N for any index; 0 without slots. */
    int32_t Wrap (int32_t index) const noexcept;

    juce::CriticalSection& GetLock() const noexcept { return lock; }

private:
    void clearLocked();

    mutable juce::CriticalSection lock;
    std::atomic<int32_t> capacity { 0 };
    std::unique_ptr<std::atomic<MotionCmd::Data*>[]> items;
    std::atomic<int32_t> write { 0 };
    std::atomic<int32_t> read { 0 };
    std::atomic<int32_t> release { 0 };
    uint64_t releasedTotal = 0;     ///< records ever released; guarded by lock

    int32_t waitLogAfterMs = 15000;
    int32_t waitGiveUpAfterMs = 600000;
};

/*
 * Keeps motion records in a fixed ring of owned pointers, with three indices that follow each
 * other round: write, read and release. Push stores a copy at write, Read hands out the record at
 * read but leaves it in its slot, and the release methods delete records that have been read, so a
 * planner can still look back at them until then. The lock covers clearing, dropping, releasing
 * and GetItemEnd, while Push and Read work on the atomics alone. releasedTotal gives records a
 * running number that stays unique when slots are reused.
 */
#include "motion/MotionCmdRing.h"

#include "core/AppServices.h"


#include <new>

MotionCmdRing::~MotionCmdRing()
{
    Clear();
}

void MotionCmdRing::Init (int32_t requested)
{
    const juce::ScopedLock sl (lock);
    clearLocked();

    // The size is clamped first, then halved after each failed allocation. If no size works,
    // capacity stays 0 and the other methods treat the ring as absent.
    int32_t n = juce::jlimit (minCapacity, maxCapacity, requested);
    for (;;)
    {
        // Value-initialised: every slot starts empty.
        items.reset (new (std::nothrow) std::atomic<MotionCmd::Data*>[(size_t) n]());
        if (items != nullptr)
        {
            capacity.store (n);
            return;
        }
        if (n < minCapacity)
            return;
        n /= 2;
    }
}

void MotionCmdRing::Clear()
{
    const juce::ScopedLock sl (lock);
    clearLocked();
}

void MotionCmdRing::clearLocked()
{
    // The caller must hold the lock. Every slot is emptied, unread records included, and capacity
    // drops to 0 before the array goes, since 0 is what the other methods test for.
    const int32_t n = capacity.load();
    for (int32_t i = 0; i < n; ++i)
        delete items[(size_t) i].exchange (nullptr);
    capacity.store (0);
    items.reset();
    write.store (0);
    read.store (0);
    release.store (0);
    releasedTotal = 0;
}

//==============================================================================

int32_t MotionCmdRing::Wrap (int32_t index) const noexcept
{
    const int32_t n = capacity.load();
    if (n <= 0)
        return 0;
    // The C++ remainder keeps the sign of the index, so with 8 slots -1 gives -1, which is moved
    // up to 7.
    const int32_t r = index % n;
    return r < 0 ? r + n : r;
}

int32_t MotionCmdRing::GetUsedCount() const noexcept
{
    // This counts unread records and those read but not yet released. With 8 slots, release 6 and
    // write 2, the result is 4, and GetFreeCount gives 3.
    return Wrap (write.load() - release.load());
}

int32_t MotionCmdRing::GetUnreadCount() const noexcept
{
    return Wrap (write.load() - read.load());
}

int32_t MotionCmdRing::GetFreeCount() const noexcept
{
    if (capacity.load() <= 0)
        return 0;
    return Wrap (release.load() - write.load() - 1);
}

//==============================================================================
// Producer

bool MotionCmdRing::Push (const MotionCmd::Data& record)
{
    const int32_t n = capacity.load();
    if (n <= 0)
        return false;

    // The last empty slot stays empty: filling it would make write meet
    // release, and a full ring would then read as an empty one.
    const int32_t w = write.load();
    if (GetFreeCount() < 1 || items[(size_t) w].load() != nullptr)
    {
        Corvantix::GetAppServices().LogAddLine ("|!|bWARNING!!! --- WRITE BUFFER FAILURE ---", true);
        return false;
    }

    auto* copy = new MotionCmd::Data (record);
    copy->slot = w;
    // The pointer is stored before write moves on, because the reader takes any slot short of
    // write as filled.
    items[(size_t) w].store (copy);
    write.store (Wrap (w + 1));
    return true;
}

bool MotionCmdRing::TryPush (const MotionCmd::Data& record)
{
    // A nearly full ring is refused here, without the warning Push would log.
    if (IsNearlyFull())
        return false;
    return Push (record);
}

void MotionCmdRing::SetWaitLimits (int32_t logAfterMs, int32_t giveUpAfterMs) noexcept
{
    waitLogAfterMs = logAfterMs;
    waitGiveUpAfterMs = giveUpAfterMs;
}

bool MotionCmdRing::WaitForFreeSlots (int32_t count)
{
    if (count < 1)
        return true;
    // One slot always stays empty, so a count equal to the capacity could never be met and waiting
    // would be pointless.
    if (count >= capacity.load())
        return false;

    const uint32_t start = juce::Time::getMillisecondCounter();
    bool logged = false;
    while (GetFreeCount() < count)
    {
        if (juce::Thread::currentThreadShouldExit())
            return false;
        // Unsigned subtraction stays right when the millisecond counter rolls over: from
        // 0xFFFFFFF0 to 0x10 gives 32.
        const uint32_t waited = juce::Time::getMillisecondCounter() - start;
        if (waited > (uint32_t) waitGiveUpAfterMs)
            return false;
        if (! logged && waited > (uint32_t) waitLogAfterMs)
        {
            Corvantix::GetAppServices().LogAddLine ("|!|bWAITING FOR BUFFER", true);
            logged = true;
        }
        juce::Thread::sleep (1);
    }
    return true;
}

//==============================================================================
// Consumer

MotionCmd::Data* MotionCmdRing::Read() noexcept
{
    if (capacity.load() <= 0)
        return nullptr;
    const int32_t r = read.load();
    if (r == write.load())
        return nullptr;
    auto* record = items[(size_t) r].load();
    // The ring still owns the record, so the returned pointer is valid only until the record is
    // released or the ring is cleared.
    read.store (Wrap (r + 1));
    return record;
}

MotionCmd::Data* MotionCmdRing::PeekRead() const noexcept
{
    if (capacity.load() <= 0)
        return nullptr;
    const int32_t r = read.load();
    return r != write.load() ? items[(size_t) r].load() : nullptr;
}

MotionCmd::Data* MotionCmdRing::GetItem (int32_t index) const noexcept
{
    if (index < 0 || index >= capacity.load())
        return nullptr;
    return items[(size_t) index].load();
}

void MotionCmdRing::SetReadIndex (int32_t index) noexcept
{
    // Moving read back makes records unread again, which works only as far back as release;
    // records before that are already deleted.
    const int32_t r = Wrap (index);
    jassert (Wrap (r - release.load()) <= GetUsedCount());
    read.store (r);
}

void MotionCmdRing::DropUnread()
{
    const juce::ScopedLock sl (lock);
    if (capacity.load() <= 0)
        return;
    while (write.load() != read.load() && release.load() != read.load())
    {
        // Records go from the newest backwards, so write retreats towards read and the records
        // already read are untouched.
        const int32_t w = Wrap (write.load() - 1);
        delete items[(size_t) w].exchange (nullptr);
        write.store (w);
    }
}

//==============================================================================
// Any thread

void MotionCmdRing::ReleaseUpTo (int32_t index)
{
    const juce::ScopedLock sl (lock);
    if (capacity.load() <= 0)
        return;
    // The index must lie within the read records. An index the planner has
    // already released past (or one whose slot has since been filled again)
    // would otherwise let release run all the way to read, freeing records
    // the planner still plans across.
    const int32_t first = release.load();
    const int32_t stopAt = Wrap (index);
    if (Wrap (stopAt - first) > Wrap (read.load() - first))
        return;
    // The record at index itself is kept. With 8 slots, release 6 and read 2, index 1 frees 6, 7
    // and 0, while index 4 lies 6 past release, beyond the 4 read records, and is ignored.
    for (int32_t r = first; r != read.load() && r != stopAt; r = release.load())
    {
        delete items[(size_t) r].exchange (nullptr);
        release.store (Wrap (r + 1));
        ++releasedTotal;
    }
}

void MotionCmdRing::ReleaseBefore (uint64_t sequence)
{
    const juce::ScopedLock sl (lock);
    if (capacity.load() <= 0)
        return;
    // A record's sequence is the number of records released before it, so the named record stays.
    // With releasedTotal 100, sequence 103 frees three records, and a sequence of 100 or less
    // frees none.
    for (int32_t r = release.load(); r != read.load() && releasedTotal < sequence; r = release.load())
    {
        delete items[(size_t) r].exchange (nullptr);
        release.store (Wrap (r + 1));
        ++releasedTotal;
    }
}

bool MotionCmdRing::GetItemEnd (int32_t index, POSITION& end) const
{
    uint64_t sequence = 0;
    return GetItemEnd (index, end, sequence);
}

bool MotionCmdRing::GetItemEnd (int32_t index, POSITION& end, uint64_t& sequence) const
{
    const juce::ScopedLock sl (lock);
    if (index < 0 || index >= capacity.load())
        return false;

    // Only a read record can be the one the controller executes: a slot outside
    // the read records is empty, or was filled again after the ring wrapped and
    // holds a later record whose end would be wrong.
    const int32_t first = release.load();
    const int32_t distance = Wrap (index - first);
    if (distance >= Wrap (read.load() - first))
        return false;
    const auto* record = items[(size_t) index].load();
    if (record == nullptr)
        return false;
    end = POSITION (record->GetEnd());
    // With 8 slots, release 6, index 0 and releasedTotal 100, the distance is 2 and the sequence
    // 102, which can later be passed to ReleaseBefore. On failure both outputs are left unchanged.
    sequence = releasedTotal + (uint64_t) distance;
    return true;
}

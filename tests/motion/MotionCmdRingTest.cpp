#include "motion/MotionCmdRing.h"

#include "support/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{

MotionCmd::Data MoveRecord (int32_t line)
{
    MotionCmd::Data r;
    r.type = MotionCmd::typeMoveLine;
    r.line = line;
    r.move.end.values[0] = line;
    r.move.end.values[8] = -line;
    return r;
}

bool LogContains (const CorvantixTest::RecordingAppServices& log, const juce::String& text)
{
    return log.GetLines().contains (text);
}

int CountLogLines (const CorvantixTest::RecordingAppServices& log, const juce::String& text)
{
    int count = 0;
    for (const auto& line : log.GetLines())
        count += line == text ? 1 : 0;
    return count;
}

/** Fills a ring with records whose lines count up from first. */
void PushLines (MotionCmdRing& ring, int32_t first, int count)
{
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE (ring.Push (MoveRecord (first + i)));
}

} // namespace

TEST (MotionCmdRing, CapacityIsClampedAndEveryThingIsEmptyAtFirst)
{
    const struct { int32_t requested, capacity; } cases[] = {
        { -5, 32 }, { 0, 32 }, { 10, 32 }, { 32, 32 }, { 100, 100 }, { 32768, 32768 },
        { 1048576, 1048576 }, { 5000000, 1048576 },
    };
    for (const auto& c : cases)
    {
        MotionCmdRing ring;
        ring.Init (c.requested);
        EXPECT_EQ (ring.GetCapacity(), c.capacity) << c.requested;
        EXPECT_EQ (ring.GetUsedCount(), 0);
        EXPECT_EQ (ring.GetUnreadCount(), 0);
        EXPECT_EQ (ring.GetFreeCount(), c.capacity - 1);
        EXPECT_EQ (ring.GetItem (0), nullptr);
        EXPECT_EQ (ring.GetItem (c.capacity - 1), nullptr);
    }

    // Without slots nothing is stored and nothing is read.
    MotionCmdRing none;
    EXPECT_EQ (none.GetCapacity(), 0);
    EXPECT_FALSE (none.Push (MoveRecord (1)));
    EXPECT_EQ (none.Read(), nullptr);
    EXPECT_EQ (none.GetFreeCount(), 0);
    EXPECT_EQ (none.Wrap (7), 0);
    none.ReleaseUpTo (3);
    none.DropUnread();
    EXPECT_FALSE (none.WaitForFreeSlots (1));
}

TEST (MotionCmdRing, PushCopiesTheRecordAndNumbersItsSlot)
{
    MotionCmdRing ring;
    ring.Init (32);

    MotionCmd::Data mine = MoveRecord (7);
    mine.AddSubRecord()->line = 99;
    ASSERT_TRUE (ring.Push (mine));
    mine.line = 8;                                  // the caller's copy is its own
    mine.ClearSubRecords();

    MotionCmd::Data* stored = ring.GetItem (0);
    ASSERT_NE (stored, nullptr);
    EXPECT_NE (stored, &mine);
    EXPECT_EQ (stored->line, 7);
    EXPECT_EQ (stored->slot, 0);
    ASSERT_EQ (stored->GetSubRecordCount(), 1);
    EXPECT_EQ (stored->GetSubRecord (0)->line, 99);
    EXPECT_EQ (mine.slot, -1);

    ASSERT_TRUE (ring.Push (mine));
    EXPECT_EQ (ring.GetItem (1)->slot, 1);
    EXPECT_EQ (ring.GetUsedCount(), 2);
    EXPECT_EQ (ring.GetUnreadCount(), 2);
    EXPECT_EQ (ring.GetFreeCount(), 29);
    EXPECT_EQ (ring.GetItem (-1), nullptr);
    EXPECT_EQ (ring.GetItem (32), nullptr);

    // The refresh sees only read records.
    POSITION end;
    EXPECT_FALSE (ring.GetItemEnd (0, end));        // not read yet
    ring.Read();
    ASSERT_TRUE (ring.GetItemEnd (0, end));
    EXPECT_EQ (end[0], 7.0);
    EXPECT_EQ (end[8], -7.0);
    EXPECT_FALSE (ring.GetItemEnd (1, end));
    EXPECT_FALSE (ring.GetItemEnd (2, end));        // empty slot
    EXPECT_FALSE (ring.GetItemEnd (32, end));
}

// The state refresh releases by sequence number: a slot it saw before the
// planner released past it, or before the ring wrapped and filled the slot
// again, must not let it free records the planner still holds.
TEST (MotionCmdRing, TheRefreshReleasesBySequenceAcrossTheWrap)
{
    MotionCmdRing ring;
    ring.Init (32);
    PushLines (ring, 0, 20);
    for (int i = 0; i < 20; ++i)
        ring.Read();

    POSITION end;
    uint64_t seq = 0;
    ASSERT_TRUE (ring.GetItemEnd (5, end, seq));
    EXPECT_EQ (seq, 5u);

    // The planner releases past slot 5 on its own, then records wrap round
    // and slot 5 is filled (and read) again by the record of line 37.
    for (int i = 0; i < 10; ++i)
        ring.ReleaseOne();
    PushLines (ring, 20, 20);
    for (int i = 0; i < 18; ++i)
        ring.Read();
    ASSERT_EQ (ring.GetItem (5)->line, 37);

    // By slot, the stale 5 now names a newer record; by sequence nothing older
    // than line 5 is left, so nothing is freed.
    ring.ReleaseBefore (seq);
    EXPECT_EQ (ring.GetReleaseIndex(), 10);

    uint64_t newer = 0;
    ASSERT_TRUE (ring.GetItemEnd (5, end, newer));
    EXPECT_EQ (end[0], 37.0);
    EXPECT_EQ (newer, 37u);
    ring.ReleaseBefore (newer);                     // lines 10 to 36 are done
    EXPECT_EQ (ring.GetReleaseIndex(), 5);
    EXPECT_EQ (ring.GetItem (5)->line, 37);
    ring.ReleaseBefore (1000);                      // never an unread record
    EXPECT_EQ (ring.GetReleaseIndex(), ring.GetReadIndex());
    EXPECT_EQ (ring.GetUnreadCount(), 2);
}

TEST (MotionCmdRing, ReadReleaseAndDropKeepTheirOrder)
{
    MotionCmdRing ring;
    ring.Init (32);

    EXPECT_EQ (ring.Read(), nullptr);               // empty: read stays
    EXPECT_EQ (ring.GetReadIndex(), 0);

    PushLines (ring, 0, 10);
    for (int i = 0; i < 4; ++i)
    {
        auto* r = ring.Read();
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->line, i);
    }
    EXPECT_EQ (ring.PeekRead()->line, 4);
    EXPECT_EQ (ring.GetUnreadCount(), 6);
    EXPECT_EQ (ring.GetUsedCount(), 10);

    // Releasing frees read records only, oldest first.
    ring.ReleaseOne();
    EXPECT_EQ (ring.GetReleaseIndex(), 1);
    EXPECT_EQ (ring.GetItem (0), nullptr);
    ring.ReleaseUpTo (ring.GetReadIndex() + 3);     // an unread slot: nothing
    EXPECT_EQ (ring.GetReleaseIndex(), 1);
    ring.ReleaseUpTo (ring.GetWriteIndex() + 5);    // an empty slot: nothing
    EXPECT_EQ (ring.GetReleaseIndex(), 1);
    ring.ReleaseUpTo (0);                           // already released: nothing
    EXPECT_EQ (ring.GetReleaseIndex(), 1);
    ring.ReleaseUpTo (3);
    EXPECT_EQ (ring.GetReleaseIndex(), 3);
    ring.ReleaseUpTo (ring.GetReadIndex());         // every read record, no unread one
    EXPECT_EQ (ring.GetReleaseIndex(), 4);
    EXPECT_NE (ring.GetItem (4), nullptr);
    ring.ReleaseOne();                              // nothing read is left
    EXPECT_EQ (ring.GetReleaseIndex(), 4);

    // Dropping unread records needs a read record still held.
    ring.DropUnread();
    EXPECT_EQ (ring.GetUnreadCount(), 6);
    ring.Read();
    ring.Read();
    ring.DropUnread();
    EXPECT_EQ (ring.GetUnreadCount(), 0);
    EXPECT_EQ (ring.GetWriteIndex(), 6);
    EXPECT_EQ (ring.GetItem (6), nullptr);
    EXPECT_EQ (ring.GetItem (5)->line, 5);          // the read ones stay

    // The next pushes reuse the dropped slots.
    PushLines (ring, 100, 2);
    EXPECT_EQ (ring.GetItem (6)->line, 100);
    EXPECT_EQ (ring.Read()->line, 100);

    // Moving read back lets the planner read again what it holds.
    ring.SetReadIndex (4);
    EXPECT_EQ (ring.Read()->line, 4);
}

TEST (MotionCmdRing, FullRingRefusesAndWarns)
{
    MotionCmdRing ring;
    ring.Init (32);
    CorvantixTest::RecordingAppServices log;

    // The sink's rule: refused while three or fewer slots are free.
    int accepted = 0;
    while (ring.TryPush (MoveRecord (accepted)))
        ++accepted;
    EXPECT_EQ (accepted, 31 - 3);
    EXPECT_EQ (ring.GetFreeCount(), 3);
    EXPECT_TRUE (ring.IsNearlyFull());
    EXPECT_FALSE (LogContains (log, "|!|bWARNING!!! --- WRITE BUFFER FAILURE ---"));

    // Plain pushes fill the last free slots; the one slot that always stays
    // empty is refused with the warning, and nothing is lost.
    PushLines (ring, accepted, 3);
    EXPECT_EQ (ring.GetFreeCount(), 0);
    EXPECT_FALSE (ring.Push (MoveRecord (1000)));
    EXPECT_TRUE (LogContains (log, "|!|bWARNING!!! --- WRITE BUFFER FAILURE ---"));
    EXPECT_EQ (ring.GetUsedCount(), 31);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ (ring.Read()->line, i);
    EXPECT_EQ (ring.Read(), nullptr);

    // Releasing makes room again, across the end of the slot array.
    ring.ReleaseUpTo (ring.GetReadIndex());
    EXPECT_EQ (ring.GetFreeCount(), 31);
    PushLines (ring, 2000, 5);
    EXPECT_EQ (ring.GetWriteIndex(), 4);
    EXPECT_EQ (ring.GetItem (31)->line, 2000);
    EXPECT_EQ (ring.GetItem (0)->slot, 0);
}

TEST (MotionCmdRing, WrappedIndicesOverManyRounds)
{
    MotionCmdRing ring;
    ring.Init (32);
    int32_t nextLine = 0, expected = 0;
    for (int round = 0; round < 500; ++round)
    {
        const int burst = 1 + round % 27;
        for (int i = 0; i < burst && ring.TryPush (MoveRecord (nextLine)); ++i)
            ++nextLine;
        for (int i = 0; i < (round % 5) + 2; ++i)
        {
            auto* r = ring.Read();
            if (r == nullptr)
                break;
            ASSERT_EQ (r->line, expected);
            ASSERT_EQ (r->slot, (int32_t) (expected % 32));
            ++expected;
        }
        if (ring.IsNearlyFull() || round % 3 == 0)
            ring.ReleaseOne();
        ASSERT_EQ (ring.GetUsedCount(), ring.GetUnreadCount() + ring.Wrap (ring.GetReadIndex() - ring.GetReleaseIndex()));
        ASSERT_EQ (ring.GetUsedCount() + ring.GetFreeCount(), 31);
    }
    EXPECT_GT (expected, 32 * 10);
    EXPECT_EQ (ring.Wrap (-1), 31);
    EXPECT_EQ (ring.Wrap (64 + 3), 3);
}

TEST (MotionCmdRing, WaitForFreeSlots)
{
    MotionCmdRing ring;
    ring.Init (32);
    EXPECT_TRUE (ring.WaitForFreeSlots (0));
    EXPECT_TRUE (ring.WaitForFreeSlots (31));
    EXPECT_FALSE (ring.WaitForFreeSlots (32));

    PushLines (ring, 0, 31);
    for (int i = 0; i < 31; ++i)
        ring.Read();

    // Another thread (the state refresh) releases while the engine waits.
    std::thread refresh ([&]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
        ring.ReleaseUpTo (10);
    });
    EXPECT_TRUE (ring.WaitForFreeSlots (10));
    refresh.join();
    EXPECT_EQ (ring.GetFreeCount(), 10);

    // Nobody releases: the log line once, then the give-up.
    CorvantixTest::RecordingAppServices log;
    ring.SetWaitLimits (20, 80);
    EXPECT_FALSE (ring.WaitForFreeSlots (20));
    EXPECT_EQ (CountLogLines (log, "|!|bWAITING FOR BUFFER"), 1);

    // A thread asked to exit stops waiting.
    ring.SetWaitLimits (15000, 600000);
    struct Waiter : juce::Thread
    {
        explicit Waiter (MotionCmdRing& r) : juce::Thread ("RingWaiter"), ring (r) {}
        void run() override { answer = ring.WaitForFreeSlots (20) ? 1 : 0; }
        MotionCmdRing& ring;
        std::atomic<int> answer { -1 };
    } waiter (ring);
    waiter.startThread();
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_TRUE (waiter.stopThread (5000));
    EXPECT_EQ (waiter.answer.load(), 0);
}

// Producer and consumer on two threads, with a third thread in the role of the
// state refresh: it releases what the consumer reports as executed and copies
// end positions of stored records meanwhile. Every record must arrive once, in
// order, with its own contents; a sanitizer build checks the memory and
// threading. CORVANTIX_RING_STRESS_RECORDS sets the number of records.
TEST (MotionCmdRing, ProducerAndConsumerOnTwoThreads)
{
    int64_t total = 1000000;
    if (const char* env = std::getenv ("CORVANTIX_RING_STRESS_RECORDS"))
        total = std::atoll (env);

    MotionCmdRing ring;
    ring.Init (256);
    std::atomic<bool> failed { false };
    std::atomic<bool> consumerDone { false };
    std::atomic<int32_t> executed { -1 };   // slot the "controller" executes, -1 none
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (120);
    auto late = [&] { return std::chrono::steady_clock::now() > deadline; };

    std::thread producer ([&]
    {
        MotionCmd::Data r = MoveRecord (0);
        for (int64_t i = 0; i < total && ! failed.load(); ++i)
        {
            r.line = (int32_t) i;
            r.move.end.values[0] = (double) i;
            r.move.segment = (int32_t) (i * 7);
            while (! ring.TryPush (r))
            {
                if (late())
                {
                    failed = true;
                    return;
                }
                std::this_thread::yield();
            }
        }
    });

    int64_t received = 0, outOfOrder = 0, wrongContents = 0;
    std::thread consumer ([&]
    {
        while (received < total && ! failed.load())
        {
            MotionCmd::Data* r = ring.Read();
            if (r == nullptr)
            {
                if (late())
                    failed = true;
                std::this_thread::yield();
                continue;
            }
            if (r->line != (int32_t) received)
                ++outOfOrder;
            if (r->slot != (int32_t) (received % 256) || r->move.end.values[0] != (double) received
                || r->move.segment != (int32_t) (received * 7))
                ++wrongContents;
            ++received;

            // The planner's own rule: release the oldest when nearly full
            // (which may be this record, so it is not touched afterwards).
            const int32_t slot = r->slot;
            if (ring.IsNearlyFull())
                ring.ReleaseOne();
            if (received % 16 == 0)
                executed = slot;
        }
        consumerDone = true;
    });

    int64_t lookups = 0, badLookups = 0;
    std::thread refresh ([&]
    {
        int32_t lastSeen = -1;
        uint64_t lastSequence = 0;
        while (! consumerDone.load())
        {
            const int32_t slot = executed.load();
            if (slot != lastSeen && slot >= 0)
            {
                POSITION end;
                uint64_t sequence = 0;
                if (ring.GetItemEnd (slot, end, sequence))
                {
                    ++lookups;
                    // The slot's record is the one the consumer last reported
                    // or a later one in the same slot: its line matches the
                    // slot, and its sequence number is its line.
                    const int64_t line = (int64_t) end[0];
                    if (line % 256 != slot || (uint64_t) line != sequence)
                        ++badLookups;
                    if (lastSequence > 0)
                        ring.ReleaseBefore (lastSequence);
                    lastSequence = sequence;
                }
                lastSeen = slot;
            }
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    });

    producer.join();
    consumer.join();
    refresh.join();

    ASSERT_FALSE (failed.load()) << "stalled after " << received << " records";
    EXPECT_EQ (received, total);
    EXPECT_EQ (outOfOrder, 0);
    EXPECT_EQ (wrongContents, 0);
    EXPECT_EQ (badLookups, 0);
    EXPECT_EQ (ring.Read(), nullptr);
    ring.ReleaseUpTo (ring.GetReadIndex());
    EXPECT_EQ (ring.GetUsedCount(), 0);
    RecordProperty ("lookups", (int) lookups);
}

#include "interpreter/exec/CmdQueueCls.h"

#include <gtest/gtest.h>

#include <thread>

using Interpreter::CmdQueueCls;

TEST (InterpQueue, TakeReturnPopAndClear)
{
    CmdQueueCls q;
    EXPECT_TRUE (q.IsEmpty());
    EXPECT_EQ (q.TakeFront(), nullptr);
    q.PopFront(); // nothing to do

    MotionCmd::Data d;
    for (int i = 0; i < 3; ++i)
    {
        d.type = MotionCmd::typeMoveLine;
        d.line = i;
        q.Emit (d);
    }
    d.line = 99; // the caller's record is its own
    EXPECT_EQ (q.GetCount(), 3);

    uint64_t generation = 0;
    auto head = q.TakeFront (&generation);
    ASSERT_NE (head, nullptr);
    EXPECT_EQ (head->line, 0);
    EXPECT_EQ (q.GetCount(), 2);
    q.PutBackFront (std::move (head), generation);
    EXPECT_EQ (q.GetCount(), 3);

    // A record taken before a clear does not come back after it.
    head = q.TakeFront (&generation);
    q.Clear();
    q.PutBackFront (std::move (head), generation);
    EXPECT_TRUE (q.IsEmpty());
    EXPECT_FALSE (q.IsCompensationActive());

    q.StartCompensation (0, 0, 1, 6, 0, 0);
    EXPECT_TRUE (q.IsCompensationActive());
    q.Clear();
    EXPECT_FALSE (q.IsCompensationActive());
}

TEST (InterpQueue, ConsumersAndClearsOnTwoThreads)
{
    CmdQueueCls q;
    std::atomic<bool> done { false };
    std::thread clearer ([&]
    {
        while (! done.load())
        {
            q.Clear();
            std::this_thread::yield();
        }
    });

    MotionCmd::Data d;
    d.type = MotionCmd::typeMoveLine;
    long taken = 0;
    for (int i = 0; i < 20000; ++i)
    {
        d.line = i;
        q.Emit (d);
        uint64_t generation = 0;
        if (auto r = q.TakeFront (&generation))
        {
            ++taken;
            if (i % 2 == 0)
                q.PutBackFront (std::move (r), generation);
        }
    }
    done = true;
    clearer.join();
    q.Clear();
    EXPECT_GT (taken, 0);
}

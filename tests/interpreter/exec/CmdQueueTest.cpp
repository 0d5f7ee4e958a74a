#include "interpreter/exec/CmdQueueCls.h"

#include "interpreter/exec/InterpreterCmdCls.h"
#include "interpreter/exec/RunSettings.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Interpreter::CmdQueueCls;

namespace
{
    /** A command sink that refuses the offers it is told to and notes the line of every offer. */
    struct OfferLog : Interpreter::InterpreterCmdCls
    {
        std::vector<int> offered;
        int refuse = 0;

        int AddCmd (MotionCmd::Data* record) override
        {
            offered.push_back (record->line);
            if (refuse == 0)
                return 1;
            --refuse;
            return 0;
        }
    };
}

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

TEST (InterpQueue, HandOutKeepsARefusedRecordAtTheHeadAndReusesWhatWasTaken)
{
    CmdQueueCls q;
    const Interpreter::RunSettings settings;
    OfferLog sink;

    for (int i = 0; i < 2; ++i)
    {
        CmdQueueCls::RecordPtr record = q.NewRecord();
        record->type = MotionCmd::typeMoveLine;
        record->line = i;
        record->move.end[0] = 10.0 * (i + 1);
        q.EmitRecord (std::move (record));
    }

    sink.refuse = 1;
    EXPECT_EQ (q.HandOut (&sink, nullptr, settings), 1) << "a record was waiting, though refused";
    EXPECT_EQ (q.GetCount(), 2);
    EXPECT_EQ (q.HandOut (&sink, nullptr, settings), 1);
    EXPECT_EQ (q.HandOut (&sink, nullptr, settings), 1);
    EXPECT_EQ (q.HandOut (&sink, nullptr, settings), 0);
    EXPECT_EQ (sink.offered, (std::vector<int> { 0, 0, 1 }));
    EXPECT_EQ (q.GetRecordCount(), 3) << "every offer takes the head out";

    // A refused record that a clear overtook does not come back.
    MotionCmd::Data d;
    d.type = MotionCmd::typeMoveLine;
    d.line = 7;
    q.Emit (d);
    uint64_t generation = 0;
    CmdQueueCls::RecordPtr head = q.TakeFront (&generation);
    q.Clear();
    q.PutBackFront (std::move (head), generation);
    EXPECT_EQ (q.HandOut (&sink, nullptr, settings), 0);

    // The next records to fill come from those handed out, and carry nothing of them.
    q.EmitRecord (q.NewRecord());
    for (int i = 0; i < 2; ++i)
    {
        CmdQueueCls::RecordPtr reused = q.NewRecord();
        EXPECT_EQ (reused->type, 0);
        EXPECT_EQ (reused->line, -1);
        EXPECT_EQ (reused->move.end[0], 0.0);
        q.EmitRecord (std::move (reused));
    }
    q.ResetRecordCount();
    EXPECT_EQ (q.GetRecordCount(), 0);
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

#include "interpreter/exec/CmdQueueCls.h"

#include "interpreter/exec/InterpreterCmdCls.h"
#include "interpreter/exec/RunSettings.h"

#include <gtest/gtest.h>

#include <algorithm>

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

    MotionCmd::Data LineMove (int line, double x)
    {
        MotionCmd::Data d;
        d.type = MotionCmd::typeMoveLine;
        d.line = line;
        d.move.end[0] = x;
        d.move.end[1] = x / 2;
        return d;
    }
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

// The preview drains the queue after every line: whichever way a record
// entered the queue, it comes out once and in order.
TEST (InterpQueue, ExchangeAllTakesWhateverEnteredTheQueue)
{
    auto lines = [] (const std::vector<CmdQueueCls::RecordPtr>& batch) {
        std::vector<int> l;
        for (const auto& r : batch)
            l.push_back (r->line);
        return l;
    };
    using Step = void (*) (CmdQueueCls&);
    struct Case { const char* name; Step step; std::vector<int> expected; };
    const Case cases[] = {
        { "nothing", [] (CmdQueueCls&) {}, {} },
        { "copies", [] (CmdQueueCls& q) { q.Emit (LineMove (1, 1)); q.Emit (LineMove (2, 2)); }, { 1, 2 } },
        { "filled in place", [] (CmdQueueCls& q) {
              auto r = q.NewRecord();
              *r = LineMove (3, 3);
              q.EmitRecord (std::move (r));
          }, { 3 } },
        { "put back after a drain", [] (CmdQueueCls& q) {
              q.Emit (LineMove (4, 4));
              uint64_t generation = 0;
              auto head = q.TakeFront (&generation);
              std::vector<CmdQueueCls::RecordPtr> between;
              q.ExchangeAll (between);
              EXPECT_TRUE (between.empty());
              q.PutBackFront (std::move (head), generation);
          }, { 4 } },
        { "released by the end of compensation", [] (CmdQueueCls& q) {
              q.StartCompensation (0, 0, 1, 2, 0, 0);
              q.Emit (LineMove (5, 10));
              q.Emit (LineMove (6, 20));
              std::vector<CmdQueueCls::RecordPtr> between;
              q.ExchangeAll (between);
              for (auto& r : between)
                  q.Emit (*r);     // what compensation let through already, in order
              q.FlushCompensation();
          }, { 5, 6 } },
        { "cleared", [] (CmdQueueCls& q) { q.Emit (LineMove (7, 7)); q.Clear(); }, {} },
    };

    CmdQueueCls q;
    std::vector<CmdQueueCls::RecordPtr> batch;
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.step (q);
        q.ExchangeAll (batch);
        std::vector<int> got = lines (batch);
        // Compensation may turn a move into more than one record: compare the lines.
        got.erase (std::unique (got.begin(), got.end()), got.end());
        EXPECT_EQ (got, c.expected);
        q.ExchangeAll (batch);
        EXPECT_TRUE (batch.empty()) << "a record came out twice";
        EXPECT_TRUE (q.IsEmpty());
    }
}

TEST (InterpQueue, ConsumersAndClearsOnTwoThreads)
{
    CmdQueueCls q;
    std::atomic<bool> done { false };
    // A reset of the output from another thread clears the queue and may
    // queue the record of the position it resynchronises to.
    std::thread clearer ([&]
    {
        MotionCmd::Data begin;
        begin.type = MotionCmd::typeBegin;
        while (! done.load())
        {
            q.Clear();
            q.Emit (begin);
            std::this_thread::yield();
        }
    });

    MotionCmd::Data d;
    d.type = MotionCmd::typeMoveLine;
    std::vector<CmdQueueCls::RecordPtr> drained;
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
        if (i % 3 == 0)
        {
            q.ExchangeAll (drained);
            taken += (long) drained.size();
        }
    }
    q.RecycleAll (drained);
    done = true;
    clearer.join();
    q.Clear();
    EXPECT_GT (taken, 0);
}

#include "interpreter/exec/RunFixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <thread>

using MotionCmd::Data;
using RunTest::Runner;

TEST (InterpRunner, StepsOutsideARunAndEmptyPrograms)
{
    Runner t;
    EXPECT_EQ (t.runner.NextInterp(), 1);
    EXPECT_EQ (t.Message(), "Program is not running");

    t.errors.Clear();
    t.Program ({});
    t.runner.SetSinks (&t.sink, &t.preview);
    EXPECT_EQ (t.runner.InitInterp (true), 1);
    EXPECT_EQ (t.Message(), "Program is empty");
    EXPECT_EQ (t.errors.FormatMessage (true), "Program is empty");
    EXPECT_EQ (t.preview.resetCount, 1); // the reset is sent, the start is not
    EXPECT_EQ (t.preview.startCount, 0);
    EXPECT_FALSE (t.runner.IsRunning());
}

TEST (InterpRunner, AFullConsumerSeesTheSameRecordAgainAndNothingIsParsed)
{
    Runner t;
    t.Program ({ "G0 X1", "G0 X2", "G0 X3" });
    t.state.SetMachineStateProvider (&t.machine);
    t.runner.SetSinks (&t.sink, nullptr);
    ASSERT_EQ (t.runner.InitInterp (true), 0);

    // The Begin record of the start comes first.
    ASSERT_EQ (t.runner.NextInterp(), 0);
    ASSERT_EQ (t.sink.records.size(), 1u);
    EXPECT_EQ (t.sink.records[0].type, MotionCmd::typeBegin);

    ASSERT_EQ (t.runner.NextInterp(), 0); // parses line 1, delivers its move
    const int linesRead = t.Parser().GetProgress().GetLinesExecuted();
    t.sink.refuse = 3;
    const int offersBefore = t.sink.offers;
    ASSERT_EQ (t.runner.NextInterp(), 0); // parses line 2: the move is refused
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ (t.runner.NextInterp(), 0);
    EXPECT_EQ (t.sink.offers - offersBefore, 4);
    EXPECT_EQ (t.Parser().GetProgress().GetLinesExecuted(), linesRead + 1);
    for (size_t i = t.sink.offeredLines.size() - 4; i < t.sink.offeredLines.size(); ++i)
        EXPECT_EQ (t.sink.offeredLines[i], 1);
    EXPECT_EQ (t.sink.records.back().move.end[0], 2.0);
}

TEST (InterpRunner, TheEndDeliversWhatTheLastStepMade)
{
    Runner t;
    ASSERT_EQ (t.Machine ({ "G0 X1", "M5", "M30" }), -1);
    // Begin, the move, the spindle stop and the End record: none is lost at the end.
    const std::vector<int> expected = { MotionCmd::typeBegin, MotionCmd::typeMoveTraverse, MotionCmd::typeSpindle,
                                        MotionCmd::typeEnd };
    EXPECT_EQ (t.sink.Types(), expected);
    EXPECT_EQ (t.sink.records.back().line, 2);
}

TEST (InterpRunner, AnErrorDiscardsWhatNeverExecuted)
{
    Runner t;
    t.machine.motorsEnabled = true;
    // M10 P0 queues a motors-off record, then the move of the same block fails.
    EXPECT_EQ (t.Machine ({ "G21", "M10 P0 G1 H2 F100" }), 1);
    EXPECT_EQ (t.Message(), "Word 'H' without required 'E' word");
    EXPECT_TRUE (t.machine.motorsEnabled);
    for (const Data& r : t.sink.records)
        EXPECT_NE (r.type, MotionCmd::typeMotorsEnable);
    EXPECT_FALSE (t.runner.IsRunning());
    EXPECT_EQ (t.runner.NextInterp(), 1);
}

TEST (InterpRunner, RunRangesAndLoops)
{
    Runner t;
    t.runner.SetRunRange (3, 5, 9);
    int last = -1;
    EXPECT_EQ (t.runner.GetRunLines (last), 0); // with loops 3 the range is ignored
    EXPECT_EQ (last, 0);

    // Three passes of the whole program: three moves to X1 and the exact stops between.
    Runner p;
    p.runner.SetRunRange (3, 0, 0);
    ASSERT_EQ (p.Machine ({ "G0 X1", "G0 X0" }), -1);
    int moves = 0;
    for (const Data& r : p.sink.records)
        moves += r.IsMove() && r.move.end[0] == 1.0 ? 1 : 0;
    EXPECT_EQ (moves, 3);
    EXPECT_EQ (p.Parser().GetProgress().GetPass(), 3);

    // A range: lines before the first run without the sink (the preamble then
    // moves to where they left the machine), the run stops after the last.
    Runner r;
    r.runner.SetRunRange (1, 2, 3);
    EXPECT_EQ (r.Machine ({ "G0 X1", "G0 X2", "G0 X3", "G0 X4", "G0 X5" }), 2);
    std::vector<double> xs;
    for (const Data& d : r.sink.records)
        if (d.IsMove())
            xs.push_back (d.move.end[0]);
    EXPECT_EQ (xs, (std::vector<double> { 2, 3, 4 }));

    // The approach move of the start's preamble carries the range's first
    // line, the moves of the range their own.
    std::vector<int> lines;
    for (const Data& d : r.sink.records)
        if (d.IsMove())
            lines.push_back (d.line);
    EXPECT_EQ (lines, (std::vector<int> { 2, 2, 3 }));

    // The same for a range that starts in the middle of a longer program.
    Runner late;
    late.runner.SetRunRange (1, 6, 7);
    std::vector<std::string> program;
    for (int i = 0; i < 10; ++i)
        program.push_back ("G0 X" + std::to_string (i + 1));
    EXPECT_EQ (late.Machine (program), 2);
    lines.clear();
    for (const Data& d : late.sink.records)
        if (d.IsMove())
            lines.push_back (d.line);
    EXPECT_EQ (lines, (std::vector<int> { 6, 6, 7 }));
    ASSERT_FALSE (late.sink.records.empty());
    EXPECT_EQ (late.sink.records.front().type, MotionCmd::typeBegin);
    EXPECT_EQ (late.sink.records.front().line, 6);
}

TEST (InterpRunner, TheMovesOfACallCarryTheLineThatCalled)
{
    // The executing-line display and the stop script follow the record's
    // line: a subroutine's moves show the call, not the subroutine's own lines.
    Runner r;
    ASSERT_EQ (r.Machine ({ "O7 sub", "G0 X1", "G0 X2", "O7 endsub", "G0 X0", "O7 call", "G0 X3" }), -1);
    std::vector<std::pair<double, int>> moves;
    for (const Data& d : r.sink.records)
        if (d.IsMove())
            moves.push_back ({ d.move.end[0], d.line });
    // Line indexes count from 0: the call is index 5.
    EXPECT_EQ (moves, (std::vector<std::pair<double, int>> { { 0, 4 }, { 1, 5 }, { 2, 5 }, { 3, 6 } }));
}

TEST (InterpRunner, RunToEndDrawsOnlyWithADrawOption)
{
    Runner t;
    t.Program ({ "G0 X1", "G1 X2 F100", "G2 X4 I1 J0" });
    t.runner.SetSinks (nullptr, &t.preview);
    t.runner.GetOptions().NoStartCheckA = false;
    t.runner.GetOptions().NoStartCheckB = false;
    EXPECT_EQ (t.runner.RunToEnd (true), -1);
    EXPECT_TRUE (t.preview.GetPoints().empty());
    EXPECT_EQ (t.preview.endCount, 1);

    Runner d;
    EXPECT_EQ (d.Simulate ({ "G0 X1", "G1 X2 F100", "G2 X4 I1 J0" }), -1);
    ASSERT_GE (d.preview.GetPoints().size(), 4u);
    EXPECT_EQ (d.preview.GetPoints()[0].kind, Interpreter::InterpreterPosCls::kindRapid);
    EXPECT_EQ (d.preview.GetPoints()[1].kind, Interpreter::InterpreterPosCls::kindFeed);
    EXPECT_EQ (d.preview.GetPoints().back().kind, Interpreter::InterpreterPosCls::kindArc);
    EXPECT_NEAR (d.preview.GetPoints().back().position[0], 4.0, 1e-9);
    EXPECT_EQ (d.preview.startLineCount, 3);
}

TEST (InterpRunner, ResetOutputFromAnotherThreadIsSafe)
{
    // The engine thread steps the runner while another thread discards its
    // output; AddressSanitizer catches any record used after it was freed.
    Runner t;
    std::vector<std::string> program;
    for (int i = 0; i < 3000; ++i)
        program.push_back ("G1 X" + std::to_string (i % 50) + " F1000");
    t.Program (program);
    t.state.SetMachineStateProvider (&t.machine);

    struct SlowSink : Interpreter::InterpreterCmdCls
    {
        int AddCmd (Data* record) override
        {
            seen += record != nullptr && record->line >= -1 ? 1 : 0;
            return (++calls % 3) != 0;
        }
        long seen = 0, calls = 0;
    } sink;
    t.runner.SetSinks (&sink, nullptr);
    ASSERT_EQ (t.runner.InitInterp (true), 0);

    std::atomic<bool> done { false };
    std::thread resetter ([&]
    {
        while (! done.load())
        {
            t.runner.ResetOutput();
            std::this_thread::yield();
        }
    });

    int r = 0;
    for (int guard = 0; r == 0 && guard < 200000; ++guard)
        r = t.runner.NextInterp();
    done = true;
    resetter.join();
    EXPECT_EQ (r, -1);
    t.runner.Finish();
    EXPECT_GT (sink.seen, 0);
}

TEST (InterpRunner, ABlockGroupLeftOpenDoesNotOutliveItsRun)
{
    Runner t;
    t.state.inBlockGroup = true;
    ASSERT_EQ (t.Machine ({ "G0 X1", "M0" }), -1);
    bool paused = false;
    for (const Data& r : t.sink.records)
        paused = paused || r.type == MotionCmd::typePause;
    EXPECT_TRUE (paused);
}

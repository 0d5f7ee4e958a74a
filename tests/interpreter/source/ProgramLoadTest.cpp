/*
 * Runs whole programs through ProgramCls's background load, from a file or from memory, and checks
 * what the load leaves behind: its end code, messages, line count, path length and the calls its
 * sink received. A load is started, WaitForLoad blocks until it has ended, and only then are the
 * results read. Two small helpers collect what arrives from the load's thread, so they guard their
 * vectors with a mutex. Each test first applies the default settings and builds the code row
 * indexes. Further cases cancel a load, replace or close one that is still running, and check that
 * a simulated program does not act on the machine.
 */
#include "../exec/RunFixture.h"

#include "core/SignalCallback.h"
#include "core/ThreadHandler.h"
#include "expression/Evaluator.h"
#include "expression/builtins/FakeMachineServices.h"
#include "interpreter/source/ProgramCls.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace
{
    // Keeps the end codes in the order they arrive. Codes() returns a copy made under the lock, so
    // a test can compare it while another load may still signal.
    struct EndSignal : Corvantix::SignalCallback
    {
        void Signal (int code) override
        {
            std::lock_guard<std::mutex> g (lock);
            codes.push_back (code);
        }
        std::vector<int> Codes()
        {
            std::lock_guard<std::mutex> g (lock);
            return codes;
        }
        std::mutex lock;
        std::vector<int> codes;
    };

    /** Keeps the progress values and can ask the load to stop after some reports. */
    struct Progress : Corvantix::ThreadHandler
    {
        bool ThreadProgress (std::thread::id id, double value) override
        {
            std::lock_guard<std::mutex> g (lock);
            values.push_back (value);
            // The value is stored before this test, so the refused report is kept too: with
            // stopAfter at 50 the first 50 reports pass and the 51st returns false. That refusal
            // does not reach the base class.
            if (stopAfter >= 0 && (int) values.size() > stopAfter)
                return false;
            return Corvantix::ThreadHandler::ThreadProgress (id, value);
        }
        std::mutex lock;
        std::vector<double> values;
        // A negative value means that the load is never asked to stop.
        int stopAfter = -1;
    };

    // Builds one G1 line per index, with X repeating after 100 lines and Y after 37: index 100
    // gives X0 Y26. Neighbouring lines therefore always name different positions, and the line
    // count equals the argument.
    std::string bigProgram (int lines)
    {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "G1 X" + std::to_string (i % 100) + " Y" + std::to_string (i % 37) + " F1000\n";
        return text;
    }
}

TEST (InterpProgram, LoadingAFileThatIsMissingOrTooLong)
{
    RunTest::DefaultSettings();
    Interpreter::BuildCodeRowIndexes();
    Interpreter::ProgramCls program;
    Interpreter::PositionCollectorCls sink;
    EndSignal end;

    // A file that can't be opened ends like an empty program. The sink is reset and ended but
    // never started, and its result of 1 is separate from the end code of 0.
    program.LoadFromFile (nullptr, &end, &sink, false, L"/nonexistent/folder/program.nc");
    ASSERT_TRUE (program.WaitForLoad (10000));
    EXPECT_EQ (end.Codes(), std::vector<int> { 0 });
    EXPECT_EQ (program.messages.GetMessage(), "Program is empty");
    EXPECT_EQ (program.messages.GetTrace (0), "LoadINT");
    EXPECT_EQ (program.lineCount, 0);
    EXPECT_EQ (sink.resetCount, 1);
    EXPECT_EQ (sink.startCount, 0);
    EXPECT_EQ (sink.endCount, 1);
    EXPECT_EQ (sink.lastResult, 1);

    juce::TemporaryFile temp (".nc");
    temp.getFile().replaceWithText ("G0 X1\nG1 X2 (" + juce::String::repeatedString ("x", 600) + ")\n");
    program.LoadFromFile (nullptr, nullptr, nullptr, false, temp.getFile().getFullPathName().toWideCharPointer());
    ASSERT_TRUE (program.WaitForLoad (10000));
    EXPECT_EQ (program.messages.GetMessage(), "line too long");
    // Starts at -1 so that the expected 1 can only come from the call. Lines count from 0 here, so
    // 1 is the second line.
    int line = -1;
    program.messages.GetErrorLine (line);
    EXPECT_EQ (line, 1);
}

TEST (InterpProgram, ASimulationKeepsItsTotalsAndHandsOverTheSubs)
{
    RunTest::DefaultSettings();
    Interpreter::BuildCodeRowIndexes();
    Interpreter::ProgramCls program;
    Interpreter::PositionCollectorCls sink;
    EndSignal end;
    Progress progress;

    // The sub's body runs only at the call. G0 stays at the origin, the call moves 10 along X and
    // the last G1 moves 10 along Y, which gives the path length of 20. The line count of 7
    // includes the O lines.
    const std::string text = "G0 X0 Y0\nO7 sub\nG1 X10 F600\nO7 endsub\nO7 call\nG1 Y10\nM30\n";
    program.LoadMemory (&progress, &end, &sink, false, text.data(), (int) text.size(), L"mem", true);
    ASSERT_TRUE (program.WaitForLoad (10000));
    EXPECT_EQ (end.Codes(), std::vector<int> { 1 });
    EXPECT_TRUE (program.success);
    EXPECT_TRUE (program.IsReady());
    EXPECT_EQ (program.lineCount, 7);
    EXPECT_DOUBLE_EQ (program.pathLength, 20.0);
    EXPECT_DOUBLE_EQ (program.extents[1][0], 10.0); // the largest X of all moves
    EXPECT_EQ (sink.GetPoints().size(), 3u);
    ASSERT_NE (program.runner.GetSubs().Find ("o7", Interpreter::SubsCls::kindProgramSub), nullptr);
    {
        std::lock_guard<std::mutex> g (progress.lock);
        ASSERT_GE (progress.values.size(), 3u);
        // The reports begin at 100 and finish at 0, so a handler can't treat the value as a
        // percentage that only rises.
        EXPECT_EQ (progress.values.front(), 100.0);
        EXPECT_EQ (progress.values.back(), 0.0);
    }
    EXPECT_EQ (progress.GetCount(), 0);

    // A second load of the same text without the new-program flag marks its end code.
    Interpreter::ProgramCls failing;
    const std::string bad = "G1 X1 F0\n";
    failing.LoadMemory (nullptr, nullptr, nullptr, false, bad.data(), (int) bad.size(), L"bad", true);
    ASSERT_TRUE (failing.WaitForLoad (10000));
    EndSignal again;
    // Load takes no text and runs again over what LoadMemory left in the program. A failed load
    // gives 0, as the missing file shows, so 0x8000 is the mark alone.
    failing.Load (nullptr, &again, nullptr, false, false);
    ASSERT_TRUE (failing.WaitForLoad (10000));
    EXPECT_EQ (again.Codes(), std::vector<int> { 0x8000 });
    EXPECT_EQ (failing.messages.GetMessage(), "Feed rate must be positive");
}

TEST (InterpProgram, ACancelledLoadEndsWithTwo)
{
    RunTest::DefaultSettings();
    Interpreter::BuildCodeRowIndexes();
    Interpreter::ProgramCls program;
    Progress progress;
    progress.stopAfter = 50;
    // The program must be long enough to give more than 50 progress reports; otherwise the load
    // would finish before it is refused.
    const std::string text = bigProgram (2000);
    program.LoadMemory (&progress, nullptr, nullptr, false, text.data(), (int) text.size(), L"big", true);
    ASSERT_TRUE (program.WaitForLoad (20000));
    EXPECT_EQ (program.result, 2);
    EXPECT_FALSE (program.success);
    EXPECT_EQ (progress.GetCount(), 0); // the thread's id is gone again
}

TEST (InterpProgram, LoadingWhileLoadingAndClosingWhileLoading)
{
    // Under AddressSanitizer: no crash, no leak, no use of freed text.
    RunTest::DefaultSettings();
    Interpreter::BuildCodeRowIndexes();
    const std::string text = bigProgram (20000);

    for (int round = 0; round < 3; ++round)
    {
        // Declared before the sinks and the end signal, so it is destroyed after them. The load
        // left running at the end of the round must therefore be given none of them.
        Interpreter::ProgramCls program;
        Interpreter::PositionCollectorCls first, second;
        EndSignal ends;
        program.LoadMemory (nullptr, &ends, &first, false, text.data(), (int) text.size(), L"a", true);
        // Starts while the first load may still be running. Both report to the same end signal, so
        // two codes are expected, but their values are left open because the first load may or may
        // not have finished.
        program.LoadMemory (nullptr, &ends, &second, false, text.data(), (int) text.size(), L"b", true);
        ASSERT_TRUE (program.WaitForLoad (60000));
        EXPECT_EQ (ends.Codes().size(), 2u);
        EXPECT_TRUE (program.success);
        EXPECT_EQ (program.lineCount, 20000);
        EXPECT_EQ (second.endCount, 1);

        program.LoadMemory (nullptr, nullptr, nullptr, false, text.data(), (int) text.size(), L"c", true);
        // Close is called without waiting, and on its return the load must have ended and the line
        // store must be empty.
        program.Close();
        EXPECT_FALSE (program.IsLoading());
        EXPECT_EQ (program.lines.GetLineCount(), 0);

        // Destroyed while a load runs.
        program.LoadMemory (nullptr, nullptr, nullptr, false, text.data(), (int) text.size(), L"d", true);
    }
}

TEST (InterpProgram, ALoadNeitherWaitsNorActsOnTheMachine)
{
    // The load's simulation drives no machine: a sleep does not hold it (nor
    // the Close after it), and nothing reaches the machine or the message thread.
    RunTest::DefaultSettings();
    Interpreter::BuildCodeRowIndexes();
    // The machine and the evaluator are handed over by pointer, so they are declared before the
    // program and outlive it.
    MachineTest::FakeMachineServices machine;
    Corvantix::ExpressionUtils::Evaluator evaluator;
    evaluator.SetMachineServices (&machine);
    Interpreter::ProgramCls program;
    program.SetExpressionEvaluator (&evaluator);

    const std::string text = "G0 X0 Y0\n#1=[EXPR[sleep(1e9)]]\n"
                             "#2=[EXPR[0 + cmd('Machine.Start') + mdi('M3') + startfn('a.nc') + startcode('G0 X9')]]\n"
                             "#3=[EXPR[0 + msg('m') + start() + out(1, 1)]]\n"
                             "G1 X[#1 + #2 + #3] F600\n";
    Interpreter::PositionCollectorCls sink;
    program.LoadMemory (nullptr, nullptr, &sink, false, text.data(), (int) text.size(), L"sleepy", true);
    ASSERT_TRUE (program.WaitForLoad (60000)) << "the load waited for its sleep";
    EXPECT_TRUE (program.success) << program.messages.GetMessage();
    // The move starts at X0, so its length checks the values the calls gave: #1 + #2 + #3 must
    // come to 1 or -1. The calls still yield numbers although they act on nothing.
    EXPECT_DOUBLE_EQ (program.pathLength, 1.0);
    EXPECT_TRUE (machine.commands.empty() && machine.started.empty() && machine.messages.empty()
                 && machine.calls.empty() && machine.outputs.empty());

    program.LoadMemory (nullptr, nullptr, nullptr, false, text.data(), (int) text.size(), L"again", true);
    // Closes a load that has just started on the same sleeping program; a sleep that held the
    // thread would hold this call as well.
    program.Close();
    EXPECT_FALSE (program.IsLoading());
}

TEST (InterpProgram, RemarksWithAHashLoadAndRun)
{
    // As CAM post-processors write them: the "#" in a remark is text.
    RunTest::DefaultSettings();
    Interpreter::BuildCodeRowIndexes();
    // The "#" stands before a word, inside one, alone and between letters, both on lines of its
    // own and after motion words.
    const std::vector<std::string> lines = { "G21 G90 G17", "(# OF PASSES: 3)", "(TOOL #T1 6MM)", "G0 X0 Y0 (#)",
                                             "G1 X10 F600 (A # B)", "M30" };
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";

    Interpreter::ProgramCls program;
    Interpreter::PositionCollectorCls sink;
    program.LoadMemory (nullptr, nullptr, &sink, false, text.data(), (int) text.size(), L"cam", true);
    ASSERT_TRUE (program.WaitForLoad (10000));
    EXPECT_TRUE (program.success) << program.messages.GetMessage();
    EXPECT_DOUBLE_EQ (program.pathLength, 10.0);

    RunTest::Runner run;
    EXPECT_EQ (run.Machine (lines), -1) << run.Message();
    // A result without an error would not show that the words before a remark took effect, so the
    // recorded moves are searched for the one ending at X10.
    bool reachedX10 = false;
    for (const auto& r : run.sink.records)
        reachedX10 = reachedX10 || (r.type == MotionCmd::typeMoveLine && std::abs (r.move.end[0] - 10.0) < 1e-9);
    EXPECT_TRUE (reachedX10);

    // A comment command still stops the load on a broken reference.
    const std::string command = "(msg,# OF PASSES)\nG1 X10 F600\n";
    Interpreter::ProgramCls failing;
    failing.LoadMemory (nullptr, nullptr, nullptr, false, command.data(), (int) command.size(), L"cmd", true);
    ASSERT_TRUE (failing.WaitForLoad (10000));
    EXPECT_FALSE (failing.success);
    // After "(msg," the text is evaluated, so OF is taken for a function name. The same words in a
    // plain remark passed above.
    EXPECT_EQ (failing.messages.GetMessage(), "Unknown function 'OF'");
}

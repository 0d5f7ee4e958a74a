#include "RunFixture.h"

#include "interpreter/source/SubsPathCls.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

using MotionCmd::Data;
using RunTest::Runner;

namespace
{
    int countMoves (const Runner& t, int axis, double value)
    {
        int n = 0;
        for (const Data& r : t.sink.records)
            n += r.IsMove() && r.move.end[axis] == value ? 1 : 0;
        return n;
    }

    /** A folder of subroutine files for one test, removed afterwards. */
    struct SubFolder
    {
        juce::TemporaryFile temp;
        juce::File folder { temp.getFile() };

        SubFolder() { folder.createDirectory(); }
        ~SubFolder() { folder.deleteRecursively(); }

        void Write (const char* name, const char* text) { folder.getChildFile (name).replaceWithText (text); }

        void Attach (Runner& t)
        {
            Interpreter::SubsPathCls path;
            path.BaseFolder = folder.getFullPathName().toWideCharPointer();
            path.AddText (folder.getFullPathName().toWideCharPointer());
            t.runner.SetSubsPath (path);
        }
    };
}

TEST (InterpFlow, TheLoopLimitEndsEndlessLoopsWithoutAMessage)
{
    Runner t;
    t.runner.GetOptions().LoopLimit = 100;
    ASSERT_EQ (t.Machine ({ "O3 while [1]", "G91 G0 X1", "O3 endwhile", "G90 G0 Y1" }), -1);
    EXPECT_EQ (t.Message(), "");
    int moves = 0;
    for (const Data& r : t.sink.records)
        moves += r.IsMove() && r.move.end[1] == 0.0 ? 1 : 0;
    EXPECT_EQ (moves, 101); // the limit counts the jumps back
    EXPECT_EQ (t.Parser().GetProgress().GetLimitCutoffs(), 1);

    Runner r;
    r.runner.GetOptions().LoopLimit = 10;
    ASSERT_EQ (r.Machine ({ "G91 G0 X1", "M99" }), -1);
    EXPECT_EQ (r.Parser().GetProgress().GetRestartCount(), 10); // the eleventh restart ends the program
    EXPECT_EQ (r.Parser().GetProgress().GetLimitCutoffs(), 1);
}

TEST (InterpFlow, ConditionsEvaluateEveryBranchButRunOne)
{
    Runner t;
    ASSERT_EQ (t.Machine ({ "O10 if [1]", "G0 X1", "O10 elseif [#<_x> = 5]", "G0 X2", "O10 else", "G0 X3", "O10 endif" }), 1);
    // The elseif expression is evaluated although its branch is skipped: here it is a bad one.
    EXPECT_EQ (t.Message().empty(), false);

    Runner u;
    ASSERT_EQ (u.Machine ({ "O10 IF [0]", "G0 X1", "O10 ElseIf [1]", "G0 X2", "O10 else", "G0 X3", "O10 endif" }), -1);
    EXPECT_EQ (countMoves (u, 0, 2.0), 1);
    EXPECT_EQ (countMoves (u, 0, 1.0) + countMoves (u, 0, 3.0), 0);
}

TEST (InterpFlow, TheSameNumberInAnotherSubDoesNotClash)
{
    Runner t;
    ASSERT_EQ (t.Machine ({ "O100 sub", "#5 = 0", "O200 while [#5 LT 2]", "#5 = [#5 + 1]", "G91 G0 Y1", "O200 endwhile",
                            "O100 endsub", "#6 = 0", "O200 while [#6 LT 3]", "#6 = [#6 + 1]", "O100 call", "O200 endwhile",
                            "G90 G0 X0" }), -1);
    EXPECT_EQ (t.sink.records.size() > 0, true);
    double y = 0;
    for (const Data& r : t.sink.records)
        if (r.IsMove())
            y = r.move.end[1];
    EXPECT_EQ (y, 6.0); // three calls of two passes each
}

TEST (InterpFlow, EveryCallStartsWithAnEmptyFrame)
{
    // A call's locals, saved modal state and nesting must not reach a later
    // call, of the same sub or another, at any depth. Each row: the program
    // and the X of its moves in order (an unset local reads 0).
    struct Case
    {
        std::vector<std::string> program;
        std::vector<double> xs;
    };
    const std::vector<Case> cases = {
        // Locals of the first call (#5, and #2 given only then) are gone in the second.
        { { "O100 sub", "G0 X[#5 + #1 + #2]", "#5 = 7", "O100 endsub", "O100 call [1] [10]", "O100 call [2]" },
          { 11.0, 2.0 } },
        // M73 in the first sub restores G90 at its return; the second sub's G91 stays.
        { { "O1 sub", "M73", "G91", "G0 X1", "O1 endsub", "O2 sub", "G91", "O2 endsub",
            "G90 G0 X0", "O1 call", "G0 X5", "O2 call", "G0 X1" },
          { 0.0, 1.0, 5.0, 6.0 } },
        // A nested call's frame is fresh when the inner sub is called again from the top.
        { { "O20 sub", "G0 X[#3 + #1]", "#3 = 100", "O20 endsub", "O10 sub", "#3 = 50", "O20 call [#1]", "O10 endsub",
            "O10 call [1]", "O20 call [2]", "O10 call [3]", "O20 call [4]" },
          { 1.0, 2.0, 3.0, 4.0 } },
        // Recursion: each level keeps its own #1 beside the return value of the level below.
        { { "O1 sub", "O2 if [#1 GT 0]", "O1 call [#1 - 1]", "G0 X[#1 + #<_return> * 10]", "O2 endif", "O1 endsub [#1]",
            "O1 call [2]", "G0 X#<_return>" },
          { 1.0, 12.0, 2.0 } },
        // A local set only by the first call, a call without arguments after one
        // with, and the return value of each call.
        { { "O100 sub", "G0 X[#30 + #1 + #2]", "#30 = 5", "#0 = 9", "O100 endsub [#1 * 2]",
            "O100 call [1] [2]", "G0 X#<_return>", "O100 call", "G0 X#<_return>", "O100 call [4]" },
          { 3.0, 2.0, 0.0, 0.0, 4.0 } },
    };
    for (const Case& c : cases)
    {
        Runner t;
        ASSERT_EQ (t.Machine (c.program), -1) << c.program.front() << ": " << t.Message();
        std::vector<double> xs;
        for (const Data& r : t.sink.records)
            if (r.IsMove())
                xs.push_back (r.move.end[0]);
        EXPECT_EQ (xs, c.xs) << c.program.front();
    }
}

TEST (InterpFlow, TheEndOfACallSynchronisesOnlyAMachine)
{
    // The G9 of an ENDSUB tells the machine to resynchronise, at the line
    // that made the call (a run without a machine skips that record).
    const std::vector<std::string> program = { "O1 sub", "G0 X1", "O1 endsub", "O1 call", "G0 X2", "O1 call", "M30" };
    Runner machine;
    ASSERT_EQ (machine.Machine (program), -1) << machine.Message();
    std::vector<int> syncLines;
    for (const Data& r : machine.sink.records)
        if (r.type == MotionCmd::typeSynchronize)
            syncLines.push_back (r.line);
    EXPECT_EQ (syncLines, (std::vector<int> { 3, 5 }));
}

TEST (InterpFlow, ModalStateStoreAndRestore)
{
    {
        // M72 restores the settings at once and one command value per step:
        // the feed-override record comes with its own step.
        Runner t;
        ASSERT_EQ (t.Machine ({ "M70", "G20 G18 M50 P0", "M72", "G0 X1" }), -1);
        EXPECT_EQ (t.state.units, Interpreter::unitsMillimetres);
        EXPECT_EQ (t.state.plane, Interpreter::planeXY);
        std::vector<int> options;
        for (const Data& r : t.sink.records)
            if (r.type == MotionCmd::typeOption)
                options.push_back (r.option.value);
        EXPECT_EQ (options, (std::vector<int> { 0, 1 }));
        // The restored option comes before the move of the next line.
        bool optionSeen = false;
        for (const Data& r : t.sink.records)
        {
            if (r.type == MotionCmd::typeOption && r.option.value == 1)
                optionSeen = true;
            if (r.IsMove())
            {
                EXPECT_TRUE (optionSeen);
            }
        }
    }
    {
        // M73 in a subroutine: the caller continues in the distance mode it had.
        Runner t;
        ASSERT_EQ (t.Machine ({ "G90", "M98 P10", "G0 X5", "M30", "O10", "M73", "G91", "M99" }), -1);
        EXPECT_EQ (t.state.distanceMode, Interpreter::distanceAbsolute);
        EXPECT_EQ (countMoves (t, 0, 5.0), 1);
    }
    {
        // A G65 macro leaves the caller's modes and its parameters as they were.
        Runner t;
        ASSERT_EQ (t.Machine ({ "G90 G21 F500", "#<_kept> = 4", "G65 P10 A1", "G0 X#<_kept>", "M30",
                                "O10", "G91 G20 F10", "#<_kept> = 5", "M99" }), -1);
        EXPECT_EQ (t.state.distanceMode, Interpreter::distanceAbsolute);
        EXPECT_EQ (t.state.units, Interpreter::unitsMillimetres);
        EXPECT_EQ (t.state.feedPerMinute, 500.0);
        EXPECT_EQ (countMoves (t, 0, 5.0), 1); // the parameter store is not emptied by the restore
    }
    {
        // Abandoning three calls deep: only the outermost stored state comes back.
        Runner t;
        t.Program ({ "O1 sub", "M73", "G91", "O2 call", "O1 endsub",
                     "O2 sub", "M73", "G20", "O3 call", "O2 endsub",
                     "O3 sub", "G0 X1", "G0 X2", "O3 endsub",
                     "G90 G21", "O1 call" });
        t.state.SetMachineStateProvider (&t.machine);
        t.runner.SetSinks (&t.sink, nullptr);
        ASSERT_EQ (t.runner.InitInterp (true), 0);
        for (int guard = 0; guard < 1000 && t.Parser().GetCalls().GetCount() < 4; ++guard)
        {
            ASSERT_EQ (t.runner.NextInterp(), 0);
        }
        ASSERT_EQ (t.Parser().GetCalls().GetCount(), 4);
        EXPECT_EQ (t.state.units, Interpreter::unitsInches);
        t.runner.UnwindCalls();
        EXPECT_EQ (t.Parser().GetCalls().GetCount(), 1);
        EXPECT_EQ (t.state.distanceMode, Interpreter::distanceAbsolute);
        EXPECT_EQ (t.state.units, Interpreter::unitsMillimetres);
        t.runner.Finish();
    }
}

TEST (InterpFlow, TheCallersStoredStateOutlivesTheRun)
{
    // M70 to M72 at the main level of a machine run also work on the state the
    // caller keeps between runs; a run without the machine leaves it alone.
    Runner t;
    ASSERT_EQ (t.Simulate ({ "G20", "M70", "M30" }), -1) << t.Message();
    EXPECT_FALSE (t.stored.valid);

    ASSERT_EQ (t.Machine ({ "G20", "M70", "M30" }), -1) << t.Message();
    ASSERT_TRUE (t.stored.valid);
    EXPECT_EQ (t.stored.units, Interpreter::unitsInches);

    ASSERT_EQ (t.Machine ({ "G21", "M72", "M30" }), -1) << t.Message();
    EXPECT_EQ (t.state.units, Interpreter::unitsInches);

    ASSERT_EQ (t.Machine ({ "M71", "M30" }), -1) << t.Message();
    EXPECT_FALSE (t.stored.valid);
    EXPECT_EQ (t.Machine ({ "M72", "M30" }), 1);
    EXPECT_EQ (t.Message(), "Modal state can not be restored");
}

TEST (InterpFlow, SubroutineFilesAndUserMCodes)
{
    SubFolder files;
    files.Write ("probe.sub", "O<probe> sub\nG0 X#1 Y#<bvalue>\nO<probe> endsub [7]\n");
    files.Write ("m6.gcode", "G0 Z#<_return>\nM6\n");
    files.Write ("m150.gcode", "G0 X#<pvalue> Y#<qvalue> Z#17\n");
    files.Write ("o1000.gcode", "G0 X100\nM99\n");
    files.Write ("o10001.gcode", "G0 X999\nM99\n");

    Runner t;
    files.Attach (t);
    ASSERT_EQ (t.Machine ({ "O<probe> call [1] [2.5]", "#<_return> = 3", "T2 M6", "M150 P2 Q3", "M98 P1000",
                            "O<probe> call [4] [5]" }), -1);
    std::vector<std::vector<double>> ends;
    for (const Data& r : t.sink.records)
        if (r.IsMove())
            ends.push_back ({ r.move.end[0], r.move.end[1], r.move.end[2] });
    const std::vector<std::vector<double>> expected = {
        { 1, 2.5, 0 },     // the sub file with positional and letter arguments
        { 1, 2.5, 3 },     // m6.gcode ran in place of the tool change...
        { 2, 3, 3 },       // m150.gcode: P and Q as named and numbered locals
        { 100, 3, 3 },     // o1000.gcode, not o10001.gcode
        { 4, 5, 3 },       // the loaded sub file again, from the registry
    };
    EXPECT_EQ (ends, expected);
    EXPECT_EQ (t.state.currentTool, 2); // ...whose own M6 is the built-in one
    EXPECT_EQ (t.state.parameters.GetValue ("_return", true, true, -1), 7.0);
    ASSERT_NE (t.runner.GetSubs().Find ("probe", Interpreter::SubsCls::kindText), nullptr);
}

TEST (InterpFlow, MovesOfACallCarryTheLineThatCalledIt)
{
    // Every record of a call carries the line of the block in the main
    // program that made the call, whatever line of the subroutine (a file,
    // an O-word sub of the program, a nested call, a user M code) made it.
    SubFolder files;
    files.Write ("edge.sub", "O<edge> sub\nG1 X#1 F600\nG1 Y#1\nO<inner> call [#1]\nO<edge> endsub\n");
    files.Write ("m150.gcode", "G0 Z#<pvalue>\nG0 Z0\n");

    Runner t;
    files.Attach (t);
    ASSERT_EQ (t.Machine ({ "G21 G90",                 // 0
                            "O<inner> sub",            // 1
                            "G0 X[#1 + 1]",            // 2
                            "G2 X#1 I-0.5 J0",          // 3
                            "O<inner> endsub",         // 4
                            "O<edge> call [5]",        // 5
                            "G0 X0 Y0",                // 6
                            "O<inner> call [2]",       // 7
                            "M150 P4",                 // 8
                            "M30" }), -1) << t.Message();
    std::vector<std::pair<int, int>> moves;     // type, line
    for (const Data& r : t.sink.records)
        if (r.IsMove())
            moves.emplace_back (r.type, r.line);
    const int line = MotionCmd::typeMoveLine, rapid = MotionCmd::typeMoveTraverse, arc = MotionCmd::typeMoveArc;
    const std::vector<std::pair<int, int>> expected = {
        { line, 5 }, { line, 5 }, { rapid, 5 }, { arc, 5 },     // edge.sub and its nested inner call
        { rapid, 6 },
        { rapid, 7 }, { arc, 7 },
        { rapid, 8 }, { rapid, 8 },                              // the user M code
    };
    EXPECT_EQ (moves, expected);
    EXPECT_EQ (t.sink.records.back().type, MotionCmd::typeEnd);
    EXPECT_EQ (t.sink.records.back().line, 9);
}

TEST (InterpFlow, CallsBeyondTheDepthLimitAndTheirArguments)
{
    // 101 levels below the main program work; one more is refused.
    std::vector<std::string> program = { "#<_depth> = 0", "O1 call [0]", "M30",
                                         "O1 sub", "#<_depth> = [#<_depth> + 1]",
                                         "O2 if [#1 LT #<_limit>]", "O1 call [#1 + 1]", "O2 endif", "O1 endsub" };
    Runner ok;
    ok.state.parameters.SetValue ("_limit", true, true, 100, -1, 0, 0, 0);
    EXPECT_EQ (ok.Machine (program), -1);
    EXPECT_EQ (ok.state.parameters.GetValue ("_depth", true, true, -1), 101.0);

    Runner deep;
    deep.state.parameters.SetValue ("_limit", true, true, 101, -1, 0, 0, 0);
    EXPECT_EQ (deep.Machine (program), 1);
    EXPECT_EQ (deep.Message(), "O-word 'call' has too many levels ('o1')");

    Runner strict; // a NaN argument on a machine run
    strict.runner.GetOptions().AllowNonFinite = false;
    EXPECT_EQ (strict.Machine ({ "O1 sub", "O1 endsub", "O1 call [#<missing>]" }), 1);
    EXPECT_EQ (strict.Message(), "Invalid number 'NAN'");
}

TEST (InterpFlow, OWordNamesAreLettersAndDigitsOnly)
{
    // Signs other than blanks, '-', '.' and '_' would let two spellings name
    // different subroutines that look alike; they are refused where the name is read.
    for (const char* name : { "a+b", "a&b", "a$b", "a,b", "a*b", "a/b", "a=b" })
    {
        Runner t;
        const std::string o = std::string ("o<") + name + ">";
        EXPECT_EQ (t.Machine ({ o + " sub", "G0 X1", o + " endsub", o + " call", "M30" }), 1) << name;
        EXPECT_EQ (t.Message(), "Invalid string") << name;
        EXPECT_TRUE (t.sink.records.empty() || t.sink.Types() == std::vector<int> { MotionCmd::typeBegin }) << name;
    }

    Runner ok;
    ASSERT_EQ (ok.Machine ({ "o<Part-1.a_b 2> sub", "G0 X7", "o<part-1.A_B 2> endsub", "O<PART-1.a_b 2> call", "M30" }), -1)
        << ok.Message();
    EXPECT_EQ (countMoves (ok, 0, 7.0), 1);
}

TEST (InterpFlow, ASubWithoutEndsubIsAnErrorNamingItsLine)
{
    // Without the check the definition swallows the rest of the program and
    // the run ends as if it had succeeded.
    const std::vector<std::vector<std::string>> programs = {
        { "G0 X1", "O2 sub", "G0 X2", "M30" },
        { "G0 X1", "O2 sub", "O3 while [1]", "G0 X2", "O3 endwhile", "M30" },
        { "G0 X1", "O2 sub", "G0 X2", "O2 return", "M30" },
    };
    for (const auto& program : programs)
    {
        for (const bool machine : { true, false })
        {
            Runner t;
            EXPECT_EQ (machine ? t.Machine (program) : t.Simulate (program), 1) << program[2];
            EXPECT_EQ (t.Message(), "Unclosed subprocedure 'o2'") << program[2];
            int line = -1;
            EXPECT_EQ (t.errors.GetErrorLine (line), "O2 sub");
            EXPECT_EQ (line, 1);
        }
    }

    // A definition that is closed, and one closed after a return, end normally.
    Runner closed;
    EXPECT_EQ (closed.Machine ({ "O2 sub", "O2 return", "O2 endsub", "O2 call", "G0 X3", "M30" }), -1) << closed.Message();
    EXPECT_EQ (countMoves (closed, 0, 3.0), 1);
}

TEST (InterpFlow, OWordNumbersAsWrittenNameTheSameSub)
{
    // Plain digits are read by a shorter way than any other number; every
    // spelling must name the sub the number reader names, or fail as it does.
    struct Case
    {
        const char* call;       ///< the call of "O100 sub", which moves to X7
        int moves;              ///< moves to X7
        const char* message = "";
    };
    const std::vector<Case> cases = {
        { "O100 call", 1 }, { "o100 call", 1 }, { "O0100 call", 1 }, { "O000000100 call", 1 }, { "O0000000100 call", 1 },
        { "O 100 call", 1 }, { "O100call", 1 }, { "O100.0 call", 1 }, { "O100. call", 1 }, { "O+100 call", 1 },
        { "O[100] call", 1 }, { "O[50 * 2] call", 1 }, { "O100 call [1] [2]", 1 },
        { "O100.5 call", 0, "Invalid number " }, { "O-100 call", 0, "Subprocedure 'o-100' does not exists" },
        { "O1e2 call", 0, "Unknown O-word 'e2'" }, { "O101 call", 0, "Subprocedure 'o101' does not exists" },
        { "O1234567890 call", 0, "Subprocedure 'o1234567890' does not exists" },
        { "O call", 0, "Invalid number " },
    };
    for (const Case& c : cases)
    {
        Runner t;
        const int r = t.Machine ({ "O100 sub", "G0 X7", "O100 endsub", c.call, "M30" });
        EXPECT_EQ (t.Message(), c.message) << c.call;
        EXPECT_EQ (r, c.message[0] == 0 ? -1 : 1) << c.call;
        EXPECT_EQ (countMoves (t, 0, 7.0), c.moves) << c.call;
    }
}

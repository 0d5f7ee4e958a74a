// The global object's services over the loaded program: the G-code error
// report, the program check without motion and the program queries; and the
// object as the expression evaluator's callback.
#include "../interpreter/exec/RunFixture.h"

#include "core/ThreadHandler.h"
#include "controllers/MachineStatusData.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/source/ProgramCls.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>

namespace
{
juce::StringArray linesOf (const MyGlobalsCls& g)
{
    juce::StringArray lines;
    for (int i = 0; i < g.GetLogLineCount(); ++i)
    {
        juce::String s;
        g.GetLogLine (i, s);
        lines.add (s);
    }
    return lines;
}

struct FormOnly : MyGlobalsCls::UIHost
{
    void LogUpdated() override {}
    void SetLockOverlay (bool) override {}
    bool IsModalBusy() override { return false; }
    void SetStatusText (const juce::String&, juce::WaitableEvent* done) override { if (done) done->signal(); }
    void SetProgressText (const juce::String&) override {}
    void SetProgress (double) override {}
    double* GetProgressValue() override { return nullptr; }
    void RefreshMainWindow() override {}
};

/** Holds a program load at its first progress report until released, so the
    loading state can be looked at. The wait is bounded so a broken test ends. */
struct HeldLoad : Corvantix::ThreadHandler
{
    bool ThreadProgress (std::thread::id id, double progress) override
    {
        if (! held.exchange (true))
        {
            entered.signal();
            release.wait (10000);
        }
        return Corvantix::ThreadHandler::ThreadProgress (id, progress);
    }

    std::atomic<bool> held { false };
    juce::WaitableEvent entered;
    juce::WaitableEvent release;
};

/** Settings at their defaults and the code tables built, before the global object is made. */
struct InterpreterReady
{
    InterpreterReady()
    {
        RunTest::DefaultSettings();
        Interpreter::BuildCodeRowIndexes();
    }
};

/** A global object whose loaded program has an evaluator and its system
    parameters, as after start-up, and a machine at zero. */
struct ProgramCheck : ::testing::Test
{
    InterpreterReady ready;
    Corvantix::ExpressionUtils::Evaluator evaluator;
    MyGlobalsCls g;

    ProgramCheck()
    {
        MachineStatus.Reset();
        g.program.SetExpressionEvaluator (&evaluator);
        g.program.modalState.RegisterSystemParameters();
    }

    ~ProgramCheck() override { MachineStatus.Reset(); }

    /** A temporary G-code file that is removed at the end of the test. */
    juce::File Write (const juce::String& text)
    {
        temp.getFile().replaceWithText (text);
        return temp.getFile();
    }

    juce::TemporaryFile temp { ".nc" };
};
}

TEST_F (ProgramCheck, AFileIsCheckedToItsFirstFailingLine)
{
    const juce::File bad = Write ("G0 X1\nG1 X2 F100\nG100 X3\nG0 X0\n");
    const std::string path = bad.getFullPathName().toStdString();
    int line = -1;
    std::string text;
    EXPECT_FALSE (g.TestFile (bad.getFullPathName().toWideCharPointer(), line, text));
    EXPECT_EQ (line, 3);
    EXPECT_EQ (text, "Unknown G-code 'G100'\n\nLine:\nG100 X3\n\nFile: " + path);

    const juce::File good = Write ("G0 X1\nG1 X2 F100\nG0 X0\nM30\n");
    line = 42;
    text = "untouched";
    EXPECT_TRUE (g.TestFile (good.getFullPathName().toWideCharPointer(), line, text));
    EXPECT_EQ (line, 42);
    EXPECT_EQ (text, "untouched");

    // A file that cannot be read tests as an empty program, which names no line.
    EXPECT_FALSE (g.TestFile (L"/nonexistent/folder/program.nc", line, text));
    EXPECT_EQ (line, 0);
    EXPECT_EQ (text, "Program is empty");
}

TEST_F (ProgramCheck, ACodeTextCountsOnlyItsKeptLines)
{
    int line = -1;
    std::string text;
    EXPECT_FALSE (g.TestCode ("G0 X1\n\n\r\n\tG100\n", line, text));
    EXPECT_EQ (line, 2);
    EXPECT_EQ (text, "Unknown G-code 'G100'\n\nLine:\nG100");  // no file name

    line = 7;
    text.clear();
    EXPECT_TRUE (g.TestCode ("G0 X1\r\nG1 Y2 F300\r\n", line, text));
    EXPECT_EQ (line, 7);
    EXPECT_EQ (text, "");
}

TEST_F (ProgramCheck, TheCheckStartsAtTheMachineWithTheProgramsStateAndLeavesItAlone)
{
    Interpreter::ModalStateCls& loaded = g.program.modalState;
    loaded.parameters.SetValue ("_depth", true, true, 5.0, -1, 0, 0, 0);
    loaded.programPos[0] = 99.0;
    loaded.toolOffsetActive = true;
    loaded.toolOffset[2] = 10.0;
    MachineStatus.motorPos[0] = 7.0;
    MachineStatus.motorPos[2] = 3.0;

    // Each condition fails on a line of its own: the parameter copied, the
    // machine position brought in, the tool offset not applied to it.
    int line = 0;
    std::string text;
    EXPECT_TRUE (g.TestCode ("O1 if [#<_depth> NE 5]\nG100\nO1 endif\n"
                             "O2 if [#<_machine_x> NE 7]\nG100\nO2 endif\n"
                             "O3 if [#<_z> NE 3]\nG100\nO3 endif\n"
                             "#<_depth> = 6\nG0 X20\n",
                             line, text))
        << line << ": " << text;

    EXPECT_EQ (loaded.parameters.GetValue ("_depth", true, true, -1), 5.0);
    EXPECT_EQ (loaded.programPos[0], 99.0);
    EXPECT_EQ (loaded.toolOffset[2], 10.0);

    // The loaded program's own state reads the global object's machine state.
    loaded.UpdatePositionFromMachine();
    EXPECT_EQ (loaded.machinePos[0], 7.0);
}

TEST_F (ProgramCheck, SubroutinesAreFoundOnTheLoadedProgramsPath)
{
    const juce::File folder = temp.getFile().getSiblingFile (temp.getFile().getFileNameWithoutExtension() + "_subs");
    ASSERT_TRUE (folder.createDirectory());
    folder.getChildFile ("corner.sub").replaceWithText ("O<corner> sub\nG0 X1 Y1\nO<corner> endsub\n");

    int line = -1;
    std::string text;
    EXPECT_FALSE (g.TestCode ("G0 X0\nO<corner> call\n", line, text));
    EXPECT_EQ (line, 2);

    g.program.subsPath.BaseFolder = folder.getFullPathName().toWideCharPointer();
    g.program.subsPath.AddText (folder.getFullPathName().toWideCharPointer());
    EXPECT_TRUE (g.TestCode ("G0 X0\nO<corner> call\n", line, text)) << text;

    folder.deleteRecursively();
}

TEST_F (ProgramCheck, TheGCodeErrorReportOfTheLoadedProgram)
{
    g.LogAppend ("before", false);
    g.program.messages.SetError ("ExecCode", "G12.7 X1", 4, "", "Unknown G code");
    EXPECT_EQ (g.ReportGCodeError(), "Unknown G code\n\nLine 5:\nG12.7 X1");
    EXPECT_EQ (linesOf (g), juce::StringArray ({ "before", "|!|b|iGCode Error:", "|!  Line:5 G12.7 X1",
                                                 "|!|i  Unknown G code", "", "" }));

    // A record with neither message nor line text: nothing shown, nothing written.
    g.LogClear();
    g.program.messages.Clear();
    g.program.messages.SetError ("Somewhere", nullptr, 3, "/sub/a.sub", nullptr);
    EXPECT_EQ (g.ReportGCodeError(), "");
    EXPECT_EQ (g.GetLogLineCount(), 0);

    // The record a failed load leaves, with the program's name.
    const std::string bad = "G0 X1\nG100\n";
    g.program.LoadMemory (nullptr, nullptr, nullptr, false, bad.data(), (int) bad.size(), L"part.nc", true);
    ASSERT_TRUE (g.program.WaitForLoad (10000));
    EXPECT_EQ (g.ReportGCodeError(), "Unknown G-code 'G100'\n\nLine 2:\nG100\n\nFile: part.nc");
    EXPECT_EQ (linesOf (g), juce::StringArray ({ "|!|b|iGCode Error:", "|!  Line:2 G100", "|!  part.nc",
                                                 "|!|i  Unknown G-code 'G100'", "", "" }));
}

TEST_F (ProgramCheck, ProgramQueriesFollowTheLoad)
{
    FormOnly form;
    const std::string text = "G0 X1\nG1 X2 F100\n";
    g.program.LoadMemory (nullptr, nullptr, nullptr, false, text.data(), (int) text.size(), L"a.nc", true);
    ASSERT_TRUE (g.program.WaitForLoad (10000));
    EXPECT_FALSE (g.IsProgramLoaded());  // no main form
    EXPECT_FALSE (g.HasProgramLines());

    g.SetUIHost (&form);
    EXPECT_TRUE (g.IsProgramLoaded());
    EXPECT_TRUE (g.HasProgramLines());
    EXPECT_TRUE (g.IsUIReady());

    // While a load runs the lines are there, but nothing counts as ready.
    HeldLoad held;
    g.program.LoadMemory (&held, nullptr, nullptr, false, text.data(), (int) text.size(), L"a.nc", true);
    ASSERT_TRUE (held.entered.wait (10000));
    EXPECT_FALSE (g.IsProgramLoaded());
    EXPECT_FALSE (g.HasProgramLines());
    EXPECT_FALSE (g.IsUIReady());
    held.release.signal();
    ASSERT_TRUE (g.program.WaitForLoad (10000));
    EXPECT_TRUE (g.IsProgramLoaded());
    EXPECT_TRUE (g.IsUIReady());

    // A load that failed keeps its lines but is not a loaded program.
    const std::string bad = "G0 X1\nG100\n";
    g.program.LoadMemory (nullptr, nullptr, nullptr, false, bad.data(), (int) bad.size(), L"b.nc", true);
    ASSERT_TRUE (g.program.WaitForLoad (10000));
    EXPECT_FALSE (g.IsProgramLoaded());
    EXPECT_TRUE (g.HasProgramLines());

    g.SetUIHost (nullptr);
}

TEST_F (ProgramCheck, ThePreviewFollowsTheOptionalBlockSwitchWithoutARestart)
{
    // Applied once with '/' lines running; then switched the way the command
    // does: the record changes and its live values are handed on.
    MySettings.gcodeOptionalBlock = 1;
    g.program.ApplySettings (L"", MySettings);
    g.LinkMotionEngine();
    const std::string text = "G0 X0 Y0\n/G1 X10 F600\nG1 Y4 F600\n";
    auto feedLength = [this, &text]
    {
        Interpreter::PositionCollectorCls preview;
        g.program.LoadMemory (nullptr, nullptr, &preview, false, text.data(), (int) text.size(), L"a.nc", true);
        EXPECT_TRUE (g.program.WaitForLoad (10000));
        EXPECT_TRUE (g.program.success) << g.program.messages.GetMessage();
        return g.program.pathLength;
    };
    for (const int on : { 1, 0, 1 })
    {
        SCOPED_TRACE (on);
        MySettings.gcodeOptionalBlock = on;
        g.PublishLiveSettings();
        EXPECT_DOUBLE_EQ (feedLength(), on != 0 ? 14.0 : 4.0);
    }
}

TEST (MyGlobalsErrors, EvaluationErrorsReachTheLogThroughTheDefaultCallback)
{
    MyGlobalsCls g;
    Corvantix::ExpressionUtils::Evaluator evaluator;
    evaluator.SetCallback (&g);

    double value = 0.0;
    EXPECT_TRUE (evaluator.Evaluate ("1+2", value));
    EXPECT_EQ (value, 3.0);
    EXPECT_EQ (g.GetLogLineCount(), 0);  // results are not reported

    EXPECT_FALSE (evaluator.Evaluate ("1+", value));
    const juce::StringArray lines = linesOf (g);
    ASSERT_EQ (lines.size(), 4);
    EXPECT_EQ (lines[0], "|!|b|iExpression Error:");
    EXPECT_EQ (lines[1], "|!  1+;");  // the statement as the evaluator reports it
    EXPECT_TRUE (lines[2].startsWith ("|!|i  ") && lines[2].length() > 6) << lines[2];
    EXPECT_EQ (lines[3], "");
}

// The scripting runtime against the system's libpython3.11, in a system
// started in this process as the headless tool starts it: the global object
// with the simulator and the motion engine, the command table with program
// handlers, the programming interfaces attached. One interpreter per
// process: the suite loads it once and finalises it at its end.
#include "ApiFixture.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandHandlerTable.h"
#include "commands/CommandMachineServices.h"
#include "commands/CommandsCls.h"
#include "commands/GlobalCommandHost.h"
#include "commands/GlobalSettingsApplyHost.h"
#include "commands/api/ApiContext.h"
#include "commands/api/ApiOperations.h"
#include "commands/python/PythonCls.h"
#include "commands/python/PythonExpressionRunner.h"
#include "core/SignalCallback.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "support/TempFolder.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>

// The interpreter keeps memory that finalising does not give back; the
// suppression file says so too, but ctest hands the tests only the first of
// the sanitizer variables (the discovered tests' property list is split),
// so the binary carries this one itself.
extern "C" const char* __lsan_default_suppressions();
// LeakSanitizer finds this function by its exact name, so it needs C linkage and must stay outside
// the unnamed namespace. The text has the format of a suppression file, one rule a line; this one
// drops leaks with libpython3.11 in their call stack and leaves the program's own leaks reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libpython3.11\n";
}

namespace
{
using Corvantix::PythonCls;
using Corvantix::ScriptResult;

// The code stays at -1 until the script thread signals, so a waiting test can take 0 or more as
// "ended". Atomic, because one thread writes it while the message thread polls.
struct ThreadEnd : Corvantix::SignalCallback
{
    std::atomic<int> code { -1 };
    void Signal (int c) override { code.store (c); }
};

/** Runs the message loop in short slices until done() holds, at most 15 s. */
template <typename Done>
bool pumpUntil (Done done)
{
    // Counts slices, not clock time: 3000 slices of 5 ms make the 15 s, and a callback that runs
    // longer than its slice stretches the limit. The check after the loop catches a condition that
    // came true in the last slice.
    for (int waited = 0; waited < 15000; waited += 5)
    {
        if (done())
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return done();
}

// Missing arguments and arguments of another type both give an empty text, which the handlers
// below refuse.
std::string textOf (const CommandCall& call)
{
    return call.args != nullptr && call.args->type == CommandArgsStruct::typeText ? call.args->text : std::string();
}

/** The system the scripts drive. */
struct HeadlessSystem
{
    HeadlessSystem()
    {
        // The tests write their scripts into this folder, so it has to exist before any of them
        // runs.
        profiles.Folder().getChildFile ("Headless/Scripts").createDirectory();
        MyGlobals.profilesFolder = profiles.Folder().getFullPathName() + juce::File::getSeparatorString();
        MyGlobals.profileName = "Headless";
        // The folder and the profile name are set first, so that the settings are read with the
        // temporary profile in place and not a user's own.
        MyGlobals.ReadSettings();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        Interpreter::BuildCodeRowIndexes();
        auto& program = MyGlobals.program;
        program.modalState.Reset (true, true, true);
        program.modalState.SetMachineStateProvider (&MyGlobals.machineState);
        program.modalState.RegisterSystemParameters();
        // The link goes both ways: expressions can read the parameters of the modal state, and the
        // program evaluates its expressions with this evaluator.
        evaluator.AddSymbolProvider (&program.modalState);
        program.SetExpressionEvaluator (&evaluator);
        program.ApplySettings (MyGlobals.GetProfileFolder().getFullPathName().toWideCharPointer(), MySettings);
        MyGlobals.SetUIHost (&form);
        MyGlobals.machineState.Init();
        MyGlobals.StartMotionEngine();
        commands = std::make_unique<CommandsCls> (host, host);
        // The handlers are entered before InitCommands and before the interfaces are attached, so
        // no script can reach a command that still lacks its handler.
        registerHandlers();
        commands->InitCommands();
        MyApi.AttachCommands (commands.get(), &host);
        // Raised only once the engine, the commands and the interfaces are all in place. The
        // destructor lowers initialised before it starts taking them apart.
        MyGlobals.running.store (true);
        MyGlobals.initialised.store (true);
        commands->UpdateCommandStates (0, 0);
        // Timer callbacks arrive through the message loop, so the refresh only happens while a
        // test pumps it.
        refresh.startTimer (20);
    }

    // Takes down in the order of use: the timer first, because its callback uses the commands,
    // then the interfaces that hold a pointer to them, then the commands themselves. The engine
    // stops before the form is detached and the program closed.
    ~HeadlessSystem()
    {
        refresh.stopTimer();
        MyGlobals.initialised.store (false);
        MyApi.AttachCommands (nullptr, nullptr);
        commands->Shutdown();
        commands.reset();
        MyGlobals.StopMotionEngine();
        MyGlobals.SetUIHost (nullptr);
        MyGlobals.running.store (false);
        MyGlobals.program.Close();
        // The evaluator and the form are members here, while MyGlobals lives on after this object,
        // so both pointers are taken back.
        MyGlobals.program.SetExpressionEvaluator (nullptr);
        MyGlobals.profilesFolder.clear();
        MyGlobals.profileName.clear();
    }

    // Gives the three commands that the scripts use a handler that works on MyGlobals directly.
    // What a handler returns is the success its caller sees.
    void registerHandlers()
    {
        auto& table = commands->GetHandlers();
        table.Set (CommandIds::fileOpenCode, [] (const CommandCall& call) {
            const auto code = textOf (call);
            if (code.empty())
                return false;
            MyGlobals.program.LoadMemory (nullptr, nullptr, nullptr, true, code.data(), (int) code.size(), L"", true);
            // Waits for the load, so the caller learns whether the program is usable and not
            // merely that loading began. A wait that runs out and a program that fails to load
            // both count as failure.
            return MyGlobals.program.WaitForLoad (20000) && MyGlobals.program.success;
        });
        table.Set (CommandIds::fileClose, [] (const CommandCall&) {
            MyGlobals.program.Close();
            return true;
        });
        table.Set (CommandIds::startCode, [] (const CommandCall& call) {
            const auto code = textOf (call);
            // Success means that the engine took the code, not that it has finished; a caller that
            // needs the end has to wait for it separately.
            return ! code.empty()
                   && MyGlobals.motionEngine.StartCode (nullptr, juce::String::fromUTF8 (code.c_str()), false, nullptr);
        });
    }

    /** What the main form's refresh does: the derived positions and the command states. */
    struct Refresh : juce::Timer
    {
        explicit Refresh (HeadlessSystem& s) : system (s) {}
        void timerCallback() override
        {
            MyGlobals.machineState.UpdatePositions (&MyGlobals.program.modalState, MySettings.units == 1);
            // The timer is a member that exists before the commands are made, so the pointer is
            // checked.
            if (system.commands != nullptr)
                system.commands->UpdateCommandStates (0, 0);
        }
        HeadlessSystem& system;
    };

    CorvantixTest::TempFolder profiles;
    // Holds a reference to the whole system but uses it only from the callback, which cannot come
    // before startTimer at the end of the constructor.
    Refresh refresh { *this };
    Corvantix::ExpressionUtils::Evaluator evaluator;
    CorvantixTest::FormStandIn form;
    GlobalCommandHost host { MyGlobals };
    std::unique_ptr<CommandsCls> commands;
};

class PythonRuntimeTest : public ::testing::Test
{
protected:
    // The system stands before the library is loaded, so the Python modules find something to work
    // on. A failed load is only noted here; SetUp then skips the tests and gives the reason.
    static void SetUpTestSuite()
    {
        system = new HeadlessSystem();
        loaded = MyPython.Load (PythonCls::GetDefaultLibraryPath());
        if (! loaded)
            whyNot = MyPython.GetLoadError();
    }

    // Python goes first, because script threads that are still running call into the system.
    static void TearDownTestSuite()
    {
        MyPython.Unload();
        delete system;
        system = nullptr;
    }

    // The log belongs to the whole process, so it is emptied to let each test judge only its own
    // lines. The skip returns from here, and the test body does not run.
    void SetUp() override
    {
        if (! loaded)
            GTEST_SKIP() << "libpython3.11 is not available here (" << PythonCls::GetDefaultLibraryPath() << ": "
                         << whyNot << "); install the libpython3.11 package";
        MyGlobals.LogClear();
    }

    /** Runs code on a script thread while the message loop runs; the thread's end code. */
    static int RunThreaded (const juce::String& code)
    {
        // The thread signals into this local object, so the wait has to come before the return.
        // The result is -2 when no thread was started, -1 when none ended in time, 0 for a script
        // that ran through and 1 for one that ended in an exception.
        ThreadEnd end;
        if (! MyPython.RunFromStringThread (code, {}, nullptr, &end))
            return -2;
        pumpUntil ([&end] { return end.code.load() >= 0; });
        // The body releases the interpreter lock after its signal.
        pumpUntil ([] { return MyPython.GetRunningThreadCount() == 0; });
        return end.code.load();
    }

    // Empty lines are left out, so the comparisons say nothing about blank output.
    static juce::StringArray Log()
    {
        juce::StringArray lines;
        for (int i = 0; i < MyGlobals.GetLogLineCount(); ++i)
        {
            juce::String line;
            MyGlobals.GetLogLine (i, line);
            lines.add (line);
        }
        lines.removeEmptyStrings();
        return lines;
    }

    /** repr of a Python expression evaluated on a script thread. */
    static juce::String Eval (const juce::String& expression)
    {
        // The inner brackets turn "a, b" into a tuple and leave a single expression as it is, so
        // one call can check several results in the order they are evaluated. The last log line is
        // taken, because the expression may print something itself. A failure comes back as text
        // with the whole log, so the mismatch explains itself.
        MyGlobals.LogClear();
        const int code = RunThreaded ("import corvantix, gcode\nprint(repr((" + expression + ")))");
        const auto lines = Log();
        if (code != 0 || lines.isEmpty())
            return "<failed: " + lines.joinIntoString (" / ") + ">";
        return lines[lines.size() - 1];
    }

    // Static, because the suite shares one interpreter and one system; the fixture object itself
    // is made anew for each test.
    static HeadlessSystem* system;
    static bool loaded;
    static juce::String whyNot;
};

HeadlessSystem* PythonRuntimeTest::system = nullptr;
bool PythonRuntimeTest::loaded = false;
juce::String PythonRuntimeTest::whyNot;

TEST_F (PythonRuntimeTest, PrintAndStreamsReachTheLog)
{
    // corvantix.print joins its arguments without spaces and writes True as 1: "x =", "1.5" and
    // "1" give "x =1.51".
    EXPECT_EQ (RunThreaded ("import corvantix\ncorvantix.print('x =', 1.5, True)\nprint('a')\nprint('b')"), 0);
    EXPECT_EQ (Log(), juce::StringArray ({ "x =1.51", "a", "b" }));

    MyGlobals.LogClear();
    // Text without a line end is held back until one arrives, so the two writes make one log line.
    // Text for stderr is cut at its line breaks and each line gets its own mark; the blank line at
    // the end is dropped by Log().
    EXPECT_EQ (RunThreaded ("import sys\nsys.stdout.write('open')\nsys.stdout.write(' line\\n')\n"
                            "sys.stderr.write('warn\\nwarn\\n\\n')\nprint(type(sys.stdout).__name__)"),
               0);
    EXPECT_EQ (Log(), juce::StringArray ({ "open line", "|!|iwarn", "|!|iwarn", "STDIO" }));

    // An object a script makes from the type writes nothing.
    EXPECT_EQ (Eval ("__import__('corvantix_int').Stdout().write('lost')"), "0");
}

TEST_F (PythonRuntimeTest, ExceptionsReachTheLogWithTheirTraceback)
{
    EXPECT_FALSE (MyPython.RunString ("def f():\n    return 1/0\nf()", nullptr, {}));
    const auto lines = Log();
    // The lines are read by index below, so a shorter log has to end the test here.
    ASSERT_GE (lines.size(), 4);
    EXPECT_EQ (lines[0], "|!|b|iPython Exception:");
    EXPECT_EQ (lines[1], "|!|i  ZeroDivisionError('division by zero')");
    EXPECT_TRUE (lines[2].startsWith ("|!|iTraceback")) << lines[2];
    // The function's name shows that the traceback goes down to the failing call and does not stop
    // at the script's top level.
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("in f")) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[lines.size() - 1], "|!|iZeroDivisionError: division by zero");

    // A script that ends itself succeeds and prints no traceback.
    MyGlobals.LogClear();
    EXPECT_TRUE (MyPython.RunString ("import sys\nsys.exit(3)", nullptr, {}));
    EXPECT_EQ (Log(), juce::StringArray ({ "|!|b|iPython Exception:", "|!|i  SystemExit(3)" }));
    // Getting this far shows that sys.exit ended only the script; the interpreter must also remain
    // usable.
    EXPECT_TRUE (MyPython.IsAvailable());

    // So does one that raises its own kind of SystemExit: Python's printer
    // would end this process with it.
    MyGlobals.LogClear();
    EXPECT_TRUE (MyPython.RunString ("class Done(SystemExit):\n    pass\nraise Done(3)", nullptr, {}));
    EXPECT_EQ (Log(), juce::StringArray ({ "|!|b|iPython Exception:", "|!|i  Done(3)" }));
    EXPECT_TRUE (MyPython.IsAvailable());
}

TEST_F (PythonRuntimeTest, StandardExtensionModulesImport)
{
    // Extension modules that are shared objects take the interpreter's functions from the process,
    // so these imports would fail if libpython were loaded with its symbols kept private. Using
    // the modules, and not just importing them, gives 1.10 * 2 = 2.20 with the trailing zero that
    // Decimal keeps.
    EXPECT_EQ (RunThreaded ("import ctypes, decimal, json\n"
                            "print(json.dumps({'d': str(decimal.Decimal('1.10') * 2)}), ctypes.sizeof(ctypes.c_int32))"),
               0)
        << Log().joinIntoString ("\n");
    EXPECT_EQ (Log(), juce::StringArray ({ "{\"d\": \"2.20\"} 4" }));
}

TEST_F (PythonRuntimeTest, ModuleFunctionsReadAndDriveTheSystem)
{
    const auto profile = MyGlobals.GetProfileFolder();
    struct Row
    {
        const char* expression;
        juce::String expected;
    };
    // The expected texts are Python's repr, so strings carry quotes and numbers such as 7.0 show
    // their type. The position lists hold nine axes, 0 to 8, so axis 9 reads as nan and raises
    // nothing. An absolute path is returned unchanged, whatever the second argument says. The
    // points are cleared first, which makes the count of 1 independent of earlier tests.
    const Row rows[] = {
        { "corvantix.isRunning()", "True" },
        { "corvantix.getVer()", "20211115" },
        { "corvantix.evaluate('1+2*3')", "7.0" },
        { "corvantix.setParam('_py_probe', 2.5), corvantix.getParam('_py_probe')", "(True, 2.5)" },
        { "corvantix.getPathProfile('Scripts')", "'" + profile.getChildFile ("Scripts").getFullPathName() + "'" },
        { "corvantix.getPathProfile('/abs/x', 'ignored')", "'/abs/x'" },
        { "len(corvantix.infoWorkPosList()), len(corvantix.infoMotorPosList())", "(9, 9)" },
        { "corvantix.points_clear(), corvantix.points_add(1, 2, 3), corvantix.points_count()", "(True, True, 1)" },
        { "corvantix.openCode('G0 X1\\nG1 X2 F100'), corvantix.isProgramLoaded()", "(True, True)" },
        { "corvantix.infoWorkPos(9)", "nan" },
        { "corvantix.getCmdId('no such command')", "0" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (Eval (row.expression), row.expected) << row.expression;

    // Wrong arguments raise the parser's TypeError; a point of four numbers SystemError.
    EXPECT_EQ (RunThreaded ("import corvantix\ncorvantix.getParam(1)"), 1);
    EXPECT_TRUE (Log().joinIntoString ("\n").contains ("TypeError")) << Log().joinIntoString ("\n");
    // RunThreaded does not empty the log as Eval does, so the earlier TypeError is removed before
    // the next check.
    MyGlobals.LogClear();
    EXPECT_EQ (RunThreaded ("import corvantix\ncorvantix.points_add(1, 2, 3, 4)"), 1);
    EXPECT_TRUE (Log().joinIntoString ("\n").contains ("SystemError")) << Log().joinIntoString ("\n");

    // A program started from a script moves the simulated machine.
    EXPECT_EQ (Eval ("corvantix.startCode('G90 G0 X5\\nM2')"), "True");
    // startCode returns as soon as the engine has taken the program, so the arrival at X5 is
    // awaited here. The position follows through the system's refresh timer, which the pumping
    // keeps running.
    EXPECT_TRUE (pumpUntil ([] { return std::abs (MyGlobals.machineState.GetWorkPosition()[0] - 5.0) < 1e-6; }))
        << "X " << MyGlobals.machineState.GetWorkPosition()[0];
    // Rounded, because the position is only known to within 1e-6 and the comparison is one of
    // text.
    EXPECT_EQ (Eval ("round(corvantix.infoWorkPos(0), 6)"), "5.0");
    // Lets the program reach its end, so the next test does not start on a busy machine.
    EXPECT_TRUE (pumpUntil ([] { return API_IsControllerRunning() == 0; }));
}

TEST_F (PythonRuntimeTest, GcodeModuleBuildsAndOpensTheProgram)
{
    // The close drops the program an earlier test left loaded, since lines can only be added while
    // lineAddAllowed() holds. lineAdd joins its arguments as they are: 'G1 X', 10.5 and ' F100'
    // make one line. A failing assert inside the script shows up as code 1.
    EXPECT_EQ (RunThreaded ("import gcode\n"
                            "gcode.close()\n"
                            "assert gcode.lineAddAllowed()\n"
                            "gcode.lineAdd('G0 X', 1)\n"
                            "gcode.lineAdd('G1 X', 10.5, ' F100')\n"
                            "gcode.lineAdd('M2')\n"
                            "gcode.open()\n"),
               0)
        << Log().joinIntoString ("\n");
    // The script can end before the opened program is ready, so readiness is awaited separately.
    EXPECT_TRUE (pumpUntil ([] { return MyGlobals.program.IsReady(); }));
    ASSERT_EQ (MyGlobals.program.lines.GetLineCount(), 3);
    // Lines count from 0, so this is the second one added.
    EXPECT_EQ (MyGlobals.program.lines.GetLine (1), "G1 X10.5 F100");
    EXPECT_EQ (Eval ("gcode.isReady(), gcode.isOpening(), gcode.isRunning()"), "(True, False, False)");

    // A program loaded from a file takes no added lines.
    const auto file = system->profiles.File ("part.nc");
    ASSERT_TRUE (file.replaceWithText ("G0 X0\nM2\n"));
    // The path is put in single quotes to make a Python string of it. The refused lineAdd answers
    // False and raises nothing.
    EXPECT_EQ (Eval ("gcode.load(" + file.getFullPathName().quoted ('\'') + "), gcode.lineAddAllowed(), gcode.lineAdd('G0')"),
               "(True, False, False)");
}

TEST_F (PythonRuntimeTest, ScriptReferencesChooseFileCodeAndModule)
{
    const auto scripts = MyGlobals.GetProfileFolder().getChildFile ("Scripts");
    // The script reports what it was given: __args is the number of arguments and __arg0, __arg1
    // hold their texts. The count is also passed as the numeric result.
    ASSERT_TRUE (scripts.getChildFile ("args.py").replaceWithText (
        "import corvantix\ncorvantix.result(str(__args) + ':' + __arg0 + ',' + __arg1, __args)\n"));
    ASSERT_TRUE (scripts.getChildFile ("twice.py").replaceWithText ("def twice(n):\n    return 2 * n\n"));
    // Scripts are only read: a read-only file runs.
    scripts.getChildFile ("args.py").setReadOnly (true);

    ScriptResult r;
    // A dash after a space starts an argument, which runs to the next one: "-x 1" arrives as "x
    // 1". Quotes keep a dash inside an argument, so -"y-z" arrives as "y-z". With two arguments
    // the text is "2:x 1,y-z" and the value 2.
    EXPECT_TRUE (MyPython.RunScript ("Scripts/args.py -x 1 -\"y-z\"", false, &r)) << Log().joinIntoString ("\n");
    EXPECT_EQ (r.text, "2:x 1,y-z");
    EXPECT_EQ (r.value, 2.0);

    // The bars split the reference: the file runs first and defines twice, the code after the
    // first bar then uses it, 2 * 21 = 42, and the third part has no effect.
    EXPECT_TRUE (MyPython.RunScript ("Scripts/twice.py|import corvantix\ncorvantix.result(twice(21))|ignored", false, &r));
    EXPECT_EQ (r.value, 42.0);

    // A bare file name is code, and fails as such.
    EXPECT_FALSE (MyPython.RunScript ("twice.py", false, &r));
    EXPECT_TRUE (std::isnan (r.value));
    EXPECT_TRUE (Log().joinIntoString ("\n").contains ("NameError"));

    // Extra arguments after the text and the value are accepted and change neither.
    EXPECT_TRUE (MyPython.RunScript ("import corvantix\ncorvantix.result('done', 7, [1])", false, &r));
    EXPECT_EQ (r.text, "done");
    EXPECT_EQ (r.value, 7.0);

    // The same path again keeps the interpreter and what ran in it.
    EXPECT_TRUE (MyPython.RunString ("kept = 5", nullptr, {}));
    EXPECT_TRUE (MyPython.LoadLibrary (PythonCls::GetDefaultLibraryPath()));
    EXPECT_TRUE (MyPython.RunScript ("import corvantix\ncorvantix.result(kept)", false, &r));
    EXPECT_EQ (r.value, 5.0);
}

TEST_F (PythonRuntimeTest, TheEvaluatorsScriptBuiltInsRunHere)
{
    // A second set of services over the suite's commands, used only by the local evaluator, so the
    // evaluator that the system gave to the program stays untouched.
    CommandMachineServices services (MyGlobals, *system->commands);
    PythonExpressionRunner runner;
    services.SetScriptRunner (&runner);
    Corvantix::ExpressionUtils::Evaluator evaluator;
    evaluator.SetMachineServices (&services);
    const auto eval = [&evaluator] (const std::string& text) {
        double v = 0.0;
        std::string error;
        EXPECT_TRUE (evaluator.Execute (text, v, error)) << text << ": " << error;
        return v;
    };
    EXPECT_EQ (eval ("py('import corvantix\\ncorvantix.result(6*7)')"), 42.0);
    // A script that fails is not a failed evaluation: Execute still succeeds and only the value is
    // NaN.
    EXPECT_TRUE (std::isnan (eval ("py('1/0')")));
    // A thread's start is its success; its value is none, which counts as 0.
    EXPECT_EQ (eval ("pythr('x = 1')"), 0.0);
    // The script thread is allowed to end before the objects of this test go away.
    pumpUntil ([] { return MyPython.GetRunningThreadCount() == 0; });
    evaluator.SetMachineServices (nullptr);
}

TEST_F (PythonRuntimeTest, ARunWithAResultRunsAnotherOnItsOwnThread)
{
    // The pipe's evaluate of a script that evaluates a script: both runs have
    // a result, on one thread.
    CommandMachineServices services (MyGlobals, *system->commands);
    PythonExpressionRunner runner;
    services.SetScriptRunner (&runner);
    auto& evaluator = MyApi.GetEvaluator();
    // The interfaces' evaluator outlives this test and the services do not, so the former ones are
    // kept and put back at the end.
    auto* before = evaluator.GetScope().GetMachineServices();
    evaluator.SetMachineServices (&services);
    ScriptResult r;
    // The inner line break passes through three readers: the C++ literal leaves two backslashes
    // and an n, Python's string leaves one backslash and an n, and the evaluator turns that into
    // the break. The outer result is set before the inner run on purpose: if both runs shared one
    // place for results, the 5 would replace the 2.
    EXPECT_TRUE (MyPython.RunScript ("import corvantix\n"
                                     "corvantix.result('outer', 2)\n"
                                     "inner = corvantix.evaluate(\"py('import corvantix\\\\ncorvantix.result(5)')\")\n"
                                     "assert inner == 5, inner\n",
                                     false, &r))
        << Log().joinIntoString ("\n");
    EXPECT_EQ (r.value, 2.0) << "the outer run keeps what it had set";
    EXPECT_EQ (r.text, "outer");
    evaluator.SetMachineServices (before);
}

TEST_F (PythonRuntimeTest, TheEnginesScriptRecordsRunHere)
{
    // The engine link is given its runner for this test only and loses it at the end, after the
    // program has stopped.
    MyGlobals.engineLink.SetScriptRunner (&MyPython);
    EXPECT_EQ (RunThreaded ("import corvantix\nassert corvantix.startCode('(py,import corvantix;corvantix.result(7))\\nM2')"), 0);
    // The starting script ends once the engine has taken the program; the record inside the
    // program runs later, so its result line is awaited in the log. The value is written to six
    // decimals.
    EXPECT_TRUE (pumpUntil ([] { return Log().contains ("Python Result: 7.000000"); }))
        << Log().joinIntoString ("\n");
    EXPECT_TRUE (pumpUntil ([] { return API_IsControllerRunning() == 0; }));
    MyGlobals.engineLink.SetScriptRunner (nullptr);
}

TEST_F (PythonRuntimeTest, ImagesAreReadByHandle)
{
    // A 2x1 image: a grey pixel of 51 and a red one.
    juce::Image image (juce::Image::RGB, 2, 1, true);
    image.setPixelAt (0, 0, juce::Colour (51, 51, 51));
    image.setPixelAt (1, 0, juce::Colour (255, 0, 0));
    const auto file = system->profiles.File ("pixels.png");
    {
        // The block closes the stream, so the whole file is on disk before the script opens it.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
    const auto path = file.getFullPathName().quoted ('\'');
    // The loop over a list of one element opens the image once and gives its handle a name that
    // all the calls share; [0] then takes out the single tuple. Coordinates outside the 2x1 image
    // read as black, [0, 0, 0] or 0.0, and raise nothing.
    EXPECT_EQ (Eval ("[(corvantix.imageSize(h), corvantix.imageGetPixel(h, 1, 0), corvantix.imageGetPixel(h, 5, 5),"
                     " corvantix.imageGetPixelGray(h, 0, 0), corvantix.imageGetPixelGray(h, 9, 0),"
                     " corvantix.imageClose(h)) for h in [corvantix.imageOpen(" + path + ")]][0]"),
               "([2, 1], [255, 0, 0], [0, 0, 0], 0.2, 0.0, None)");
    // A file that cannot be opened gives the handle 0, and using that handle, as the next call
    // does, raises an error.
    EXPECT_EQ (Eval ("corvantix.imageOpen('/no/such.png')"), "0");
    EXPECT_EQ (RunThreaded ("import corvantix\ncorvantix.imageSize(0)"), 1);
    EXPECT_TRUE (Log().joinIntoString ("\n").contains ("SystemError"));
}

TEST_F (PythonRuntimeTest, DialogsWithoutAUserInterfaceAreUnavailable)
{
    // The call has to raise, so that the script stops with a readable reason in the log and does
    // not carry on without a dialog.
    EXPECT_EQ (RunThreaded ("import corvantix\ncorvantix.dlgNew('t', 0, 100, 100)"), 1);
    EXPECT_TRUE (Log().joinIntoString ("\n").contains ("Python dialogs are not available"));
}

// Last: it finalises the interpreter.
TEST_F (PythonRuntimeTest, UnloadStopsScriptThreadsBeforeFinalising)
{
    // Two endless loops of different kinds: this thread is started by the runtime, the one below
    // by Python's own threading module. The second is not a daemon thread, and Python's finalising
    // joins such threads, so it would wait forever if the loop were not ended first.
    ASSERT_TRUE (MyPython.RunFromStringThread ("import time\nwhile True:\n    time.sleep(0.02)", {}, nullptr, nullptr));
    EXPECT_TRUE (MyPython.RunString ("import threading, time\n"
                                     "def spin():\n"
                                     "    while True:\n"
                                     "        time.sleep(0.02)\n"
                                     "threading.Thread(target=spin).start()",
                                     nullptr, {}));
    // Only the thread that the runtime started is counted, which is why 1 is expected while two
    // loops run.
    EXPECT_TRUE (pumpUntil ([] { return MyPython.GetRunningThreadCount() == 1; }));

    MyPython.Unload();
    EXPECT_EQ (MyPython.GetRunningThreadCount(), 0);
    EXPECT_FALSE (MyPython.IsAvailable());
    EXPECT_TRUE (MyPython.GetLibraryPath().isEmpty());
    // Both loops have to end within the time Unload allows; a thread left over would be reported
    // in the log with these words.
    EXPECT_FALSE (Log().joinIntoString ("\n").contains ("have not stopped"));
    // After the unload a run is refused with false. The suite's teardown calls Unload once more,
    // on a runtime that is already empty.
    EXPECT_FALSE (MyPython.RunString ("1", nullptr, {}));
}

//==============================================================================
TEST (PythonLibraryTest, ALibraryThatCannotServeLeavesPythonUnavailable)
{
    for (const char* path : { "/no/such/libpython3.11.so.1.0", "libm.so.6", "" })
    {
        // A new object for each path, separate from the MyPython of the suite, so no error text
        // carries over from the path before.
        PythonCls python;
        EXPECT_FALSE (python.LoadLibrary (path)) << path;
        EXPECT_FALSE (python.IsAvailable()) << path;
        EXPECT_FALSE (python.GetLoadError().isEmpty()) << path;
        ScriptResult r;
        EXPECT_FALSE (python.RunScript ("print(1)", false, &r));
        EXPECT_FALSE (python.RunScript ("print(1)", true, nullptr));
        // The refused run must leave NaN as the value, so a caller that ignores the return value
        // does not read a plausible number.
        EXPECT_TRUE (std::isnan (r.value));
    }
    PythonCls python;
    // This library exists and can be opened but has none of Python's functions, so the error must
    // say what it lacks and not that the file is missing.
    EXPECT_FALSE (python.LoadLibrary ("libm.so.6"));
    EXPECT_TRUE (python.GetLoadError().contains ("lacks")) << python.GetLoadError();
}

TEST (PythonLibraryTest, TheDefaultLibraryLiesInTheMultiarchFolder)
{
    const auto path = PythonCls::GetDefaultLibraryPath();
    EXPECT_TRUE (path.endsWith ("/libpython3.11.so.1.0")) << path;
    EXPECT_FALSE (path.contains ("arm-linux-gnueabihf/libpython3.7")) << path;
}
} // namespace

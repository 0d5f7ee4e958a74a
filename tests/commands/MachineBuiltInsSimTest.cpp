// The machine, program and script built-ins against the command layer's real
// services: a headless instance started with the simulator, the evaluator
// of the global object, and program lines run by the motion engine as an
// MDI line runs them.
#include "../globals/SettingsTestSupport.h"
#include "controllers/engine/EngineRig.h"
#include "ApiFixture.h"

#include "commands/CommandMachineServices.h"
#include "commands/CommandPublicName.h"
#include "commands/CommandsCls.h"
#include "commands/CommandsLifecycleHost.h"
#include "commands/GlobalCommandHost.h"
#include "controllers/MachineStatusData.h"
#include "expression/ScriptRunner.h"
#include "interpreter/state/ModalStateCls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace
{
// Checks pred first, so a condition that already holds returns at once without running any posted
// work. Otherwise it alternates 2 ms of message loop with a new check until the steady clock
// passes the limit. It has to be called on the message thread, because it runs that thread's
// dispatch loop.
bool eventually (const std::function<bool()>& pred, int timeoutMs = 10000)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! pred())
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        // The test's thread is the message thread: let posted work run.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}

// Answers a script with a fixed 2.5 and keeps the text it was given, so a test can check both the
// value that comes back and how the evaluator decoded the script's text.
struct OneScript final : Corvantix::ExpressionUtils::ScriptRunner
{
    bool IsAvailable() override { return true; }
    bool RunScript (const std::string& reference, bool, double& value) override
    {
        seen = reference;
        value = 2.5;
        return true;
    }
    std::string seen;
};

/** The global object of a fixture started as the application starts it, with
    the command layer's lifecycle host, a stand-in main form and the simulator
    connected; shut down at the end. */
class MachineBuiltInsSim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first call creates the message manager and makes the calling thread the message
        // thread, which eventually() relies on.
        juce::MessageManager::getInstance();
        // Copied before the fixture and the tests change the process-wide settings; TearDown
        // writes the copy back so that the next test starts from the same values.
        saved = std::make_unique<SettingsStruct> (MySettings);
        EngineRig::SetMachineSettings (100.0, 2000.0, 200.0, 4000.0, 4096);
        MachineStatus.Reset();
        globals.SetUIHost (&form);
        ASSERT_TRUE (globals.Startup (lifecycle));
        // The settings application of this build connects nothing; the
        // simulator is what a fresh profile names.
        ASSERT_TRUE (globals.machineState.Connect (0, 0, 0, 0, 0));
        // Connect returning true is not the end of the start: both the controller's initialisation
        // and the engine's thread are awaited, with the message loop running meanwhile.
        ASSERT_TRUE (eventually ([this] { return globals.machineState.IsInit() && globals.motionEngine.IsEngineRunning(); }))
            << "the simulator is connected";
        // The engine's first pass takes note of the connection.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        commands.UpdateCommandStates (0, 0);
        // The step of 0.5 is the distance JogStepsTheMachine expects. The record is filled in
        // first and published afterwards as a whole.
        globals.settingsRecord->jogSpeedCurrent = 10.0;
        globals.settingsRecord->jogStepCurrent = 0.5;
        globals.settingsRecord->jogRoundCurrent = 0.01;
        globals.PublishLiveSettings();
    }

    void TearDown() override
    {
        globals.Shutdown (lifecycle);
        globals.SetUIHost (nullptr);
        MySettings = *saved;
        MachineStatus.Reset();
    }

    // The value starts as NaN, which equals nothing, so an evaluation that fails without writing a
    // result cannot pass a comparison by chance. Tests that expect NaN depend on the success check
    // here to tell a NaN result from a failure.
    double Eval (const std::string& text)
    {
        double value = std::numeric_limits<double>::quiet_NaN();
        std::string error;
        EXPECT_TRUE (globals.evaluator.Execute (text, value, error)) << text << ": " << error;
        return value;
    }

    // The counterpart of Eval for text that must be refused: an evaluation that succeeds fails the
    // test, and the message is handed back for an exact comparison.
    std::string Error (const std::string& text)
    {
        double value = 0.0;
        std::string error;
        EXPECT_FALSE (globals.evaluator.Execute (text, value, error)) << text;
        return error;
    }

    std::vector<juce::String> LogLines()
    {
        std::vector<juce::String> lines;
        for (int i = 0; i < globals.GetLogLineCount(); ++i)
        {
            juce::String line;
            globals.GetLogLine (i, line);
            lines.push_back (line);
        }
        return lines;
    }

    // Compares whole lines, not parts of them: a log line "X=1.5 mm" would not count as "X=1.5".
    bool Logged (const juce::String& text)
    {
        const auto lines = LogLines();
        return std::find (lines.begin(), lines.end(), text) != lines.end();
    }

    // Loads from memory under the name sim.nc and blocks for up to 20 s. Returning from
    // WaitForLoad is not enough, since a program with errors also finishes loading; IsReady
    // decides, and the program's own message is shown when it says no.
    void Load (const std::string& text)
    {
        globals.program.LoadMemory (nullptr, nullptr, nullptr, true, text.data(), (int) text.size(), L"sim.nc", true);
        ASSERT_TRUE (globals.program.WaitForLoad (20000));
        ASSERT_TRUE (globals.program.IsReady()) << globals.program.messages.GetMessage();
    }

    /** Runs program text through the engine as an MDI line is run, to its end. */
    void RunLine (const std::string& text)
    {
        // Atomic, so it does not matter which thread calls the end callback while this one polls.
        std::atomic<bool> ended { false };
        // The engine takes code only with the controller's buffer empty.
        ASSERT_TRUE (eventually ([this] { return globals.motionEngine.IsReadyAndIdle() && globals.machineState.IsBuffEmpty(); }));
        ASSERT_TRUE (globals.motionEngine.StartCode ([&ended] { ended.store (true); }, juce::String (text), false, nullptr));
        ASSERT_TRUE (eventually ([&ended] { return ended.load(); }, 20000)) << text;
    }

    std::unique_ptr<SettingsStruct> saved;
    // The declaration order matters: globals refers into fx, commandHost takes globals, commands
    // takes commandHost and lifecycle takes commands. Members are built in this order and
    // destroyed in reverse, so each one outlives those that refer to it.
    CorvantixTest::SettingsFixture fx;
    MyGlobalsCls& globals = *fx.globals;
    GlobalCommandHost commandHost { globals };
    CommandsCls commands { commandHost, commandHost };
    CommandsLifecycleHost lifecycle { commands };
    CorvantixTest::FormStandIn form;
};
}

TEST_F (MachineBuiltInsSim, UnitsCoordinatesAndParametersOfTheRunningInterpreter)
{
    auto& state = globals.program.modalState;
    // Only the third axis has an offset, 200 mm, so axis 2 shows the conversion and axis 0 passes
    // values through.
    state.coordSystemOffset = POSITION (0, 0, 200);

    struct Case
    {
        int programUnits;
        int displayUnits;
        const char* text;
        double value;
    };
    // mmtounit and unittomm follow the program's units, while mmtosetunit, setunit and tomachine
    // follow the display units, where 1 stands for inches. With inches displayed the 200 mm offset
    // becomes 200 / 25.4 = 7.874, so tomachine(1, 2) gives about 8.874. Axis 9 has no offset to
    // apply and returns the value as it came. The setparam row has to stay ahead of the getparam
    // row that reads its parameter.
    const Case cases[] = {
        { Interpreter::unitsInches, 0, "mmtounit(25.4)", 1 },
        { Interpreter::unitsInches, 0, "unittomm(1)", 25.4 },
        { Interpreter::unitsMillimetres, 0, "mmtounit(25.4)", 25.4 },
        { Interpreter::unitsMillimetres, 1, "mmtosetunit(25.4)", 1 },
        { Interpreter::unitsMillimetres, 1, "setunit(10, 0.5)", 0.5 },
        { Interpreter::unitsMillimetres, 0, "tomachine(5, 2)", 205 },
        { Interpreter::unitsMillimetres, 0, "towork(205, 2)", 5 },
        { Interpreter::unitsMillimetres, 0, "tomachine(10, 0)", 10 },
        { Interpreter::unitsMillimetres, 0, "towork(5, 9)", 5 },
        { Interpreter::unitsMillimetres, 1, "tomachine(1, 2)", 1 + 200 / 25.4 },
        { Interpreter::unitsMillimetres, 0, "setparam('_myvar', 3)", 3 },
        { Interpreter::unitsMillimetres, 0, "getparam('_myvar')", 3 },
    };
    for (const auto& c : cases)
    {
        state.units = c.programUnits;
        MySettings.units = c.displayUnits;
        EXPECT_NEAR (Eval (c.text), c.value, 1e-9) << c.text;
    }
    // Back to millimetres on both sides, because the expression in the program line below mixes an
    // offset with a display unit.
    MySettings.units = 0;
    state.units = Interpreter::unitsMillimetres;
    EXPECT_TRUE (std::isnan (Eval ("getparam('nothing')")));

    // An MDI line evaluates on the engine's thread, against the same state.
    RunLine ("[EXPR[setparam('_fromline', tomachine(5, 2) + mmtosetunit(1))]]");
    // The line stored 5 + 200 for the offset + 1 mm = 206, which shows that both threads use one
    // parameter table.
    EXPECT_NEAR (Eval ("getparam('_fromline')"), 206, 1e-9);
    EXPECT_EQ (Error ("tomachine(1, 'z')"), "Function 'tomachine' expects 'Value' parameter 2.");
    EXPECT_EQ (Error ("getparam(5)"), "Function 'getparam' expects 'String' parameter 1.");
}

TEST_F (MachineBuiltInsSim, LogStatusAndCommandLists)
{
    // The arguments are joined with nothing between them, and the number is written without
    // trailing zeros.
    Eval ("print('X=', 1.5)");
    EXPECT_TRUE (Logged ("X=1.5"));
    EXPECT_EQ (Eval ("clear()"), 0);
    EXPECT_FALSE (Logged ("X=1.5"));

    EXPECT_EQ (Eval ("status('X', 1.25)"), 0);
    EXPECT_EQ (form.status, "X1.25");

    const double listed = Eval ("cmdlist()");
    // A lower bound, so that adding commands does not break the test.
    EXPECT_GT (listed, 100);
    EXPECT_TRUE (Logged (GetCommandName (*commands.GetCommand (CommandIds::start))));
    EXPECT_FALSE (Logged ("Not_Implemented"));

    // Empties the log so that the alias found below can only come from mdilist.
    Eval ("clear()");
    // Set in lower case and listed in capitals.
    commands.GetCommand (CommandIds::stop)->SetMdiAlias ("halt");
    EXPECT_GE (Eval ("mdilist()"), 1);
    EXPECT_TRUE (Logged ("HALT"));
}

TEST_F (MachineBuiltInsSim, OutputsSwitchOnTheSimulator)
{
    // Outputs are numbered from 0, so out(1, 1) sets bit 1, mask 2, and out(3, 1) further down
    // sets bit 3, mask 8. The failure text counts from 1 and calls this one output 2.
    EXPECT_EQ (Eval ("out(1, 1)"), 1);
    // Checked at once; the state refresh later follows the controller's report.
    EXPECT_TRUE (commands.GetCommand (CommandIds::firstOutput + 1)->checked.load());
    EXPECT_TRUE (eventually ([this] { return (globals.machineState.GetOutput() & 2u) != 0; })) << "output 2 is on";
    // Both arguments are rounded to the nearest whole number: 0.6 becomes output 1 and 0.4 becomes
    // off. Cutting the fractions would address output 0 and leave bit 1 set.
    EXPECT_EQ (Eval ("out(0.6, 0.4)"), 1);
    EXPECT_TRUE (eventually ([this] { return (globals.machineState.GetOutput() & 2u) == 0; })) << "and off again";

    // The indexes -1 and 32 give 0, but nan() is accepted and gives 1, hence the choice of the
    // expected value inside the loop.
    for (const char* refused : { "out(-1, 1)", "out(32, 1)", "out(nan(), 1)" })
        EXPECT_EQ (Eval (refused), refused == std::string ("out(nan(), 1)") ? 1 : 0) << refused;
    EXPECT_EQ (Error ("out(1)"), "Function 'out' expects 2 parameters.");
    EXPECT_EQ (Error ("out('a', 1)"), "Function 'out' expects 'Value' parameter 1.");

    // From a program line, through the engine.
    RunLine ("[EXPR[out(3, 1)]]");
    EXPECT_TRUE (eventually ([this] { return (globals.machineState.GetOutput() & 8u) != 0; }));
}

TEST_F (MachineBuiltInsSim, StartPauseAndStopTheProgram)
{
    EXPECT_EQ (Eval ("start()"), 0) << "nothing is loaded";
    // At 300 mm a minute the first move of 200 mm takes about 40 s, so the pauses and the stop
    // below all fall within it.
    Load ("G1 X200 F300\nG1 X0\n");

    EXPECT_EQ (Eval ("start()"), 1);
    ASSERT_TRUE (eventually ([this] { return ! globals.motionEngine.IsIdle(); }));
    // Waits for real travel, so that the pause meets a moving axis and not a program that is just
    // being prepared.
    ASSERT_TRUE (eventually ([this] { return globals.machineState.GetMotorPositionAxis (0) > 0.1; }));

    EXPECT_EQ (Eval ("pause(1)"), 1);
    ASSERT_TRUE (eventually ([this] { return globals.motionEngine.GetControlRequest() == MotionControlBlock::requestPaused; }));
    EXPECT_EQ (Eval ("start()"), 1) << "start resumes a paused program";
    EXPECT_TRUE (eventually ([this] { return globals.motionEngine.GetControlRequest() == MotionControlBlock::requestNone; }));
    // An argument this close to zero counts as zero and asks to resume, while 1 and -1 both ask
    // for a pause. With nothing paused the resume is refused with 0; after the next pause the same
    // call gives 1.
    EXPECT_EQ (Eval ("pause(0.0000001)"), 0) << "nothing to resume: the engine's answer";
    EXPECT_EQ (Eval ("pause(-1)"), 1);
    ASSERT_TRUE (eventually ([this] { return globals.motionEngine.GetControlRequest() == MotionControlBlock::requestPaused; }));
    EXPECT_EQ (Eval ("pause(0.0000001)"), 1) << "resumes";
    EXPECT_TRUE (eventually ([this] { return globals.motionEngine.GetControlRequest() == MotionControlBlock::requestNone; }));

    EXPECT_EQ (Eval ("stop()"), 1);
    EXPECT_TRUE (eventually ([this] { return globals.motionEngine.IsIdle(); }, 20000));
    EXPECT_LT (globals.machineState.GetMotorPositionAxis (0), 199.0) << "stopped before the end";

    EXPECT_EQ (Error ("start(1)"), "Function 'start' expects 0 parameters.");
    EXPECT_EQ (Error ("pause()"), "Function 'pause' expects 1 parameters.");
}

TEST_F (MachineBuiltInsSim, JogStepsTheMachine)
{
    const double before = globals.machineState.GetMotorPositionAxis (1);
    // The result is 0 although the jog is carried out, so the movement below is the proof, not the
    // return value.
    EXPECT_EQ (Eval ("jog(1, 0, 1, 0)"), 0);
    // Measured from the position read beforehand, so the test does not depend on where the axis
    // stood.
    EXPECT_TRUE (eventually ([&] { return std::fabs (globals.machineState.GetMotorPositionAxis (1) - before - 0.5) < 1e-6; }))
        << "one step of the jog step in Y, now " << globals.machineState.GetMotorPositionAxis (1);
    EXPECT_EQ (Error ("jog(1, 2, 3)"), "Function 'jog' expects 4 or 10 parameters.");
    EXPECT_EQ (Error ("jog('a', 'b', 0, 0)"), "Function 'jog' expects 'Value' parameter.");
}

TEST_F (MachineBuiltInsSim, CommandsRunOnTheMessageThread)
{
    // Each entry is the command's id, a colon and its text, with "-" where the call carried no
    // arguments. The shared list needs no lock, because the handlers run on the message thread,
    // which also reads it.
    std::vector<std::string> seen;
    constexpr CommandID testFile = 353; // "Machine/Test File", always enabled
    // The startCode handler is replaced as well, so startcode() is only recorded and moves
    // nothing.
    for (const CommandID id : { testFile, CommandIds::startCode })
        commands.GetHandlers().Set (id, [&seen] (const CommandCall& call) {
            seen.push_back (std::to_string (call.id) + ":" + (call.args != nullptr ? call.args->text : "-"));
            return true;
        });
    commands.UpdateCommandStates (0, 0);
    const std::string close = GetCommandName (*commands.GetCommand (testFile)).toStdString();

    // On the message thread the command runs inside the call.
    EXPECT_EQ (Eval ("cmd('" + close + "')"), 1);
    EXPECT_EQ (Eval ("cmd('No.Such.Command')"), 0);
    commands.GetCommand (testFile)->SetMdiAlias ("SHUT");
    // The maps are rebuilt after the alias is set and before mdi() looks it up.
    commands.RebuildCommandMaps();
    EXPECT_EQ (Eval ("mdi('SHUT')"), 1);
    EXPECT_EQ (Eval ("startcode('G0 X1\\nG0 X2')"), 1);

    // From another thread the evaluation waits while the message loop runs it.
    std::atomic<double> fromWorker { -1 };
    std::thread worker ([&] {
        double value = 0;
        std::string error;
        globals.evaluator.Execute ("cmd('" + close + "', 'a')", value, error);
        fromWorker.store (value);
    });
    // The loop has to run before the join: joining first would block the message thread, which is
    // the one the worker waits for.
    EXPECT_TRUE (eventually ([&] { return fromWorker.load() >= 0; }));
    worker.join();
    EXPECT_EQ (fromWorker.load(), 1);

    // The unknown name left no entry. The startcode text arrives with its \n turned into a real
    // line break, and the worker's 'a' arrives as the argument text.
    EXPECT_EQ (seen, (std::vector<std::string> { "353:-", "353:-", "356:G0 X1\nG0 X2", "353:a" }));
    // With three arguments the second must be a number, whereas the call with two takes the text
    // 'a' there.
    EXPECT_EQ (Error ("cmd('x', 'a', 1)"), "Function 'cmd' expects 'Value' parameter 2.");
}

TEST_F (MachineBuiltInsSim, DeviceTextsAndScripts)
{
    // The first argument names the device whose queue is used; the rest are joined by commas, with
    // numbers written to six decimals.
    EXPECT_EQ (Eval ("usb('Pendant', 'LED', 1, 0)"), 1);
    std::vector<std::string> queued;
    globals.hidManager.TakeCommands ("Pendant", queued);
    EXPECT_EQ (queued, (std::vector<std::string> { "LED,1.000000,0.000000" }));

    // Without a runner the call still evaluates, but to NaN.
    EXPECT_TRUE (std::isnan (Eval ("py('x = 1')"))) << "no scripting runtime installed";
    OneScript script;
    // The services are given a pointer to a local object, so it is taken out again before the test
    // ends.
    lifecycle.GetCommandMachineServices()->SetScriptRunner (&script);
    EXPECT_EQ (Eval ("py('a\\nb')"), 2.5);
    EXPECT_EQ (script.seen, "a\nb");
    lifecycle.GetCommandMachineServices()->SetScriptRunner (nullptr);
}

TEST_F (MachineBuiltInsSim, ACommandTheMessageLoopNeverRunsEndsTheWaitWithZero)
{
    constexpr CommandID testFile = 353;
    std::atomic<int> runs { 0 };
    commands.GetHandlers().Set (testFile, [&runs] (const CommandCall&) { ++runs; return true; });
    commands.UpdateCommandStates (0, 0);
    const std::string name = GetCommandName (*commands.GetCommand (testFile)).toStdString();

    // The test's thread is the message thread and runs no loop meanwhile.
    double value = -1;
    std::thread worker ([&] {
        std::string error;
        globals.evaluator.Execute ("cmd('" + name + "')", value, error);
    });
    // Joining without running the loop is what keeps the command queued, so this line blocks for
    // the full 10000 ms named in the log.
    worker.join();
    EXPECT_EQ (value, 0);
    EXPECT_TRUE (Logged ("cmd '" + name + "': the message thread has not run the command within 10000 ms"));

    // The late run still happens once, into memory that outlived the wait.
    EXPECT_TRUE (eventually ([&] { return runs.load() == 1 && MyApi.GetAbandonedCount() == 0; }));
}

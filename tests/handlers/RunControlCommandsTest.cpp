// The run controls through the command table: what each of Emergency Stop,
// Start, Stop and Pause asks of the machine in each state, the emergency stop
// on the caller's thread, the starts of files, texts, ranges and loops, and
// the program checks.
#include "HandlersFixture.h"

#include "handlers/DialogSafety.h"
#include "handlers/RunControlCommands.h"
#include "motion/MotionInterp.h"
#include "text/KeyCodes.h"

#include <thread>

using namespace HandlersTest;

namespace
{
// These commands are run by plain number while the rest go through CommandIds. The numbers must
// match the entries the family registers, or Run would reach another command or none.
constexpr CommandID testFile = 353, testCode = 354, startLoop = 362;
constexpr CommandID startFromSelectedLine = 358, startFromBookmarkToBookmark = 359;
constexpr CommandID startFromBeginningToBookmark = 360, startFromBookmarkToEnd = 361;

/** The family with the loop count question answered by the test. */
class TestRunControl : public RunControlCommands
{
public:
    using RunControlCommands::RunControlCommands;
    // An empty answer stands for a question left without a number; the loop test expects no start
    // from it.
    std::optional<double> loopAnswer;
    // Counts the times the question is put. A refused start returns false whether or not the user
    // was asked, so the return value alone cannot show that the refusal came first.
    int questions = 0;

protected:
    std::optional<double> askLoopCount() override
    {
        ++questions;
        return loopAnswer;
    }
};

// Every test gets a fresh fake machine and a family registered in the command table, so the
// commands run through the same lookup as in the program. The tests set the state in host, shell
// and machine, call Run, and then read what the machine recorded.
class RunControl : public HandlersTestBase
{
protected:
    // The body runs after the base and both members are built, so the family is complete when its
    // commands enter the table.
    RunControl() { family.Register(); }

    // A null args means the command is run without an argument, which is not the same as an
    // argument of zero: several commands toggle in the first case and obey the number in the
    // second.
    bool Run (CommandID id, CommandArgsStruct* args = nullptr) { return commands->RunCommand (id, args); }

    // Must stay declared before family: members are built in this order and destroyed in reverse,
    // so the machine outlives the family that sends its requests to it.
    FakeMachine machine;
    TestRunControl family { Context(), machine };
};

using Requests = std::vector<std::string>;
} // namespace

// Without a number the request word decides: none, paused and stopping lead to setting the stop,
// while an immediate stop requested or completed leads to clearing it. With a number the word is
// ignored and only a value above zero sets the stop, so 0.5 sets it even when the word says
// stopped, and -1 clears it.
TEST_F (RunControl, EmergencyStopTogglesByTheRequestWordOrFollowsItsNumber)
{
    struct Case { const char* name; int request; std::optional<double> number; Requests expected; };
    const Case cases[] = {
        { "idle", MotionControlBlock::requestNone, {}, { "estop:1" } },
        { "paused", MotionControlBlock::requestPaused, {}, { "estop:1" } },
        { "stopping", MotionControlBlock::requestStopping, {}, { "estop:1" } },
        { "immediate stop requested", MotionControlBlock::requestImmediateStop, {}, { "estop:0" } },
        { "stopped", MotionControlBlock::requestStopped, {}, { "estop:0" } },
        { "number 0 clears", MotionControlBlock::requestNone, 0.0, { "estop:0" } },
        { "number 0.5 sets", MotionControlBlock::requestStopped, 0.5, { "estop:1" } },
        { "a negative number clears", MotionControlBlock::requestNone, -1.0, { "estop:0" } },
    };
    for (const auto& c : cases)
    {
        // The fake machine adds to its record with each request, so without this a row would also
        // see the requests of the rows before it.
        machine.requests.clear();
        host.controlRequest = c.request;
        // The argument object is built in every row so that it has an address to pass, but it is
        // handed over only if the row has a number. In the idle row, passing the 0.0 placeholder
        // would clear the stop instead of toggling it.
        auto number = Number (c.number.value_or (0.0));
        EXPECT_TRUE (Run (CommandIds::emergencyStop, c.number ? &number : nullptr)) << c.name;
        EXPECT_EQ (machine.Requests(), c.expected) << c.name;
    }

    // The answer is the machine state's.
    machine.estopResult = 0;
    EXPECT_FALSE (Run (CommandIds::emergencyStop));
}

// A registered worker changes what a plain press does: it asks the workers to stop and sets the
// machine's stop whatever the request word says. A number still decides the machine's side, but
// the workers are asked to stop in that case too.
TEST_F (RunControl, EmergencyStopWhileAWorkerRunsStopsTheWorkerAndSetsTheStop)
{
    auto& workers = commands->GetThreadHandler();
    std::thread::id worker;
    // The thread ends at once and serves only to supply an id that is not the caller's. The thread
    // handler is given ids, so no real work has to run for it to see a worker.
    std::thread ([&worker] { worker = std::this_thread::get_id(); }).join();

    // Even with the stop already set (where a plain press clears it), a
    // press that cancels a load sets it: the machine never keeps moving.
    for (int request : { MotionControlBlock::requestNone, MotionControlBlock::requestStopped })
    {
        workers.AddThread (worker);
        machine.requests.clear();
        host.controlRequest = request;
        EXPECT_TRUE (Run (CommandIds::emergencyStop)) << request;
        EXPECT_TRUE (workers.IsStopRequested()) << request;
        EXPECT_EQ (machine.Requests(), Requests { "estop:1" }) << request;
        // Removing the last worker also drops the stop flag, so the second round starts without
        // one left over from the first.
        workers.RemoveThread (worker);
        EXPECT_FALSE (workers.IsStopRequested()) << "the flag goes with the last worker";
    }

    // An explicit number is still followed.
    workers.AddThread (worker);
    machine.requests.clear();
    auto clear = Number (0.0);
    Run (CommandIds::emergencyStop, &clear);
    // The number 0 clears the machine's stop, yet the worker is still cancelled: the two effects
    // are independent.
    EXPECT_TRUE (workers.IsStopRequested());
    EXPECT_EQ (machine.Requests(), Requests { "estop:0" });
    workers.RemoveThread (worker);
}

TEST_F (RunControl, EmergencyStopFromAnotherThreadActsThereWithoutTheMessageThread)
{
    // The message loop is not run while the other thread waits: the stop
    // must act on that thread and end the wait itself.
    bool result = false;
    juce::WaitableEvent done;
    std::thread remote ([&] {
        commands->ExecuteCommandASync (CommandIds::emergencyStop, nullptr, result, &done);
    });
    // The wait has a limit of five seconds, so a command that needed the message thread, which is
    // blocked here, shows up as a failed expectation and not as a test that hangs.
    EXPECT_TRUE (done.wait (5000));
    // Joined before result is read, so that what the other thread wrote is visible here and the
    // locals it captured by reference are no longer in use.
    remote.join();
    EXPECT_TRUE (result);
    EXPECT_EQ (machine.Requests(), Requests { "estop:1" });

    // Once the family is gone nothing of it is left in the table.
    family.Unregister();
    // Both lookups are asked, since Emergency Stop is found through the one for any thread and
    // Stop through the ordinary one; Unregister has to empty both.
    EXPECT_EQ (commands->GetHandlers().FindAnyThread (CommandIds::emergencyStop), nullptr);
    EXPECT_EQ (commands->GetHandlers().Find (CommandIds::stop), nullptr);
}

// Two inputs decide: whether the engine runs, and the request word. Stop is accepted from none,
// paused and resume, but not once a stop is requested or done. Pause without a number turns none
// into a pause and paused into a resume, and refuses while another request is still pending. In
// this table a refused command returns false and sends nothing, and an accepted one sends exactly
// one request.
TEST_F (RunControl, StopAndPauseActOnlyOnARunAndByTheRequestWord)
{
    struct Case { const char* name; bool running; int request; CommandID id; std::optional<double> number; bool result; Requests expected; };
    const Case cases[] = {
        { "stop idle", false, MotionControlBlock::requestNone, CommandIds::stop, {}, false, {} },
        { "stop running", true, MotionControlBlock::requestNone, CommandIds::stop, {}, true, { "stop" } },
        { "stop paused", true, MotionControlBlock::requestPaused, CommandIds::stop, {}, true, { "stop" } },
        { "stop resuming", true, MotionControlBlock::requestResume, CommandIds::stop, {}, true, { "stop" } },
        { "stop requested already", true, MotionControlBlock::requestStop, CommandIds::stop, {}, false, {} },
        { "stop after immediate stop", true, MotionControlBlock::requestStopped, CommandIds::stop, {}, false, {} },
        { "pause idle", false, MotionControlBlock::requestNone, CommandIds::pause, {}, false, {} },
        { "pause running", true, MotionControlBlock::requestNone, CommandIds::pause, {}, true, { "pause" } },
        { "pause paused resumes", true, MotionControlBlock::requestPaused, CommandIds::pause, {}, true, { "resume" } },
        { "pause while pause requested", true, MotionControlBlock::requestPause, CommandIds::pause, {}, false, {} },
        { "pause while resume requested", true, MotionControlBlock::requestResume, CommandIds::pause, {}, false, {} },
        { "pause while stopping", true, MotionControlBlock::requestStopping, CommandIds::pause, {}, false, {} },
        { "pause 1", true, MotionControlBlock::requestNone, CommandIds::pause, 1.0, true, { "pause" } },
        { "pause 0 resumes", true, MotionControlBlock::requestPaused, CommandIds::pause, 0.0, true, { "resume" } },
        { "pause 1 idle", false, MotionControlBlock::requestNone, CommandIds::pause, 1.0, false, {} },
    };
    for (const auto& c : cases)
    {
        machine.requests.clear();
        host.engineState = c.running ? MotionControlBlock::stateRunning : MotionControlBlock::stateIdle;
        host.controlRequest = c.request;
        auto number = Number (c.number.value_or (0.0));
        EXPECT_EQ (Run (c.id, c.number ? &number : nullptr), c.result) << c.name;
        EXPECT_EQ (machine.Requests(), c.expected) << c.name;
    }

    // The direct operations of the C API and the expressions.
    host.engineState = MotionControlBlock::stateIdle;
    // The last table row left the request word at none, so it is the idle engine that makes this
    // fail.
    EXPECT_FALSE (family.SetPause (true));
    host.engineState = MotionControlBlock::stateRunning;
    machine.requests.clear();
    EXPECT_TRUE (family.SetPause (true));
    EXPECT_TRUE (family.SetPause (false));
    EXPECT_TRUE (family.SetEmergencyStop (true));
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into further macro arguments.
    EXPECT_EQ (machine.Requests(), (Requests { "pause", "resume", "estop:1" }));
}

TEST_F (RunControl, StartStartsTheLoadedProgramOrResumesAPausedOne)
{
    // No controller, or no program: nothing starts.
    host.controllerInit = false;
    // The conditions are broken one at a time and restored before the next: first the controller,
    // then the version, and last only the program is lacking, as none is loaded yet.
    EXPECT_FALSE (Run (CommandIds::start));
    host.controllerInit = true;
    host.versionOk = false;
    EXPECT_FALSE (Run (CommandIds::start));
    host.versionOk = true;
    EXPECT_FALSE (Run (CommandIds::start));
    EXPECT_TRUE (machine.programStarts.empty());

    host.programLoaded = true;
    EXPECT_TRUE (Run (CommandIds::start));
    ASSERT_EQ (machine.programStarts.size(), 1u);
    // A bound of 0 leaves that side open, so 0 and 0 mean the whole program, run once.
    EXPECT_EQ (machine.programStarts[0].first, 0);
    EXPECT_EQ (machine.programStarts[0].last, 0);
    EXPECT_EQ (machine.programStarts[0].loops, 1);

    // Running: only a program paused in the planner goes on.
    SetRunning (MotionControlBlock::requestPaused);
    for (int state : { (int) MotionInterp::statePausedAtRecord, (int) MotionInterp::statePaused })
    {
        machine.requests.clear();
        machine.interpState = state;
        EXPECT_TRUE (Run (CommandIds::start)) << state;
        EXPECT_EQ (machine.Requests(), Requests { "resume" }) << state;
    }
    machine.requests.clear();
    // The request word still says paused and only the interpreter's state has changed, so this
    // refusal shows that Start goes by the interpreter's state and not by the word alone.
    machine.interpState = MotionInterp::stateRunning;
    EXPECT_FALSE (Run (CommandIds::start));
    EXPECT_TRUE (machine.Requests().empty());
    // The one entry is the start made before the engine was set running; the resumes added none.
    EXPECT_EQ (machine.programStarts.size(), 1u) << "never a second start while running";
}

TEST_F (RunControl, StartOptionsNeedTheListingAndTakeItsMarks)
{
    host.programLoaded = true;
    for (CommandID id : { startFromSelectedLine, startFromBookmarkToBookmark, startFromBeginningToBookmark,
                          startFromBookmarkToEnd })
        EXPECT_FALSE (Run (id)) << id << ": no listing";
    EXPECT_TRUE (machine.programStarts.empty());

    shell.listing = HandlerHost::ListingMarks { 7, 3, 12 };
    struct Case { CommandID id; int first, last; };
    const Case cases[] = {
        { startFromSelectedLine, 7, 0 },
        { startFromBookmarkToBookmark, 3, 12 },
        { startFromBeginningToBookmark, 0, 12 },
        { startFromBookmarkToEnd, 3, 0 },
    };
    for (const auto& c : cases)
    {
        machine.programStarts.clear();
        EXPECT_TRUE (Run (c.id)) << c.id;
        // An ASSERT and not an EXPECT, because the next lines index the first element and an empty
        // vector would make that undefined.
        ASSERT_EQ (machine.programStarts.size(), 1u) << c.id;
        EXPECT_EQ (machine.programStarts[0].first, c.first) << c.id;
        EXPECT_EQ (machine.programStarts[0].last, c.last) << c.id;
        EXPECT_EQ (machine.programStarts[0].loops, 1) << c.id;
    }

    // Busy or without a program, the options refuse.
    machine.programStarts.clear();
    SetRunning();
    EXPECT_FALSE (Run (startFromSelectedLine));
    // The engine state and the empty buffer undo SetRunning, so the missing program is the only
    // reason left for the next refusal.
    host.engineState = 0;
    host.bufferEmpty = true;
    host.programLoaded = false;
    EXPECT_FALSE (Run (startFromSelectedLine));
    EXPECT_TRUE (machine.programStarts.empty());
}

// The answer is rounded before it is judged: 2.5 gives 2 and 3.5 gives 4, while 0.4 becomes 0, and
// a count below one starts nothing. An empty answer starts nothing either.
TEST_F (RunControl, StartLoopStartsTheProgramTheChosenNumberOfTimes)
{
    host.programLoaded = true;
    struct Case { std::optional<double> answer; bool result; int loops; };
    const Case cases[] = {
        { 1.0, true, 1 }, { 3.0, true, 3 },
        // To the nearest integer, halves to the even one.
        { 2.5, true, 2 }, { 3.5, true, 4 }, { 2.6, true, 3 },
        { 0.4, false, 0 }, { std::nullopt, false, 0 },
    };
    for (const auto& c : cases)
    {
        machine.programStarts.clear();
        family.loopAnswer = c.answer;
        // The -1 only labels a row without an answer in the failure message; the command never
        // sees it.
        EXPECT_EQ (Run (startLoop), c.result) << c.answer.value_or (-1);
        ASSERT_EQ (machine.programStarts.size(), c.result ? 1u : 0u);
        if (c.result)
        {
            EXPECT_EQ (machine.programStarts[0].loops, c.loops);
        }
    }

    // No question at all while busy or without a program.
    family.questions = 0;
    host.programLoaded = false;
    EXPECT_FALSE (Run (startLoop));
    EXPECT_EQ (family.questions, 0);
}

// Both commands end in the same engine call with a text, either read from a file or taken from the
// argument. Relative names are resolved against the profile folder and absolute ones are used as
// they are. A missing or empty file, an empty text, no argument or an argument of the wrong kind
// is refused before the engine is asked.
TEST_F (RunControl, StartFileAndStartCodeHandTheTextToTheEngine)
{
    const auto program = profile.File ("Jobs/part.nc");
    ASSERT_TRUE (program.getParentDirectory().createDirectory());
    // The line ending is given explicitly because JUCE writes \r\n by default, and the text is
    // later compared with one that has plain \n.
    ASSERT_TRUE (program.replaceWithText ("G0 X1\nG0 X2\n", false, false, "\n"));
    ASSERT_TRUE (profile.File ("empty.nc").replaceWithText (""));

    struct Case { const char* name; CommandID id; CommandArgsStruct args; bool result; };
    const Case cases[] = {
        { "file relative to the profile", CommandIds::startFile, Text ("Jobs/part.nc"), true },
        { "absolute file", CommandIds::startFile, Text (program.getFullPathName().toStdString()), true },
        { "missing file", CommandIds::startFile, Text ("Jobs/gone.nc"), false },
        { "empty file", CommandIds::startFile, Text ("empty.nc"), false },
        { "file name as a number argument", CommandIds::startFile, Text ("Jobs/part.nc", CommandArgsStruct::typeNumber), false },
        { "code", CommandIds::startCode, Text ("G0 X5"), true },
        { "empty code", CommandIds::startCode, Text (""), false },
    };
    for (const auto& c : cases)
    {
        machine.codeStarts.clear();
        // Run takes a pointer to arguments that may be changed, and the table is const, so each
        // row passes a copy.
        auto args = c.args;
        EXPECT_EQ (Run (c.id, &args), c.result) << c.name;
        EXPECT_EQ (machine.codeStarts.size(), c.result ? 1u : 0u) << c.name;
    }
    EXPECT_FALSE (Run (CommandIds::startCode)) << "no argument";

    // The text reaches the engine whole.
    machine.codeStarts.clear();
    auto file = Text ("Jobs/part.nc");
    ASSERT_TRUE (Run (CommandIds::startFile, &file));
    EXPECT_EQ (machine.codeStarts.at (0), "G0 X1\nG0 X2\n");

    // Not ready for a command, or the command disabled: the engine is not asked.
    machine.codeStarts.clear();
    machine.readyForCommand = false;
    // The file name serves here as ordinary code: it is a text that is not empty, so the argument
    // checks pass and only the machine's readiness can refuse it.
    EXPECT_FALSE (Run (CommandIds::startCode, &file));
    machine.readyForCommand = true;
    host.uiReady = false;
    EXPECT_FALSE (Run (CommandIds::startCode, &file));
    host.uiReady = true;
    EXPECT_TRUE (machine.codeStarts.empty());
    // The messages are not cleared anywhere in this test, so this also covers the refused rows of
    // the table: none of them showed anything to the user.
    EXPECT_TRUE (shell.messages.empty());

    // A text the engine refuses is reported with the interpreter's message.
    machine.startAnswer = false;
    auto code = Text ("G1 X1 F0");
    // No interpreter message has been set yet, so the report falls back to "Unknown error!"; the
    // second attempt shows the real text.
    EXPECT_FALSE (Run (CommandIds::startCode, &code));
    machine.codeError = "Line 1: Feed rate must be positive";
    EXPECT_FALSE (Run (CommandIds::startCode, &code));
    EXPECT_EQ (shell.messages, (std::vector<juce::String> { "Error in G-Code!|Unknown error!",
                                                            "Error in G-Code!|Line 1: Feed rate must be positive" }));
}

TEST_F (RunControl, ChecksRunTheInterpreterWithoutMotionAndShowNothing)
{
    ASSERT_TRUE (profile.File ("check.nc").replaceWithText ("G0 X1\n"));
    auto relative = Text ("check.nc", CommandArgsStruct::typeNumber);   // the kind is not looked at
    EXPECT_TRUE (Run (testFile, &relative));
    ASSERT_EQ (machine.tested.size(), 1u);
    // The machine is handed the full path, although the argument was relative to the profile.
    EXPECT_EQ (machine.tested[0], profile.File ("check.nc").getFullPathName());

    auto missing = Text ("gone.nc");
    EXPECT_FALSE (Run (testFile, &missing));
    auto code = Text ("G0 X1");
    machine.testVerdict = false;
    EXPECT_FALSE (Run (testCode, &code));
    auto codeAsNumber = Text ("G0 X1", CommandArgsStruct::typeNumber);
    // The verdict is already false here, so the return value cannot tell a refused argument from a
    // failed check. The count below does: unlike the file check, the code check refuses this kind
    // before the interpreter is reached.
    EXPECT_FALSE (Run (testCode, &codeAsNumber));
    // The two entries are the existing file and the code passed as a text; the missing file and
    // the code of the wrong kind added none.
    EXPECT_EQ (machine.tested.size(), 2u);
    EXPECT_TRUE (shell.messages.empty());

    // Before start-up has completed nothing is checked.
    host.started = false;
    // Set back to true so that a false result can only come from the start-up that has not
    // completed.
    machine.testVerdict = true;
    EXPECT_FALSE (Run (testCode, &code));
    EXPECT_EQ (machine.tested.size(), 2u);
}

// The completion handed over with the start is called on the engine's thread, but the refresh has
// to wait until the controller is done as well. The refresh timer is the visible sign: it stays
// stopped while the controller runs and starts soon after it is idle with an empty buffer.
TEST_F (RunControl, TheRunEndRefreshesTheCommandsOnceTheControllerIsDone)
{
    host.programLoaded = true;
    ASSERT_TRUE (Run (CommandIds::start));
    ASSERT_TRUE (machine.lastCompletion);
    auto& timer = commands->GetRefreshTimer();
    // Running the start command may itself have set the timer going, which would hide whether the
    // completion started it.
    timer.Stop();

    // The end arrives from the engine's thread while the controller still drains.
    SetRunning();
    std::thread engine (machine.lastCompletion);
    engine.join();
    // Nothing dispatches messages in a test by itself, so the loop is run by hand to let work
    // posted from the engine's thread happen.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    EXPECT_FALSE (timer.IsRunning()) << "the controller still runs";
    host.engineState = 0;
    host.bufferEmpty = true;
    // Up to 100 turns of 10 ms, so about a second at most; the loop ends as soon as the timer
    // runs.
    for (int i = 0; i < 100 && ! timer.IsRunning(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_TRUE (timer.IsRunning());

    // A completion that comes after the family has gone does nothing.
    auto late = machine.lastCompletion;
    timer.Stop();
    family.Unregister();
    {
        FakeMachine other;
        TestRunControl gone (Context(), other);
        // The completion is taken from a family that is destroyed at the closing brace together
        // with its machine, so the call below happens when neither exists any more.
        late = gone.RunEnd();
    }
    late();
    // Work the late call might have posted gets 50 ms to run; without this the check would pass
    // before it had a chance to start the timer.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (timer.IsRunning());
}

// keyPressed returns true when it has used the key and false when the key is left to the dialog.
// Three things decide: whether the machine runs, whether the key is one that closes the dialog,
// and which command the key is bound to.
TEST_F (RunControl, InADialogTheSafetyKeysActOnlyWhileTheMachineRunsAndNeverAsItsClosingKeys)
{
    DialogSafety keys (*commands, host);
    // Keys are looked up in maps built from the bindings, so the maps have to be rebuilt here and
    // after every SetBinding below, or the old keys would still apply.
    commands->RebuildCommandMaps();
    const juce::KeyPress escape (juce::KeyPress::escapeKey), backspace (juce::KeyPress::backspaceKey);
    ASSERT_EQ (commands->FindCommandByKey (KeyCodes::MakeShortcut (juce::KeyPress::escapeKey, 0)), CommandIds::emergencyStop)
        << "the default keys";

    // Idle: the keys are the dialog's (Escape cancels it, Backspace edits).
    EXPECT_FALSE (keys.keyPressed (escape, nullptr));
    EXPECT_FALSE (keys.keyPressed (backspace, nullptr));
    EXPECT_TRUE (machine.Requests().empty());

    // Running: the dialog's own closing keys stay its own, whatever they are
    // bound to; Emergency Stop by another key only ever sets the stop from a
    // dialog, Pause pauses.
    SetRunning (MotionControlBlock::requestStopped);
    EXPECT_FALSE (keys.keyPressed (escape, nullptr)) << "Escape cancels the dialog";
    commands->GetCommand (CommandIds::pause)->SetBinding (KeyCodes::MakeShortcut (juce::KeyPress::returnKey, 0), {}, 0);
    commands->RebuildCommandMaps();
    EXPECT_FALSE (keys.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), nullptr)) << "Return confirms it";
    EXPECT_TRUE (machine.Requests().empty());
    commands->GetCommand (CommandIds::emergencyStop)->SetBinding (KeyCodes::MakeShortcut (juce::KeyPress::F12Key, 0), {}, 0);
    // Backspace edits in a dialog but does not close it, so while the machine runs it may act as
    // Pause, unlike Return above.
    commands->GetCommand (CommandIds::pause)->SetBinding (KeyCodes::MakeShortcut (juce::KeyPress::backspaceKey, 0), {}, 0);
    commands->RebuildCommandMaps();
    EXPECT_TRUE (keys.keyPressed (juce::KeyPress (juce::KeyPress::F12Key), nullptr));
    // Pause acts as a toggle on the request word, and from none it asks for a pause.
    host.controlRequest = MotionControlBlock::requestNone;
    EXPECT_TRUE (keys.keyPressed (backspace, nullptr));
    // A key bound to neither command stays with the dialog even during a run.
    EXPECT_FALSE (keys.keyPressed (juce::KeyPress ('a'), nullptr));
    EXPECT_EQ (machine.Requests(), (Requests { "estop:1", "pause" }));
}

#include "core/TextEncoding.h"
#include "support/MalformedUtf8.h"

// Each malformed sample is placed inside a G-code comment, and the engine must receive its checked
// form with the text around it intact. Well-formed text of more than one byte per character must
// come through unchanged.
TEST_F (RunControl, CodeInBytesThatAreNotUtf8ReachesTheEngineChecked)
{
    for (const auto& c : MalformedUtf8::Cases())
    {
        SCOPED_TRACE (c.what);
        machine.codeStarts.clear();
        auto args = Text ("G0 X1 (" + c.bytes + ")");
        ASSERT_TRUE (Run (CommandIds::startCode, &args));
        // Checked with ASSERT since the next line reads the first element. The text is then turned
        // back into bytes so that the comparison is exact.
        ASSERT_EQ (machine.codeStarts.size(), 1u);
        EXPECT_EQ (Corvantix::JuceToStdString (machine.codeStarts[0]), "G0 X1 (" + c.checked + ")");
    }
    machine.codeStarts.clear();
    // The bytes are an e with an acute accent in two bytes and a euro sign in three. Each hex
    // escape ends at the first character that is not a hex digit, here a backslash, a space or the
    // bracket; a letter from a to f right after one would be drawn into it.
    auto words = Text ("G0 X1 (caf\xC3\xA9 \xE2\x82\xAC)");
    ASSERT_TRUE (Run (CommandIds::startCode, &words));
    ASSERT_EQ (machine.codeStarts.size(), 1u);
    EXPECT_EQ (Corvantix::JuceToStdString (machine.codeStarts[0]), "G0 X1 (caf\xC3\xA9 \xE2\x82\xAC)");
}

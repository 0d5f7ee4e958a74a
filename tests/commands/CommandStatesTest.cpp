// Enabled and checked states over a table of machine states, the rules of
// single commands, the safety commands and the refresh timer.
#include "CommandsFixture.h"

#include <juce_events/juce_events.h>

#include <functional>

using namespace CorvantixTest;

namespace
{
namespace Cmd
{
    constexpr CommandID openFile = 4, settingsDialog = 224, redraw = 304, estop = 349, start = 350, stop = 351,
                        pause = 352, feedOverrideEnable = 364, moveToZero = 644, jogXMinus = 1001;
}

/** One machine state the operator can meet. */
struct Scenario
{
    // Streamed after each check or set as a trace. The scenarios are checked in loops, so this
    // name is what tells which machine state failed.
    const char* name;
    // Being locked and being not ready are separate. The locked scenarios are also not ready,
    // while an open dialog or a busy worker is not ready with uiLocked still false.
    bool uiReady, uiLocked, controller, versionOk;
    int engineState;        ///< 0 idle, 3 jogging, 4 running a program
    bool bufferEmpty;
    // The scenarios use 0 for no request, 1 for a pause asked for but not yet reached, 2 for
    // paused and 6 for an immediate stop. The follow test below expects the emergency stop tick
    // from 6 upwards.
    int controlRequest;
    bool readyForCommand;
};

// These are aggregate initialisers, so the values are matched to the fields by position alone. A
// new field must go at the end of Scenario, or every value after it silently moves to another
// meaning, since bool and int convert here without an error.
const Scenario notConnected    { "not connected", true, false, false, false, 0, true, 0, true };
const Scenario idle            { "idle", true, false, true, true, 0, true, 0, true };
const Scenario wrongFirmware   { "wrong firmware", true, false, true, false, 0, true, 0, true };
const Scenario running         { "running", true, false, true, true, 4, false, 0, false };
const Scenario pauseRequested  { "pause requested", true, false, true, true, 4, false, 1, false };
// Differs from pauseRequested in two values: the request is 2 instead of 1 and the machine is
// ready for a command again. That pair is what brings pause, redraw and moveToZero back in the
// table below.
const Scenario paused          { "paused", true, false, true, true, 4, false, 2, true };
const Scenario jogging         { "jogging", true, false, true, true, 3, false, 0, false };
const Scenario lockedIdle      { "UI locked, idle", false, true, true, true, 0, true, 0, true };
const Scenario lockedRunning   { "UI locked, running", false, true, true, true, 4, false, 0, false };
const Scenario dialogRunning   { "dialog open, running", false, false, true, true, 4, false, 0, false };
const Scenario busyJogging     { "worker busy, jogging", false, false, true, true, 3, false, 0, false };
const Scenario immediateStop   { "immediate stop", true, false, true, true, 0, true, 6, false };

// Builds one command table per test on a started host with a program loaded. Tests then change
// host fields and ask for an update; Enabled and Checked only read what the last update stored, so
// a host change without an update is not seen.
class CommandStates : public CommandsTest
{
protected:
    CommandStates()
    {
        // Has to be true for the tests to work, because updates are refused while the host has not
        // started, as UpdatesWaitForTheEndOfStartUp shows.
        host.started = true;
        host.programLoaded = true;
        host.deviceType = 258;
        Build();
    }

    // Writes all eight machine fields, so nothing of the previous scenario is left over when
    // scenarios are applied in a loop. Other host fields, such as overridePause, outputs or
    // settings, keep whatever the test gave them.
    void Apply (const Scenario& s)
    {
        host.uiReady = s.uiReady;
        host.uiLocked = s.uiLocked;
        host.controllerInit = s.controller;
        host.versionOk = s.versionOk;
        host.engineState = s.engineState;
        host.bufferEmpty = s.bufferEmpty;
        host.controlRequest = s.controlRequest;
        host.readyForCommand = s.readyForCommand;
        // The pair 0, 0 stands for the whole table and not for slot 0, so every command is
        // recomputed from the new host state.
        commands->UpdateCommandStates (0, 0);
    }

    bool Enabled (CommandID id) { return Record (id).enabled.load(); }
    bool Checked (CommandID id) { return Record (id).checked.load(); }
};
}

TEST_F (CommandStates, MachineStatesGateTheMainCommands)
{
    struct Row
    {
        // A reference to one of the constants above, which outlive the rows, so the scenario is
        // not copied.
        const Scenario& s;
        bool start, stop, pause, pauseChecked, estop, estopChecked, redraw, open, move, jog, feedOverride;
    };
    // Enabled and checked are independent. For pause, running gives enabled and not checked,
    // pauseRequested gives disabled but checked, and paused gives both, so the same command can
    // then resume. Start is offered in the idle row only, and stop in every row whose engine state
    // is 3 or 4.
    const Row rows[] = {
        //                 start  stop   pause  paused estop  estopC redraw open   move   jog    feed
        { notConnected,    false, false, false, false, false, false, true,  true,  false, false, false },
        { idle,            true,  false, false, false, true,  false, true,  true,  true,  true,  true  },
        { wrongFirmware,   false, false, false, false, true,  false, true,  true,  false, false, false },
        { running,         false, true,  true,  false, true,  false, false, false, false, false, true  },
        { pauseRequested,  false, true,  false, true,  true,  false, false, false, false, false, true  },
        { paused,          false, true,  true,  true,  true,  false, true,  false, true,  false, true  },
        { jogging,         false, true,  true,  false, true,  false, false, false, false, false, true  },
        { lockedIdle,      false, false, false, false, true,  false, false, false, false, false, false },
        { lockedRunning,   false, true,  true,  false, true,  false, false, false, false, false, false },
        { dialogRunning,   false, true,  true,  false, true,  false, false, false, false, false, false },
        { busyJogging,     false, true,  true,  false, true,  false, false, false, false, false, false },
        { immediateStop,   false, false, false, false, true,  true,  true,  true,  false, false, false },
    };
    for (const auto& r : rows)
    {
        Apply (r.s);
        EXPECT_EQ (Enabled (Cmd::start), r.start) << r.s.name;
        EXPECT_EQ (Enabled (Cmd::stop), r.stop) << r.s.name;
        EXPECT_EQ (Enabled (Cmd::pause), r.pause) << r.s.name;
        EXPECT_EQ (Checked (Cmd::pause), r.pauseChecked) << r.s.name;
        EXPECT_EQ (Enabled (Cmd::estop), r.estop) << r.s.name;
        EXPECT_EQ (Checked (Cmd::estop), r.estopChecked) << r.s.name;
        EXPECT_EQ (Enabled (Cmd::redraw), r.redraw) << r.s.name;
        EXPECT_EQ (Enabled (Cmd::openFile), r.open) << r.s.name;
        EXPECT_EQ (Enabled (Cmd::moveToZero), r.move) << r.s.name;
        EXPECT_EQ (Enabled (Cmd::jogXMinus), r.jog) << r.s.name;
        EXPECT_EQ (Enabled (Cmd::feedOverrideEnable), r.feedOverride) << r.s.name;
    }
}

TEST_F (CommandStates, SafetyCommandsIgnoreTheUserInterfaceAndJogs)
{
    // For every safety command and every machine state: locking the UI,
    // opening a dialog or busying a worker (all make the UI not ready), or a
    // jog in place of a program, never changes whether it is offered.
    const Scenario bases[] = { idle, running, pauseRequested, paused, jogging, immediateStop, notConnected };
    for (const auto& base : bases)
    {
        // The unmodified base gives the reference answers. They are taken from the code under
        // test, so this test proves only that the variants agree with the base; the values
        // themselves are checked by the table in the test above.
        Apply (base);
        std::map<CommandID, bool> reference;
        for (int id = 1; id < commands->GetCommandCount(); ++id)
            if ((Record (id).row.flags & CommandTable::flagSafety) != 0)
                reference[id] = Enabled (id);
        // Guards against an empty pass: if no row carried the safety flag, the loops below would
        // have nothing to compare and the test would succeed.
        ASSERT_EQ (reference.size(), 3u);

        // Variants 0 and 2 lock the UI, 1 and 3 leave it unlocked but not ready. Variants 2 and 3
        // also turn a running program (4) into a jog (3); for bases with another engine state they
        // repeat 0 and 1.
        for (int variant = 0; variant < 4; ++variant)
        {
            // Starts from a fresh copy of the base each time, so the changes of one variant do not
            // carry into the next.
            Scenario s = base;
            s.uiReady = false;
            s.uiLocked = variant % 2 == 0;
            if (variant >= 2 && s.engineState == 4)
                s.engineState = 3;
            Apply (s);
            for (const auto& [id, enabled] : reference)
                EXPECT_EQ (Enabled (id), enabled) << base.name << ", variant " << variant << ", command " << id;
        }
    }
}

TEST_F (CommandStates, PauseNeedsThePauseOverride)
{
    Apply (running);
    EXPECT_TRUE (Enabled (Cmd::pause));
    // The machine state stays at running, so the override is the one thing that can turn pause off
    // here.
    host.overridePause = false;
    commands->UpdateCommandStates (Cmd::pause, Cmd::pause);
    EXPECT_FALSE (Enabled (Cmd::pause));
}

TEST_F (CommandStates, RangesAndTheirEdges)
{
    Apply (idle);
    // The flags are cleared by hand, although idle would enable command 4. A true value afterwards
    // can therefore come only from an update that reached the record.
    Record (5).enabled = false;
    Record (4).enabled = false;
    // A range whose first id lies above its last is accepted and returns true, but it touches no
    // record: both flags stay as cleared.
    EXPECT_TRUE (commands->UpdateCommandStates (5, 4));
    EXPECT_FALSE (Enabled (5));
    EXPECT_FALSE (Enabled (4));

    // Both ends are inclusive, so 4, 4 updates exactly one record, and its neighbour 5 keeps the
    // cleared flag.
    EXPECT_TRUE (commands->UpdateCommandStates (4, 4));
    EXPECT_TRUE (Enabled (4));
    EXPECT_FALSE (Enabled (5));

    // 0, 0 covers 1 to 1056; the slots that are no command stay disabled.
    Record (1055).enabled = false;
    commands->UpdateCommandStates (0, 0);
    EXPECT_TRUE (Enabled (1055));
    EXPECT_FALSE (Enabled (1));
    EXPECT_FALSE (Enabled (1056));
    EXPECT_FALSE (Enabled (987));

    // Out-of-table ranges are cut to the table.
    EXPECT_TRUE (commands->UpdateCommandStates (-5, 99999));
}

TEST_F (CommandStates, UpdatesWaitForTheEndOfStartUp)
{
    host.started = false;
    // The update inside Apply is refused as well, because started is already false. It only puts
    // the host into the idle state here.
    Apply (idle);
    Record (Cmd::start).enabled = false;
    // The false result means that the update was refused, not that the command is disabled. The
    // same call returns true below, once started is set.
    EXPECT_FALSE (commands->UpdateCommandState (Cmd::start));
    EXPECT_FALSE (commands->UpdateCommandRange (Cmd::start, Cmd::stop));
    EXPECT_FALSE (Enabled (Cmd::start));
    host.started = true;
    EXPECT_TRUE (commands->UpdateCommandState (Cmd::start));
    EXPECT_TRUE (Enabled (Cmd::start));
}

TEST_F (CommandStates, CheckedStatesFollowMachineAndProgram)
{
    Apply (idle);
    struct Case
    {
        const char* what;
        // The lambdas capture this because a TEST_F body is a member of a class derived from the
        // fixture, which is how they reach host.
        std::function<void()> set;
        CommandID id;
        bool checked;
    };
    // Outputs are bits counted from 0 while commands count from 1, so output 5 is bit 4 and id
    // 407, and output 32 is bit 31 and id 434. The "off" case sets every other bit, which shows
    // that a command looks only at its own. Soft limits are inverted: the tick shows when the
    // ignore setting is 0.
    const Case cases[] = {
        { "output 5 on", [this] { host.outputs = 1u << 4; }, 407, true },
        { "output 5 off", [this] { host.outputs = ~(1u << 4); }, 407, false },
        { "output 32", [this] { host.outputs = 1u << 31; }, 434, true },
        { "mist", [this] { host.mistOn = true; }, 394, true },
        { "flood", [this] { host.floodOn = false; }, 395, false },
        { "spindle", [this] { host.spindleDir = -1; }, 396, true },
        { "transformation", [this] { host.program.transformationActive = true; }, 332, true },
        { "warp", [this] { host.program.warpActive = false; }, 340, false },
        { "copy UVW->XYZ", [this] { host.program.axisCopyMode = 2; }, 342, true },
        { "copy XYZ->UVW", [this] { host.program.axisCopyMode = 2; }, 341, false },
        { "G55", [this] { host.program.coordinateSystem = 2; }, 730, true },
        { "not G54", [this] { host.program.coordinateSystem = 2; }, 729, false },
        { "tool offset", [this] { host.program.toolOffsetEnabled = true; }, 772, true },
        { "single step", [this] { host.settings.singleStepEnabled = 1; }, 385, true },
        { "soft limits on", [this] { host.settings.softLimitsIgnore = 0; }, 388, true },
        { "soft limits ignored", [this] { host.settings.softLimitsIgnore = 3; }, 388, false },
        { "motors", [this] { host.motorsEnabled = false; }, 387, false },
    };
    for (const auto& k : cases)
    {
        // The changes pile up on one host from case to case. Only the one id is recomputed, so
        // ticks of other commands are not refreshed on the way.
        k.set();
        commands->UpdateCommandStates (k.id, k.id);
        EXPECT_EQ (Checked (k.id), k.checked) << k.what;
    }
}

TEST_F (CommandStates, SpindleDirectionChoiceZeroLeavesTheTicks)
{
    Apply (idle);
    const CommandID cw = 397, ccw = 398;
    EXPECT_TRUE (Checked (cw));
    EXPECT_FALSE (Checked (ccw));

    host.spindleChoice = 2;
    commands->UpdateCommandStates (cw, ccw);
    EXPECT_FALSE (Checked (cw));
    EXPECT_TRUE (Checked (ccw));

    // Zero is checked right after 2, when the ticks are the reverse of those at the start. A rule
    // that fell back to clockwise, or cleared both ticks, would fail here.
    host.spindleChoice = 0;
    commands->UpdateCommandStates (cw, ccw);
    EXPECT_FALSE (Checked (cw));
    EXPECT_TRUE (Checked (ccw));

    host.spindleChoice = 1;
    commands->UpdateCommandStates (cw, ccw);
    EXPECT_TRUE (Checked (cw));
    EXPECT_FALSE (Checked (ccw));
}

TEST_F (CommandStates, RulesOfSingleCommands)
{
    Apply (idle);
    struct Case
    {
        const char* what;
        std::function<void()> set;
        CommandID id;
        bool enabled;
    };
    // The order matters, since each case builds on the host left by those before it. "Measure with
    // probe 2" needs pin 0 cleared by the case above it, "gantry square" needs the direction set
    // there, and undo must first be seen with an empty history before a matrix is pushed.
    const Case cases[] = {
        { "settings with an editor open", [this] { host.openEditor = true; }, Cmd::settingsDialog, false },
        { "settings", [this] { host.openEditor = false; }, Cmd::settingsDialog, true },
        { "python import without python", [this] { host.python = false; }, 118, false },
        { "python run", [this] { host.python = true; }, 223, true },
        { "copy line without a selection", [this] { host.selectedLines = 0; }, 345, false },
        { "copy line", [this] { host.selectedLines = 2; }, 345, true },
        { "move to an undefined line", [this] { host.selectedLinePosition = POSITION::Undefined(); }, 661, false },
        { "move to the selected line", [this] { host.selectedLinePosition = POSITION(); }, 661, true },
        { "measure without a probe", [this] { host.settings.probePin[0] = 0; host.settings.probePin[1] = 0; }, 809, false },
        { "measure with probe 2", [this] { host.settings.probePin[1] = 3; }, 809, true },
        { "gantry square without an axis", [this] { host.settings.gantrySquareAxis = -1; host.settings.gantrySquareDir = 1; }, 816, false },
        { "gantry square", [this] { host.settings.gantrySquareAxis = 0; }, 816, true },
        { "hard limits on the simulator", [this] { host.deviceType = 1; }, 389, false },
        { "advanced on the simulator", [this] { host.deviceType = 1; }, 977, false },
        { "advanced on the maker's controller", [this] { host.deviceType = 258; }, 977, true },
        { "undo with an empty history", [] {}, 339, false },
        { "undo", [this] { commands->PushTransformMatrix (nullptr); }, 339, true },
        { "cycle heading", [] {}, 793, false },
        { "mist", [] {}, 394, true },
    };
    for (const auto& k : cases)
    {
        k.set();
        commands->UpdateCommandStates (k.id, k.id);
        EXPECT_EQ (Enabled (k.id), k.enabled) << k.what;
    }
}

TEST_F (CommandStates, CoolantAndSpindleByMCodeWaitForTheRun)
{
    Apply (running);
    EXPECT_TRUE (Enabled (394));
    EXPECT_TRUE (Enabled (396));
    // The machine keeps running and only the two settings change, so they alone turn coolant and
    // spindle off. The first checks show that both are offered in the same state without them.
    host.settings.uiCoolantCmd = 1;
    host.settings.uiSpindleCmd = 1;
    commands->UpdateCommandStates (394, 398);
    EXPECT_FALSE (Enabled (394));
    EXPECT_FALSE (Enabled (395));
    EXPECT_FALSE (Enabled (396));
    EXPECT_FALSE (Enabled (397));
}

TEST_F (CommandStates, RefreshTimerWaitsForAReadyUi)
{
    juce::ScopedJuceInitialiser_GUI messageLoop;    // not run: the test fires the timer itself
    // Leaves start disabled by a full update. The fields set next are changed without one, so
    // start can become enabled only through the timer.
    Apply (notConnected);
    host.uiReady = false;
    host.controllerInit = true;
    host.versionOk = true;
    auto& timer = commands->GetRefreshTimer();

    commands->StartRefreshTimer();
    // With the UI not ready the timer must do nothing but stay armed: no toolbar refresh and no
    // new states. The next firing, with the UI ready, does both and stops the timer.
    timer.Fire();
    EXPECT_TRUE (timer.IsRunning());          // tries again
    EXPECT_EQ (host.toolbarRefreshes, 0);
    EXPECT_FALSE (Enabled (Cmd::start));

    host.uiReady = true;
    timer.Fire();
    EXPECT_FALSE (timer.IsRunning());
    EXPECT_EQ (host.toolbarRefreshes, 1);
    EXPECT_TRUE (Enabled (Cmd::start));
}

TEST_F (CommandStates, RefreshTimerRunsOnTheMessageLoop)
{
    juce::ScopedJuceInitialiser_GUI messageLoop;
    Apply (idle);
    Record (Cmd::start).enabled = false;
    commands->StartRefreshTimer();
    EXPECT_TRUE (commands->GetRefreshTimer().IsRunning());
    // Runs the message loop in slices of 5 ms until the first refresh. The limit of 2000 slices,
    // about 10 seconds, makes a timer that never fires fail the test instead of hanging it.
    for (int i = 0; i < 2000 && host.toolbarRefreshes == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (host.toolbarRefreshes, 1);
    EXPECT_TRUE (Enabled (Cmd::start));
    EXPECT_FALSE (commands->GetRefreshTimer().IsRunning());
}

TEST_F (CommandStates, TheStatesFollowEveryChangeOfTheRunStateWhateverMadeIt)
{
    // Each change of the run state made outside any command (the pipe, the C
    // API, the controller's own input) refreshes the states and the toolbars
    // once, on the next follow; a follow without a change refreshes nothing.
    Apply (idle);
    // The first follow brings the remembered state up to date and may or may not refresh, so the
    // counter is read only after it.
    commands->FollowMachineState();
    const int first = host.toolbarRefreshes;
    commands->FollowMachineState();
    EXPECT_EQ (host.toolbarRefreshes, first) << "nothing changed";

    // Each step must differ from the one before it, because the loop expects exactly one refresh
    // per step. Two equal neighbours would fail.
    const Scenario steps[] = { immediateStop, idle, running, pauseRequested, paused, running, idle, notConnected, idle };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        const int before = host.toolbarRefreshes;
        // The fields are set one by one instead of through Apply, which would update the states
        // itself and hide whether FollowMachineState does so.
        host.uiReady = s.uiReady;
        host.uiLocked = s.uiLocked;
        host.controllerInit = s.controller;
        host.versionOk = s.versionOk;
        host.engineState = s.engineState;
        host.bufferEmpty = s.bufferEmpty;
        host.controlRequest = s.controlRequest;
        host.readyForCommand = s.readyForCommand;
        commands->FollowMachineState();
        EXPECT_EQ (host.toolbarRefreshes, before + 1);
        EXPECT_EQ (Checked (Cmd::estop), s.controlRequest >= 6);
        EXPECT_EQ (Enabled (Cmd::start), s.controller && s.versionOk && s.engineState == 0 && s.controlRequest == 0);
        commands->FollowMachineState();
        EXPECT_EQ (host.toolbarRefreshes, before + 1) << "refreshed again without a change";
    }
}

TEST_F (CommandStates, AKeyRunsTheRunControlsAndTheSwitchesOncePerPress)
{
    constexpr CommandID startLoop = 362, feedIncrease = 373, mist = 394, nextLine = 307, jogXMinusStep = 1027;
    // Run controls and on/off switches act once per press, while stepping commands such as next
    // line, feed increase or a jog step do not. The rule reads the table row alone, so no machine
    // state has to be applied.
    const std::pair<CommandID, bool> cases[] = {
        { Cmd::estop, true }, { Cmd::start, true }, { Cmd::stop, true }, { Cmd::pause, true },
        { CommandIds::startCode, true }, { startLoop, true },
        { Cmd::feedOverrideEnable, true }, { mist, true },   // switches
        { nextLine, false }, { feedIncrease, false }, { Cmd::redraw, false }, { jogXMinusStep, false },
    };
    for (const auto& [id, once] : cases)
        EXPECT_EQ (CommandStateRules::ActsOncePerPress (Record (id).row), once) << id;
}

// The override and machine I/O commands through the command table: the
// factors within their bounds, the switches, the records queued to the
// engine and the mirrors written once the engine took them, the M-code
// texts, the spindle pins and the buses.
#include "MachineHandlersFixture.h"

#include "handlers/MachineIOCommands.h"
#include "handlers/OverrideCommands.h"
#include "settings/SettingsStruct.h"

#include <optional>

using namespace HandlersTest;

namespace
{
// Apart from the bus calls and the ensure-visible calls, the tests send a numbered command through
// Run and then look at what it left behind: a setting in the host, a record in machine.queued or a
// text in machine.codes, and the copies in machine.state and machine.control. What the machine
// reports, such as host.spindleDir or host.motorsEnabled, is input to the commands, so a test sets
// it by hand before a command that depends on it. The host and the machine live for one whole
// test, so the queue is cleared wherever a later count or index must cover new records only.
constexpr CommandID speedEnable = 364, traverseReset = 367, traverseIncrease = 368;
constexpr CommandID feedReset = 372, feedIncrease = 373, feedDecrease = 374, spindleEnable = 375;
constexpr CommandID spindleReset = 378, spindleIncrease = 379, speedShow = 381, pauseEnable = 383;
constexpr CommandID pauseOptional = 384, singleStep = 385;
constexpr CommandID motorsEnable = 387, softLimits = 388, hardLimits = 389, probeTrigger = 390, thcInc = 391;
constexpr CommandID mist = 394, flood = 395, spindle = 396, spindleCW = 397, spindleCCW = 398;
constexpr CommandID output = 399, outputToggle = 400, outputOn = 401, outputOff = 402, outputPWM = 435;

class MachineIO : public MachineHandlersTest
{
protected:
    // The numbers here are the base of the expected values below: all factors start at 1.0 and
    // move in steps of 0.1, traverse within 0 to 1, feed within 0 to 2.5 and spindle within 0 to
    // 10. The two families are members, so they are already built when this body runs and can be
    // registered; a command has no handler to reach before that.
    MachineIO()
    {
        auto& s = host.settings;
        s.speedTraverseOverride = s.speedFeedOverride = s.speedSpindleOverride = 1.0;
        s.uiSpeedOverrideTraverseMin = 0.0;
        s.uiSpeedOverrideTraverseMax = 1.0;
        s.uiSpeedOverrideTraverseStep = 0.1;
        s.uiSpeedOverrideFeedMin = 0.0;
        s.uiSpeedOverrideFeedMax = 2.5;
        s.uiSpeedOverrideFeedStep = 0.1;
        s.uiSpindleOverrideMin = 0.0;
        s.uiSpindleOverrideMax = 10.0;
        s.uiSpindleOverrideStep = 0.1;
        s.spindlePWMFreq = 12000;
        s.pauseOptionalEnabled = 1;
        overrides.Register();
        io.Register();
    }

    // Both families work on the fixture's one machine, so an override and an I/O command in the
    // same test see each other's effects. The base class is built before these members and
    // destroyed after them.
    OverrideCommands overrides { Context(), machine };
    MachineIOCommands io { Context(), machine };
};
} // namespace

TEST_F (MachineIO, OverrideFactorsStayWithinTheirBoundsAlsoWhenResetToANumber)
{
    // An empty number means that the command runs without an argument, which differs from 0.0: a
    // step command then moves by the configured step and a reset goes to 1.0. Steps are clamped as
    // well: 2.45 + 0.1 would be 2.55 and is stored as 2.5, while 0.05 - 0.1 would be -0.05 and is
    // stored as 0.
    struct Case { const char* name; CommandID id; double start; std::optional<double> number; double expected; };
    const Case cases[] = {
        { "feed up one step", feedIncrease, 1.0, {}, 1.1 },
        { "feed up stops at the maximum", feedIncrease, 2.45, {}, 2.5 },
        { "feed down stops at the minimum", feedDecrease, 0.05, {}, 0.0 },
        { "feed up by a number", feedIncrease, 1.0, 0.5, 1.5 },
        { "feed down by a negative number raises", feedDecrease, 1.0, -0.5, 1.5 },
        { "traverse cannot pass its maximum of 1", traverseIncrease, 1.0, {}, 1.0 },
        { "feed reset without a number", feedReset, 2.0, {}, 1.0 },
        { "feed reset to a number within bounds", feedReset, 1.0, 2.0, 2.0 },
        { "feed reset above the maximum is clamped", feedReset, 1.0, 3.7, 2.5 },
        { "feed reset below the minimum is clamped", feedReset, 1.0, -2.0, 0.0 },
        { "traverse reset to 5 is clamped to 1", traverseReset, 0.5, 5.0, 1.0 },
        { "spindle reset to 7", spindleReset, 1.0, 7.0, 7.0 },
    };
    for (const auto& c : cases)
    {
        auto& s = host.settings;
        // A reference, not a copy: the start value is written through it into the live setting and
        // the result is read back through it after the command. Ids that are neither traverse nor
        // spindle fall through to the feed factor, so a row for another factor needs a branch here
        // and in the engine check below.
        double& value = c.id == traverseReset || c.id == traverseIncrease ? s.speedTraverseOverride
                      : c.id == spindleReset ? s.speedSpindleOverride : s.speedFeedOverride;
        value = c.start;
        // The argument is built in any case, but its 0.0 filler never reaches a command: without a
        // number Run gets a null pointer instead of this address.
        auto n = Number (c.number.value_or (0.0));
        EXPECT_TRUE (Run (c.id, c.number ? &n : nullptr)) << c.name;
        // The step of 0.1 has no exact binary form, so the result of the arithmetic is compared
        // with a tolerance.
        EXPECT_NEAR (value, c.expected, 1e-12) << c.name;
        // The running machine takes the factor from the engine's copy.
        const auto& engine = machine.control;
        const double inForce = c.id == traverseReset || c.id == traverseIncrease ? engine.GetTraverseOverride()
                             : c.id == spindleReset ? engine.GetSpindleOverride() : engine.GetFeedOverride();
        EXPECT_NEAR (inForce, c.expected, 1e-12) << c.name;
    }

    // Min above Max: both directions store Min.
    host.settings.uiSpeedOverrideFeedMin = 1.0;
    host.settings.uiSpeedOverrideFeedMax = 0.5;
    // From 0.7 one step gives 0.8 or 0.6, both above the Max of 0.5 and below the Min of 1.0. Min
    // has to win in both directions, so the order in which the two bounds are applied matters. The
    // comparison can be exact because the bound itself is stored.
    for (CommandID id : { feedIncrease, feedDecrease })
    {
        host.settings.speedFeedOverride = 0.7;
        Run (id);
        EXPECT_EQ (host.settings.speedFeedOverride, 1.0) << id;
    }
}

TEST_F (MachineIO, ASpindleOverrideChangeSendsTheSpeedOnlyToAReadyController)
{
    // The sign of the stored speed does not reach the record: -1200 goes out as a speed of 1200.
    machine.state.spindleRpm = -1200.0;
    Run (spindleIncrease);
    auto sent = machine.Of (MotionCmd::typeSpindleCmd);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].line, -1);
    EXPECT_EQ (sent[0].spindleCmd.command, 3);
    EXPECT_EQ (sent[0].spindleCmd.speed, 1200.0);
    EXPECT_EQ (sent[0].spindleCmd.immediate, 1);

    // Without a controller the factor changes all the same; nothing is sent.
    machine.queued.clear();
    host.controllerInit = false;
    auto seven = Number (7.0);
    EXPECT_TRUE (Run (spindleReset, &seven));
    EXPECT_EQ (host.settings.speedSpindleOverride, 7.0);
    EXPECT_TRUE (machine.queued.empty());

    // A refused record is dropped and the answer is still true.
    host.controllerInit = true;
    machine.takesRecords = false;
    EXPECT_TRUE (Run (spindleIncrease));
}

TEST_F (MachineIO, OverrideSwitchesFollowTheirNumberOrToggle)
{
    // With a number, the switch follows whether it differs from zero by more than a tiny
    // tolerance: 1e-14 is off and -1 is on, so the sign plays no part. Without a number the switch
    // flips.
    struct Case { const char* name; CommandID id; bool before; std::optional<double> number; bool after; };
    const Case cases[] = {
        { "feed toggles off", speedEnable, true, {}, false },
        { "feed toggles on", speedEnable, false, {}, true },
        { "a tiny number is off", speedEnable, true, 1e-14, false },
        { "a negative number is on", speedEnable, false, -1.0, true },
        { "spindle 0 is off", spindleEnable, true, 0.0, false },
        { "pause toggles off", pauseEnable, true, {}, false },
    };
    for (const auto& c : cases)
    {
        host.overrideSpeed = host.overrideSpindle = host.overridePause = c.before;
        auto n = Number (c.number.value_or (0.0));
        EXPECT_TRUE (Run (c.id, c.number ? &n : nullptr)) << c.name;
        const bool now = c.id == speedEnable ? host.overrideSpeed : c.id == spindleEnable ? host.overrideSpindle : host.overridePause;
        EXPECT_EQ (now, c.after) << c.name;
    }

    // Ctrl and Alt held: the pause switch, optional pause and single step stay.
    HoldCtrlAlt (true);
    // Set to true so that a toggle slipping through would show as false.
    host.overridePause = true;
    EXPECT_FALSE (Run (pauseEnable));
    EXPECT_TRUE (host.overridePause);
    EXPECT_FALSE (Run (pauseOptional));
    EXPECT_FALSE (Run (singleStep));
    EXPECT_EQ (host.settings.pauseOptionalEnabled, 1);
    EXPECT_EQ (host.settings.singleStepEnabled, 0);

    HoldCtrlAlt (false);
    // With the keys released each run flips its setting once: optional pause from the fixture's 1
    // to 0, single step from 0 to 1. The second round flips both back, and the engine's copy must
    // follow each time it is read.
    EXPECT_TRUE (Run (pauseOptional));
    EXPECT_TRUE (Run (singleStep));
    EXPECT_EQ (host.settings.pauseOptionalEnabled, 0);
    EXPECT_EQ (host.settings.singleStepEnabled, 1);
    EXPECT_TRUE (Checked (singleStep));
    EXPECT_TRUE (machine.control.IsSingleStepEnabled()) << "the engine's copy, which a run reads at each line";
    EXPECT_TRUE (Run (pauseOptional));
    EXPECT_TRUE (machine.control.IsPauseOptionalEnabled()) << "the engine's copy";
    EXPECT_TRUE (Run (singleStep));
    EXPECT_FALSE (machine.control.IsSingleStepEnabled());
}

TEST_F (MachineIO, OverridePanelsShowTheirControlsOnRequestAndWhileAnOverrideIsInEffect)
{
    EXPECT_TRUE (Run (speedShow));
    EXPECT_TRUE (windows.panelWindow.controlsShown[0]);
    // An argument of 0 asks for the controls to be hidden. Entry 0 of controlsShown belongs to the
    // speed panel and entry 1 to the spindle panel.
    auto zero = Number (0.0);
    Run (speedShow, &zero);
    EXPECT_FALSE (windows.panelWindow.controlsShown[0]);

    // Ensure visible: only while a factor is not 1.
    overrides.machine_OverrideSpeedEnsureVisible();
    EXPECT_FALSE (windows.panelWindow.controlsShown[0]);
    // One changed factor is enough for the speed panel. The spindle factor is still 1.0 from the
    // fixture, so the spindle panel stays hidden below.
    host.settings.speedTraverseOverride = 0.5;
    overrides.machine_OverrideSpeedEnsureVisible();
    EXPECT_TRUE (windows.panelWindow.controlsShown[0]);
    overrides.machine_OverrideSpindleEnsureVisible();
    EXPECT_FALSE (windows.panelWindow.controlsShown[1]);

    // Before start-up: nothing, and Show answers false.
    host.started = false;
    EXPECT_FALSE (Run (speedShow));
}

TEST_F (MachineIO, SoftLimitsEnableWithANumberAboveZeroEnablesThem)
{
    // The setting counts the other way round from the command: 0 means that the limits are obeyed,
    // and switching them off stores 3. Unlike the override switches, the sign of the number
    // matters here, so -1 switches off. A toggle treats a stored 1 as off, just like 3, and goes
    // to 0.
    struct Case { const char* name; int before; std::optional<double> number; int after; };
    const Case cases[] = {
        { "1 enables", 3, 1.0, 0 },
        { "0 switches them off", 0, 0.0, 3 },
        { "a negative number switches them off", 0, -1.0, 3 },
        { "toggle off", 0, {}, 3 },
        { "toggle on", 3, {}, 0 },
        { "toggle from another ignore value", 1, {}, 0 },
    };
    for (const auto& c : cases)
    {
        host.settings.softLimitsIgnore = c.before;
        auto n = Number (c.number.value_or (0.0));
        EXPECT_TRUE (Run (softLimits, c.number ? &n : nullptr)) << c.name;
        EXPECT_EQ (host.settings.softLimitsIgnore, c.after) << c.name;
        EXPECT_EQ (machine.control.GetSoftLimitsIgnore(), c.after) << c.name << ": the planner's copy";
        // The check mark and the state mirror say "enabled", so both are true exactly when the
        // stored ignore value is 0.
        EXPECT_EQ (Checked (softLimits), c.after == 0) << c.name;
        EXPECT_EQ (machine.state.limitsSoftEnabled, c.after == 0) << c.name;
    }
    EXPECT_TRUE (machine.queued.empty()) << "the planner reads the setting; nothing is sent";
}

TEST_F (MachineIO, MotorsHardLimitsProbeAndThcQueueTheirRecords)
{
    host.motorsEnabled = true;
    EXPECT_TRUE (Run (motorsEnable));
    ASSERT_EQ (machine.Of (MotionCmd::typeMotorsEnable).size(), 1u);
    // A switch record: the engine reads its on and immediate bytes (as of M10's record).
    const auto motors = machine.Of (MotionCmd::typeMotorsEnable)[0];
    EXPECT_EQ (motors.onOff.on, 0) << "a toggle of what the machine reports";
    EXPECT_EQ (motors.onOff.immediate, 1);
    EXPECT_EQ (motors.GetImmediateFlag(), 1) << "sent as an immediate command";
    EXPECT_FALSE (machine.state.motorsEnabled);
    // The reported state is changed by hand before the second toggle, which therefore asks for 1.
    // Clearing the queue makes index 0 below mean this second record.
    host.motorsEnabled = false;
    machine.queued.clear();
    EXPECT_TRUE (Run (motorsEnable));
    ASSERT_EQ (machine.Of (MotionCmd::typeMotorsEnable).size(), 1u);
    EXPECT_EQ (machine.Of (MotionCmd::typeMotorsEnable)[0].onOff.on, 1);
    EXPECT_EQ (machine.Of (MotionCmd::typeMotorsEnable)[0].GetImmediateFlag(), 1);
    EXPECT_TRUE (machine.state.motorsEnabled);

    // Hard limits answer false even when queued; the mark shows the new state.
    host.deviceType = 258;
    // Reported as off, so the toggle asks for enable 1.
    host.limitsEnabled = false;
    EXPECT_FALSE (Run (hardLimits));
    ASSERT_EQ (machine.Of (MotionCmd::typeLimitsHardEnable).size(), 1u);
    EXPECT_EQ (machine.Of (MotionCmd::typeLimitsHardEnable)[0].limits.enable, 1);
    EXPECT_TRUE (machine.state.limitsHardEnabled);

    // Like hard limits, this command answers false although its record is queued, so the queue and
    // not the answer shows whether it worked. The same holds for thcInc below.
    EXPECT_FALSE (Run (probeTrigger));
    EXPECT_EQ (machine.Of (MotionCmd::typeProbeTrigger).size(), 1u);

    SetRunning();
    EXPECT_FALSE (Run (thcInc));
    ASSERT_EQ (machine.Of (MotionCmd::typeTHCTrigger).size(), 1u);
    EXPECT_EQ (machine.Of (MotionCmd::typeTHCTrigger)[0].thcTrigger.mode, 1);
    EXPECT_EQ (machine.Of (MotionCmd::typeTHCTrigger)[0].thcTrigger.arm, 1);

    // A record the engine refuses changes no mirror.
    host.engineState = 0;
    host.bufferEmpty = true;
    machine.takesRecords = false;
    machine.state.motorsEnabled = true;
    EXPECT_FALSE (Run (motorsEnable));
    EXPECT_TRUE (machine.state.motorsEnabled);
}

TEST_F (MachineIO, CoolantQueuesItsRecordOrRunsItsMCode)
{
    // Output pins count from 1 and the bits of state.outputs from 0, so pin 3 is bit 2, a value of
    // 4.
    host.settings.mistPin = 3;
    host.mistOn = false;
    EXPECT_TRUE (Run (mist));
    ASSERT_EQ (machine.Of (MotionCmd::typeCoolantMist).size(), 1u);
    EXPECT_EQ (machine.Of (MotionCmd::typeCoolantMist)[0].onOff.on, 1);
    EXPECT_TRUE (machine.state.mist);
    EXPECT_EQ (machine.state.outputs, 1u << 2) << "the mist pin's output bit follows";

    // The next run has to switch off, because the command inverts what the machine reports and not
    // what it queued last.
    host.mistOn = true;
    EXPECT_TRUE (Run (mist));
    EXPECT_FALSE (machine.state.mist);
    EXPECT_EQ (machine.state.outputs, 0u);

    // The flag is the state reported before the command, so the text is the one for the opposite:
    // mist reported off runs M7, mist reported on runs M17.
    struct Case { CommandID id; bool on; const char* text; };
    const Case cases[] = { { mist, false, "M7" }, { mist, true, "M17" }, { flood, false, "M8" }, { flood, true, "M18" } };
    // From here on a coolant command runs an M-code text instead of queueing a switch record.
    host.settings.uiCoolantCmd = 1;
    for (const auto& c : cases)
    {
        machine.codes.clear();
        host.mistOn = host.floodOn = c.on;
        EXPECT_TRUE (Run (c.id)) << c.text;
        EXPECT_EQ (machine.codes, std::vector<juce::String> { c.text });
    }

    // The engine refuses the text: the error box, and false.
    machine.takesCode = false;
    machine.codeError = "line 1: no";
    // The message box is recorded as its title and its text joined by a bar, with the engine's own
    // error as the text.
    EXPECT_FALSE (Run (flood));
    ASSERT_EQ (windows.messages.size(), 1u);
    EXPECT_EQ (windows.messages[0], "Error in G-Code!|line 1: no");
}

TEST_F (MachineIO, SpindleStartsInTheChosenDirectionReversesAndDrivesItsPins)
{
    auto& s = host.settings;
    // In this mode the CW pin enables the spindle and the CCW pin gives the direction. Pin 3 is
    // bit 2 and pin 4 is bit 3, so a counter-clockwise start sets both, 4 + 8 = 12, and a stop
    // leaves the direction bit, 8.
    s.spindleMode = 1;
    s.spindlePinCW = 3;
    s.spindlePinCCW = 4;
    machine.state.spindleRpm = 5000.0;

    // Stopped, CCW chosen: the spindle starts counter-clockwise.
    SetChecked (spindleCW, false);
    SetChecked (spindleCCW, true);
    // A reported direction of 0 means stopped. The start then takes its direction from the check
    // marks set above and its speed from state.spindleRpm.
    host.spindleDir = 0;
    EXPECT_TRUE (Run (spindle));
    auto started = machine.Of (MotionCmd::typeSpindle);
    ASSERT_EQ (started.size(), 1u);
    EXPECT_EQ (started[0].spindle.direction, -1);
    EXPECT_EQ (started[0].spindle.speed, 5000.0);
    EXPECT_EQ (machine.state.spindleState, Interpreter::spindleCounterClockwise);
    EXPECT_EQ (machine.state.outputs, (1u << 2) | (1u << 3));

    // Turning: the same command stops it, which clears the enable pin only.
    host.spindleDir = -1;
    EXPECT_TRUE (Run (spindle));
    // The start record is still in the queue, so the stop is read from the back.
    EXPECT_EQ (machine.Of (MotionCmd::typeSpindle).back().spindle.direction, 0);
    EXPECT_EQ (machine.state.outputs, 1u << 3);

    // CW while it turns CW reverses it; CCW while it turns CCW reverses it too.
    machine.queued.clear();
    // The marks and the reported direction are brought into agreement on clockwise before the
    // reversal is tried.
    SetChecked (spindleCW, true);
    SetChecked (spindleCCW, false);
    host.spindleDir = 1;
    EXPECT_TRUE (Run (spindleCW));
    // A reversal goes out as a typeSpindleCmd record, while start and stop above used typeSpindle.
    ASSERT_EQ (machine.Of (MotionCmd::typeSpindleCmd).size(), 1u);
    EXPECT_EQ (machine.Of (MotionCmd::typeSpindleCmd)[0].spindleCmd.command, 2);
    EXPECT_EQ (machine.state.spindleState, Interpreter::spindleCounterClockwise);
    EXPECT_TRUE (Checked (spindleCCW));
    EXPECT_FALSE (Checked (spindleCW));
    // host.spindleDir is still 1 here and only tells that the spindle turns. That the result is
    // clockwise shows that the current direction comes from what the previous command left behind,
    // not from this report.
    EXPECT_TRUE (Run (spindleCCW));
    EXPECT_EQ (machine.state.spindleState, Interpreter::spindleClockwise);

    // Stopped: CCW only chooses the direction.
    machine.queued.clear();
    host.spindleDir = 0;
    EXPECT_TRUE (Run (spindleCCW));
    EXPECT_TRUE (machine.queued.empty());
    EXPECT_TRUE (Checked (spindleCCW));
    EXPECT_FALSE (Checked (spindleCW));
}

TEST_F (MachineIO, SpindlePinsOfOneOutputPerDirection)
{
    auto& s = host.settings;
    // In this mode each direction has an output of its own: pin 1 is bit 0 and pin 2 is bit 1.
    // Reversing must clear one as it sets the other, so the outputs go from 1 to 2 and not to 3.
    s.spindleMode = 0;
    s.spindlePinCW = 1;
    s.spindlePinCCW = 2;
    SetChecked (spindleCW, true);
    host.spindleDir = 0;
    Run (spindle);
    EXPECT_EQ (machine.state.outputs, 1u);
    // Reported as turning, because with 0 the CW command would only choose a direction. The same
    // value makes the spindle command after it a stop.
    host.spindleDir = 1;
    Run (spindleCW);
    EXPECT_EQ (machine.state.outputs, 2u);
    Run (spindle);
    EXPECT_EQ (machine.state.outputs, 0u);
}

TEST_F (MachineIO, SpindleByMCodeRunsItsText)
{
    // Selects the path by M-code text, on which no record is queued and the codes list shows what
    // was run.
    host.settings.uiSpindleCmd = 1;
    SetChecked (spindleCW, true);
    host.spindleDir = 0;
    EXPECT_TRUE (Run (spindle));
    host.spindleDir = 1;
    EXPECT_TRUE (Run (spindle));
    // The reported direction stays 1 after M5, since only the test changes it, so CW still finds a
    // turning spindle and reverses it with M4.
    EXPECT_TRUE (Run (spindleCW));
    EXPECT_EQ (machine.codes, (std::vector<juce::String> { "M3", "M5", "M4" }));
    EXPECT_TRUE (machine.queued.empty());

    // Stopped, CW only chooses; by M-code that answers false.
    host.spindleDir = 0;
    // The answer differs from the path by records, where choosing a direction on a stopped spindle
    // answers true.
    EXPECT_FALSE (Run (spindleCW));
}

TEST_F (MachineIO, OutputsBySubmenuNumberIndexAndItem)
{
    // The argument holds an index from 0, while number is the output from 1 that the record
    // carries: index 2 is output 3. A toggle index of 1.5 rounds to 2 and also gives output 3. For
    // the value, 1e-7 counts as zero. The before field is a bit mask, so 16 means that output 5 is
    // on.
    struct Case { const char* name; CommandID id; CommandArgsStruct args; uint32_t before; bool result; int number; int value; };
    const Case cases[] = {
        { "output 3 on", output, IndexNumber (2, 1.0), 0u, true, 3, 1 },
        { "a tiny value is off", output, IndexNumber (2, 1e-7), 4u, true, 3, 0 },
        { "index past the count", output, IndexNumber (8, 1.0), 0u, false, 0, 0 },
        { "a number is no index", output, Number (2.0), 0u, false, 0, 0 },
        { "toggle rounds half away", outputToggle, Number (1.5), 0u, true, 3, 1 },
        { "toggle of a set output", outputToggle, Number (0.0), 1u, true, 1, 0 },
        { "on", outputOn, Number (4.0), 0u, true, 5, 1 },
        { "off", outputOff, Number (4.0), 16u, true, 5, 0 },
        { "negative", outputOn, Number (-1.0), 0u, false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        machine.queued.clear();
        // The reported outputs and the mirror start alike, so a toggle sees the same state that
        // the mirror check later compares against.
        host.outputs = c.before;
        machine.state.outputs = c.before;
        auto args = c.args;
        EXPECT_EQ (Run (c.id, &args), c.result) << c.name;
        const auto sent = machine.Of (MotionCmd::typeOutput);
        ASSERT_EQ (sent.size(), c.result ? 1u : 0u) << c.name;
        // Refused rows carry the number 0, and the shift below would then be by -1, which is
        // undefined. They have to leave the loop body here.
        if (! c.result)
            continue;
        EXPECT_EQ (sent[0].output.output, c.number) << c.name;
        EXPECT_EQ (sent[0].output.value, c.value) << c.name;
        EXPECT_EQ ((machine.state.outputs >> (c.number - 1)) & 1u, (uint32_t) c.value) << c.name;
        // The output items start at command 403, so output 3 has its mark on 405.
        EXPECT_EQ (Checked (403 + c.number - 1), c.value != 0) << c.name;
    }

    // An output item toggles its output, without looking at the count.
    machine.queued.clear();
    host.outputs = 0;
    machine.outputCount = 0;
    // Item 412 stands for output 10 and works even with an output count of 0, whereas the submenu
    // commands above refuse an index past the count.
    EXPECT_TRUE (Run (403 + 9));
    ASSERT_EQ (machine.Of (MotionCmd::typeOutput).size(), 1u);
    EXPECT_EQ (machine.Of (MotionCmd::typeOutput)[0].output.output, 10);

    // Beyond 32 outputs: switched, but no bit of "_output".
    machine.outputCount = 40;
    machine.state.outputs = 0;
    machine.queued.clear();
    // Index 35 is within the count of 40 and gives output 36. Its bit would be number 35, outside
    // a 32-bit word, and shifting that far is undefined, so the mirror has to be left alone.
    auto far = IndexNumber (35, 1.0);
    EXPECT_TRUE (Run (output, &far));
    ASSERT_EQ (machine.Of (MotionCmd::typeOutput).size(), 1u);
    EXPECT_EQ (machine.Of (MotionCmd::typeOutput)[0].output.output, 36);
    EXPECT_EQ (machine.state.outputs, 0u);
}

TEST_F (MachineIO, OutputPwmTakesItsFrequencyFromTheSettingOrTheArgument)
{
    // The index 1 gives output 2 and the first number is the duty. The frequency is the second
    // number if it is not 0; otherwise it is the 12000 that the fixture put into spindlePWMFreq.
    struct Case { const char* name; CommandArgsStruct args; bool result; double frequency; };
    const Case cases[] = {
        { "two numbers", IndexNumber (1, 40.0), true, 12000.0 },
        { "three numbers", IndexNumber (1, 40.0, CommandArgsStruct::typeIndexTwoNumbers, 500.0), true, 500.0 },
        { "a second number of 0", IndexNumber (1, 40.0, CommandArgsStruct::typeIndexTwoNumbers, 0.0), true, 12000.0 },
        { "index past the count", IndexNumber (9, 40.0), false, 0.0 },
        { "a plain number", Number (1.0), false, 0.0 },
    };
    for (const auto& c : cases)
    {
        machine.queued.clear();
        auto args = c.args;
        EXPECT_EQ (Run (outputPWM, &args), c.result) << c.name;
        const auto sent = machine.Of (MotionCmd::typeOutputPWM);
        ASSERT_EQ (sent.size(), c.result ? 1u : 0u) << c.name;
        if (c.result)
        {
            EXPECT_EQ (sent[0].outputPWM.output, 2) << c.name;
            EXPECT_EQ (sent[0].outputPWM.frequency, c.frequency) << c.name;
            EXPECT_EQ (sent[0].outputPWM.duty, 40.0) << c.name;
        }
    }
}

TEST_F (MachineIO, SpiBytesAreMostSignificantFirstAndI2CDataIsCut)
{
    // A count of -1 lets the value choose the length: 0x12 takes one byte, 0x1234 two, and
    // 0x123456 takes four with a leading zero, not three. A count larger than the value needs pads
    // with zeros in front, so 0x0A0B in 5 bytes starts with three zeros.
    struct Case { int count; uint32_t value; std::vector<int> bytes; };
    const Case cases[] = {
        { -1, 0x1234, { 0x12, 0x34 } },
        { -1, 0x12, { 0x12 } },
        { -1, 0x123456, { 0x00, 0x12, 0x34, 0x56 } },
        { 5, 0x0A0B, { 0, 0, 0, 0x0A, 0x0B } },
        { 3, 0x010203, { 1, 2, 3 } },
        { 0, 0xFF, {} },
    };
    for (const auto& c : cases)
    {
        machine.queued.clear();
        EXPECT_TRUE (io.SendSPI (1, c.value, c.count)) << c.count;
        // Even a count of 0 queues one record, with no data in it.
        ASSERT_EQ (machine.queued.size(), 1u);
        const auto& bus = machine.queued[0].bus;
        // Stops the test on a wrong length, so that the loop below compares only bytes that were
        // really filled in.
        ASSERT_EQ (bus.dataLen, (int) c.bytes.size()) << c.value;
        for (size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ (bus.data[i], c.bytes[i]) << c.value << " byte " << i;
    }
    EXPECT_FALSE (io.SendSPI (3, 1, 1));
    // SPI refuses 481 bytes outright, while I2C below shortens 600 bytes to 480 and still answers
    // true.
    EXPECT_FALSE (io.SendSPI (1, 1, 481));
    EXPECT_FALSE (io.SendSPIPin (1, 0, 1, 1));

    std::vector<uint8_t> data (600, 7);
    machine.queued.clear();
    // No reply is asked for here, so the answer does not depend on whether one comes.
    EXPECT_TRUE (io.SendI2C (0x40, data.data(), (int) data.size(), nullptr, 0));
    EXPECT_EQ (machine.queued.at (0).bus.dataLen, 480);

    // A wanted reply that does not come: false, the buffer untouched.
    uint8_t reply[4] = { 9, 9, 9, 9 };
    EXPECT_FALSE (io.SendI2C (0x40, data.data(), 2, reply, 4));
    EXPECT_EQ (reply[0], 9);
    // With a reply available the same call succeeds, and the last of the four wanted bytes is
    // checked to show that the buffer was filled to its end.
    machine.i2cReply = true;
    EXPECT_TRUE (io.SendI2C (0x40, data.data(), 2, reply, 4));
    EXPECT_EQ (reply[3], 4);
}

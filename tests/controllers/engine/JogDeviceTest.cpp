// The jog device with the motion engine on the simulator: jog inputs and
// their table, which source wins when several ask at once, how every
// continuous jog ends (release, focus, source gone, time-out), stop and
// emergency stop during a jog, and step jogs on the rounding grid.

#include "EngineTestSupport.h"

#include "engine/JogDeviceCls.h"

#include <cmath>

using namespace EngineTest;

namespace
{
/** The simulator with jog input pins, control inputs, a handwheel and a
    potentiometer that the test sets (the plain simulator reports none). */
class InputSim : public ObservedSim
{
public:
    /** Its inputs change without a call: read like a device's, by polling. */
    int GetIdleUpdateMs() override { return 10; }

    int Update (int minIntervalMs) override
    {
        // The simulator's own update runs first, so that the values the test has set are the ones
        // left in the status record.
        const int r = ObservedSim::Update (minIntervalMs);
        MachineStatus.jogInputs.store (jogWord.load());
        MachineStatus.ctrlInputs.store (ctrlWord.load());
        MachineStatus.ctrlMpgVelocity.store (wheelVelocity.load());
        MachineStatus.jogPot.store (0);
        return r;
    }

    // Atomic because the test thread sets them while Update may read them on another thread.
    std::atomic<uint32_t> jogWord { 0 }, ctrlWord { 0 };
    std::atomic<double> wheelVelocity { 0.0 };
};

// The eight components not named are zero, so this asks for X alone at full factor.
constexpr double xPlus[9] = { 1.0 };

/** value lies on a multiple of grid (within the step resolution). */
bool OnGrid (double value, double grid)
{
    // Takes the distance to the nearest multiple back into machine units. With a grid of 0.5,
    // 1.4995 is 2.999 grids and lies 0.0005 off, which passes; 1.49 lies 0.01 off and fails. The
    // grid must not be zero.
    return std::fabs (value / grid - std::round (value / grid)) * grid < 2e-3;
}
}

// Adds the jog device to the engine fixture, with a simulator whose inputs the test controls and a
// clock that stands still until the test moves it. Tests either call Start, for real motion on the
// engine thread, or Offline, to look at the device's decisions alone.
class JogDevice : public Engine
{
protected:
    void SetUp() override
    {
        // Has to come first: the device is built on the engine that the base creates.
        Engine::SetUp();
        makeController = [this]
        {
            auto s = std::make_unique<InputSim>();
            // Both plain pointers are taken before the move below gives the simulator away; sim
            // serves the helpers of the base fixture, inputs the pins and wheel.
            inputs = s.get();
            sim = s.get();
            return std::unique_ptr<ControllerCls> (std::move (s));
        };
        device = std::make_unique<JogDeviceCls> (machine, *engine);
        // Time-outs are measured on this clock, so a slow test machine cannot end a jog by itself,
        // and a test reaches a time-out by adding seconds instead of waiting.
        device->SetClock ([this] { return clockSeconds.load(); });
        jogHost.device = device.get();
        // This host takes the place of the base fixture's one, so the folder chosen there has to
        // be carried over.
        jogHost.profile = host.profile;
        engine->SetHost (&jogHost);

        MySettings.jogSpeedCurrent = 5.0;
        MySettings.jogStepCurrent = 1.0;
        MySettings.jogRoundCurrent = 0.5;
    ApplySettings();
        MySettings.jogSpeedKbd = 4.0;
        MySettings.jogTimeout = 5000;
    }

    void TearDown() override
    {
        // The thread has to be at rest before its host is taken away, because the jog host passes
        // the engine's calls straight to the device.
        engine->StopEngine();
        engine->SetHost (nullptr);
        Engine::TearDown();
        device.reset();
    }

    /** The engine and the device take the settings as the application
        applies them: the tests change the record first. */
    void ApplySettings()
    {
        engine->ApplySettings (MySettings);
        device->ApplySettings (MySettings);
    }

    // Hides the base version to apply the settings once more, so that what a test changed between
    // SetUp and this call reaches the engine and the device before the thread runs.
    void Start()
    {
        ApplySettings();
        Engine::Start();
    }

    /** A connected machine whose engine thread does not run: starts are
        recorded but handed to no engine (the buffer counts as busy). */
    void Offline()
    {
        // No controller is connected: the status record is filled by hand with just what makes the
        // machine look connected, of a fitting version and busy. The base TearDown resets it.
        ApplySettings();
        MachineStatus.isInit.store (1);
        MachineStatus.versionOk.store (1);
        MachineStatus.buffEmpty.store (0);
    }

    bool WaitJogging()
    {
        // Waits on the engine's state, not on the device's: the device can hold a request before
        // the engine has taken it up.
        return WaitFor ([this] { return engine->GetState() == MotionControlBlock::stateJogging; }, 5000);
    }

    std::vector<double> Direction() const
    {
        double d[9];
        device->GetDirection (d, nullptr);
        // The two pointers select the range constructor, giving all nine components, so that a
        // test can compare the whole direction at once.
        return { d, d + 9 };
    }

    std::unique_ptr<JogDeviceCls> device;
    JogHost jogHost;
    // Set when the factory has made an InputSim; it stays null in tests that work offline or clear
    // makeController.
    InputSim* inputs = nullptr;
    // Starts well above zero; tests add to it and do not set it back.
    std::atomic<double> clockSeconds { 100.0 };
};

//==============================================================================
TEST (JogInputEntry, CommandsAndBindingsGiveTheirAxesAndInputBit)
{
    struct Row
    {
        int command, binding;
        uint32_t mask;
        int axis1, dir1, axis2, dir2, step;
    };
    // The mask bit is 8 * bank + pin - 1, with pins 1 to 8: 0x4003 is bank 2, pin 3, so bit 18 or
    // 0x40000. Commands 1001 to 1018 run through the nine axes, minus before plus, so 1018 is axis
    // 8, plus. Diagonals follow up to 1026, and adding 26 gives the step form: 1001 becomes 1027.
    // A bad binding clears just the mask, a bad command just the axes.
    const Row rows[] = {
        { 1001, 0x1001, 0x1, 0, -1, -1, 0, 0 },                 // X-, bank 0 pin 1
        { 1004, 0x4003, 0x40000, 1, 1, -1, 0, 0 },              // Y+, bank 2 pin 3
        { 1018, 0x8008, 0x80000000u, 8, 1, -1, 0, 0 },          // W+, bank 3 pin 8
        { 1020, 0x2001, 0x100, 0, -1, 1, 1, 0 },                // X-Y+
        { 1021, 0x1002, 0x2, 0, 1, 1, -1, 0 },                  // X+Y-
        { 1026, 0x1001, 0x1, 6, 1, 7, 1, 0 },                   // U+V+
        { 1027, 0x1001, 0x1, 0, -1, -1, 0, 1 },                 // X- Step
        { 1044, 0x1001, 0x1, 8, 1, -1, 0, 1 },                  // W+ Step
        { 1045, 0x1001, 0x1, 0, -1, 1, -1, 1 },                 // X-Y- Step
        { 1052, 0x1001, 0x1, 6, 1, 7, 1, 1 },                   // U+V+ Step
        { 1000, 0x1001, 0x1, -1, 0, -1, 0, 0 },                 // not a jog command
        { 1053, 0x1001, 0x1, -1, 0, -1, 0, 0 },
        { 1002, 0x0003, 0x0, 0, 1, -1, 0, 0 },                  // no bank flag
        { 1002, 0x1000, 0x0, 0, 1, -1, 0, 0 },                  // input 0
        { 1002, 0x1009, 0x0, 0, 1, -1, 0, 0 },                  // input 9
        { 1002, 0x3002, 0x2, 0, 1, -1, 0, 0 },                  // bank 0 tested first
    };
    for (const auto& r : rows)
    {
        const auto e = JogInputEntry::FromCommand (r.command, r.binding);
        // Names command and binding in a failure, since the checks below look the same for all
        // rows.
        SCOPED_TRACE (testing::Message() << r.command << " / 0x" << std::hex << r.binding);
        EXPECT_EQ (e.inputMask, r.mask);
        EXPECT_EQ (e.axis1, r.axis1);
        EXPECT_EQ (e.dir1, r.dir1);
        EXPECT_EQ (e.axis2, r.axis2);
        EXPECT_EQ (e.dir2, r.dir2);
        EXPECT_EQ (e.isStep, r.step);
    }
}

//==============================================================================
TEST_F (JogDevice, InputPinsJogWhileHeldAndComeToRestOnTheGrid)
{
    device->AddInputEntry (1004, 0x4003);      // Y+ on pin 3 of bank 2
    device->AddInputEntry (1002, 0x4003);      // X+ on the same pin: a diagonal
    device->AddInputEntry (1001, 0x1001);      // X- on another pin
    Start();

    inputs->ctrlWord.store (0);
    // The input word is laid out differently from the entry's mask: here 0x200 stands for bank 2
    // and 0x04 is its pin 3, while the entries made from 0x4003 carry 0x40000.
    inputs->jogWord.store (0x200 | 0x04);
    ASSERT_TRUE (WaitJogging());
    EXPECT_EQ (device->GetSource(), JogDeviceCls::sourceInputs);
    // Both entries on the pin add their axis. The X- entry is bound to another pin and must not
    // cancel X+.
    EXPECT_EQ (Direction(), (std::vector<double> { 1, 1, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_DOUBLE_EQ (device->GetSpeed(), 4.0) << "the potentiometer at rest gives the keyboard speed";
    // The axis has to be well on its way before the release, as the start position 0 lies on the
    // grid too and would pass the checks below without any motion.
    ASSERT_TRUE (WaitFor ([this] { return MachineAxis (1) > 0.3; }));

    inputs->jogWord.store (0);
    ASSERT_TRUE (WaitIdle());
    EXPECT_FALSE (device->IsJogActive());
    EXPECT_GT (MachineAxis (1), 0.3);
    // The grid is the 0.5 that SetUp puts in jogRoundCurrent.
    EXPECT_TRUE (OnGrid (MachineAxis (0), 0.5)) << MachineAxis (0);
    EXPECT_TRUE (OnGrid (MachineAxis (1), 0.5)) << MachineAxis (1);
    // Both axes began at 0 with the same factor, so the diagonal must also end with equal travel,
    // not just on two grid points.
    EXPECT_NEAR (MachineAxis (0), MachineAxis (1), 2e-3);
}

TEST_F (JogDevice, APendingStepFromThePinsMakesOneStepPerPress)
{
    device->AddInputEntry (1028, 0x1001);      // X+ Step on pin 1
    // Switches the rounding off, so that the distance is the plain step of 1.0 from SetUp. It has
    // to be changed before Start, which applies it.
    MySettings.jogRoundCurrent = 0.0;
    Start();

    inputs->jogWord.store (0x01);
    // Slightly less than the step, because the position is made of whole motor steps and may fall
    // just short of 1.0.
    ASSERT_TRUE (WaitFor ([this] { return MachineAxis (0) > 0.999; }));
    ASSERT_TRUE (WaitIdle());
    // Still held: the step stays pending, no second step follows.
    clockSeconds.store (clockSeconds.load() + 0.1);
    // Real time, unlike the clock above: at one idle update per 10 ms it gives the device several
    // looks at the pin that is still held.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_NEAR (MachineAxis (0), 1.0, 1e-3);

    inputs->jogWord.store (0);
    // The release must have been seen before the pin goes down again. Two changes between two
    // polls would look like one unbroken press, and no second step would come.
    ASSERT_TRUE (WaitFor ([this] { return device->GetSource() == JogDeviceCls::sourceNone; }));
    inputs->jogWord.store (0x01);
    ASSERT_TRUE (WaitFor ([this] { return MachineAxis (0) > 1.999; }));
    ASSERT_TRUE (WaitIdle());
    EXPECT_NEAR (MachineAxis (0), 2.0, 1e-3);
}

//==============================================================================
TEST_F (JogDevice, SourcesAskingAtOnceFollowTheirPriority)
{
    MySettings.ioMPGEnabled = 1;
    struct Row
    {
        const char* what;
        bool pins, script, api, pendant, wheel;
        int expected;
    };
    const Row rows[] = {
        { "pins before everything", true, true, true, true, true, JogDeviceCls::sourceInputs },
        { "script before API", false, true, true, true, true, JogDeviceCls::sourceScript },
        { "API before the pendant", false, false, true, true, true, JogDeviceCls::sourceApi },
        { "pendant before the handwheel", false, false, false, true, true, JogDeviceCls::sourcePendant },
        { "handwheel last", false, false, false, false, true, JogDeviceCls::sourceHandwheel },
        { "nothing", false, false, false, false, false, JogDeviceCls::sourceNone },
    };
    // Each row takes away the strongest source of the row before, so the next one in the order has
    // to come forward while all weaker ones still ask.
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        // A device of its own for the row, so that neither a source nor a script request is left
        // over from the row before.
        JogDeviceCls d (machine, *engine);
        d.AddInputEntry (1002, 0x1001);
        Offline();
        MachineStatus.jogInputs.store (r.pins ? 0x01 : 0);
        // The wheel needs an axis, a preset and a velocity to ask for a jog: 0x10 selects Y and
        // 0x4 preset 2, as in the handwheel table further down.
        MachineStatus.ctrlInputs.store (r.wheel ? (0x10 | 0x4) : 0);
        MachineStatus.ctrlMpgVelocity.store (r.wheel ? 30.0 : 0.0);
        // The third argument is the preset and the last one the axis, here 2 for Z. Without the
        // pendant the axis stays selected, but preset and velocity are 0, which must not count as
        // a request.
        machine.SetMpgState (0, 0, r.pendant ? 2 : 0, 0, 0, 2);
        machine.SetMpgVelocity (r.pendant ? 30.0 : 0.0);
        const double y[9] = { 0, 1 }, z[9] = { 0, 0, -1 };
        if (r.script)
            d.SetScriptJog (0, y, 12.0, 0.1);
        if (r.api)
            d.SetApiJog (0, z);

        // One poll has to settle the choice among all the requests, whatever order they were made
        // in above.
        d.PollInputs();
        EXPECT_EQ (d.GetSource(), r.expected);
        EXPECT_EQ (d.IsJogActive(), r.expected != JogDeviceCls::sourceNone);
    }
    machine.SetMpgState (0, 0, 0, 0, 0, -1);
    machine.SetMpgVelocity (0.0);
}

TEST_F (JogDevice, OperatorJogsAreRefusedWhileADeviceSourceJogs)
{
    Offline();
    const double y[9] = { 0, 1 };
    device->SetApiJog (0, y);
    device->PollInputs();
    ASSERT_EQ (device->GetSource(), JogDeviceCls::sourceApi);

    // The return value 0 means refused. The request differs in axis from the running one, so the
    // two direction checks below would show even a partial takeover.
    EXPECT_EQ (device->StartJog (xPlus, false, JogDeviceCls::sourceKeyboard), 0);
    EXPECT_EQ (device->GetSource(), JogDeviceCls::sourceApi);
    EXPECT_EQ (Direction()[0], 0.0);
    EXPECT_EQ (Direction()[1], 1.0);

    // Stop while a controller abort code is pending changes nothing; once it
    // is cleared Stop clears the request.
    engine->SetCtrlAbortCode (3);
    // The same call is made twice, with and without the abort code, so that the code alone
    // explains the different outcome.
    device->Stop (true);
    EXPECT_EQ (device->GetSource(), JogDeviceCls::sourceApi);
    engine->SetCtrlAbortCode (0);
    device->Stop (true);
    EXPECT_EQ (device->GetSource(), JogDeviceCls::sourceNone);
    EXPECT_FALSE (device->IsJogActive());

    // A continuous start stores at least the slowest speed.
    device->StartContinuous (xPlus, JogDeviceCls::sourceButtons, 0.0, 0.0);
    // The start was given a speed of 0.0, which without the lower bound would leave a jog that is
    // active but does not move.
    EXPECT_DOUBLE_EQ (device->GetSpeed(), JogDeviceCls::minSpeed);
}

TEST_F (JogDevice, HandwheelSelectionAndFactors)
{
    MySettings.ioMPGEnabled = 1;
    // One flag per preset: preset 1 makes steps, the other four turn at a speed. The rows below
    // rely on this for their step column.
    const int32_t steps[5] = { 1, 0, 0, 0, 0 };
    for (int k = 0; k < 5; ++k)
        MySettings.ioMPGModeStep[k] = steps[k];
    for (int k = 0; k < 9; ++k)
        MySettings.ioMPGAxisDir[k] = 1;
    // Y is reversed, so a positive wheel velocity has to come out as a negative Y component.
    MySettings.ioMPGAxisDir[1] = -1;

    struct Row
    {
        uint32_t ctrl;
        double velocity;
        int axis;           ///< -1: no jog
        double component;
        bool step;
    };
    // Bits 0x08 and 0x10 give the axis as 1 to 3, and 0x800 adds three, so 0x818 is C. Bits 0x2
    // and 0x4 give the preset likewise, with 0x400 adding three; 0x406 would be preset 6, which
    // does not exist. A speed preset yields velocity / 100 with a least size of 0.025: 200 gives
    // 2.0, while 1.0 gives 0.01 and is raised. A step preset keeps the sign alone, so -0.5 gives
    // -1.
    const Row rows[] = {
        { 0x08 | 0x2, 30.0, 0, 1.0, true },                 // X, preset 1 (steps)
        { 0x08 | 0x2, -0.5, 0, -1.0, true },
        { 0x10 | 0x4, 1.0, 1, -0.025, false },              // Y reversed, preset 2: the floor
        { 0x18 | 0x6, -50.0, 2, -0.5, false },              // Z, preset 3
        { 0x800 | 0x08 | 0x400 | 0x2, 200.0, 3, 2.0, false }, // A, preset 4
        { 0x800 | 0x10 | 0x400 | 0x4, -1.0, 4, -0.025, false }, // B, preset 5
        { 0x800 | 0x18 | 0x400 | 0x2, 10.0, 5, 0.1, false },  // C
        { 0x800 | 0x18 | 0x400 | 0x6, 10.0, -1, 0.0, false }, // no preset
        { 0x2, 10.0, -1, 0.0, false },                      // no axis
        { 0x08, 10.0, -1, 0.0, false },                     // no preset
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << "ctrl 0x" << std::hex << r.ctrl << std::dec << " v " << r.velocity);
        JogDeviceCls d (machine, *engine);
        Offline();
        MachineStatus.ctrlInputs.store (r.ctrl);
        MachineStatus.ctrlMpgVelocity.store (r.velocity);
        // The poll reports whether there is a jog to run, so the rows without an axis or preset
        // must return 0.
        EXPECT_EQ (d.PollInputs(), r.axis >= 0 ? 1 : 0);
        double dir[9];
        d.GetDirection (dir, nullptr);
        // Checks all nine axes, so that a wrong selection shows as a value on the other axis as
        // well as a missing one here.
        for (int k = 0; k < 9; ++k)
            EXPECT_DOUBLE_EQ (dir[k], k == r.axis ? r.component : 0.0) << k;
        bool step = false;
        d.IsJogActive (step);
        if (r.axis >= 0)
        {
            EXPECT_EQ (step, r.step);
        }
    }
}

//==============================================================================
TEST_F (JogDevice, AnOperatorJogEndsOnReleaseFocusLossOrItsSourceGone)
{
    Start();
    // Three ways for a held key to end, run one after the other on the same machine. They must
    // give the same result: a stop on the grid and no active jog.
    const std::vector<std::pair<const char*, std::function<void()>>> endings {
        { "release", [this] { device->OperatorJogReleased (JogDeviceCls::sourceKeyboard); } },
        { "focus lost", [this] { device->OperatorFocusLost(); } },
        { "source gone", [this] { device->OperatorSourceGone (JogDeviceCls::sourceKeyboard); } },
    };
    for (const auto& [what, end] : endings)
    {
        SCOPED_TRACE (what);
        // Each pass starts where the last one came to rest, so travel is measured from here and
        // not from zero.
        const double x0 = MachineAxis (0);
        ASSERT_EQ (device->OperatorJogPressed (xPlus, false, JogDeviceCls::sourceKeyboard), 1);
        ASSERT_TRUE (WaitFor ([&] { return MachineAxis (0) > x0 + 0.4; }));

        // Another source going away leaves this jog alone.
        device->OperatorSourceGone (JogDeviceCls::sourceButtons);
        // A release counts for the source that owns the jog. If it did not, letting go of a screen
        // button would stop a jog held on the keyboard.
        device->OperatorJogReleased (JogDeviceCls::sourceButtons);
        EXPECT_TRUE (device->IsJogActive());

        end();
        ASSERT_TRUE (WaitIdle());
        EXPECT_FALSE (device->IsJogActive());
        EXPECT_TRUE (OnGrid (MachineAxis (0), 0.5)) << MachineAxis (0);
        // The rounding at the end must not pull the axis back behind where it was seen while
        // jogging.
        EXPECT_GT (MachineAxis (0), x0 + 0.4);
    }
}

TEST_F (JogDevice, AJogNobodyKeepsAliveEndsAfterTheTimeoutEvenWhenItIsSetToZero)
{
    MySettings.jogTimeout = 0;
    Start();
    // A setting of zero does not switch the time-out off; it is raised to the shortest one
    // allowed.
    EXPECT_EQ (device->GetTimeoutMs(), JogDeviceCls::minTimeoutMs);

    // None of these starts is followed by a release or a repeated request, so the clock is the one
    // thing left that can end the jog.
    const std::vector<std::pair<const char*, std::function<void()>>> starts {
        { "keyboard, key-up missed", [this] { device->OperatorJogPressed (xPlus, false, JogDeviceCls::sourceKeyboard); } },
        { "buttons, held reports stopped", [this] { device->OperatorJogPressed (xPlus, false, JogDeviceCls::sourceButtons); } },
        { "host program that stopped asking", [this] { device->Jog (0, 1.0, 0.0, 0.0); } },
        { "script that stopped asking", [this] { device->SetScriptJog (0, xPlus, 5.0, 0.5); } },
    };
    // A row begins with the machine at rest, as the one before has waited for its jog to end.
    for (const auto& [what, start] : starts)
    {
        SCOPED_TRACE (what);
        const double x0 = MachineAxis (0);
        start();
        ASSERT_TRUE (WaitJogging());
        ASSERT_TRUE (WaitFor ([&] { return MachineAxis (0) > x0 + 0.2; }));

        // Within the time-out the jog goes on.
        clockSeconds.store (clockSeconds.load() + 0.9);
        // Taken after the clock was moved: fresh travel from here shows that the jog outlives the
        // new time, where a look at the state alone might come before the engine noticed it.
        const double x1 = MachineAxis (0);
        ASSERT_TRUE (WaitFor ([&] { return MachineAxis (0) > x1 + 0.2; }));
        EXPECT_EQ (engine->GetState(), MotionControlBlock::stateJogging);

        // Together 1.1 s since the start, against 0.9 s above, so the time-out in force has to lie
        // between the two.
        clockSeconds.store (clockSeconds.load() + 0.2);
        ASSERT_TRUE (WaitIdle());
        EXPECT_FALSE (device->IsJogActive());
        // Both operator sources are let go whichever row ran, so that no press is carried over
        // into the next one.
        device->OperatorJogReleased (JogDeviceCls::sourceKeyboard);
        device->OperatorJogReleased (JogDeviceCls::sourceButtons);
    }
}

TEST_F (JogDevice, AHeldButtonKeepsItsJogAlive)
{
    // Short on purpose, so that a few keep-alive intervals are enough to pass it.
    MySettings.jogTimeout = 1000;
    Start();
    ASSERT_EQ (device->OperatorJogPressed (xPlus, false, JogDeviceCls::sourceButtons), 1);
    ASSERT_TRUE (WaitJogging());
    for (int k = 0; k < 6; ++k)
    {
        // The clock moves first and the report follows, as with a real button. The jog survives
        // this because one interval is shorter than the time-out.
        clockSeconds.store (clockSeconds.load() + device->GetKeepAliveIntervalMs() / 1000.0);
        device->OperatorJogHeld (JogDeviceCls::sourceButtons);
        const double x = MachineAxis (0);
        // Waiting for travel gives the engine time to run with the new clock value before the next
        // interval is added; otherwise the six steps could pass as one.
        ASSERT_TRUE (WaitFor ([&] { return MachineAxis (0) > x + 0.05; })) << k;
    }
    EXPECT_EQ (engine->GetState(), MotionControlBlock::stateJogging) << "held past the time-out";
    device->OperatorJogReleased (JogDeviceCls::sourceButtons);
    ASSERT_TRUE (WaitIdle());
}

//==============================================================================
TEST_F (JogDevice, StopAndEmergencyStopEndAJogAndSilenceItsSource)
{
    // The pin drives Y while the key drives X, so the row's axis tells which source made the
    // motion.
    device->AddInputEntry (1004, 0x1002);      // Y+ on pin 2
    Start();
    struct Row
    {
        const char* what;
        bool pins;
        bool estop;
    };
    const Row rows[] = {
        { "stop, key held", false, false },
        { "emergency stop, key held", false, true },
        { "stop, pin held", true, false },
        { "emergency stop, pin held", true, true },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        // Follows from the source: pin 2 is bound to Y, the key asks for X.
        const int axis = r.pins ? 1 : 0;
        const double p0 = MachineAxis (axis);
        if (r.pins)
            inputs->jogWord.store (0x02);
        else
            ASSERT_EQ (device->OperatorJogPressed (xPlus, false, JogDeviceCls::sourceKeyboard), 1);
        ASSERT_TRUE (WaitJogging());
        ASSERT_TRUE (WaitFor ([&] { return MachineAxis (axis) > p0 + 0.3; }));

        if (r.estop)
            machine.SetEStop (1);
        else
            ASSERT_TRUE (engine->RequestStop());
        // The engine has to go idle while the emergency stop is still on; it is released
        // afterwards, before the wait for the empty buffer.
        ASSERT_TRUE (WaitFor ([&] { return engine->IsIdle(); }, 5000));
        if (r.estop)
            machine.SetEStop (0);
        ASSERT_TRUE (WaitIdle());
        EXPECT_FALSE (device->IsJogActive());
        const int expected = r.pins ? JogDeviceCls::sourceInputs : JogDeviceCls::sourceKeyboard;
        // Silencing is what keeps a source that is still held from starting the jog anew once the
        // stop is over. It names the source of this row, as the others may go on asking.
        EXPECT_EQ (device->GetSilencedSource(), expected);

        // The key's auto-repeat or the pin still held start nothing.
        const double rest = MachineAxis (axis);
        if (! r.pins)
        {
            EXPECT_EQ (device->OperatorJogPressed (xPlus, false, JogDeviceCls::sourceKeyboard), 0);
        }
        // Long enough for several polls of the pin, which is still down at this point.
        std::this_thread::sleep_for (std::chrono::milliseconds (60));
        EXPECT_TRUE (engine->IsIdle());
        // Compared exactly: a machine at rest publishes the same position, so a single motor step
        // would show.
        EXPECT_EQ (MachineAxis (axis), rest);

        // Let go, and the source is heard again.
        if (r.pins)
            inputs->jogWord.store (0);
        else
            device->OperatorJogReleased (JogDeviceCls::sourceKeyboard);
        // A wait and not a plain check, because the release of a pin is noticed at the next poll.
        ASSERT_TRUE (WaitFor ([&] { return device->GetSilencedSource() == JogDeviceCls::sourceNone; }));
    }
    // After all four endings a new press has to be accepted, which shows that no stop has left the
    // device blocked.
    ASSERT_EQ (device->OperatorJogPressed (xPlus, false, JogDeviceCls::sourceKeyboard), 1);
    device->OperatorJogReleased (JogDeviceCls::sourceKeyboard);
    ASSERT_TRUE (WaitIdle());
}

//==============================================================================
TEST (JogStepTarget, StepsLandOnTheRoundingGrid)
{
    struct Row
    {
        double present, direction, step, round, expected;
    };
    // The target is present + direction * step, rounded to the nearest multiple of round. So 0.6
    // goes to 1.6 and then 2.0, and -2.2 goes to -2.7, which is -10.8 grids of 0.25, and then to
    // -2.75. A factor of 0.6 takes 0.6 to 1.2 and then to 1.0. With a grid that is zero, negative
    // or larger than the step, the plain sum stays: 0.3 + 0.01 gives 0.31, where rounding would
    // have sent the axis back to 0.
    const Row rows[] = {
        { 0.3, 1.0, 1.0, 1.0, 1.0 },
        { 0.3, -1.0, 1.0, 1.0, -1.0 },
        { 0.6, 1.0, 1.0, 1.0, 2.0 },
        { 1.0, 1.0, 1.0, 0.5, 2.0 },
        { 0.26, 1.0, 0.1, 0.1, 0.4 },
        { -2.2, -1.0, 0.5, 0.25, -2.75 },
        { 0.6, 0.6, 1.0, 1.0, 1.0 },         // a script's factor above 0.5 still moves ahead
        { 0.3, 1.0, 1.0, 0.0, 1.3 },         // no grid
        { 0.3, 1.0, 0.01, 1.0, 0.31 },       // a grid coarser than the step is not applied
        { 0.3, 1.0, 1.0, -1.0, 1.3 },
    };
    for (const auto& r : rows)
        EXPECT_NEAR (MotionEngineCls::StepTarget (r.present, r.direction, r.step, r.round), r.expected, 1e-12)
            << r.present << " " << r.direction << " " << r.step << " " << r.round;
}

TEST_F (JogDevice, KeyboardAndScriptStepsLandOnTheGrid)
{
    Start();
    // Off the grid first.
    ASSERT_TRUE (engine->StartStepMove (xPlus, 20.0, 0.3));
    // This move is given to the engine directly and is not rounded; it ends at 0.3 although the
    // grid in force is 0.5.
    ASSERT_TRUE (WaitIdle());
    ASSERT_NEAR (MachineAxis (0), 0.3, 1e-3);

    MySettings.jogRoundCurrent = 1.0;
    ApplySettings();
    // From 0.3 the step leads to 1.3, which the grid of 1.0 turns into 1.0. The axis moves 0.7 and
    // not a full step.
    ASSERT_EQ (device->OperatorJogPressed (xPlus, true, JogDeviceCls::sourceKeyboard), 1);
    // A second press while the step is pending starts nothing.
    EXPECT_EQ (device->OperatorJogPressed (xPlus, true, JogDeviceCls::sourceKeyboard), 0);
    ASSERT_TRUE (WaitIdle());
    EXPECT_NEAR (MachineAxis (0), 1.0, 1e-3);
    device->OperatorJogReleased (JogDeviceCls::sourceKeyboard);
    // The finished step stays with its source until the key is up, and a press made before that
    // would be refused like the second one above.
    ASSERT_TRUE (WaitFor ([this] { return device->GetSource() == JogDeviceCls::sourceNone; }));

    ASSERT_EQ (device->OperatorJogPressed (xPlus, true, JogDeviceCls::sourceKeyboard), 1);
    ASSERT_TRUE (WaitIdle());
    // Starting on the grid, the step now has its full length.
    EXPECT_NEAR (MachineAxis (0), 2.0, 1e-3);
    device->OperatorJogReleased (JogDeviceCls::sourceKeyboard);
    ASSERT_TRUE (WaitFor ([this] { return device->GetSource() == JogDeviceCls::sourceNone; }));

    // A script step keeps only the factors beyond ±0.5: (0.4, 1.0) steps Y alone.
    MySettings.jogRoundCurrent = 0.5;
    ApplySettings();
    const double v[9] = { 0.4, 1.0 };
    // The leading 1 asks for a step, where 0 asks for a continuous jog. Y goes from 0 to 1.5,
    // which already lies on the 0.5 grid.
    device->SetScriptJog (1, v, 20.0, 1.5);
    ASSERT_TRUE (WaitFor ([this] { return MachineAxis (1) > 1.499; }));
    ASSERT_TRUE (WaitIdle());
    // X still stands where the keyboard steps left it; moving 0.4 of the step would have put it at
    // another grid point.
    EXPECT_NEAR (MachineAxis (0), 2.0, 1e-3);
    EXPECT_NEAR (MachineAxis (1), 1.5, 1e-3);
}

TEST_F (JogDevice, ScriptAndApiRequestsWakeAnEngineAtRest)
{
    // The plain simulator has no inputs, so the idle engine rests without a
    // time limit: only a wake-up starts a jog.
    makeController = nullptr;
    // Without a grid, the half-unit step is checked as it was asked for.
    MySettings.jogRoundCurrent = 0.0;
    Start();
    // Both have to hold before the request is made. An engine still polling for the device would
    // find the request by itself, and the test would prove nothing about the wake-up.
    ASSERT_TRUE (WaitFor ([this] { return ! device->NeedsPolling() && engine->IsIdle(); }));

    const double step[9] = { 1.0 };
    device->SetScriptJog (1, step, 20.0, 0.5);
    ASSERT_TRUE (WaitFor ([this] { return MachineAxis (0) > 0.499; }, 10000));
    ASSERT_TRUE (WaitIdle());
    EXPECT_NEAR (MachineAxis (0), 0.5, 1e-3);
    // The step must be over for the device as well, so that the engine is again at rest when the
    // next request comes.
    ASSERT_TRUE (WaitFor ([this] { return device->GetSource() == JogDeviceCls::sourceNone && ! device->NeedsPolling(); }));

    const double yPlus[9] = { 0.0, 1.0 };
    // A continuous request this time. It has no end of its own, hence the JogStop once Y is seen
    // moving.
    device->SetApiJog (0, yPlus);
    ASSERT_TRUE (WaitFor ([this] { return MachineAxis (1) > 0.2; }, 10000));
    device->JogStop();
    ASSERT_TRUE (WaitIdle());
}

TEST_F (JogDevice, AnAxisStoppedAtALimitStaysStoppedUntilItsDirectionIsLetGo)
{
    // The soft limits count in this test: X may go down to -1.0 and no further, while Y has no
    // limit set here.
    MySettings.softLimitsIgnore = 0;
    MySettings.motionLimitNeg[0] = -1.0;
    MySettings.motionLimitNegEn[0] = 1;
    MySettings.jogRoundCurrent = 0.0;
    Start();

    // X- Y+ together: X stops on its limit while Y goes on.
    const double xMinusYPlus[9] = { -1.0, 1.0 };
    ASSERT_EQ (device->OperatorJogPressed (xMinusYPlus, false, JogDeviceCls::sourceKeyboard), 1);
    ASSERT_TRUE (WaitFor ([this] { return MachineAxis (0) < -0.999; }));
    const double y0 = MachineAxis (1);
    // Fresh travel on Y shows that the jog goes on, and it gives X time to run past the limit if
    // it were not held there.
    ASSERT_TRUE (WaitFor ([&] { return MachineAxis (1) > y0 + 0.2; }));
    EXPECT_NEAR (MachineAxis (0), -1.0, 1e-3);

    // Turning X round without letting go keeps it stopped; letting X go
    // (Y alone) and then asking for X+ moves it off the limit, all in one jog.
    const double xPlusYPlus[9] = { 1.0, 1.0 }, yPlus[9] = { 0.0, 1.0 };
    // Pressing again with another direction changes the running jog instead of starting a second
    // one. Here X turns from minus to plus without a moment at zero.
    device->OperatorJogPressed (xPlusYPlus, false, JogDeviceCls::sourceKeyboard);
    const double y1 = MachineAxis (1);
    ASSERT_TRUE (WaitFor ([&] { return MachineAxis (1) > y1 + 0.2; }));
    // A turned direction alone must not free the axis, although X+ would lead away from the limit.
    EXPECT_NEAR (MachineAxis (0), -1.0, 1e-3);

    // Y alone sets the X component to zero, and that is what counts as letting go of X.
    device->OperatorJogPressed (yPlus, false, JogDeviceCls::sourceKeyboard);
    const double y2 = MachineAxis (1);
    // The engine has to have taken up the request without X before X+ is asked for, otherwise the
    // change through zero could go unseen. Travel on Y after the press makes that time.
    ASSERT_TRUE (WaitFor ([&] { return MachineAxis (1) > y2 + 0.2; }));
    device->OperatorJogPressed (xPlusYPlus, false, JogDeviceCls::sourceKeyboard);
    ASSERT_TRUE (WaitFor ([this] { return MachineAxis (0) > -0.5; }));
    EXPECT_EQ (engine->GetState(), MotionControlBlock::stateJogging) << "the same jog";

    device->OperatorJogReleased (JogDeviceCls::sourceKeyboard);
    ASSERT_TRUE (WaitIdle());
}

TEST_F (JogDevice, ALostControllerEndsTheJogAndTheHeldKeyStartsNothingAfterwards)
{
    Start();
    ASSERT_EQ (device->OperatorJogPressed (xPlus, false, JogDeviceCls::sourceKeyboard), 1);
    ASSERT_TRUE (WaitJogging());
    machine.Disconnect();
    ASSERT_TRUE (WaitFor ([this] { return engine->IsIdle(); }, 5000));
    EXPECT_FALSE (device->IsJogActive());
    // The key is still down when the controller goes, so its auto-repeat has to stay without
    // effect after the reconnection too.
    EXPECT_EQ (device->GetSilencedSource(), JogDeviceCls::sourceKeyboard);

    // The engine goes idle first and shows the alert after it.
    ASSERT_TRUE (WaitFor ([this] { return dialogs.HasAlert ("Controller disconnected!"); }, 5000));
    dialogs.PressButtons (true, false, nullptr);
    // The factory runs again and makes a new simulator, so inputs and sim now point to that one.
    ASSERT_TRUE (machine.Connect (0, 0, 0, 0, 0));
    // As in the fixture's Start, the engine's pass that notes the new connection has to come
    // before the next jog.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (device->OperatorJogPressed (xPlus, false, JogDeviceCls::sourceKeyboard), 0) << "auto-repeat of the old press";
    device->OperatorJogReleased (JogDeviceCls::sourceKeyboard);
    // The same call that was refused two lines up is accepted now; the release in between makes it
    // a new press.
    ASSERT_EQ (device->OperatorJogPressed (xPlus, false, JogDeviceCls::sourceKeyboard), 1);
    device->OperatorJogReleased (JogDeviceCls::sourceKeyboard);
    ASSERT_TRUE (WaitIdle());
}

TEST_F (JogDevice, APendantWheelJogEndsWhenThePendantGoesAway)
{
    const int32_t steps[5] = { 1, 1, 0, 0, 0 };    // mode 3 turns at a speed
    for (int k = 0; k < 5; ++k)
        MySettings.ioMPGModeStep[k] = steps[k];
    // Index 2 holds the settings of preset 3, since presets count from 1.
    MySettings.ioMPGModeSpeed[2] = 6.0;
    MySettings.ioMPGModeRound[2] = 0.1;
    MySettings.ioMPGAxisDir[0] = 1;
    Start();

    machine.SetMpgState (0, 1, 3, 0, 0, 0);
    machine.SetMpgVelocity (50.0);
    ASSERT_TRUE (WaitJogging());
    EXPECT_EQ (device->GetSource(), JogDeviceCls::sourcePendant);
    // The wheel's 50 is divided by 100, with the axis direction of 1 leaving the sign as it is.
    EXPECT_DOUBLE_EQ (Direction()[0], 0.5);
    ASSERT_TRUE (WaitFor ([this] { return MachineAxis (0) > 0.25; }));

    // What the pendant publishes when it is unplugged: no axis, no velocity.
    machine.SetMpgState (0, 0, 3, 0, 0, -1);
    machine.SetMpgVelocity (0.0);
    ASSERT_TRUE (WaitIdle());
    EXPECT_FALSE (device->IsJogActive());
    // The grid here is the preset's own 0.1, not the 0.5 that operator jogs use.
    EXPECT_TRUE (OnGrid (MachineAxis (0), 0.1)) << MachineAxis (0);
}

//==============================================================================
TEST_F (JogDevice, WhateverTheOrderOfPressesAStepMovesOnceAndEveryJogEnds)
{
    // The pendant: preset 1 steps 1.0 on its axis, preset 3 turns at a speed.
    const int32_t steps[5] = { 1, 0, 0, 0, 0 };
    // The flags of both pendant modes this test needs: preset 1 makes steps, preset 3 turns at a
    // speed.
    for (int k = 0; k < 5; ++k)
        MySettings.ioMPGModeStep[k] = steps[k];
    MySettings.ioMPGModeSpeed[0] = 5.0;
    MySettings.ioMPGModeRound[0] = 1.0;
    MySettings.ioMPGModeSpeed[2] = 6.0;
    MySettings.ioMPGModeRound[2] = 0.1;
    MySettings.ioMPGAxisDir[0] = MySettings.ioMPGAxisDir[1] = 1;
    Start();

    // Continuous jogs go along X, steps along Y (one step is 1.0), so Y
    // counts the steps that were made.
    enum Press
    {
        keyX, keyStepY, keyUp,
        buttonX, buttonStepY, buttonUp,
        focusLost, timeOut,
        pendantTurnsX, pendantStepsY, pendantStill,
        scriptX, scriptStepY,
        xMoving,        ///< waits until a continuous jog runs and X has moved
        stepRunning,    ///< waits until the engine runs the step
        oneStepMore,    ///< waits until Y has made one more step and the machine is at rest
        stepSettled     ///< waits until the device has let the finished step go
    };
    struct Row
    {
        const char* what;
        std::vector<Press> presses;
        // How far Y must have moved by the end of the row, in steps of 1.0.
        int stepsMade;
    };
    // An operator's step asked for during a continuous jog is dropped, so those rows expect 0. The
    // pendant's step is different: its state is still there when the key comes up, so it runs
    // then. Presses made while a step is pending or running add nothing, which is why the row with
    // two presses in a row and one later press expects 2 and not 3.
    const Row rows[] = {
        { "step button during a keyboard jog, then all up and focus lost",
          { keyX, xMoving, buttonStepY, keyUp, buttonUp, focusLost }, 0 },
        { "step button during a keyboard jog whose key-up is missed", { keyX, xMoving, buttonStepY, buttonUp, timeOut }, 0 },
        { "step button during a keyboard jog, focus lost with both held", { keyX, xMoving, buttonStepY, focusLost }, 0 },
        { "step key during its own keyboard jog", { keyX, xMoving, keyStepY, keyUp }, 0 },
        { "step key during a button jog", { buttonX, xMoving, keyStepY, keyUp, buttonUp }, 0 },
        { "step button during a pendant jog", { pendantTurnsX, xMoving, buttonStepY, buttonUp, pendantStill }, 0 },
        { "step button during a script jog", { scriptX, xMoving, buttonStepY, buttonUp, timeOut }, 0 },
        { "step key and button while a script's step runs",
          { scriptStepY, stepRunning, buttonStepY, keyStepY, oneStepMore, buttonUp, keyUp }, 1 },
        { "pendant step during a keyboard jog runs once the jog has ended",
          { keyX, xMoving, pendantStepsY, keyUp, oneStepMore, pendantStill }, 1 },
        { "a second press while the step is pending, then a new press",
          { buttonStepY, buttonStepY, oneStepMore, buttonUp, stepSettled, keyStepY, oneStepMore, keyUp }, 2 },
        { "a keyboard jog pressed during a step, then pressed again",
          { keyStepY, keyX, oneStepMore, keyUp, keyX, xMoving, focusLost }, 1 },
    };

    const double xPlusOnly[9] = { 1.0 }, yPlus[9] = { 0.0, 1.0 };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        const double y0 = MachineAxis (1);
        // Goes up by one with every oneStepMore, so the second wait in a row looks for a second
        // step and is not satisfied by the first.
        double yTarget = y0;
        for (const Press p : r.presses)
        {
            switch (p)
            {
                case keyX: device->OperatorJogPressed (xPlusOnly, false, JogDeviceCls::sourceKeyboard); break;
                case keyStepY: device->OperatorJogPressed (yPlus, true, JogDeviceCls::sourceKeyboard); break;
                case keyUp: device->OperatorJogReleased (JogDeviceCls::sourceKeyboard); break;
                case buttonX: device->OperatorJogPressed (xPlusOnly, false, JogDeviceCls::sourceButtons); break;
                case buttonStepY: device->OperatorJogPressed (yPlus, true, JogDeviceCls::sourceButtons); break;
                case buttonUp: device->OperatorJogReleased (JogDeviceCls::sourceButtons); break;
                case focusLost: device->OperatorFocusLost(); break;
                // Half a second beyond the time-out in force, counted from now, so the jog is
                // overdue however late its last sign of life was.
                case timeOut: clockSeconds.store (clockSeconds.load() + device->GetTimeoutMs() / 1000.0 + 0.5); break;
                case pendantTurnsX:
                    // X in preset 3, which turns at a speed; the step case below uses Y in preset
                    // 1.
                    machine.SetMpgState (0, 1, 3, 0, 0, 0);
                    machine.SetMpgVelocity (50.0);
                    break;
                case pendantStepsY:
                    machine.SetMpgState (0, 2, 1, 0, 0, 1);
                    machine.SetMpgVelocity (30.0);
                    break;
                // Leaves axis and preset selected, since a wheel that stands still is enough to
                // end the request.
                case pendantStill: machine.SetMpgVelocity (0.0); break;
                case scriptX: device->SetScriptJog (0, xPlusOnly, 5.0, 0.5); break;
                case scriptStepY: device->SetScriptJog (1, yPlus, 2.0, 1.0); break;
                case stepRunning:
                    ASSERT_TRUE (WaitJogging());
                    break;
                case xMoving:
                {
                    // Taken on reaching this entry, so old travel does not count and the jog has
                    // to be running now.
                    const double x0 = MachineAxis (0);
                    ASSERT_TRUE (WaitFor ([&] {
                        return engine->GetState() == MotionControlBlock::stateJogging && MachineAxis (0) > x0 + 0.2;
                    }, 5000));
                    break;
                }
                case oneStepMore:
                    yTarget += 1.0;
                    // Waiting for the position first matters: before the step has begun the
                    // machine is also idle, and WaitIdle alone would return too early.
                    ASSERT_TRUE (WaitFor ([&] { return MachineAxis (1) > yTarget - 1e-3; }, 5000));
                    ASSERT_TRUE (WaitIdle (5000));
                    break;
                case stepSettled:
                    ASSERT_TRUE (WaitFor ([this] { return device->GetSource() == JogDeviceCls::sourceNone; }, 5000));
                    break;
            }
        }
        // However the presses came, the machine comes to rest by itself.
        ASSERT_TRUE (WaitIdle (5000)) << "Y moved " << MachineAxis (1) - y0;
        // A step made twice or a continuous jog along the wrong axis shows here, as Y is moved by
        // steps alone.
        EXPECT_NEAR (MachineAxis (1) - y0, r.stepsMade * 1.0, 1e-3);
        EXPECT_FALSE (engine->GetState() == MotionControlBlock::stateJogging);

        // A clean start for the next row.
        machine.SetMpgState (0, 0, 0, 0, 0, -1);
        machine.SetMpgVelocity (0.0);
        device->OperatorFocusLost();
        device->Stop (true);
        // Waits for the device and the engine, so the next row starts with no source left and its
        // travel measured from a machine at rest.
        ASSERT_TRUE (WaitFor ([this] { return device->GetSource() == JogDeviceCls::sourceNone && engine->IsIdle(); }));
    }
}

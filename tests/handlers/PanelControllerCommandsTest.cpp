// The panel and jog speed commands, the operator offset and the controller
// commands, and the points and camera commands, through the command table.
#include "MachineHandlersFixture.h"

#include "commands/FileKinds.h"
#include "controllers/link/LinkProtocol.h"
#include "handlers/ControllerCommands.h"
#include "handlers/FileChooserCls.h"
#include "handlers/PanelCommands.h"
#include "handlers/PointsCameraCommands.h"
#include "settings/SettingsStruct.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace HandlersTest;

namespace
{
// The tests ask the command table by these numbers instead of calling the handlers, so a handler
// registered under another id fails its case.
constexpr CommandID panelNext = 938, panelPrev = 939, selectMotors = 942, doubleValue = 944;
constexpr CommandID panel1ShowValue = 945, panel3Click = 950, stateNext = 963, stateLast = 966;
constexpr CommandID jogSet = 996, jogShow = 997, jogIncrease = 999, jogDecrease = 1000, jogAxisXMinus = 1001;
constexpr CommandID operatorAxisToZero = 968, operatorAxisTo = 969, operatorOffsetToZero = 970, operatorOffsetTo = 971;
constexpr CommandID reconnect = 973, reset = 974, firmwareUpdate = 975, parameters = 977, checkMemory = 978, revert = 979;
constexpr CommandID pointsLoad = 819, pointsSave = 820, pointsSaveStl = 821, pointsToOutput = 823, pointsClear = 824;
constexpr CommandID addFromPosition = 825, addFromCamera = 826, cameraMark = 830, read1 = 831, read2 = 832;
constexpr CommandID setOffsetDialog = 833, calibrateScale = 835;

/** A chooser that answers with a path given by the test (empty: cancelled). */
class AnsweringChooser : public FileChooserCls
{
public:
    using FileChooserCls::FileChooserCls;
    // Stays in force until the test changes it, so it has to be set before each command that
    // should get a different answer. It must be a full path, because juce::File expects an
    // absolute one.
    juce::String answer;
    // Requests in the order they were made, so a test can check what the handler asked for, such
    // as save or open.
    std::vector<Request> asked;

protected:
    juce::Array<juce::URL> runChooser (const Request& request) override
    {
        // Recorded before the answer is looked at, so a cancelled request is found here too.
        asked.push_back (request);
        if (answer.isEmpty())
            return {};
        return { juce::URL (juce::File (answer)) };
    }
};

// Registers the three handler groups on one shared table, machine and host. A test sets settings
// or machine state, runs a command by id, then reads back what the fakes recorded.
class PanelsAndController : public MachineHandlersTest
{
protected:
    PanelsAndController()
    {
        // The jog cases rely on both speeds: 40 is the ceiling a set of 100 is cut to, and 10 is
        // the usual start.
        host.settings.motionMaxSpeed = 40.0;
        host.settings.jogSpeedCurrent = 10.0;
        // Two values packed in one number: 258 in the upper 16 bits and 3 in the lower, together
        // 16908291. The reconnect test expects them unpacked again as 258 and 3.
        host.settings.connectionPrimaryDevice = (258 << 16) | 3;
        host.settings.connectionPrimarySerial = 1234;
        // Registering fills the table. The handler members already exist here, since members are
        // built before the constructor body runs.
        panels.Register();
        controller.Register();
        points.Register();
    }

    // Must stay declared before points, which is handed a reference to it: members are built in
    // the order of declaration and destroyed in reverse.
    AnsweringChooser chooser { *commands, host };
    PanelCommands panels { Context(), machine };
    ControllerCommands controller { Context(), machine };
    PointsCameraCommands points { Context(), machine, chooser };
};
} // namespace

TEST_F (PanelsAndController, PositionAndStateTabsStepWithinTheirEnds)
{
    auto& p = windows.panelWindow;
    struct Case { CommandID id; int from; int to; };
    // Neither end wraps round: next on tab 3 stays on 3 and previous on tab 0 stays on 0. Select
    // motors jumps straight to tab 2.
    const Case cases[] = {
        { panelNext, 0, 1 }, { panelNext, 3, 3 }, { panelPrev, 0, 0 }, { panelPrev, 2, 1 }, { selectMotors, 0, 2 },
    };
    for (const auto& c : cases)
    {
        p.positionTab = c.from;
        EXPECT_TRUE (Run (c.id)) << c.id;
        EXPECT_EQ (p.positionTab, c.to) << c.id << " from " << c.from;
    }
    p.stateTab = 2;
    Run (stateNext);
    EXPECT_EQ (p.stateTab, 2);
    // Moved away from the end first, so that the 2 expected below can come only from the command.
    p.stateTab = 0;
    Run (stateLast);
    EXPECT_EQ (p.stateTab, 2);
    EXPECT_TRUE (Run (doubleValue));
    EXPECT_EQ (p.doubleValueToggles, 1);

    // The same command that worked above answers false once the host counts as not started. This
    // stays last because the flag is not set back.
    host.started = false;
    EXPECT_FALSE (Run (panelNext));
}

// The commands count panels from 1 and the window's arrays from 0, so panel 1 is index 0 and panel
// 3 is index 2. What a panel does depends on the command id stored at its index.
TEST_F (PanelsAndController, PanelShowValueAndClickRunTheCommandsThePanelsName)
{
    auto& p = windows.panelWindow;
    // No command is stored for either panel yet, so there is nothing to run and both answer false.
    EXPECT_FALSE (Run (panel1ShowValue)) << "the panel takes no edit";
    EXPECT_FALSE (Run (panel3Click)) << "the panel takes no click";
    p.editCommands[0] = operatorOffsetTo;
    EXPECT_TRUE (Run (panel1ShowValue));
    // Each pair is the panel index and the command the editor was opened for.
    EXPECT_EQ (p.editorsOpened, (std::vector<std::pair<int, int>> { { 0, operatorOffsetTo } }));

    // The click runs its command with the axis as the number: Offset To Zero of Z.
    machine.state.operatorOffset[2] = 4.0;
    // Index 2 does two jobs here: it picks the third panel and becomes the axis number of the
    // command, so Z falls from 4.0 to 0.
    p.clickCommands[2] = operatorOffsetToZero;
    EXPECT_FALSE (Run (panel3Click)) << "the operator commands answer false";
    EXPECT_EQ (machine.state.operatorOffset[2], 0.0);
}

TEST_F (PanelsAndController, JogSpeedStaysBetweenItsLimitsAndIsRefusedWhileRunning)
{
    // The number is optional so that a call without an argument can be told from a call with 0.0:
    // the first is refused, the second gives the lowest speed.
    struct Case { const char* name; CommandID id; double start; std::optional<double> number; bool result; double expected; };
    const Case cases[] = {
        { "set 0 gives the lowest", jogSet, 10.0, 0.0, true, 0.01 },
        { "set above the maximum", jogSet, 10.0, 100.0, true, 40.0 },
        { "set 12", jogSet, 10.0, 12.0, true, 12.0 },
        { "set without a number", jogSet, 10.0, {}, false, 10.0 },
        { "increase from 10", jogIncrease, 10.0, {}, true, 11.0 },
        { "decrease from 11", jogDecrease, 11.0, {}, true, 10.0 },
        { "increase stops at the maximum", jogIncrease, 39.0, {}, true, 40.0 },
    };
    for (const auto& c : cases)
    {
        host.settings.jogSpeedCurrent = c.start;
        // Built even when the case has no number, because the call needs the address of an object
        // that outlives it. The null pointer passed below is what makes it a call without a
        // number.
        auto n = Number (c.number.value_or (0.0));
        EXPECT_EQ (Run (c.id, c.number ? &n : nullptr), c.result) << c.name;
        EXPECT_NEAR (host.settings.jogSpeedCurrent, c.expected, 1e-12) << c.name;
        // The start value is written to the settings alone, so the two copies are compared just
        // after a command that succeeded. After "set 12", for example, the refused case starts
        // from 10 in the settings while the device was last given 12.
        if (c.result)
        {
            EXPECT_NEAR (machine.control.GetJogSpeed(), c.expected, 1e-12) << c.name << ": the jog device's copy";
        }
    }

    // 20 lies within the limits, so the refusal can come only from the running state, and the
    // speed must stay exactly 10.
    SetRunning();
    host.settings.jogSpeedCurrent = 10.0;
    auto twenty = Number (20.0);
    EXPECT_FALSE (commands->RunCommand (jogSet, &twenty));
    EXPECT_FALSE (commands->RunCommand (jogIncrease, nullptr));
    EXPECT_EQ (host.settings.jogSpeedCurrent, 10.0);

    host.SetIdleMachine();
    EXPECT_TRUE (Run (jogShow));
    // Show changes no speed itself. It opens an editor that names jogSet, the command the typed
    // value is meant for.
    EXPECT_EQ (windows.panelWindow.jogEditors, std::vector<int> { jogSet });

    // A jog command has no handler: as a command it answers false and moves nothing.
    EXPECT_FALSE (Run (jogAxisXMinus));
    EXPECT_TRUE (machine.queued.empty());
}

// The operator position is the machine position plus the offset. The axis commands work the offset
// out from the wanted position, while the offset commands write the offset itself and ignore where
// the machine is.
TEST_F (PanelsAndController, OperatorOffsetsMakeTheOperatorPositionReadTheValue)
{
    machine.motor = POSITION (1, 2, 3, 4, 5, 6, 7, 8, 9);
    struct Case { const char* name; CommandID id; CommandArgsStruct args; int axis; double expected; };
    // With Z at 3, reading zero needs the offset 0 - 3 = -3. With X at 1, reading 10 needs 10 - 1
    // = 9. W's offset becomes 5 although W stands at 9. Number carries the axis, IndexNumber the
    // axis and the value.
    const Case cases[] = {
        { "Z to zero", operatorAxisToZero, Number (2.0), 2, -3.0 },
        { "1.5 rounds to axis 2", operatorAxisToZero, Number (1.5), 2, -3.0 },
        { "X to 10", operatorAxisTo, IndexNumber (0, 10.0), 0, 9.0 },
        { "W offset to 5", operatorOffsetTo, IndexNumber (8, 5.0), 8, 5.0 },
        { "A offset to zero", operatorOffsetToZero, Number (3.0), 3, 0.0 },
    };
    for (const auto& c : cases)
    {
        // No case expects 99, so a command that did nothing or wrote to another axis is noticed.
        machine.state.operatorOffset[c.axis] = 99.0;
        // The cases are const and the command takes a pointer it could write through, so it gets a
        // copy.
        auto args = c.args;
        // False is the normal answer of these commands even when they worked, so the offset below
        // is the real check.
        EXPECT_FALSE (Run (c.id, &args)) << c.name;
        EXPECT_EQ (machine.state.operatorOffset[c.axis], c.expected) << c.name;
    }
    // The axes run from 0 to 8, and these are the nearest numbers outside. The answer would be
    // false either way, so the test compares the nine offsets before and after.
    for (double bad : { 9.0, -1.0 })
    {
        auto args = Number (bad);
        POSITION before = machine.state.operatorOffset;
        Run (operatorAxisToZero, &args);
        for (int axis = 0; axis < 9; ++axis)
            EXPECT_EQ (machine.state.operatorOffset[axis], before[axis]) << bad;
    }
}

TEST_F (PanelsAndController, ReconnectAndResetUseThePrimaryConnection)
{
    // The two halves of the packed device number, then the serial number from the fixture, then
    // two zeros.
    const std::array<int, 5> primary { 258, 3, 1234, 0, 0 };
    EXPECT_TRUE (Run (reconnect));
    EXPECT_EQ (machine.connects.back(), primary);

    // The connected controller: reset packet, the restart wait, disconnected, reconnected.
    machine.connects.clear();
    EXPECT_TRUE (Run (reset));
    // Stops the test here if no packet was sent, because the next lines read packets[0].
    ASSERT_EQ (machine.packets.size(), 1u);
    EXPECT_EQ (machine.packets[0].command, LinkProtocol::cmdReset);
    EXPECT_FALSE (machine.packets[0].usb);
    EXPECT_EQ (machine.pauses, std::vector<int> { 1000 });
    EXPECT_EQ (machine.disconnects, 1);
    EXPECT_EQ (machine.connects.size(), 1u);

    // No controller and none on USB: it just reconnects.
    machine.packets.clear();
    machine.pauses.clear();
    host.deviceType = 0;
    // Together with device type 0 and the answer -1, this makes the machine look as if no
    // controller can be reached. The one packet is then tried over USB, and since it fails there
    // is no restart to wait for.
    machine.deviceLink = false;
    machine.packetAnswer = -1;
    EXPECT_TRUE (Run (reset));
    ASSERT_EQ (machine.packets.size(), 1u);
    EXPECT_TRUE (machine.packets[0].usb);
    EXPECT_TRUE (machine.pauses.empty());
    // The list was not cleared for this part: one connect from the reset above and one from this
    // one.
    EXPECT_EQ (machine.connects.size(), 2u);
}

TEST_F (PanelsAndController, CheckMemoryRevertAndParametersAskTheRightController)
{
    EXPECT_TRUE (Run (checkMemory));
    EXPECT_EQ (machine.packets.back().command, LinkProtocol::cmdMemoryCheck);

    // Cancel sends nothing.
    machine.packets.clear();
    // The answer the fake dialog gives when revert asks for confirmation. It holds until the test
    // changes it.
    windows.dialogWindows.okAnswer = false;
    EXPECT_FALSE (Run (revert));
    EXPECT_TRUE (machine.packets.empty());
    windows.dialogWindows.okAnswer = true;
    EXPECT_TRUE (Run (revert));
    ASSERT_EQ (machine.packets.size(), 1u);
    EXPECT_EQ (machine.packets[0].command, LinkProtocol::cmdRevertFirmware);
    // The revert is sent without waiting for a reply, and one connect follows. That count also
    // shows that the memory check and the cancelled revert made none.
    EXPECT_FALSE (machine.packets[0].waits);
    EXPECT_EQ (machine.connects.size(), 1u);

    // Another device type: neither is sent.
    machine.packets.clear();
    host.deviceType = 1;
    // Called directly instead of through the table, so the false is the handler's own answer to
    // the device type.
    EXPECT_FALSE (controller.machine_ControllerCheckMemory ({ *commands, checkMemory, 0, nullptr }));
    EXPECT_FALSE (controller.machine_ControllerRevert ({ *commands, revert, 0, nullptr }));
    EXPECT_TRUE (machine.packets.empty());

    // The parameter dialog holds the lock until it closes.
    host.deviceType = 258;
    EXPECT_TRUE (Run (parameters));
    EXPECT_TRUE (windows.locked);
    // Stands for the user closing the dialog. The command took the lock, and this callback is what
    // gives it back.
    windows.dialogWindows.parametersDone();
    EXPECT_FALSE (windows.locked);
}

TEST_F (PanelsAndController, FirmwareUpdateLocksUntilItsEndAndNeverRunsTwice)
{
    EXPECT_TRUE (Run (firmwareUpdate));
    EXPECT_TRUE (windows.locked);
    // The callback the command left with the machine. An empty std::function would throw when
    // called, so the test stops here if none was set.
    ASSERT_TRUE (machine.firmwareDone != nullptr);
    machine.firmwareDone (true, "Done");
    // The end arrives from the updater's thread: handled on the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_FALSE (windows.locked);
    ASSERT_EQ (windows.messages.size(), 1u);
    EXPECT_EQ (windows.messages[0], "Firmware|Done");
    EXPECT_EQ (machine.connects.size(), 1u);

    // An update that does not start leaves the lock as it was.
    machine.firmwareStarts = false;
    EXPECT_FALSE (Run (firmwareUpdate));
    EXPECT_FALSE (windows.locked);
    // Now the lock is held before the command. A failed start must give back just what it took
    // itself: free before means free after, and held before means still held.
    windows.locked = true;
    EXPECT_FALSE (Run (firmwareUpdate));
    EXPECT_TRUE (windows.locked);
}

// Two camera readings, each an offset with the height it was taken at, give the offset for the
// present height along a straight line between them.
TEST_F (PanelsAndController, CameraReadingsGiveTheOffsetAtEachHeight)
{
    auto& s = host.settings;
    struct Case { const char* name; double first[3]; double second[3]; double z; double dx, dy; };
    // At -20, halfway from -10 to -30, the share is 0.5, so the offset is 0.5 * 2 = 1 and 0.5 * 4
    // = 2. Equal heights would divide by zero, so the mean is taken: (2 + 4) / 2 = 3 and (2 + 6) /
    // 2 = 4, whatever the present height.
    const Case cases[] = {
        { "between the readings", { 0, 0, -10 }, { 2, 4, -30 }, -20.0, 1.0, 2.0 },
        { "at the first", { 0, 0, -10 }, { 2, 4, -30 }, -10.0, 0.0, 0.0 },
        { "same heights: the mean", { 2, 2, -5 }, { 4, 6, -5 }, -50.0, 3.0, 4.0 },
    };
    for (const auto& c : cases)
    {
        for (int i = 0; i < 3; ++i)
        {
            s.cameraOffset1[i] = c.first[i];
            s.cameraOffset2[i] = c.second[i];
        }
        // Emptied for each case, so that the new point is the single one and sits at index 0.
        machine.points.Clear();
        machine.motor = POSITION (10, 20, c.z);
        EXPECT_TRUE (Run (addFromCamera)) << c.name;
        ASSERT_EQ (machine.points.GetCount(), 1) << c.name;
        const auto* v = machine.points.GetVertex (0);
        EXPECT_NEAR (v->end[0], 10.0 + c.dx, 1e-9) << c.name;
        EXPECT_NEAR (v->end[1], 20.0 + c.dy, 1e-9) << c.name;
        // The camera offset moves X and Y, while the height is the machine's own.
        EXPECT_NEAR (v->end[2], c.z, 1e-9) << c.name;
    }

    // Mark, then read: the mark minus the machine position; not finite gives zeros.
    machine.motor = POSITION (5, 5, 0);
    EXPECT_TRUE (Run (cameraMark));
    machine.motor = POSITION (2, 1, -3);
    EXPECT_TRUE (Run (read1));
    EXPECT_EQ (s.cameraOffset1[0], 3.0);
    EXPECT_EQ (s.cameraOffset1[2], 3.0);
    // The value that is not finite sits on axis 4, not on X or Y, and still turns the reading into
    // zeros. The last case above left 4 and 6 in these fields, so the zeros must have been written
    // by this command.
    machine.motor[4] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE (Run (read2));
    EXPECT_EQ (s.cameraOffset2[0], 0.0);
    EXPECT_EQ (s.cameraOffset2[1], 0.0);

    s.displayCamSlider = 50;
    s.cameraCalDist = 10.0;
    EXPECT_TRUE (Run (calibrateScale));
    EXPECT_EQ (s.displayCamScale, 5.0);

    // The offset dialog locks until it closes.
    EXPECT_TRUE (Run (setOffsetDialog));
    EXPECT_TRUE (windows.locked);
    windows.dialogWindows.cameraDone (true);
    EXPECT_FALSE (windows.locked);

    // Its moves are the machine's: not while a program runs nor in emergency
    // stop; the refusal is told in the log and the status strip.
    const std::function<void()> states[] = {
        [this] { SetRunning(); },
        [this] { machine.estop = true; },
    };
    for (const auto& state : states)
    {
        host.SetIdleMachine();
        machine.estop = false;
        state();
        // The log and the list of opened dialogs keep growing, so both are compared with their
        // state just before the command.
        const int logged = host.CountLog ("|!");
        const auto opened = windows.dialogWindows.opened.size();
        EXPECT_FALSE (commands->RunCommand (setOffsetDialog, nullptr));
        EXPECT_FALSE (windows.locked);
        EXPECT_EQ (windows.dialogWindows.opened.size(), opened);
        EXPECT_EQ (host.CountLog ("|!"), logged + 1);
    }
}

TEST_F (PanelsAndController, PointsGoToFilesAndTheOutput)
{
    machine.motor = POSITION (1.5, 2, 3);
    EXPECT_TRUE (Run (addFromPosition));
    machine.motor = POSITION (4, 5, 6);
    EXPECT_TRUE (Run (addFromPosition));
    EXPECT_TRUE (Run (pointsToOutput));
    // 1.5 occurs in the first point alone, so finding it once shows that the list went out a
    // single time.
    EXPECT_EQ (host.CountLog ("1.5"), 1);

    const auto file = profile.File ("points.txt");
    chooser.answer = file.getFullPathName();
    EXPECT_TRUE (Run (pointsSave));
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (chooser.asked.back().save, true);

    // Cancelled: false, and the points stay.
    chooser.answer = {};
    EXPECT_FALSE (Run (pointsLoad));
    EXPECT_EQ (machine.points.GetCount(), 2);
    // Emptied before loading, so that the two points found afterwards can come only from the saved
    // file.
    EXPECT_TRUE (Run (pointsClear));
    EXPECT_EQ (machine.points.GetCount(), 0);
    chooser.answer = file.getFullPathName();
    EXPECT_TRUE (Run (pointsLoad));
    EXPECT_EQ (machine.points.GetCount(), 2);

    // STL of too few points answers true through the table all the same.
    machine.points.Clear();
    chooser.answer = profile.File ("points.stl").getFullPathName();
    EXPECT_TRUE (Run (pointsSaveStl));
    chooser.answer = profile.File ("points.dxf").getFullPathName();
    EXPECT_TRUE (Run (822)) << "Save DXF answers true through the table as well";

    // Camera Show: the main form's camera operation does nothing and answers false.
    EXPECT_FALSE (Run (828));
}

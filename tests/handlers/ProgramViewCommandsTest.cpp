// The Program and View menu commands through the command table: the listing
// operations, bookmarked blocks, the transformation and axis mode, the
// clipboard, the camera of the 3D view, the display switches, the panels and
// the main window's snap and reset.
#include "MachineHandlersFixture.h"

#include "handlers/ProgramCommands.h"
#include "handlers/ViewCommands.h"
#include "interpreter/state/TransformationCls.h"
#include "settings/SettingsStruct.h"

#include <cmath>

using namespace HandlersTest;

namespace
{
constexpr CommandID linesNext = 307, linesForward = 311, linesReverse = 312, linesFind = 313;
constexpr CommandID optionalBlock = 318, bookmarksSet = 329, toolBlock = 330, spindleBlock = 331;
constexpr CommandID transformation = 332, warp = 340, programClear = 338, programUndo = 339;
constexpr CommandID copyXYZ = 341, swapXYZ = 343, copyToClipboard = 344, copyLine = 345, paste = 346;
constexpr CommandID topView = 264, perspective = 267, zoomIn = 268, zoomOut = 269, zoomPart = 271;
constexpr CommandID showG28 = 281, showHistory = 283, showGauges = 284, panelMid = 293;
constexpr CommandID snapLeft = 296, resetWindows = 300;

// Both command families work on the same context and the same fake machine, so a test can run a
// command of either and read the result from the shared settings, windows and machine.
class ProgramAndView : public MachineHandlersTest
{
protected:
    ProgramAndView()
    {
        host.settings.uiAutoRedraw1 = 0;
        program.Register();
        view.Register();
    }

    ProgramCommands program { Context(), machine };
    ViewCommands view { Context(), machine };
};
} // namespace

TEST_F (ProgramAndView, EveryProgramCommandAnswersTrueAndBookmarksSetFalse)
{
    // The hardest conditions at once: no listing, no dialogs and a running machine. A command that
    // used one of these pointers without checking it would crash here.
    windows.listing = nullptr;
    windows.dialogs = nullptr;
    SetRunning();
    for (CommandID id = 304; id <= 346; ++id)
        if (id != bookmarksSet && commands->GetHandlers().Find (id) != nullptr)
        {
            EXPECT_TRUE (commands->RunCommand (id, nullptr)) << id;
        }
    EXPECT_FALSE (commands->RunCommand (bookmarksSet, nullptr));
}

TEST_F (ProgramAndView, ListingCommandsReachTheListing)
{
    auto& l = windows.listingWindow;
    Run (linesNext);
    Run (314);
    Run (321);
    EXPECT_EQ (l.calls, (std::vector<std::string> { "next", "find next wrap", "mdi history" }));

    // Forward and Reverse step by one millimetre of the program, and not at all without length.
    Run (linesForward);
    // No length has been set yet. The step is a fraction of the length, so a length of zero would
    // mean a division by zero, and no step is made.
    EXPECT_TRUE (l.steps.empty());
    machine.info.totalLength = 200.0;
    Run (linesForward);
    Run (linesReverse);
    // The listing steps in fractions of the whole program: 1 mm of 200 mm is 0.005, and Reverse is
    // the same with a minus sign. The expected values use the same division, so they can be
    // compared exactly.
    EXPECT_EQ (l.steps, (std::vector<double> { 1.0 / 200.0, -1.0 / 200.0 }));
}

TEST_F (ProgramAndView, EachListingCommandCallsItsListingOperation)
{
    struct Case { CommandID id; const char* call; };
    const Case cases[] = {
        { 307, "next" }, { 308, "next page" }, { 309, "previous" }, { 310, "previous page" },
        { 314, "find next wrap" }, { 315, "find comment wrap" }, { 316, "find tool change wrap" },
        { 317, "find spindle wrap" }, { 320, "mdi focus" }, { 321, "mdi history" }, { 322, "mdi clear" },
        { 324, "next bookmark" }, { 325, "previous bookmark" }, { 326, "all bookmarks" }, { 327, "toggle bookmarks" },
    };
    auto& l = windows.listingWindow;
    for (const auto& c : cases)
    {
        // Emptied for each case, so the comparison also fails when a command calls a second
        // operation besides its own.
        l.calls.clear();
        EXPECT_TRUE (Run (c.id)) << c.id;
        EXPECT_EQ (l.calls, std::vector<std::string> { c.call }) << c.id;
    }
    // Clearing is checked on the bookmarks themselves and not through the recorded calls, so the
    // list has to hold something first.
    l.bookmarks = { 2, 5 };
    EXPECT_TRUE (Run (328));
    EXPECT_TRUE (l.bookmarks.empty()) << "Bookmarks/Clear";

    // The transformation windows by kind 0 to 6, and the editor.
    windows.dialogWindows.opened.clear();
    // The order matters, because the opened windows are compared as one list. IDs 332 to 337 are
    // the kinds 0 to 5, but kind 6 has the ID 340, so the kind cannot be had by subtracting 332
    // alone.
    for (CommandID id : { 332, 333, 334, 335, 336, 337, 340, 305 })
        EXPECT_TRUE (Run (id)) << id;
    EXPECT_EQ (windows.dialogWindows.opened,
               (std::vector<juce::String> { "transform 0", "transform 1", "transform 2", "transform 3", "transform 4",
                                            "transform 5", "transform 6", "editor" }));
    // Not while the machine is busy: nothing opens, the answer is still true.
    SetRunning();
    windows.dialogWindows.opened.clear();
    EXPECT_TRUE (Run (333));
    EXPECT_TRUE (Run (305));
    EXPECT_TRUE (windows.dialogWindows.opened.empty());
}

TEST_F (ProgramAndView, ToolAndSpindleBlocksBookmarkExactlyTheBlock)
{
    auto& l = windows.listingWindow;
    // Rows 0 to 19, so a block without a following change ends at row 19.
    l.lineCount = 20;
    l.toolChanges = { 3, 10 };
    l.spindleLines = { 4, 12 };
    struct Case { const char* name; CommandID id; int selected; int first; int last; };
    // With changes at 3 and 10 and row 5 selected, the tool block starts at 3 and stops at 9, as
    // row 10 belongs to the next tool. A spindle block takes in its closing line: from row 6 it
    // runs from 4 to 12.
    const Case cases[] = {
        { "tool block stops before the next change", toolBlock, 5, 3, 9 },
        { "the last tool block runs to the end", toolBlock, 12, 10, 19 },
        { "before the first change it starts at 0", toolBlock, 1, 0, 2 },
        { "spindle block includes its ending line", spindleBlock, 6, 4, 12 },
        { "no selection counts as -1", spindleBlock, -1, 0, 4 },
    };
    for (const auto& c : cases)
    {
        l.selected = c.selected;
        // A bookmark from before, outside most of the blocks. It has to disappear, since the
        // command replaces the bookmarks and does not add to them.
        l.bookmarks = { 17 };
        Run (c.id);
        std::vector<int> expected;
        for (int r = c.first; r <= c.last; ++r)
            expected.push_back (r);
        EXPECT_EQ (l.bookmarks, expected) << c.name;
    }
    l.toolChanges.clear();
    l.selected = 5;
    Run (toolBlock);
    // With no change on either side the block has no limits, so it covers rows 0 to 19.
    EXPECT_EQ (l.bookmarks.size(), 20u) << "without tool changes every row";
}

TEST_F (ProgramAndView, ClearThenUndoRestoresTheTransformation)
{
    auto& t = host.transformation;
    t.Reset();
    ASSERT_TRUE (t.Shift (5.0, 0.0, 0.0));
    Run (programClear);
    EXPECT_FALSE (t.IsActive());
    Run (programUndo);
    EXPECT_TRUE (t.IsActive());
    // Checks the value and not only the active state: the origin lands on X 5 again, so the shift
    // itself was brought back.
    EXPECT_EQ (t.Apply (POSITION (0, 0, 0))[0], 5.0);
    EXPECT_TRUE (Run (programUndo)) << "an empty list changes nothing and answers true";

    // Transformation windows by kind, not while running.
    Run (transformation);
    // The machine is idle here, so both windows open. The number in the recorded name is the kind
    // passed to the dialogs.
    Run (warp);
    EXPECT_EQ (windows.dialogWindows.opened, (std::vector<juce::String> { "transform 0", "transform 6" }));
}

TEST_F (ProgramAndView, AxisModeMarksOnlyTheModeInForce)
{
    // The same command switches its mode on and off again: 0 to 1, then back to 0. The mark has to
    // follow in both directions.
    Run (copyXYZ);
    EXPECT_EQ (machine.state.axisMapMode, 1);
    Run (copyXYZ);
    EXPECT_EQ (machine.state.axisMapMode, 0);
    EXPECT_FALSE (Checked (copyXYZ));
    Run (copyXYZ);
    // Run while mode 1 is on. The new mode takes its place, giving 3, and the mark of the other
    // command has to go, as only one mode can be in force.
    Run (swapXYZ);
    EXPECT_EQ (machine.state.axisMapMode, 3);
    EXPECT_FALSE (Checked (copyXYZ));
    EXPECT_TRUE (Checked (swapXYZ));
}

TEST_F (ProgramAndView, OptionalBlockFindAndTheClipboard)
{
    host.settings.gcodeOptionalBlock = 1;
    // Brings the engine's copy in line with the setting just changed by hand. Otherwise the two
    // could start out different and the checks after the switch would prove little.
    machine.PublishLiveSettings();
    Run (optionalBlock);
    EXPECT_EQ (host.settings.gcodeOptionalBlock, 0);
    EXPECT_FALSE (machine.control.IsOptionalBlockEnabled()) << "the engine's copy, which a run reads at each line";
    Run (optionalBlock);
    EXPECT_TRUE (machine.control.IsOptionalBlockEnabled());
    EXPECT_TRUE (Checked (optionalBlock));
    Run (optionalBlock);

    // Find: Cancel only unlocks; OK finds the next line.
    Run (linesFind);
    // The dialog stays open after the command has returned, so the lock is held until the dialog
    // reports its end through findDone.
    EXPECT_TRUE (windows.locked);
    windows.dialogWindows.findDone (false);
    EXPECT_FALSE (windows.locked);
    EXPECT_TRUE (windows.listingWindow.calls.empty());
    Run (linesFind);
    windows.dialogWindows.findDone (true);
    EXPECT_EQ (windows.listingWindow.calls, std::vector<std::string> { "find next wrap" });

    // Two sources: the whole program is copied from text with its line breaks, a single line from
    // lines without one. Row 1 therefore gives "G1 Y2".
    machine.text = "G0 X1\nG1 Y2\n";
    machine.lines = { "G0 X1", "G1 Y2" };
    Run (copyToClipboard);
    EXPECT_EQ (windows.clipboard, "G0 X1\nG1 Y2\n");
    windows.listingWindow.selected = 1;
    Run (copyLine);
    EXPECT_EQ (windows.clipboard, "G1 Y2");
    // Without a selection the clipboard is overwritten with an empty text; the line copied before
    // does not stay on it.
    windows.listingWindow.selected = -1;
    Run (copyLine);
    EXPECT_EQ (windows.clipboard, "");
}

TEST_F (ProgramAndView, ZoomAndRotationSetTheCamera)
{
    auto& c = windows.viewWindow.camera;
    c.fieldOfView = 0.7;
    Run (zoomIn);
    Run (zoomOut);
    // Zooming in and out undo each other, so repeated use does not make the view drift. The small
    // tolerance is for rounding only.
    EXPECT_NEAR (c.fieldOfView, 0.7, 1e-12);
    Run (perspective);
    // The camera holds its angles in radians, so the 75 degrees of the view become about 1.309.
    EXPECT_NEAR (c.rotation.x, -75.0 * 3.14159265358979323846 / 180.0, 1e-12);
    EXPECT_NEAR (c.rotation.y, -22.5 * 3.14159265358979323846 / 180.0, 1e-12);
    Run (topView);
    EXPECT_EQ (c.rotation.x, 0.0);

    // Zoom Part without a program on equal X limits.
    c.cameraPosition = { 0.0, 0.0, -100.0 };
    // Equal limits give no width to fit, so a fixed half height of 25 is used. At a distance of
    // 100 the field of view is twice the arctangent of 0.25, about 0.49.
    host.settings.motionLimitNeg[0] = host.settings.motionLimitPos[0] = 0.0;
    Run (zoomPart);
    EXPECT_NEAR (c.fieldOfView, 2.0 * std::atan (25.0 / 100.0), 1e-12);
    // Now the limits are 100 apart and the half height becomes 60, more than half the range, which
    // leaves a margin around it. The angle is about 1.08.
    host.settings.motionLimitPos[0] = 100.0;
    Run (zoomPart);
    EXPECT_NEAR (c.fieldOfView, 2.0 * std::atan (60.0 / 100.0), 1e-6);

    // Without a view nothing happens and the answer is still true.
    windows.view = nullptr;
    EXPECT_TRUE (Run (zoomIn));
}

TEST_F (ProgramAndView, ShowSwitchesFlipTheirSettings)
{
    auto& s = host.settings;
    // The sign is the switch and the number is kept: 7 becomes -7 and then 7 again, so hiding the
    // gauges does not lose which value was set. A negative value counts as not checked.
    s.displayGauges = 7;
    Run (showGauges);
    EXPECT_EQ (s.displayGauges, -7);
    EXPECT_FALSE (Checked (showGauges));
    Run (showGauges);
    EXPECT_EQ (s.displayGauges, 7);
    // Zero has no sign to flip, so the command changes nothing and the mark stays off.
    s.displayGauges = 0;
    Run (showGauges);
    EXPECT_EQ (s.displayGauges, 0);
    EXPECT_FALSE (Checked (showGauges));

    s.displayG28 = 1;
    s.displayG30 = 0;
    Run (showG28);
    EXPECT_EQ (s.displayG28, 0);
    EXPECT_EQ (s.displayG30, 0);
    s.displayG30 = 1;
    Run (showG28);
    EXPECT_EQ (s.displayG30, 1);

    // Starts switched on, so the first run switches it off and resets the history once. The second
    // run switches it on and must leave the count alone.
    s.displayToolpathHistory = 1;
    Run (showHistory);
    EXPECT_EQ (windows.viewWindow.historyResets, 1);
    Run (showHistory);
    EXPECT_EQ (windows.viewWindow.historyResets, 1) << "switching on does not reset";

    s.displayPanelMid = 0;
    Run (panelMid);
    EXPECT_EQ (s.displayPanelMid, 1);
    // An ASSERT, because reading the last element of an empty vector in the next check would be
    // undefined.
    ASSERT_FALSE (windows.mainWindow.panels.empty());
    EXPECT_EQ (windows.mainWindow.panels.back(), std::make_pair (MainWindowControl::Panel::utilities, true));
}

TEST_F (ProgramAndView, EachShowSwitchAndPanelFlipsItsSettingAndItsMark)
{
    auto& s = host.settings;
    // The setting is a reference into the host's settings. Writing it prepares the command's
    // input, and reading it afterwards gives what the command stored.
    struct Case { CommandID id; int32_t& setting; };
    const Case cases[] = {
        { 276, s.displayGrid }, { 277, s.displayAxesLines }, { 278, s.displayAxesCenter }, { 279, s.displayLimits },
        { 280, s.displayExtents }, { 282, s.displayToolSen }, { 285, s.displayHover }, { 286, s.displayCompleted },
        { 287, s.displayDepthTest }, { 288, s.displayMultisample },
        { 291, s.displayPanelLeft }, { 292, s.displayPanel3D }, { 293, s.displayPanelMid }, { 294, s.displayPanelRight },
    };
    for (const auto& c : cases)
    {
        // The 5 shows that each value other than zero counts as on and becomes 0. Flipping the
        // lowest bit would give 4, and flipping the sign -5.
        for (int start : { 0, 1, 5 })
        {
            c.setting = start;
            // Kept from before the run, as the count goes on through all cases and only an
            // increase can be checked.
            const int repaints = windows.viewWindow.repaints;
            EXPECT_TRUE (Run (c.id)) << c.id;
            EXPECT_EQ (c.setting, start == 0 ? 1 : 0) << c.id << " from " << start;
            EXPECT_EQ (Checked (c.id), c.setting != 0) << c.id;
            // IDs from 291 on are the panels, for which a repaint of the 3D view is not asked for
            // here.
            if (c.id < 291)
            {
                EXPECT_GT (windows.viewWindow.repaints, repaints) << c.id << ": repainted";
            }
        }
    }
}

TEST_F (ProgramAndView, SnapMovesAnEdgeToTheUserAreaUnlessItIsThere)
{
    const juce::Rectangle<int> area { 0, 0, 1920, 1080 };
    struct Case { const char* name; juce::Rectangle<int> window; int edge; juce::Rectangle<int> expected; };
    // The opposite edge stays where it is, and the other direction fills the area. Snapping 100,
    // 50, 800 x 600 to the left keeps the right edge at 900, so the width grows to 900 and the
    // height to 1080. A window already at the edge is returned unchanged, its height too.
    const Case cases[] = {
        { "left", { 100, 50, 800, 600 }, 0, { 0, 0, 900, 1080 } },
        { "left one pixel away", { 1, 50, 800, 600 }, 0, { 0, 0, 801, 1080 } },
        { "left at the edge", { 0, 50, 800, 600 }, 0, { 0, 50, 800, 600 } },
        { "right", { 100, 50, 800, 600 }, 1, { 100, 0, 1820, 1080 } },
        { "top", { 100, 50, 800, 600 }, 2, { 0, 0, 1920, 650 } },
        { "bottom", { 100, 50, 800, 600 }, 3, { 0, 50, 1920, 1030 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ViewCommands::Snapped (c.window, area, c.edge), c.expected) << c.name;

    windows.mainWindow.bounds = { 100, 50, 800, 600 };
    Run (snapLeft);
    // The command also stores the new width in the settings, not only in the window.
    EXPECT_EQ (host.settings.displayW, 900);
    windows.mainWindow.fullScreen = true;
    // The same bounds as before the first snap, which did move the window, so the full-screen
    // state alone makes the difference.
    windows.mainWindow.bounds = { 100, 50, 800, 600 };
    Run (snapLeft);
    EXPECT_EQ (windows.mainWindow.bounds.getX(), 100) << "a full-screen window stays";
}

TEST_F (ProgramAndView, ResetWindowsSizesTheMainWindowByTheDisplayAndTheKeys)
{
    struct Case { const char* name; juce::Rectangle<int> area; bool shift, ctrl; int w, h; };
    // Both keys together win over the display: 1366 x 768 comes out even on 800 x 600. Ctrl alone
    // gives 1280 x 720, and Shift alone the same as no key. The heights 1000 and 600 are the last
    // ones of their steps.
    const Case cases[] = {
        { "1920 x 1080", { 0, 0, 1920, 1080 }, false, false, 900, 680 },
        { "wider than 1920", { 0, 0, 2560, 1440 }, false, false, 1280, 720 },
        { "shift and ctrl on a small display", { 0, 0, 800, 600 }, true, true, 1366, 768 },
        { "ctrl", { 0, 0, 1920, 1080 }, false, true, 1280, 720 },
        { "shift", { 0, 0, 1920, 1080 }, true, false, 900, 680 },
        { "up to 1000 high", { 0, 0, 1280, 1000 }, false, false, 800, 600 },
        { "up to 600 high", { 0, 0, 1024, 600 }, false, false, 640, 480 },
        { "480 high", { 0, 0, 640, 480 }, false, false, 600, 400 },
    };
    for (const auto& c : cases)
    {
        const auto size = ViewCommands::ResetSize (c.area, c.shift, c.ctrl);
        EXPECT_EQ (size.x, c.w) << c.name;
        EXPECT_EQ (size.y, c.h) << c.name;
    }

    auto& s = host.settings;
    // These three are set away from the values that a reset gives, so each check below sees a real
    // change.
    s.displayPanelMid = 1;
    s.displayGrid = 0;
    s.displayEditX = 55;
    Run (resetWindows);
    // Centred on a 1920 x 1080 area: (1920 - 900) / 2 is 510 and (1080 - 680) / 2 is 200.
    EXPECT_EQ (windows.mainWindow.bounds, juce::Rectangle<int> (510, 200, 900, 680));
    EXPECT_EQ (s.displayPanelMid, 0);
    EXPECT_EQ (s.displayGrid, 1);
    EXPECT_EQ (s.displayGauges, 7);
    EXPECT_EQ (s.displayEditX, -1);
    EXPECT_EQ (s.displayBarMid, 380);
    // The new bar positions are applied to the window once, after all of them have been set or not
    // at all.
    EXPECT_EQ (windows.mainWindow.barApplies, 1);
}

TEST_F (ProgramAndView, CentringPansThePointToTheMiddleOfTheScreen)
{
    // A camera without rotations and at scale 1: the pan is the point moved
    // by the view centre and the axis origins (steps 4 and 8 of the centring),
    // plus the offset.
    constexpr CommandID zoomPosition = 270, followPosition = 272, centerZero = 273;
    constexpr CommandID showPosition = 275, showObjects = 289;
    auto& c = windows.viewWindow.camera;
    auto& s = host.settings;
    // The values differ from axis to axis, so a mixed-up axis or a wrong sign changes the result.
    c.viewCenter = { 1.0, 2.0, 0.0 };
    c.cameraPosition = { 0.0, 0.0, -80.0 };
    s.ui3DAxisOrigin[0] = 0.5;
    s.ui3DAxisOrigin[1] = 0.25;
    s.ui3DAxisOrigin[2] = 0.0;
    s.displayObjects = 0;
    machine.motor = POSITION (3, 4, 5);

    // Zoom Position: on the machine position (no line position in the listing).
    windows.listingWindow.hasLinePosition = false;
    EXPECT_TRUE (Run (zoomPosition));
    // With the machine at X 3 this gives 2.5, and Y 4 gives 2.25 in the same way.
    EXPECT_NEAR (c.pan.x, 3.0 - 1.0 + 0.5, 1e-12);
    EXPECT_NEAR (c.pan.y, 4.0 - 2.0 + 0.25, 1e-12);
    // The zoom uses a half height of 20 at the camera's distance of 80, which is an angle of about
    // 0.49.
    EXPECT_NEAR (c.fieldOfView, 2.0 * std::atan (20.0 / 80.0), 1e-12);
    // The listing's line position wins over the machine's.
    windows.listingWindow.SetLinePosition (POSITION (7, 8, 9));
    Run (zoomPosition);
    EXPECT_NEAR (c.pan.x, 7.0 - 1.0 + 0.5, 1e-12);

    // Center Zero: program zero in machine coordinates; following stops.
    machine.state.workOffset = POSITION (10, 20, 0);
    const auto zero = machine.state.ToMachine (POSITION());
    // Guards the test itself: if program zero were at machine zero, centring on the wrong one of
    // them would pass unnoticed.
    ASSERT_NE (zero[0], 0.0);
    s.displayFollowPosition = 1;
    // The setting was changed directly and not by its command, so the mark has to be set by hand
    // as well. Center Zero must clear both.
    Record (followPosition).checked.store (true);
    EXPECT_TRUE (Run (centerZero));
    EXPECT_NEAR (c.pan.x, zero[0] - 1.0 + 0.5, 1e-12);
    EXPECT_NEAR (c.pan.y, zero[1] - 2.0 + 0.25, 1e-12);
    EXPECT_EQ (s.displayFollowPosition, 0);
    EXPECT_FALSE (Checked (followPosition));

    // Follow Position: the view centre stays in the middle, shifted by the pan.
    const VECTOR pan = c.pan;
    EXPECT_TRUE (Run (followPosition));
    EXPECT_EQ (s.displayFollowPosition, 1);
    EXPECT_TRUE (Checked (followPosition));
    // The point is the view centre, which the centring subtracts again, so only the axis origin
    // and the old pan remain.
    EXPECT_NEAR (c.pan.x, 0.5 + pan.x, 1e-12);
    EXPECT_NEAR (c.pan.y, 0.25 + pan.y, 1e-12);

    // Show Objects with the machine objects moving with X: shown before, the
    // point is the view centre less the object offset (minus the X position).
    s.displayFollowPosition = 0;
    s.displayObjects = 1;
    // Only X is linked. With the motor at X 3 the object offset is -3 in X and 0 in Y.
    c.axisLinks = { 1.0, 0.0, 0.0 };
    c.pan = { 0.0, 0.0, 0.0 };
    EXPECT_TRUE (Run (showObjects));
    EXPECT_EQ (s.displayObjects, 0);
    // The view centre less an offset of -3 lies 3 further along X. The view centre then drops out,
    // which leaves 3 + 0.5 = 3.5, while Y keeps its 0.25.
    EXPECT_NEAR (c.pan.x, 3.0 + 0.5, 1e-6);
    EXPECT_NEAR (c.pan.y, 0.25, 1e-12);
    // Shown now: the view centre itself, with the object offset of the new state.
    c.pan = { 0.0, 0.0, 0.0 };
    EXPECT_TRUE (Run (showObjects));
    EXPECT_EQ (s.displayObjects, 1);
    // The objects are shown again, so the offset of -3 now counts in the centring itself: -3 + 0.5
    // = -2.5.
    EXPECT_NEAR (c.pan.x, -3.0 + 0.5, 1e-6);

    // Show Position clears the listing's line position.
    s.displayPosition = 1;
    EXPECT_TRUE (Run (showPosition));
    EXPECT_EQ (s.displayPosition, 0);
    // The position set for Zoom Position was still there until this command. Left in place, it
    // would go on winning over the machine's position.
    EXPECT_FALSE (windows.listingWindow.hasLinePosition);
}

/*
 * Turns View menu commands into changes of the 3D camera, the display settings and the main
 * window's bounds. The settings are the shared state: a handler changes them, passes the change to
 * the view or window if there is one, sets the command's check mark and then has the command
 * states refreshed. The centring commands meet in CenterViewOnPoint, which carries a machine point
 * through the camera's own transforms to get a pan. That method reads displayObjects itself, so a
 * handler that flips this flag has to take the old offset first.
 */
#include "handlers/ViewCommands.h"

#include "commands/CommandHost.h"
#include "commands/CommandStateSource.h"
#include "commands/CommandsCls.h"
#include "handlers/HandlerHost.h"
#include "handlers/HandlerWindows.h"
#include "handlers/MachineAccess.h"
#include "interpreter/state/ModalStateCls.h"
#include "settings/SettingsStruct.h"

#include <algorithm>
#include <cmath>

namespace
{
// Some of these ids are the ends of ranges. Registration loops over them and the handlers subtract
// the first id to get a table index, so the ids between must stay consecutive: 291 to 294 give
// panels 0 to 3.
constexpr CommandID topView = 264, perspectiveView = 267, zoomIn = 268, zoomOut = 269;
constexpr CommandID zoomPosition = 270, zoomPart = 271, followPosition = 272, centerZero = 273;
constexpr CommandID showPosition = 275, showG28G30 = 281, showToolpathHistory = 283, showGauges = 284, showObjects = 289;
constexpr CommandID panelLeft = 291, panelRight = 294, snapLeft = 296, snapBottom = 299, resetWindows = 300, refreshView = 301;

constexpr double pi = 3.14159265358979323846;
// Radians about x, y and z, in the order of the ids 264 to 267. Perspective is -75 degrees about x
// and -22.5 about y.
const VECTOR rotations[] = {
    { 0.0, 0.0, 0.0 },                      // top
    { -pi / 2.0, -pi / 2.0, 0.0 },          // side
    { -pi / 2.0, 0.0, 0.0 },                // front
    { -5.0 * pi / 12.0, -pi / 8.0, 0.0 },   // perspective
};

/** The plain switches of the Show submenu and their settings. */
struct ShowSwitch
{
    CommandID id;
    int32_t SettingsStruct::*setting;
};

// 275 and 289 are left out because they have handlers of their own. 284 is listed so that
// registration and reset reach it, although view_ShowSwitch changes its value differently.
const ShowSwitch showSwitches[] = {
    { 276, &SettingsStruct::displayGrid },          { 277, &SettingsStruct::displayAxesLines },
    { 278, &SettingsStruct::displayAxesCenter },    { 279, &SettingsStruct::displayLimits },
    { 280, &SettingsStruct::displayExtents },       { 281, &SettingsStruct::displayG28 },
    { 282, &SettingsStruct::displayToolSen },       { 283, &SettingsStruct::displayToolpathHistory },
    { 284, &SettingsStruct::displayGauges },        { 285, &SettingsStruct::displayHover },
    { 286, &SettingsStruct::displayCompleted },     { 287, &SettingsStruct::displayDepthTest },
    { 288, &SettingsStruct::displayMultisample },
};

// The order must match both the ids from panelLeft on and MainWindowControl::Panel, since one
// index serves all three.
int32_t SettingsStruct::* const panelSettings[] = {
    &SettingsStruct::displayPanelLeft, &SettingsStruct::displayPanel3D,
    &SettingsStruct::displayPanelMid, &SettingsStruct::displayPanelRight,
};

// Any value other than 0 counts as on and becomes 0, so the result is only ever 0 or 1.
int32_t flipped (int32_t value) { return value == 0 ? 1 : 0; }
} // namespace

ViewCommands::ViewCommands (const HandlerContext& c, MachineAccess& m) : MachineFamily (c, m) {}

void ViewCommands::registerHandlers()
{
    // view_Rotation indexes its table by id without a bounds check, so it may be registered for
    // these four ids only.
    for (CommandID id = topView; id <= perspectiveView; ++id)
        set (id, &ViewCommands::view_Rotation);
    set (zoomIn, &ViewCommands::view_Zoom);
    set (zoomOut, &ViewCommands::view_Zoom);
    set (zoomPosition, &ViewCommands::view_ZoomPosition);
    set (zoomPart, &ViewCommands::view_ZoomPart);
    set (followPosition, &ViewCommands::view_FollowPosition);
    set (centerZero, &ViewCommands::view_CenterZero);
    for (const auto& s : showSwitches)
        set (s.id, &ViewCommands::view_ShowSwitch);
    set (showPosition, &ViewCommands::view_ShowPosition);
    set (showObjects, &ViewCommands::view_ShowObjects);
    for (CommandID id = panelLeft; id <= panelRight; ++id)
        set (id, &ViewCommands::view_Panel);
    for (CommandID id = snapLeft; id <= snapBottom; ++id)
        set (id, &ViewCommands::view_Snap);
    set (resetWindows, &ViewCommands::view_ResetWindows);
    set (refreshView, &ViewCommands::view_Refresh);
}

// Sets the check mark directly, without waiting for a refresh; an id that has no command is
// skipped.
void ViewCommands::mark (CommandID id, bool checked)
{
    if (auto* command = context.commands.GetCommand (id))
        command->checked.store (checked);
}

//==============================================================================
// Centring

VECTOR ViewCommands::objectOffset (const VECTOR& links, bool objectsShown)
{
    VECTOR o;
    if (! objectsShown)
        return o;
    const auto m = machine.GetMotorPosition();
    // Only axes with a nonzero link contribute. The position passes through float, so the offset
    // has single precision.
    if (links.x != 0.0) o.x = -(double) (float) m[0];
    if (links.y != 0.0) o.y = -(double) (float) m[1];
    if (links.z != 0.0) o.z = -(double) (float) m[2];
    return o;
}

// Takes the point relative to the view centre, then applies the model's rotation and scale and the
// camera's rotation; x and y of the result are the pan, and z, the depth, is dropped. The order
// matters, as rotations about different axes do not commute. Without rotation, origin or offsets,
// a point at x 10 with the view centre at 4 and scale 2 gives a pan of 12.
void ViewCommands::CenterViewOnPoint (const VECTOR& point, const VECTOR& offset)
{
    auto* view = context.shell.GetView3D();
    if (view == nullptr)
        return;
    const auto camera = view->GetCamera();
    const auto& s = settings();
    const auto o = objectOffset (camera.axisLinks, s.displayObjects != 0);
    VECTOR v { point.x + o.x - camera.viewCenter.x + s.ui3DAxisOrigin[0],
               point.y + o.y - camera.viewCenter.y + s.ui3DAxisOrigin[1],
               point.z + o.z - camera.viewCenter.z + s.ui3DAxisOrigin[2] };
    v = VECTOR::RotatedX (v, camera.modelRotation.x);
    v = VECTOR::RotatedY (v, camera.modelRotation.y);
    v = VECTOR::RotatedZ (v, camera.modelRotation.z);
    v = { v.x * camera.modelScale.x, v.y * camera.modelScale.y, v.z * camera.modelScale.z };
    v = VECTOR::RotatedX (v, camera.rotation.x);
    v = VECTOR::RotatedY (v, camera.rotation.y);
    view->SetPan (v.x + offset.x, v.y + offset.y);
}

void ViewCommands::CenterViewOnPosition()
{
    auto p = machine.GetMotorPosition();
    // A separate variable, so that the motor position stays intact when the listing has no line
    // position to copy.
    POSITION line;
    if (auto* listing = context.shell.GetListing(); listing != nullptr && listing->CopyLinePosition (line))
        p = line;
    CenterViewOnPoint ({ p[0], p[1], p[2] }, {});
}

// Converts a default POSITION with the modal state, so the result holds for that state at the time
// of the call and is fetched anew each time.
VECTOR ViewCommands::programZero()
{
    const auto zero = machine.GetModalState().ToMachine (POSITION());
    return { zero[0], zero[1], zero[2] };
}

void ViewCommands::CenterViewOnProgram()
{
    if (! context.facts.IsProgramLoaded())
    {
        CenterViewOnPoint (programZero(), {});
        return;
    }
    const auto info = machine.GetProgramInfo();
    // The midpoint of each axis: feed extents of -10 and 30 centre on 10.
    CenterViewOnPoint ({ (info.feedExtentMin[0] + info.feedExtentMax[0]) / 2.0,
                         (info.feedExtentMin[1] + info.feedExtentMax[1]) / 2.0,
                         (info.feedExtentMin[2] + info.feedExtentMax[2]) / 2.0 }, {});
}

//==============================================================================
// Camera commands

bool ViewCommands::view_Rotation (const CommandCall& call)
{
    if (auto* view = context.shell.GetView3D())
    {
        // Id 266 minus 264 picks entry 2, the front view.
        view->SetRotation (rotations[call.id - topView]);
        view->TriggerRepaint();
    }
    return true;
}

bool ViewCommands::view_Zoom (const CommandCall& call)
{
    if (auto* view = context.shell.GetView3D())
    {
        const double fov = view->GetCamera().fieldOfView;
        // A narrower angle enlarges the picture. Both directions use the same factor, so one step
        // in and one step out cancel: 0.60 becomes about 0.52 and then 0.60 again.
        view->SetFieldOfView (call.id == zoomIn ? fov / zoomFactor : fov * zoomFactor);
        view->TriggerRepaint();
    }
    return true;
}

bool ViewCommands::view_ZoomPosition (const CommandCall&)
{
    auto* view = context.shell.GetView3D();
    if (view == nullptr)
        return true;
    CenterViewOnPosition();
    // Half the angle has the tangent 20 / distance, so 20 units fit on either side of the centre.
    // At a camera distance of 100 this is 2 * atan(0.2), about 0.39 radians.
    view->SetFieldOfView (2.0 * std::atan (20.0 / std::fabs (view->GetCamera().cameraPosition.z)));
    view->TriggerRepaint();
    return true;
}

bool ViewCommands::view_ZoomPart (const CommandCall&)
{
    auto* view = context.shell.GetView3D();
    if (view == nullptr)
        return true;
    CenterViewOnProgram();
    const auto& s = settings();
    // The travel of the first axis plus 20 percent, the fallback size: limits of -200 and 200 give
    // 480.
    const double travel = 1.2 * (s.motionLimitPos[0] - s.motionLimitNeg[0]);
    float size = 0.0f;
    if (context.facts.IsProgramLoaded())
    {
        const auto info = machine.GetProgramInfo();
        // Twice the larger of the x and y extents, halved again below. A part of 80 by 50 gives
        // 160, then 80 on either side of the centre, so it takes about half the view. The size
        // comes from the full extents, while the centring uses the feed extents.
        size = (float) (2.0 * std::max (info.extentMax[0] - info.extentMin[0], info.extentMax[1] - info.extentMin[1]));
        // Written as a negated comparison so that NaN is caught too. The fallbacks are the axis
        // travel and then 50, which the halving turns into the 25 of the other branch.
        if (! (size >= 0.01f))
            size = (float) travel;
        if (! (size >= 0.01f))
            size = 50.0f;
        size *= 0.5f;
    }
    else
    {
        size = (float) travel;
        if (size < 0.01f)
            size = 25.0f;
        else
            size *= 0.5f;
    }
    // A NaN travel passes the test in the branch without a program; it fails here, and the field
    // of view stays as it was.
    if (size > 0.0f)
        view->SetFieldOfView (2.0 * std::atan (size / std::fabs (view->GetCamera().cameraPosition.z)));
    view->TriggerRepaint();
    return true;
}

bool ViewCommands::view_FollowPosition (const CommandCall&)
{
    auto& s = settings();
    s.displayFollowPosition = flipped (s.displayFollowPosition);
    if (auto* view = context.shell.GetView3D())
    {
        const auto camera = view->GetCamera();
        // CenterViewOnPoint adds this offset back and subtracts the view centre, so both cancel.
        // What remains is the transformed ui3DAxisOrigin plus the old pan; with that origin at 0
        // the picture stays where it was.
        const auto o = objectOffset (camera.axisLinks, s.displayObjects != 0);
        CenterViewOnPoint ({ camera.viewCenter.x - o.x, camera.viewCenter.y - o.y, camera.viewCenter.z - o.z }, camera.pan);
        view->TriggerRepaint();
    }
    mark (followPosition, s.displayFollowPosition != 0);
    context.commands.StartRefreshTimer();
    return true;
}

bool ViewCommands::view_CenterZero (const CommandCall&)
{
    // Cleared, not flipped, so repeating the command keeps following off. The mark set below is
    // therefore that of followPosition, not of this command.
    settings().displayFollowPosition = 0;
    if (auto* view = context.shell.GetView3D())
    {
        CenterViewOnPoint (programZero(), {});
        view->TriggerRepaint();
    }
    mark (followPosition, false);
    context.commands.StartRefreshTimer();
    return true;
}

//==============================================================================
// Show switches

bool ViewCommands::view_ShowSwitch (const CommandCall& call)
{
    auto& s = settings();
    auto* view = context.shell.GetView3D();
    bool checked = false;
    if (call.id == showGauges)
    {
        // The sign is the switch and the magnitude is kept: 7 becomes -7 and then 7 again. A 0
        // stays 0 and unchecked.
        s.displayGauges = -s.displayGauges;
        checked = s.displayGauges > 0;
    }
    else
    {
        for (const auto& sw : showSwitches)
            if (sw.id == call.id)
            {
                auto& value = s.*(sw.setting);
                // Tested before the flip: the history is reset only when it is being switched off.
                if (call.id == showToolpathHistory && value != 0 && view != nullptr)
                    view->ResetToolpathHistory();
                value = flipped (value);
                checked = value != 0;
            }
        // G30 has no switch of its own and copies the new G28 value.
        if (call.id == showG28G30)
            s.displayG30 = s.displayG28;
    }
    if (view != nullptr)
        view->TriggerRepaint();
    mark (call.id, checked);
    context.commands.StartRefreshTimer();
    return true;
}

bool ViewCommands::view_ShowPosition (const CommandCall&)
{
    auto& s = settings();
    s.displayPosition = flipped (s.displayPosition);
    // The listing's line position is cleared on switching off as well as on.
    if (auto* listing = context.shell.GetListing())
        listing->SetLinePosition (POSITION::Undefined());
    if (auto* view = context.shell.GetView3D())
        view->TriggerRepaint();
    mark (showPosition, s.displayPosition != 0);
    context.commands.StartRefreshTimer();
    return true;
}

bool ViewCommands::view_ShowObjects (const CommandCall&)
{
    auto& s = settings();
    auto* view = context.shell.GetView3D();
    const bool shownBefore = s.displayObjects != 0;
    View3D::Camera camera;
    VECTOR o;
    if (view != nullptr)
    {
        camera = view->GetCamera();
        // Must be read before the flag flips, because the offset depends on whether objects were
        // shown.
        o = objectOffset (camera.axisLinks, shownBefore);
    }
    s.displayObjects = flipped (s.displayObjects);
    if (view != nullptr)
    {
        // The pan makes up for the offset that appears or vanishes with the objects. With a linked
        // x axis at 30, no rotation, scale 1 and origin 0, switching on pans by -30 and switching
        // off by 30. While the view follows the machine, the pan is left alone.
        if (s.displayFollowPosition == 0)
        {
            const auto& c = camera.viewCenter;
            CenterViewOnPoint (shownBefore ? VECTOR { c.x - o.x, c.y - o.y, c.z - o.z } : c, camera.pan);
        }
        view->TriggerRepaint();
    }
    mark (showObjects, s.displayObjects != 0);
    context.commands.StartRefreshTimer();
    return true;
}

//==============================================================================
// Panels and the main window

bool ViewCommands::view_Panel (const CommandCall& call)
{
    const int index = call.id - panelLeft;
    auto& value = settings().*(panelSettings[index]);
    value = flipped (value);
    if (auto* window = context.shell.GetMainWindow())
        window->ShowPanel ((MainWindowControl::Panel) index, value != 0);
    mark (call.id, value != 0);
    // Updates just this command and the toolbars instead of starting the refresh timer.
    context.commands.UpdateCommandState (call.id);
    context.host.RefreshToolbars();
    return true;
}

// The edge opposite a left or top snap stays in place, while right and bottom snaps keep the
// window's x or y; the other direction fills the area. With an area from 0 to 1920, a window at x
// 100 of width 500 becomes 0 and 600 on the left, 100 and 1820 on the right.
juce::Rectangle<int> ViewCommands::Snapped (juce::Rectangle<int> w, juce::Rectangle<int> a, int edge)
{
    const int x = w.getX(), y = w.getY(), width = w.getWidth(), height = w.getHeight();
    const int ux = a.getX(), uy = a.getY(), uw = a.getWidth(), uh = a.getHeight();
    switch (edge)
    {
        case 0:
            if (x - ux < 1)
                return w;
            return { ux, uy, std::max (0, width + x - ux), uh };
        case 1:
        {
            const int e = ux + uw - x;
            if (e - width < 1)
                return w;
            return { x, uy, e, uh };
        }
        case 2:
            if (y - uy < 1)
                return w;
            return { ux, uy, uw, std::max (0, height + y - uy) };
        // Every value other than 0, 1 and 2 is taken as the bottom.
        default:
        {
            const int e = uy + uh - y;
            if (e - height < 1)
                return w;
            return { ux, y, uw, e };
        }
    }
}

bool ViewCommands::view_Snap (const CommandCall& call)
{
    auto* window = context.shell.GetMainWindow();
    if (window == nullptr || window->IsFullScreen())
        return true;
    const auto bounds = window->GetBounds();
    // The centre decides which display counts when the window lies across two.
    const auto area = window->GetUserArea (bounds.getCentre());
    if (area.isEmpty())
        return true;
    const auto snapped = Snapped (bounds, area, call.id - snapLeft);
    // Nothing moved, so the stored bounds are not rewritten either.
    if (snapped == bounds)
        return true;
    window->SetBounds (snapped);
    auto& s = settings();
    s.displayX = snapped.getX();
    s.displayY = snapped.getY();
    s.displayW = snapped.getWidth();
    s.displayH = snapped.getHeight();
    return true;
}

juce::Point<int> ViewCommands::ResetSize (juce::Rectangle<int> area, bool shift, bool ctrl)
{
    // Both keys must be tested first, or Ctrl alone would answer for the pair.
    if (shift && ctrl)
        return { 1366, 768 };
    if (ctrl)
        return { 1280, 720 };
    if (shift)
        return { 900, 680 };
    const int uw = area.getWidth(), uh = area.getHeight();
    // The limits are exclusive: a height of exactly 1000 gives 800 by 600. An area of 1920 by 1040
    // gives 900 by 680, as its width is not above 1920.
    if (uh > 1000)
        return uw > 1920 ? juce::Point<int> { 1280, 720 } : juce::Point<int> { 900, 680 };
    if (uh > 600)
        return { 800, 600 };
    if (uh > 480)
        return { 640, 480 };
    return { 600, 400 };
}

bool ViewCommands::view_ResetWindows (const CommandCall&)
{
    // Read before anything changes, so the size follows the keys held when the command began.
    const auto keys = context.shell.GetModifierKeysNow();
    auto& s = settings();
    if (auto* view = context.shell.GetView3D())
    {
        view->SetRotation (rotations[perspectiveView - topView]);
        view->SetViewCenter ({});
        view->SetPan (0.0, 0.0);
    }

    s.displayFollowPosition = 0;
    s.displayGrid = 1;
    s.displayAxesLines = 1;
    s.displayAxesCenter = 1;
    s.displayGauges = 7;
    s.displayLimits = 1;
    s.displayG28 = 1;
    s.displayG30 = 1;
    s.displayExtents = 1;
    s.displayToolSen = 1;
    s.displayToolpathHistory = 1;
    s.displayHover = 1;
    s.displayCompleted = 1;
    s.displayDepthTest = 0;
    s.displayMultisample = 1;
    s.displayObjects = 0;
    mark (followPosition, false);
    // Reads back the settings just written, so these assignments must come first; the gauges count
    // as on only above 0.
    for (const auto& sw : showSwitches)
        mark (sw.id, sw.id == showGauges ? s.displayGauges > 0 : (s.*(sw.setting)) != 0);
    mark (showObjects, false);
    if (auto* view = context.shell.GetView3D())
        view->TriggerRepaint();

    s.displayState = 0;
    auto* window = context.shell.GetMainWindow();
    if (window != nullptr)
    {
        // Full screen is left before the area is read and the bounds are set. If the area is
        // empty, the window bounds and bar sizes stay as they are.
        window->LeaveFullScreen();
        const auto area = window->GetFirstUserArea();
        if (! area.isEmpty())
        {
            const auto size = ResetSize (area, keys.isShiftDown(), keys.isCtrlDown());
            // Centred by whole-number halves: 900 by 680 in an area of 1920 by 1040 at 0, 0 lands
            // at 510, 180.
            const juce::Rectangle<int> bounds { area.getX() + area.getWidth() / 2 - size.x / 2,
                                                area.getY() + area.getHeight() / 2 - size.y / 2, size.x, size.y };
            window->SetBounds (bounds);
            s.displayX = bounds.getX();
            s.displayY = bounds.getY();
            s.displayW = bounds.getWidth();
            s.displayH = bounds.getHeight();
            s.displayBarLeft = 260;
            s.displayBarRight = 260;
            s.displayBarMid = 380;
            // The call passes no sizes, so the three bar settings are written before it.
            window->ApplyBarSizes();
        }
    }

    s.displayLogW = 542;
    s.displayLogH = 480;
    s.displayEditW = s.displayScriptW = s.displayCamW = 480;
    s.displayEditH = s.displayScriptH = s.displayCamH = 310;
    for (auto* field : { &s.displayDlgX, &s.displayDlgY, &s.displaySetX, &s.displaySetY, &s.displaySetW, &s.displaySetH,
                         &s.displayEditX, &s.displayEditY, &s.displayScriptX, &s.displayScriptY, &s.displayCamX,
                         &s.displayCamY, &s.displayLogX, &s.displayLogY, &s.displayTTX, &s.displayTTY, &s.displayCSX,
                         &s.displayCSY })
        *field = -1;
    s.displayTTW = s.displayTTH = s.displayCSW = s.displayCSH = 0;

    // In the order of panelSettings: the left, 3D and right panels are shown, the middle one
    // hidden.
    const int32_t panelValues[] = { 1, 1, 0, 1 };
    for (int i = 0; i < 4; ++i)
    {
        s.*(panelSettings[i]) = panelValues[i];
        if (window != nullptr)
            window->ShowPanel ((MainWindowControl::Panel) i, panelValues[i] != 0);
        mark (panelLeft + i, panelValues[i] != 0);
    }
    context.commands.StartRefreshTimer();
    return true;
}

bool ViewCommands::view_Refresh (const CommandCall&)
{
    context.commands.StartRefreshTimer();
    return true;
}

/*
 * Translates the handlers' abstract window calls into calls on the main form's real components.
 * Each adapter stores only references and walks from the form through its layout at the time of
 * the call, so it holds no window state of its own. Plain steering calls are passed straight on,
 * while lookups that can fail answer false, 0, -1 or an empty rectangle. The dialogs built here
 * are handed to the form's tool windows and report back through a callback when they close;
 * AskOkCancel instead waits for its answer before it returns.
 */
#include "app/ShellHandlerWindows.h"

#include "app/MainForm.h"
#include "core/AppServices.h"
#include "globals/MyGlobalsCls.h"
#include "handlers/DialogSafety.h"
#include "panels/Comp_FeedPanel.h"
#include "panels/Comp_PositionPanel.h"
#include "panels/Comp_PositionPanels.h"
#include "panels/Comp_SpindlePanel.h"
#include "view3d/Comp_OpenGL.h"
#include "windows/Comp_FindString.h"
#include "windows/Comp_GCode.h"
#include "windows/dialogs/Comp_CamOffset.h"
#include "windows/dialogs/Comp_ControllerParams.h"
#include "windows/dialogs/Comp_Coord.h"
#include "windows/mdi/Comp_MDI.h"

namespace
{
// Looked up again for each call, so the adapter depends on nothing but the form being alive.
Comp_GCode& listingOf (MainForm& form) { return form.GetLayout().GetRight().GetGCodeView(); }
} // namespace

//==============================================================================
void ShellListing::SelectNextLine() { listingOf (form).LineNext(); }
void ShellListing::SelectNextPage() { listingOf (form).LineNextPage(); }
void ShellListing::SelectPreviousLine() { listingOf (form).LinePrevious(); }
void ShellListing::SelectPreviousPage() { listingOf (form).LinePreviousPage(); }
void ShellListing::StepSimulation (double delta) { listingOf (form).StepSimulation (delta); }
void ShellListing::FindNext (bool wrap) { listingOf (form).FindNext (wrap); }
void ShellListing::FindComment (bool wrap) { listingOf (form).FindComment (wrap); }
void ShellListing::FindToolChange (bool wrap) { listingOf (form).FindToolChange (wrap); }
void ShellListing::FindSpindle (bool wrap) { listingOf (form).FindSpindle (wrap); }
int ShellListing::FindToolChangeBackward (int row) { return listingOf (form).FindToolChangeBefore (row); }
int ShellListing::FindToolChangeForward (int row) { return listingOf (form).FindToolChangeAfter (row); }
int ShellListing::FindSpindleBackward (int row) { return listingOf (form).FindSpindleBefore (row); }
int ShellListing::FindSpindleForward (int row) { return listingOf (form).FindSpindleAfter (row, false); }
void ShellListing::SetMDIFocus() { form.GetMDI().grabKeyboardFocus(); }
void ShellListing::ShowMDIHistory() { form.GetMDI().ShowHistory(); }
void ShellListing::ClearMDIHistory() { form.GetMDI().ClearHistory(); }
void ShellListing::SelectNextBookmark() { listingOf (form).SelectNextBookmark(); }
void ShellListing::SelectPreviousBookmark() { listingOf (form).SelectPreviousBookmark(); }
void ShellListing::SelectAllBookmarks() { listingOf (form).SelectAllBookmarks(); }
void ShellListing::ToggleSelectedBookmarks() { listingOf (form).ToggleSelectedBookmarks(); }
void ShellListing::ClearBookmarks() { listingOf (form).ClearBookmarks(); }
void ShellListing::ToggleBookmarks (int first, int last) { listingOf (form).ToggleBookmarks (first, last); }
int ShellListing::GetLineCount() { return listingOf (form).GetLineCount(); }
// Gives -1 when nothing is selected, and entry 0 of the selection when several lines are.
int ShellListing::GetSelectedLine() { return listingOf (form).GetSelectedLineCount() > 0 ? listingOf (form).GetSelectedLine (0) : -1; }

// The listing tells through its second argument whether the line has a position; the caller should
// use the position only when the result is true.
bool ShellListing::CopyLinePosition (POSITION& position)
{
    bool valid = false;
    listingOf (form).CopyLinePosition (position, valid);
    return valid;
}

void ShellListing::SetLinePosition (const POSITION& position) { listingOf (form).SetLinePosition (position); }

//==============================================================================
int ShellPanels::GetPositionTab() { return form.GetLayout().GetLeft().GetPositionTab().GetCurrentTab(); }
void ShellPanels::SetPositionTab (int tab) { form.GetLayout().GetLeft().GetPositionTab().SetCurrentTab (tab); }

// Acts on the panels of the current position tab and inverts the state they report; false when
// that tab has no such panels.
bool ShellPanels::ToggleDoubleValue()
{
    auto* panels = form.GetLayout().GetLeft().GetPositionTab().GetCurrentPanels();
    if (panels == nullptr)
        return false;
    panels->SetShowDoubleValue (! panels->IsShowDoubleValue());
    return true;
}

// Finds the command that a click or an edit on an axis panel stands for, or 0 for none. With menu
// entries (command 0, no edit), (12, edit) and (15, no edit), an edit gives 12 and a click gives
// 15. The click gets 0 at once if the panel has no button command, even though its menu may hold a
// match; an edit skips that test.
int ShellPanels::GetAxisPanelCommand (int axis, bool edit)
{
    auto* panels = form.GetLayout().GetLeft().GetPositionTab().GetCurrentPanels();
    auto* panel = panels != nullptr ? panels->GetAxisPanel (axis) : nullptr;
    if (panel == nullptr || (! edit && ! panel->HasButtonCommand()))
        return 0;
    // The first entry of the panel's menu of that kind: an edit takes a value, a click does not.
    Comp_PositionPanel::MenuItem item;
    // The menu's length is not asked for: the first index that GetMenuItem refuses ends the
    // search. Entries with command 0 are passed over, as 0 is the answer for no command.
    for (int i = 0; panel->GetMenuItem (i, item); ++i)
        if (item.command != 0 && item.editsValue == edit)
            return item.command;
    return 0;
}

// Opens the editor of the axis panel in the current tab, starting from the axis value in the units
// that panel stands for. False means that there is no such panel and nothing was opened.
bool ShellPanels::ShowAxisValueEditor (int axis, int commandId)
{
    auto* panels = form.GetLayout().GetLeft().GetPositionTab().GetCurrentPanels();
    auto* panel = panels != nullptr ? panels->GetAxisPanel (axis) : nullptr;
    if (panel == nullptr)
        return false;
    // One snapshot serves all three cases, and it is taken only once the panel is known to exist,
    // because the panel's kind decides which set is read.
    const auto positions = MyGlobals.machineState.GetPositionSnapshot();
    double value = 0.0;
    switch (panel->GetKind())
    {
        case Comp_PositionPanel::kindMachine:  value = positions.motorUnits[axis]; break;
        case Comp_PositionPanel::kindOperator: value = positions.operatorUnits[axis]; break;
        // Every kind other than machine and operator starts from the work position, so a new kind
        // needs its own case if that is not what it shows.
        default:                               value = positions.workUnits[axis]; break;
    }
    panel->ShowValueEditor (commandId, value);
    return true;
}

int ShellPanels::GetStateTab() { return form.GetLayout().GetLeft().GetStateTab().GetCurrentTab(); }
int ShellPanels::GetStateTabCount() { return form.GetLayout().GetLeft().GetStateTab().GetTabCount(); }
void ShellPanels::SetStateTab (int tab) { form.GetLayout().GetLeft().GetStateTab().SetCurrentTab (tab); }

// The command id is not used, since the jog panel is asked for its one speed editor whichever
// command calls.
bool ShellPanels::ShowJogSpeedEditor (int)
{
    form.GetLayout().GetLeft().GetJogPanel().ShowSpeedEditor();
    return true;
}

// The flag selects the panel to ask: true for the spindle, false for the feed.
// ShowOverrideControls uses the same choice, so a handler can read and then invert the state with
// one flag.
bool ShellPanels::AreOverrideControlsShown (bool spindle)
{
    auto& speed = form.GetLayout().GetLeft().GetSpeedPanels();
    return spindle ? speed.GetSpindlePanel().IsShowingControls() : speed.GetFeedPanel().IsShowingControls();
}

void ShellPanels::ShowOverrideControls (bool spindle, bool show)
{
    auto& speed = form.GetLayout().GetLeft().GetSpeedPanels();
    if (spindle)
        speed.GetSpindlePanel().ShowControls (show, true);
    else
        speed.GetFeedPanel().ShowControls (show, true);
}

//==============================================================================
void ShellMainWindow::ShowPanel (Panel panel, bool shown)
{
    // There is no default case: a value outside the four panels changes nothing, and a new panel
    // has to be added here to have an effect.
    switch (panel)
    {
        case Panel::left:      form.ShowPanelLeft (shown); break;
        case Panel::view3d:    form.ShowPanel3D (shown); break;
        case Panel::utilities: form.ShowPanelUtilities (shown); break;
        case Panel::right:     form.ShowPanelRight (shown); break;
    }
}

bool ShellMainWindow::IsFullScreen() { return window.isFullScreen(); }
void ShellMainWindow::LeaveFullScreen() { window.setFullScreen (false); }
juce::Rectangle<int> ShellMainWindow::GetBounds() { return window.getBounds(); }
void ShellMainWindow::SetBounds (juce::Rectangle<int> bounds) { window.setBounds (bounds); }

// The user area is a display's area without task bars and the like. An empty rectangle means that
// no display is known, so a caller must test for it before it fits a window into the result.
juce::Rectangle<int> ShellMainWindow::GetUserArea (juce::Point<int> point)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // This test must stay ahead of the fallback below, which takes element 0 of the list and needs
    // at least one display.
    if (displays.displays.isEmpty())
        return {};
    return displays.getDisplayForPoint (point) != nullptr ? displays.getDisplayForPoint (point)->userArea
                                                          : displays.displays.getReference (0).userArea;
}

// Follows the same rule as GetUserArea: an empty rectangle when there is no display.
juce::Rectangle<int> ShellMainWindow::GetFirstUserArea()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    return displays.displays.isEmpty() ? juce::Rectangle<int>() : displays.displays.getReference (0).userArea;
}

// Carries the three bar positions from the settings into the layout. Setting them alone moves
// nothing on the screen, so the layout calls at the end belong to the job.
void ShellMainWindow::ApplyBarSizes()
{
    auto& layout = form.GetLayout();
    layout.SetLeftBarPosition (MySettings.displayBarLeft);
    layout.GetRight().SetBarPosition (MySettings.displayBarRight);
    layout.GetMid().SetBarPosition (MySettings.displayBarMid);
    // The splits move only when laid out, and a part whose own bounds stay
    // the same is not laid out by its parent: each level lays itself out.
    layout.resized();
    // The parts come after the whole layout, since they split the bounds that it has just given
    // them.
    layout.GetRight().resized();
    layout.GetMid().resized();
}

//==============================================================================
bool ShellDialogs::ShowEditor() { return form.ShowEditor(); }
bool ShellDialogs::ShowTransformWindow (int kind) { return form.ShowTransformWindow (kind); }
bool ShellDialogs::ShowToolTable() { return form.ShowToolTable(); }
bool ShellDialogs::ShowCoordinateSystems() { return form.ShowCoordinateSystems(); }

// The find dialog stores its text in the listing on OK; the command runs the
// search when it is told the dialog closed.
bool ShellDialogs::ShowFind (std::function<void (bool)> done)
{
    auto& tools = form.GetToolWindows();
    // Tested before the dialog is created, so a refused call builds nothing and done is not
    // called.
    if (tools.IsModalWindowOpen())
        return false;
    return tools.ShowModalDialog (new Comp_FindString (&form.GetLayout().GetRight().GetGCodeView()), [done] (int result) {
        if (done)
            done (result == Comp_WithButtons::resultOk);
    });
}

// Opens the setter with the initial values and hands the accepted ones to done when the dialog
// closes. Accepting and closing arrive as two separate callbacks, so the first stores the values
// and the second delivers them together with the result.
bool ShellDialogs::ShowCoordinateSetter (const juce::String& title, bool rotationRow, const Coordinates& initial,
                                         std::function<void (bool, const Coordinates&)> done)
{
    auto& tools = form.GetToolWindows();
    auto* dialog = new Comp_Coord (title, rotationRow, tools.GetTransformTarget());
    CoordSetterValues start;
    // Only the values go through the inch conversion, with its flag set when the units setting is
    // 1; the rotation is handed over unchanged.
    start.values = POSITION::InchToMm (initial.values, MySettings.units == 1);
    start.rotation = initial.rotation;
    dialog->SetStart (start);
    // Shared by both callbacks, which can run after this method has returned; a local object
    // captured by reference would be gone by then.
    auto accepted = std::make_shared<Coordinates>();
    dialog->onAccepted = [accepted] (const CoordSetterValues& v) {
        accepted->values = v.values;
        accepted->axisFlags = v.axisFlags;
        accepted->rotation = v.rotation;
        accepted->rotationFlag = v.rotationFlag;
    };
    // If nothing was accepted the values are still the defaults, so done must look at its flag
    // before it uses them.
    return tools.ShowModalDialog (dialog, [accepted, done] (int result) {
        if (done)
            done (result == Comp_WithButtons::resultOk, *accepted);
    });
}

// The dialog gets the settings object itself, so done is told only whether it was confirmed and
// receives no offset.
bool ShellDialogs::ShowCameraOffset (std::function<void (bool)> done)
{
    return form.GetToolWindows().ShowModalDialog (new Comp_CamOffset (MySettings), [done] (int result) {
        if (done)
            done (result == Comp_WithButtons::resultOk);
    });
}

bool ShellDialogs::ShowControllerParameters (std::function<void()> done)
{
    auto& tools = form.GetToolWindows();
    if (tools.IsModalWindowOpen())
        return false;
    // The result is ignored: done runs for a cancelled dialog as well as for a confirmed one, and
    // cannot tell them apart.
    return tools.ShowModalDialog (new Comp_ControllerParams (tools.GetControllerLink()), [done] (int) {
        if (done)
            done();
    });
}

// Returns only after the question is answered, because the modal loop runs inside the call; code
// after it in a handler may find that the machine state has changed meanwhile.
bool ShellDialogs::AskOkCancel (const juce::String& title, const juce::String& text)
{
    // The safety commands still act while the question is open.
    SafetyModalWindow<juce::AlertWindow> box (form.GetCommands(), form.GetFacts(), title, text,
                                              juce::MessageBoxIconType::QuestionIcon);
    box.addButton (Corvantix::Translate ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    box.addButton (Corvantix::Translate ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // Only OK ends the loop with 1, so Cancel or any other result is a refusal.
    return box.runModalLoop() == 1;
}

//==============================================================================
namespace
{
// The view hands out three floats in an array while the handlers work with VECTOR; the order of
// the elements is kept.
VECTOR toVector (const std::array<float, 3>& v) { return { v[0], v[1], v[2] }; }
}

// Gathers the view's state into one record for the handlers. UpdatePositions has to run before the
// getters, so that the record is filled from the updated view and not from values left by an
// earlier state.
View3D::Camera ShellView3D::GetCamera()
{
    view.UpdatePositions();
    Camera c;
    c.rotation = toVector (view.GetRotation());
    c.pan = toVector (view.GetPan());
    c.fieldOfView = view.GetFieldOfView();
    c.cameraPosition = toVector (view.GetCameraPosition());
    c.viewCenter = toVector (view.GetViewCenter());
    c.modelRotation = toVector (view.GetModelRotation());
    c.modelScale = toVector (view.GetModelScale());
    c.axisLinks = VECTOR (view.GetAxisLink (0), view.GetAxisLink (1), view.GetAxisLink (2));
    return c;
}

// The setters narrow the handlers' doubles to float. A value of 0.1 is passed on as about
// 0.1000000015, so a handler that reads the camera back should not compare it exactly with what it
// set.
void ShellView3D::SetRotation (const VECTOR& a) { view.SetRotation ((float) a.x, (float) a.y, (float) a.z); }
// Only two components can be set here, although the pan in the camera record has three.
void ShellView3D::SetPan (double x, double y) { view.SetPan ((float) x, (float) y); }
void ShellView3D::SetFieldOfView (double radians) { view.SetFieldOfView ((float) radians); }
void ShellView3D::SetViewCenter (const VECTOR& c) { view.SetViewCenter ((float) c.x, (float) c.y, (float) c.z); }
void ShellView3D::ResetToolpathHistory() { view.ResetToolpathHistory(); }
void ShellView3D::TriggerRepaint() { view.TriggerRepaint(); }

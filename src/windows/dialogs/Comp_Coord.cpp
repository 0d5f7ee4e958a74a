/*
 * Lets the operator enter nine axis values and, on request, a rotation, each with a mark beside
 * it. Values live in the fields in the display unit; SetStart and the copy list convert from
 * millimetres on the way in, and OnOK converts back on the way out. The copy list asks the target
 * for a position at the moment of choice and fills all axis rows or none. OnOK stores the outcome
 * in result before it calls onAccepted.
 */
#include "windows/dialogs/Comp_Coord.h"

#include "core/AppServices.h"
#include "interpreter/state/ModalStateCls.h"
#include "settings/SettingsStruct.h"

namespace
{
juce::String tr (const char* key) { return Corvantix::Translate (key); }
bool inches() { return MySettings.units == 1; }
constexpr int rowHeight = 22;
}

Comp_Coord::Comp_Coord (const juce::String& title, bool withRotation, ProgramTransformTarget& t)
    : Comp_WithButtons (false, false), target (t), rotationRow (withRotation)
{
    setName (title);
    SetTitle (title);
    static const char* const captions[10] = { "X:", "Y:", "Z:", "A:", "B:", "C:", "U:", "V:", "W:", "R:" };
    // All ten rows are built even without rotation, and row 9 is then merely hidden, so SetStart
    // and OnOK can use it without a test.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = rows[i];
        row.value.SetCaption (captions[i]);
        row.value.SetRange (-100000, 100000, 0.0001, 1, 100);
        row.value.SetValue (0);
        row.value.preferredWidth = 150;
        row.value.SetListener (this);
        row.mark.AddButton ({}, false, false, 25);
        // The focus goes to the inner toggle button instead of its container, because OnKeyPressed
        // looks for a focused ToggleButton.
        row.mark.setWantsKeyboardFocus (false);
        if (auto* b = row.mark.GetButton (0))
            b->setWantsKeyboardFocus (true);
        const bool visible = i < 9 || rotationRow;
        addChildComponent (row.value);
        addChildComponent (row.mark);
        row.value.setVisible (visible);
        row.mark.setVisible (visible);
    }

    POSITION minimum, maximum;
    // Only the answer counts here; the extents are fetched again when an item is chosen. The ids
    // stay fixed, so ValueChangedInt works whichever items were left out.
    programItems = target.GetExtents (minimum, maximum);
    lineItem = programItems && IsDefinedOnAllAxes (target.GetSelectedLinePosition());
    copyFrom.SetCaption (tr ("DlgCoord/Copy From") + ":");
    copyFrom.addItem (tr ("DlgCoord/Zero"), 1);
    copyFrom.addItem (tr ("DlgCoord/Machine Position"), 2);
    copyFrom.addItem (tr ("DlgCoord/Work Position"), 3);
    copyFrom.addItem (tr ("DlgCoord/Work Offset"), 4);
    if (programItems)
    {
        copyFrom.addItem (tr ("DlgCoord/G-Code Extents"), 5);
        copyFrom.addItem (tr ("DlgCoord/G-Code Center"), 6);
    }
    if (lineItem)
        copyFrom.addItem (tr ("DlgCoord/G-Code Line"), 7);
    copyFrom.SetSelectedId (0);
    copyFrom.SetListener (this);
    addAndMakeVisible (copyFrom);
    setSize (280, rotationRow ? 463 : 430);
}

void Comp_Coord::SetStart (const CoordSetterValues& start)
{
    const POSITION shown = POSITION::MmToInch (start.values, inches());
    // An axis without a finite start value keeps what its row already shows, 0 after construction.
    for (int axis = 0; axis < 9; ++axis)
        if (std::isfinite (shown[axis]))
            rows[(size_t) axis].value.SetValue (shown[axis]);
    // The rotation is passed on without unit conversion, here and in OnOK.
    rows[9].value.SetValue (start.rotation);
}

// One undefined axis rejects the whole position, so the rows never mix old and copied values. The
// rotation and the marks are not touched.
bool Comp_Coord::setAxes (const POSITION& p)
{
    if (! IsDefinedOnAllAxes (p))
        return false;
    for (int axis = 0; axis < 9; ++axis)
        rows[(size_t) axis].value.SetValue (p[axis]);
    return true;
}

void Comp_Coord::ValueChangedInt (MyBaseComp* sender, int32_t id)
{
    if (sender != &copyFrom)
        return;
    const bool in = inches();
    switch (id)
    {
        case 1: setAxes (POSITION::Zero()); break;
        case 2: setAxes (POSITION::MmToInch (target.GetMachinePosition(), in)); break;
        case 3: setAxes (POSITION::MmToInch (target.GetWorkPosition(), in)); break;
        case 4: setAxes (POSITION::MmToInch (target.GetModalState().workOffset, in)); break;
        case 5:
        case 6:
        {
            POSITION minimum, maximum;
            // The extents may be gone since the dialog opened; the rows then stay as they are.
            if (! programItems || ! target.GetExtents (minimum, maximum))
                return;
            POSITION p = target.MachineToProgram (minimum);
            if (id == 6)
            {
                // Both corners go through MachineToProgram before they are averaged: -10 and 50 on
                // an axis give 20. Id 5 uses the minimum corner alone.
                const POSITION hi = target.MachineToProgram (maximum);
                for (int axis = 0; axis < 9; ++axis)
                    p[axis] = (p[axis] + hi[axis]) / 2;
            }
            setAxes (POSITION::MmToInch (p, in));
            break;
        }
        case 7:
            if (lineItem)
                setAxes (POSITION::MmToInch (target.GetSelectedLinePosition(), in));
            break;
        default: break;
    }
}

void Comp_Coord::ValueChangedDouble (MyBaseComp*, double)
{
    // After an edit the rows no longer match the chosen source, so the list stops naming one.
    copyFrom.SetSelectedId (0);
}

void Comp_Coord::OnOK()
{
    POSITION shown, flags;
    for (int axis = 0; axis < 9; ++axis)
    {
        shown[axis] = rows[(size_t) axis].value.GetValue();
        // Unmarked axes still deliver their value; the flag of 1 or 0 is what tells the receiver
        // them apart.
        flags[axis] = rows[(size_t) axis].mark.GetToggleState (0) == 1 ? 1.0 : 0.0;
    }
    result.values = POSITION::InchToMm (shown, inches());
    result.axisFlags = flags;
    result.rotation = rows[9].value.GetValue();
    result.rotationFlag = rows[9].mark.GetToggleState (0) == 1;
    if (onAccepted)
        onAccepted (result);
}

bool Comp_Coord::OnKeyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;
    // The cast also yields null when nothing has the focus, and the parent test keeps the space
    // key from toggling a button outside this dialog.
    auto* focused = dynamic_cast<juce::ToggleButton*> (juce::Component::getCurrentlyFocusedComponent());
    if (focused == nullptr || ! isParentOf (focused))
        return false;
    // No notification is needed, as the marks are read in OnOK.
    focused->setToggleState (! focused->getToggleState(), juce::dontSendNotification);
    return true;
}

void Comp_Coord::ResizedContent (juce::Rectangle<int>& area)
{
    int y = area.getY() + 8;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (i == 9)
        {
            if (! rotationRow)
                break;
            y += 5;
        }
        rows[i].value.setBounds (area.getX() + 80, y, 150, rowHeight);
        // The mark is 25 high beside a row of 22, so it starts 1 higher to sit about level with
        // it.
        rows[i].mark.setBounds (area.getX() + 80 + 150 + 3, y - 1, 25, 25);
        y += rowHeight + 11;
    }
    // Takes back the last row's gap of 11 and leaves 6: without rotation y ends 305 below the
    // area's top and the list starts at 300, with rotation at 338.
    copyFrom.setBounds (area.getX() + 80, y - 11 + 6, 150, rowHeight);
}

/*
 * Shows the motor position of one axis and offers its commands according to a button mode in the
 * settings. Each refresh takes the value from the shared snapshot, lets the base class add the bar
 * and icon colour, and reapplies the text colour so that a changed setting shows.
 */
#include "panels/Comp_PositionPanelMachine.h"

#include "core/AxisLetters.h"
#include "settings/SettingsStruct.h"

Comp_PositionPanelMachine::Comp_PositionPanelMachine (int axis) : Comp_PositionPanel (axis, kindMachine)
{
    setName ("PositionPanel Machine "
             + juce::String::charToString ((juce::juce_wchar) AxisIndexToLetter (axis)));
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    SetTextColour (juce::Colour (MySettings.uiPositionColorMachine));
}

void Comp_PositionPanelMachine::RefreshFrom (const Snapshot& positions)
{
    SetValue (positions.motorUnits[GetAxis()]);
    ShowMachineExtras (positions);
    ApplyTextColour (juce::Colour (MySettings.uiPositionColorMachine));
}

bool Comp_PositionPanelMachine::HasButtonCommand()
{
    return MySettings.uiPositionMachineBtnMode > 0;
}

bool Comp_PositionPanelMachine::GetMenuItem (int index, MenuItem& item)
{
    // Index 0 and 1 return true in every mode, but outside mode 1 their group and command are 0,
    // so true alone does not mean there is a command.
    const bool on = MySettings.uiPositionMachineBtnMode == 1;
    if (index == 0)
        item = on ? MenuItem { 666, 670, false } : MenuItem { 0, 0, false };
    else if (index == 1)
        item = on ? MenuItem { 666, 669, true } : MenuItem { 0, 0, true };
    else
        return false;
    return true;
}

/*
 * Shows the work position of one axis and picks its commands by the button mode in the settings. A
 * refresh takes the value from the snapshot and leaves the second value, bar and icon colour to
 * the base class. The mode is read again on each call, so a changed setting takes effect without
 * rebuilding the panel.
 */
#include "panels/Comp_PositionPanelWork.h"

#include "core/AxisLetters.h"
#include "settings/SettingsStruct.h"

Comp_PositionPanelWork::Comp_PositionPanelWork (int axis) : Comp_PositionPanel (axis, kindWork)
{
    setName ("PositionPanel Work " + juce::String::charToString ((juce::juce_wchar) AxisIndexToLetter (axis)));
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    SetTextColour (juce::Colour (MySettings.uiPositionColorWork));
    ShowValueLabel (false);
    SetValue2Colour (juce::Colour (MySettings.uiPositionColorMachine));
}

void Comp_PositionPanelWork::RefreshFrom (const Snapshot& positions)
{
    SetValue (positions.workUnits[GetAxis()]);
    ShowMachineExtras (positions);
    const juce::Colour c (MySettings.uiPositionColorWork);
    if (c != GetTextColour())
    {
        SetTextColour (c);
        SetValue2Colour (juce::Colour (MySettings.uiPositionColorMachine));
    }
}

bool Comp_PositionPanelWork::HasButtonCommand()
{
    return MySettings.uiPositionWorkBtnMode > 0;
}

bool Comp_PositionPanelWork::GetMenuItem (int index, MenuItem& item)
{
    // Modes 1 and 2 choose the command group for index 0 and 1: index 1 gives 693 in mode 1 and
    // 740 in mode 2, both opening the editor. Other modes give zero ids but still return true.
    // Index 2 is the same in every mode.
    const int mode = MySettings.uiPositionWorkBtnMode;
    switch (index)
    {
        case 0:
            item = mode == 1 ? MenuItem { 690, 694, false } : mode == 2 ? MenuItem { 726, 741, false } : MenuItem { 0, 0, false };
            return true;
        case 1:
            item = mode == 1 ? MenuItem { 690, 693, true } : mode == 2 ? MenuItem { 726, 740, true } : MenuItem { 0, 0, true };
            return true;
        case 2:
            item = { 937, 944, false };
            return true;
        default:
            return false;
    }
}

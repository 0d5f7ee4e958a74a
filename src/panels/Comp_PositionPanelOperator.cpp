/*
 * Shows the operator position of one axis, with the remaining distance of an axis group as a
 * second value on the group's first axis. Refreshes read both from one snapshot, so they belong to
 * the same moment. The menu is a fixed table and does not depend on a settings mode.
 */
#include "panels/Comp_PositionPanelOperator.h"

#include "core/AxisLetters.h"
#include "settings/SettingsStruct.h"

Comp_PositionPanelOperator::Comp_PositionPanelOperator (int axis) : Comp_PositionPanel (axis, kindOperator)
{
    setName ("PositionPanel Operator "
             + juce::String::charToString ((juce::juce_wchar) AxisIndexToLetter (axis)));
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    SetTextColour (juce::Colour (MySettings.uiPositionColorOperator));
    ShowValueLabel (true);
    SetValue2Colour (juce::Colour (MySettings.uiPositionColorGCode));
}

void Comp_PositionPanelOperator::RefreshFrom (const Snapshot& positions)
{
    const int axis = GetAxis();
    SetValue (positions.operatorUnits[axis]);
    const auto& d = positions.distance;
    // The distance is one length per group, so only axes 0, 3 and 6 set it; the other six leave
    // their second value alone.
    if (axis == 0)
        SetValue2 (d.LengthXYZ());
    else if (axis == 3)
        SetValue2 (d.LengthABC());
    else if (axis == 6)
        SetValue2 (d.LengthUVW());
    const juce::Colour c (MySettings.uiPositionColorOperator);
    if (c != GetTextColour())
    {
        SetTextColour (c);
        SetValue2Colour (juce::Colour (MySettings.uiPositionColorGCode));
    }
}

bool Comp_PositionPanelOperator::GetMenuItem (int index, MenuItem& item)
{
    static constexpr MenuItem items[] = { { 967, 968, false }, { 967, 969, true }, { 967, 970, false },
                                          { 967, 971, true },  { 937, 944, false } };
    // Valid indexes are 0 to 4; outside them item stays untouched.
    if (index < 0 || index >= (int) std::size (items))
        return false;
    item = items[index];
    return true;
}

/*
 * Shows one axis of the position that a callback supplies, against a bar spanning the loaded
 * program's extents. RefreshFrom ignores the snapshot it is given and asks the callback, so the
 * value follows the selected line and not the machine. Value, mark and extents share one scale
 * factor and stay comparable in either unit.
 */
#include "panels/Comp_PositionPanelGCode.h"

#include "core/AxisLetters.h"
#include "globals/MyGlobalsCls.h"

#include <limits>

Comp_PositionPanelGCode::Comp_PositionPanelGCode (int axis) : Comp_PositionPanel (axis, kindGCode)
{
    setName ("PositionPanel GCode " + juce::String::charToString ((juce::juce_wchar) AxisIndexToLetter (axis)));
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    SetTextColour (juce::Colour (MySettings.uiPositionColorGCode));
}

void Comp_PositionPanelGCode::RefreshFrom (const Snapshot&)
{
    const int axis = GetAxis();
    const bool inches = MySettings.units == 1;
    const bool linear = axis < 3 || axis > 5;
    // Axes 3 to 5 keep their number in inch mode; a linear 50.8 becomes 50.8 / 25.4 = 2.
    const double k = inches && linear ? 1.0 / 25.4 : 1.0;
    const double v = linePosition ? linePosition()[axis] : std::numeric_limits<double>::quiet_NaN();
    SetValue (v * k);
    // The bar's mark shows where the line lies between the program's extents.
    SetValue2 (v * k);
    if (MyGlobals.IsProgramLoaded())
    {
        SetBarVisible (true);
        SetBarMinimum (MyGlobals.program.extents[0][axis] * k);
        SetBarMaximum (MyGlobals.program.extents[1][axis] * k);
    }
    else
    {
        SetBarVisible (false);
        SetBarMinimum (0);
        SetBarMaximum (0);
    }
    ApplyTextColour (juce::Colour (MySettings.uiPositionColorGCode));
}

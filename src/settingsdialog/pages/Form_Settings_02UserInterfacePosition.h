#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The position panels: eight colours, the panel size, the number of rows
    and decimals, the axis each of the nine rows shows, and what the buttons
    of the work and the machine position panels do.

    Its own behaviour: the axis rows. Each offers "---" (item 1) and the nine
    axes (item axis + 10); choosing an axis that another row shows empties
    that row, so an axis is shown in at most one row. */
class Form_Settings_02UserInterfacePosition : public Form_SettingsBase
{
public:
    explicit Form_Settings_02UserInterfacePosition (Form_Settings* owner);
    ~Form_Settings_02UserInterfacePosition() override;

    static constexpr int axisRows = 9;
    static constexpr int emptyItem = 1, firstAxisItem = 10;
    /** The name of axis row r's widget. */
    static juce::String AxisRowName (int r) { return "uiPositionAxisOrder" + juce::String (r); }
};

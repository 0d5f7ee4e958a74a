#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The machine: its type, the speed range, power and torque of its spindle
    (kilowatt and newton metre, horsepower and ounce-inch in inch mode) and
    the spindle and load adjustments. A table page: the base does it all. */
class Form_Settings_Machine : public Form_SettingsBase
{
public:
    explicit Form_Settings_Machine (Form_Settings* owner);
    ~Form_Settings_Machine() override;

    /** The machine type items (text shown as is, id stored), in list order. */
    static std::vector<SettingsRow::Choice> MachineTypes();
};

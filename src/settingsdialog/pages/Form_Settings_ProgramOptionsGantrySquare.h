#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The gantry squaring command: its speed, the axis driven by two motors
    ("---" for none), the side of the limit switches it squares against and
    the distances the two motors move back afterwards. A table page. */
class Form_Settings_ProgramOptionsGantrySquare : public Form_SettingsBase
{
public:
    explicit Form_Settings_ProgramOptionsGantrySquare (Form_Settings* owner);
    ~Form_Settings_ProgramOptionsGantrySquare() override;

    /** The axis list's items: "---" (id 1) and the axes X to W (ids 10 to 18). */
    static std::vector<SettingsRow::Choice> AxisItems();
};

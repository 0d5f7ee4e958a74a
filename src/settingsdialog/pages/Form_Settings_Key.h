#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** Keyboard jogging: its speed, the centre reading of the jog potentiometer
    (from which the two calibration values follow) and the jog time-out. */
class Form_Settings_Key : public Form_SettingsBase
{
public:
    explicit Form_Settings_Key (Form_Settings* owner);
    ~Form_Settings_Key() override;
};

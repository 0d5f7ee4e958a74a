#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The on-screen jog panel: four colours, whether it is hidden, shown or
    fixed, its size, and whether the X/Y and the U/V jog buttons form a
    cross. The jogging itself is set on the Jogging pages. A table page. */
class Form_Settings_02UserInterfaceJog : public Form_SettingsBase
{
public:
    explicit Form_Settings_02UserInterfaceJog (Form_Settings* owner);
    ~Form_Settings_02UserInterfaceJog() override;
};

#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The main window's toolbars: four colours, the size of the top, left,
    right and bottom bars and whether they show their buttons' texts and
    hints. Which buttons they hold comes from the profile's button files,
    not from here. A table page. */
class Form_Settings_02UserInterfaceToolbar : public Form_SettingsBase
{
public:
    explicit Form_Settings_02UserInterfaceToolbar (Form_Settings* owner);
    ~Form_Settings_02UserInterfaceToolbar() override;
};

#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The override panels of the left column: the speed panel (feed and
    traverse override) and the spindle panel, with their five colours,
    whether each is shown, their sizes, the minimum, maximum and step of each
    override in percent (stored as fractions, 1 = 100 %), which override the
    speed panel's slider sets and where the spindle speed shown comes from.
    A table page. */
class Form_Settings_02UserInterfaceSpeed : public Form_SettingsBase
{
public:
    explicit Form_Settings_02UserInterfaceSpeed (Form_Settings* owner);
    ~Form_Settings_02UserInterfaceSpeed() override;
};

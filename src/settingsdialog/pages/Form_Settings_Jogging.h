#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** Jogging by hand: the default jog speed (shown per minute, stored in
    mm/s), step and rounding, the probe lock, and the invert flags of the
    controller's eight jog input pins and its SHIFT, ALT1 and ALT2 pins.
    A changed default becomes the current jog value of the copy as well, so
    jogging uses it once the settings are applied. A table page. */
class Form_Settings_Jogging : public Form_SettingsBase
{
public:
    explicit Form_Settings_Jogging (Form_Settings* owner);
    ~Form_Settings_Jogging() override;

    static constexpr int jogPins = 11;
};

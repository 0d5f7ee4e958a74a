#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The controller's serial interfaces: the I2C bus frequency, the baud
    rates of the two transmit ports, the encoder input (pulses per
    revolution, reversed) and the extension port (frequency; for each select
    line SEL1 and SEL2 the inversion, input and output size and timer).
    Whole numbers only. A table page. */
class Form_Settings_IOExt : public Form_SettingsBase
{
public:
    explicit Form_Settings_IOExt (Form_Settings* owner);
    ~Form_Settings_IOExt() override;
};

/** The stepper drivers built into one controller model: microstepping and
    current, usable only while the primary controller is that model (for any
    other they show the stored values greyed out). A table page. */
class Form_Settings_Drivers : public Form_SettingsBase
{
public:
    explicit Form_Settings_Drivers (Form_Settings* owner);
    ~Form_Settings_Drivers() override;

    /** The model code of the controller with built-in drivers. */
    static constexpr int driversModel = 52;
};

#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The motor outputs: the step pulse width, the shared enable output (on,
    inverted, on while the emergency stop holds, dynamic), and for each of
    the nine step/direction outputs the axis that drives it ("---": none),
    whether its direction is reversed and whether its signals are inverted.
    The head of the Motors group. A table page: one axis may drive several
    outputs, as the operator chooses. */
class Form_Settings_Motors : public Form_SettingsBase
{
public:
    explicit Form_Settings_Motors (Form_Settings* owner);
    ~Form_Settings_Motors() override;
};

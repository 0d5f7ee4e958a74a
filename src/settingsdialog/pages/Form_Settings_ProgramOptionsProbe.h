#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** Probing and measuring: the input pins of the two probes, the probing
    speeds, the probe's size and offsets, its travel and length, whether the
    tool table gives the probe's values, the safe height (with the copy of
    the upper motor limit of Z), the return distance and the emergency stop
    on a stray probe contact. A table page. */
class Form_Settings_ProgramOptionsProbe : public Form_SettingsBase
{
public:
    explicit Form_Settings_ProgramOptionsProbe (Form_Settings* owner);
    ~Form_Settings_ProgramOptionsProbe() override;
};

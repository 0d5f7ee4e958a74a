#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The torch height control: the axis it moves ("---": none), the inputs
    of its three signals (down, up and arc OK; "---": none), the range in
    which it may move the axis and the speed of its corrections (lengths in
    the interface's units; the ranges of the sliders follow the unit). A
    table page. */
class Form_Settings_THC : public Form_SettingsBase
{
public:
    explicit Form_Settings_THC (Form_Settings* owner);
    ~Form_Settings_THC() override;
};

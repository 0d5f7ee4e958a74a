#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The motion range of each axis: a lower and an upper limit with a switch
    for each (lengths in the interface's units, A, B and C in degrees), and
    the button that copies the motor limits into them. The page list does
    not offer it; it is made directly. */
class Form_Settings_MotionRange : public Form_SettingsBase
{
public:
    explicit Form_Settings_MotionRange (Form_Settings* owner);
    ~Form_Settings_MotionRange() override;

    /** Sets every axis's range and switches to its motor limits. */
    static void CopyMotorLimits (SettingsStruct& s);
};

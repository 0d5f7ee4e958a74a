/*
 * Builds the range page by borrowing the limit rows of the motor limits page, bound here to the
 * motion fields, and adds a button that copies the motor limits over them.
 */
#include "settingsdialog/pages/Form_Settings_MotionRange.h"

#include "settingsdialog/pages/Form_Settings_MotorsAxes.h"
#include "settingsdialog/pages/MachineRows.h"

Form_Settings_MotionRange::Form_Settings_MotionRange (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Motion:Range")
{
    Form_Settings_MotorsLimit::AddLimitRows (*this, "Set/Motion:Range/Range", "Set/Motion:Range/Axis", "motionLimitNeg",
                                             "motionLimitPos", "motionLimitNegEn", "motionLimitPosEn");
    AddRow (SettingsRow::Button ("Set/Motion:Range/Copy Motor Limits",
                                 [] (Form_SettingsBase& page, const SettingsRow&) {
                                     // The copy changes only the settings, so the rows are loaded
                                     // again afterwards to show the new values.
                                     CopyMotorLimits (*page.GetSettings());
                                     page.LoadRows();
                                 })
                .Id ("copyMotorLimits"));
}

Form_Settings_MotionRange::~Form_Settings_MotionRange() = default;

// Overwrites limits and switches alike for every axis. A limit that is switched off is copied too,
// so its value is there if it is enabled later.
void Form_Settings_MotionRange::CopyMotorLimits (SettingsStruct& s)
{
    for (int axis = 0; axis < MachineRows::axisCount; ++axis)
    {
        s.motionLimitNeg[axis] = s.motorLimitNeg[axis];
        s.motionLimitPos[axis] = s.motorLimitPos[axis];
        s.motionLimitNegEn[axis] = s.motorLimitNegEn[axis];
        s.motionLimitPosEn[axis] = s.motorLimitPosEn[axis];
    }
}

#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The backlash of each axis (lengths in the interface's units, A, B and C
    in degrees), how the machine compensates it and whether the simulator
    reproduces it.

    Its own behaviour: a backlash is cut back to 32000 motor steps and its
    rounding to whole steps, which the planner uses, follows every change;
    the simulator's take-up of the axis stays at the same end of the play.
    With no backlash on any axis the compensation is off and its group
    greyed out (opening the page then sets it off in the copy). Any report
    of either group starts the simulator's take-up afresh. */
class Form_Settings_MotorsBacklash : public Form_SettingsBase
{
public:
    explicit Form_Settings_MotorsBacklash (Form_Settings* owner);
    ~Form_Settings_MotorsBacklash() override;

    void ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count) override;

private:
    void backlashChanged (int axis);
};

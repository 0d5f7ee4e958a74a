#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The per-axis pages of the Motors group: a column heading, then one row
    per axis X to W. Linear axes show lengths in the interface's units, the
    rotary axes A, B and C degrees, unconverted. Table pages. */

/** Steps per unit of each axis (steps per inch in inch mode: a count per
    length grows with the unit). A change also recomputes the axis's
    backlash in whole steps, which the planner uses, so that no rounding
    made with the old steps per unit stays behind. */
class Form_Settings_MotorsSPU : public Form_SettingsBase
{
public:
    explicit Form_Settings_MotorsSPU (Form_Settings* owner);
    ~Form_Settings_MotorsSPU() override;
};

/** Maximum speed of each axis, stored per second and shown per minute. */
class Form_Settings_MotorsSpeed : public Form_SettingsBase
{
public:
    explicit Form_Settings_MotorsSpeed (Form_Settings* owner);
    ~Form_Settings_MotorsSpeed() override;
};

/** Maximum acceleration and deceleration of each axis, per second squared. */
class Form_Settings_MotorsAcceleration : public Form_SettingsBase
{
public:
    explicit Form_Settings_MotorsAcceleration (Form_Settings* owner);
    ~Form_Settings_MotorsAcceleration() override;
};

/** Lower and upper travel limit of each axis and whether each is in force.
    The page does not check that the lower limit lies below the upper one. */
class Form_Settings_MotorsLimit : public Form_SettingsBase
{
public:
    explicit Form_Settings_MotorsLimit (Form_Settings* owner);
    ~Form_Settings_MotorsLimit() override;

    /** The two column headings "Limit -" and "Limit +" (or another key's),
        then per axis the lower limit, the upper limit and their boxes,
        bound to the four keys given. */
    static void AddLimitRows (Form_SettingsBase& page, const char* headingKey, const char* captionKey,
                              const char* neg, const char* pos, const char* negEn, const char* posEn);
};

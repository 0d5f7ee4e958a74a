#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The two measuring commands that set offsets by touching a sensor: the
    height of the work offset (or of the coordinate system, when the work
    position buttons work on it) and the tool length at a fixed sensor.

    Its own behaviour: the sensor position's right-click entries take the
    machine position of X, Y or Z, only while a connected controller reports
    it (otherwise a message says why nothing changed), and add the Z part of
    the current tool offset to the sensor's Z. */
class Form_Settings_ProgramOptionsOffsets : public Form_SettingsBase
{
public:
    explicit Form_Settings_ProgramOptionsOffsets (Form_Settings* owner);
    ~Form_Settings_ProgramOptionsOffsets() override;

    static constexpr int commandWorkHeight = 706, commandCoordinateHeight = 753, commandToolLength = 788;
};

#pragma once

#include "settings/SettingsStruct.h"

/** The signal values that drive the spindle of a controller of the maker's
    family for a requested speed: the speed after the limits and the
    override, its place between the lowest and highest speed (ratio 0 to 1),
    and the output's frequency (Hz) and duty (percent) for the configured
    kind of speed signal (pulse frequency, PWM, RC servo pulse). */
struct SpindleOutput
{
    double speed = 0.0;         ///< rpm
    double ratio = 0.0;
    double frequencyHz = 0.0;
    double dutyPercent = 0.0;

    /** on: the spindle turns; speedRpm may be signed; overrideFactor is 1
        when the spindle override is off. */
    static SpindleOutput Compute (const SettingsStruct& settings, bool on, double speedRpm, double overrideFactor);
};

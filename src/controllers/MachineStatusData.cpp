/*
 * Defines the process-wide status record and puts it into its disconnected state with a separate
 * atomic store per field, so a concurrent reader can meet a half-reset record.
 */
#include "controllers/MachineStatusData.h"

#include <limits>

MachineStatusData MachineStatus;

void MachineStatusData::Reset() noexcept
{
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Cleared first: the stores are sequentially consistent, so a reader that has seen a later one
    // no longer gets the old flag.
    isInit = 0;
    connectTime = 0;
    deviceType = 0;
    serialNo = 0;
    hwVersion = 0;
    versionOk = 0;

    for (int i = 0; i < numAxes; ++i)
    {
        stepPos[i] = 0;
        motorPos[i] = 0.0;
        motorDelta[i] = 0.0;
        // Zero would be a real coordinate; NaN compares unequal even to itself, so test for it
        // with std::isnan.
        probePos[i] = nan;
    }
    thc = 0.0;
    thcEnabled = 0;
    probeValid = 0;

    speed = 0.0;
    accel = 0.0;
    spindle = 0.0;
    spindleDir = 0;
    mist = 0;
    flood = 0;

    buffAvail = 0;
    buffEmpty = 0;
    buffUtil = 0.0;
    // Index 0 is a real slot, hence -1; a record never reset holds 0 here.
    srcIdx = -1;
    reportIdx = -1;
    ovrdSpeedEnabled = 1;
    ovrdSpindleEnabled = 1;
    ovrdPauseEnabled = 1;

    outputs = 0;
    for (auto& p : pwm)
    {
        p.freq = 0;
        p.duty = 0;
    }
    inputs = 0;
    limits = 0;
    jogInputs = 0;
    jogPot = 0;
    ctrlInputs = 0;
    for (auto& a : aux)
        a = 0;
    for (int i = 0; i < numExtWords; ++i)
    {
        extIn[i] = 0;
        extOut[i] = 0;
    }

    error = 0;
    motorsEnabled = 0;
    limitsEnabled = 0;
    axisLock = 0;

    ctrlSpindleIdxRpm = 0.0;
    ctrlSpindleIdxVal = 0;
    ctrlSpindleRpm = 0.0;
    ctrlSpindleDir = 0;
    ctrlSpindleVal = 0;
    ctrlMpgRpm = 0.0;
    ctrlMpgDir = 0;
    ctrlMpgVal = 0;
    ctrlMpgVelocity = 0.0;
    ctrlEncRpm = 0.0;
    ctrlEncDir = 0;
    ctrlEncVal = 0;
    returnParam = 0;
    // Event values restart at zero, so one remembered from before may exceed the next one read.
    limitEvents = 0;
    inputEvents = 0;
    jogEvents = 0;
    errorEvents = 0;
}

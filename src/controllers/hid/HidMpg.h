/*
 * Keeps a pendant's decoded state in protected fields for a derived class to write and for the
 * getters to hand out unchanged. Decoding and drawing the display are left to that class.
 */
#pragma once

#include "controllers/hid/HidDeviceCls.h"

#include <cstdint>

/** A handwheel pendant: its keys, selectors and wheel as the last report gave
    them, and what the wheel does now. Adds the display refresh. */
class HidMpg : public HidDeviceCls
{
public:
    enum WheelMode : int32_t
    {
        wheelOff = 0,
        wheelJog = 1,
        wheelSpeedOverride = 2,     ///< feed and traverse override
        wheelSpindleOverride = 3,
        wheelInfo = 4
    };

    using HidDeviceCls::HidDeviceCls;

    virtual bool UpdateDisplay() = 0;

    uint16_t GetKeyCode() const noexcept { return keyCode; }
    uint8_t GetAxisSelector() const noexcept { return axisSelector; }
    int8_t GetJogAxis() const noexcept { return jogAxis; }
    uint8_t GetStepSelector() const noexcept { return stepSelector; }
    int32_t GetLastWheelDelta() const noexcept { return lastWheelDelta; }
    int32_t GetWheelTotal() const noexcept { return wheelTotal; }
    double GetWheelVelocity() const noexcept { return wheelVelocity; }
    int32_t GetWheelMode() const noexcept { return wheelMode; }
    int32_t GetAxisBank() const noexcept { return axisBank; }
    bool GetCoordinateToggle() const noexcept { return coordinateToggle; }
    int32_t GetOverrideTarget() const noexcept { return overrideTarget; }

protected:
    // A key pressed with the function key sits in the high byte: key 3 gives 0x0300.
    uint16_t keyCode = 0;
    uint8_t axisSelector = 0;
    // -1 means no axis; 0 to 8 run X, Y, Z, A, B, C, U, V, W.
    int8_t jogAxis = -1;
    uint8_t stepSelector = 0;
    int32_t lastWheelDelta = 0;
    int32_t wheelTotal = 0;
    double wheelVelocity = 0.0;
    int32_t wheelMode = wheelJog;
    // 0 is XYZ, 1 ABC, 2 UVW.
    int32_t axisBank = 0;
    bool coordinateToggle = false;
    // 0 is feed and traverse together, 1 feed alone, 2 traverse alone.
    int32_t overrideTarget = 0;
};

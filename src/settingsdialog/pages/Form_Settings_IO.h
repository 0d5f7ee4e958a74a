#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The controller's digital signals: the emergency-stop input and the
    error input (enabled, inverted) and the inversion of the eight general
    inputs and outputs. The head of the Input/Output group.

    Its own behaviour: switching the emergency-stop input off first asks the
    operator, saying that the machine then no longer stops on it; only OK
    stores it. A line under the input says in plain words when the
    emergency stop trips, after its inversion. */
class Form_Settings_IO : public Form_SettingsBase
{
public:
    explicit Form_Settings_IO (Form_Settings* owner);
    ~Form_Settings_IO() override;

    void ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count) override;

    /** What the emergency-stop input's inversion means, for the copy's value. */
    static juce::String DescribeEStopInput (const SettingsStruct& s);

private:
    void updateEStopText();
};

/** The limit inputs: for each motor the input at each end of its travel
    ("---": none), and for each of the nine inputs whether it is inverted
    and whether it trips the emergency stop. Several motors may share an
    input.

    Its own behaviour: switching an input's emergency stop off first asks
    the operator, saying that reaching that switch then no longer stops the
    machine; only OK stores it. */
class Form_Settings_31LimitLimitSwitches : public Form_SettingsBase
{
public:
    explicit Form_Settings_31LimitLimitSwitches (Form_Settings* owner);
    ~Form_Settings_31LimitLimitSwitches() override;

    void ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count) override;
};

#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The spindle: the outputs that switch it (clockwise and counter-clockwise,
    or on/off and direction), the output of its speed signal and the speeds
    it spans, the start and stop delays, the kind of speed signal (pulse
    frequency, PWM or RC servo) with its figures, the encoder and its index
    input, and where the spindle speed and the synchronisation signal come
    from. The head of the Input/Output group.

    Its own behaviour: the mode box re-captions the two switching outputs;
    the three signal-kind boxes in their three sections act as one radio
    group (clicking the ticked one leaves it ticked). */
class Form_Settings_IOSpindle : public Form_SettingsBase
{
public:
    explicit Form_Settings_IOSpindle (Form_Settings* owner);
    ~Form_Settings_IOSpindle() override;

    /** Captions the two switching outputs after the copy's spindle mode. */
    void UpdatePinCaptions();
};

/** The output pins of mist and flood coolant and their on and off
    intervals. A table page; the two may share a pin. */
class Form_Settings_IOCoolant : public Form_SettingsBase
{
public:
    explicit Form_Settings_IOCoolant (Form_Settings* owner);
    ~Form_Settings_IOCoolant() override;
};

#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The utility windows of the main window's middle column: their colours
    (with Find Match, which takes them from the main colour scheme), which of
    the editor, the camera view and the log are embedded there, the event
    counters, and the MIDI input and output devices with the MIDI debug flag.
    A MIDI device that is not connected now keeps its stored name. */
class Form_Settings_02UserInterfaceUtils : public Form_SettingsBase
{
public:
    explicit Form_Settings_02UserInterfaceUtils (Form_Settings* owner);
    ~Form_Settings_02UserInterfaceUtils() override;

    /** Item ids of the MIDI lists: 1000 + the device's index. */
    static constexpr int firstDeviceId = 1000;
};

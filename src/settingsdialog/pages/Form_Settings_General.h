#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The profile's basics: its description (the main window's title), the
    unit system of the whole interface, notes, the settings password and the
    update check of the Help menu. Switching the units converts no stored
    value; both "units" and "programUnits" follow the choice.

    The password is stored only as a salted hash: the field starts empty
    (with a masked hint while a password is set) and never shows or holds the
    stored value; what is typed goes to the dialog, which hashes it on OK.
    An edit that leaves the field empty removes the password; an untouched
    field keeps it. */
class Form_Settings_General : public Form_SettingsBase
{
public:
    explicit Form_Settings_General (Form_Settings* owner);
    ~Form_Settings_General() override;

    void TextChanged (MyBaseComp* sender, const juce::String& text) override;
};

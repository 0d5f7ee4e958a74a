#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** How G-code text is shown: the syntax colours of the listing and the
    editors, the text size, and the look and history of the MDI line.

    Its own behaviour: picking the background colour, and Find Match (which
    takes the interface's main colour as the background), recompute every
    syntax colour and the three MDI colours from the background (one palette
    for a dark background, one for a light one; MatchColors). */
class Form_Settings_UserInterfaceGCode : public Form_SettingsBase
{
public:
    explicit Form_Settings_UserInterfaceGCode (Form_Settings* owner);
    ~Form_Settings_UserInterfaceGCode() override;

    /** The palette for the copy's G-code background, shown in the pickers. */
    void MatchColors();
};

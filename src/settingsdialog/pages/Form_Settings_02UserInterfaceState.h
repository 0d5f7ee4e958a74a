#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The state tab of the left column and the status indicator row of the
    main form: three panel colours, whether the G-code and the input/output
    panels are shown, the size and five colours of the indicator lamps, the
    size of the status row and its list of indicator codes (stored as typed;
    the row itself reads the codes). A table page. */
class Form_Settings_02UserInterfaceState : public Form_SettingsBase
{
public:
    explicit Form_Settings_02UserInterfaceState (Form_Settings* owner);
    ~Form_Settings_02UserInterfaceState() override;
};

#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** What the machine does around a program run: what a start from a line
    other than the first brings back, what an emergency stop switches off,
    and the scripts run when a program starts, ends and is stopped.

    A script is named by a plain file name in the profile's "Scripts" folder:
    a name with a path separator, "..", or an absolute path is refused (the
    editor shows the name as it was and a message says why). "Edit Script"
    creates a missing script with a line that prints its name and opens it in
    the script editor, or, with Shift or Ctrl held, with the desktop's
    application. */
class Form_Settings_ProgramOptionsEvents : public Form_SettingsBase
{
public:
    explicit Form_Settings_ProgramOptionsEvents (Form_Settings* owner);
    ~Form_Settings_ProgramOptionsEvents() override;

    /** Opens or creates the script of the event key ("eventOnStart", ...). */
    void EditScript (const char* key, bool externally);
};

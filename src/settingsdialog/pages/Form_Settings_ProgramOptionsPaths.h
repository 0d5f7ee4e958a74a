#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The folders searched for subroutine files, one per line, and the Python
    library the program loads for its scripting.

    The library is code that runs inside the program, so the page always
    shows the file the path resolves to (a relative path below the profile
    folder) and the library loaded now; a path in a settings file is not
    loaded before it was confirmed here. "Check" loads the resolved file at
    once and says what came of it. */
class Form_Settings_ProgramOptionsPaths : public Form_SettingsBase
{
public:
    explicit Form_Settings_ProgramOptionsPaths (Form_Settings* owner);
    ~Form_Settings_ProgramOptionsPaths() override;

    /** The file the library path of the copy names: below the profile folder when relative. */
    juce::File ResolveLibrary() const;
    /** Shows the resolved file and the library loaded now. */
    void ShowLibrary();
    /** The library check of the "Check" button. */
    void CheckLibrary();
};

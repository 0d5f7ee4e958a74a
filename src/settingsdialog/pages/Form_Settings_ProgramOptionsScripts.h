#pragma once

#include "settingsdialog/Form_SettingsBase.h"

#include <array>

class MyComboBox;

/** The G-code scripts behind the built-in M codes, the library subroutines
    and the commands of the Machine menu, in eleven groups, each a list and
    an "Edit Script" button: a plain click shows the chosen script in the
    script editor, a click with Shift or Ctrl held writes the built-in text
    into the profile's script file when that is missing or empty and opens
    the file with the desktop's application.

    The page edits no setting. The script chosen last, in any list, is
    remembered for the whole run and chosen again when the page is built;
    choosing a script sets every other list back to "---". */
class Form_Settings_ProgramOptionsScripts : public Form_SettingsBase
{
public:
    explicit Form_Settings_ProgramOptionsScripts (Form_Settings* owner);
    ~Form_Settings_ProgramOptionsScripts() override;

    void ValueChangedInt (MyBaseComp* sender, int32_t value) override;
    void ButtonClicked (MyBaseComp* sender) override;

    static constexpr int groupCount = 11;
    static constexpr int noScript = -1;
    /** The choice remembered across pages (noScript at first). */
    static int& RememberedChoice();

    MyComboBox& GetList (int group) const { return *lists[(size_t) group]; }
    MyBaseComp& GetEditButton (int group) const { return *buttons[(size_t) group]; }

    /** The script file of the choice id of group: M code, subroutine or command. */
    juce::File ScriptFile (int group, int id) const;

    /** The edit of group's choice: in the script editor, or externally for the desktop. */
    void EditScript (int group, bool externally);

private:
    /** A page is made again at each opening of the dialog, so the choice
        outlives it: one for every page, for the whole run. */
    static int rememberedChoice;

    std::array<MyComboBox*, groupCount> lists {};
    std::array<MyBaseComp*, groupCount> buttons {};
};

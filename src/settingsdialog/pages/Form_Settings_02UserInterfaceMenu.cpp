/*
 * Builds the menu and title bar settings page from one table of rows and enters it in the page
 * list under "0201". The rows edit their own fields; the title size row also has a follow-up step
 * that recalculates the title size of dialogs.
 */
#include "settingsdialog/pages/Form_Settings_02UserInterfaceMenu.h"

#include "settingsdialog/SettingsColourScheme.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/AppearanceRows.h"

namespace
{
const SettingsPageListStore<Form_Settings_02UserInterfaceMenu> registration ("0201", "Set/User Interface:Menu");
}

Form_Settings_02UserInterfaceMenu::Form_Settings_02UserInterfaceMenu (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/User Interface:Menu")
{
    using Row = SettingsRow;
    namespace A = AppearanceRows;
    AddRows ({
        Row::Heading ("Set/User Interface:Menu/Colors"),
        A::FindMatch ("Set/User Interface:Menu/Find Match", SettingsColourScheme::MatchMenu),
        A::WithAlpha ("Set/User Interface:Menu/Title Background", "uiMenuColorTitleBack"),
        A::Opaque ("Set/User Interface:Menu/Title Text", "uiMenuColorTitleText"),
        A::Opaque ("Set/User Interface:Menu/Background", "uiMenuColorBack"),
        A::Opaque ("Set/User Interface:Menu/Text", "uiMenuColorText"),
        Row::Separator(),
        Row::Heading ("Set/User Interface:Menu/Properties"),
        A::Size ("Set/User Interface:Menu/Title Size", "uiMenuSize", 16, 64, 64, 24)
            .After ([] (Form_SettingsBase& page, const Row&) {
                // Reads uiMenuSize back from the settings, so the new title size has to be stored
                // before this step runs.
                auto& s = *page.GetSettings();
                // Derived rather than edited: a title size of 24 gives 20, 36 gives 32, and 64
                // still gives 32.
                s.uiMenuDlgSize = DialogTitleSize (s.uiMenuSize);
            }),
    });
}

Form_Settings_02UserInterfaceMenu::~Form_Settings_02UserInterfaceMenu() = default;

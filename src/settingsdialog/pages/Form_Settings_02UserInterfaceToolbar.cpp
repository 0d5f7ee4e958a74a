/*
 * Builds the toolbar settings page from one table of rows and enters it in the page list under
 * "0202". The rows hold the colours, one size per window edge, and the choices for button texts
 * and hints; each of these names the settings field it edits, and the page adds no behaviour of
 * its own.
 */
#include "settingsdialog/pages/Form_Settings_02UserInterfaceToolbar.h"

#include "settingsdialog/SettingsColourScheme.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/AppearanceRows.h"

namespace
{
const SettingsPageListStore<Form_Settings_02UserInterfaceToolbar> registration ("0202", "Set/User Interface:Toolbars");
}

Form_Settings_02UserInterfaceToolbar::Form_Settings_02UserInterfaceToolbar (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/User Interface:Toolbars")
{
    using Row = SettingsRow;
    namespace A = AppearanceRows;
    // Shared by the button and the hint choice below, so both fields store 0 for hide and 1 for
    // show.
    const std::vector<Row::Choice> hideShow { { "Set/User Interface:Toolbars/Hide", 0 },
                                              { "Set/User Interface:Toolbars/Show", 1 } };
    // The four sizes are separate fields with the same limits and default, so changing one bar
    // leaves the others alone; a new limit has to be entered in each of the four rows.
    AddRows ({
        Row::Heading ("Set/User Interface:Toolbars/Colors"),
        A::FindMatch ("Set/User Interface:Toolbars/Find Match", SettingsColourScheme::MatchToolbar),
        A::WithAlpha ("Set/User Interface:Toolbars/Background", "uiToolbarColorBack"),
        A::Opaque ("Set/User Interface:Toolbars/Button", "uiToolbarColorBtn"),
        A::Opaque ("Set/User Interface:Toolbars/Button Active", "uiToolbarColorBtnActive"),
        A::Opaque ("Set/User Interface:Toolbars/Button Alert", "uiToolbarColorBtnAlert"),
        Row::Separator(),
        Row::Heading ("Set/User Interface:Toolbars/Properties"),
        A::Size ("Set/User Interface:Toolbars/Size Top", "uiToolbarSizeTop", 16, 250, 42, 42),
        A::Size ("Set/User Interface:Toolbars/Size Left", "uiToolbarSizeLeft", 16, 250, 42, 42),
        A::Size ("Set/User Interface:Toolbars/Size Right", "uiToolbarSizeRight", 16, 250, 42, 42),
        A::Size ("Set/User Interface:Toolbars/Size Bottom", "uiToolbarSizeBottom", 16, 250, 42, 42),
        Row::Choices ("Set/User Interface:Toolbars/Buttons", "uiToolbarButtons", hideShow),
        Row::Choices ("Set/User Interface:Toolbars/Hints", "uiToolbarHints", hideShow),
    });
}

Form_Settings_02UserInterfaceToolbar::~Form_Settings_02UserInterfaceToolbar() = default;

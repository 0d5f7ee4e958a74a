/*
 * Builds the settings page for the state panels, the indicator lamps and the status row, entered
 * in the page list under "0205". One table passed to the base class describes the page, and each
 * row that edits something names its own settings field, so no code here loads or stores a value.
 */
#include "settingsdialog/pages/Form_Settings_02UserInterfaceState.h"

#include "settingsdialog/SettingsColourScheme.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/AppearanceRows.h"

namespace
{
const SettingsPageListStore<Form_Settings_02UserInterfaceState> registration ("0205", "Set/User Interface:State");
}

Form_Settings_02UserInterfaceState::Form_Settings_02UserInterfaceState (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/User Interface:State")
{
    using Row = SettingsRow;
    namespace A = AppearanceRows;
    // One list for the G-code and the IO panel, so 0 means hidden and 1 shown in both fields.
    const std::vector<Row::Choice> hideShow { { "Set/User Interface:State/Hide", 0 }, { "Set/User Interface:State/Show", 1 } };
    // The lamp colours are kept under uiLED keys rather than the uiState keys of the panel
    // colours, so look for both prefixes when tracing them. The status LED text is limited to 259
    // characters.
    AddRows ({
        Row::Heading ("Set/User Interface:State/Colors"),
        A::FindMatch ("Set/User Interface:State/Find Match", SettingsColourScheme::MatchState),
        A::WithAlpha ("Set/User Interface:State/Background", "uiStateColorBack"),
        A::Opaque ("Set/User Interface:State/Value", "uiStateColorValue"),
        A::Opaque ("Set/User Interface:State/Label", "uiStateColorLabel"),
        Row::Separator(),
        Row::Heading ("Set/User Interface:State/GCode"),
        Row::Choices ("", "uiStateGCode", hideShow),
        Row::Separator(),
        Row::Heading ("Set/User Interface:State/IO"),
        Row::Choices ("", "uiStateIO", hideShow),
        A::Size ("Set/User Interface:State/LED Size", "uiStateIOLedSize", 20, 60, 1, 20),
        A::Plain ("Set/User Interface:State/LED Red", "uiLEDColorRed"),
        A::Plain ("Set/User Interface:State/LED Green", "uiLEDColorGreen"),
        A::Plain ("Set/User Interface:State/LED Dark Green", "uiLEDColorDarkGreen"),
        A::Plain ("Set/User Interface:State/LED Orange", "uiLEDColorOrange"),
        A::Plain ("Set/User Interface:State/LED Blue", "uiLEDColorBlue"),
        Row::Separator(),
        A::Size ("Set/User Interface:State/Status Size", "uiStatusSize", 20, 60, 1, 20),
        Row::Text ("Set/User Interface:State/Status LEDs", "uiStateStatusLEDs").MaxLength (259),
    });
}

Form_Settings_02UserInterfaceState::~Form_Settings_02UserInterfaceState() = default;

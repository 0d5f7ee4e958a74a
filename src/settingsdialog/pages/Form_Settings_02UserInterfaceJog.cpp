/*
 * Builds the jog panel's settings page as one table of rows and enters it in the settings page
 * list under "0206". The constructor gives the base class its title and rows; each colour, choice
 * and size row names the settings field it edits, so the page has no load or store code of its
 * own.
 */
#include "settingsdialog/pages/Form_Settings_02UserInterfaceJog.h"

#include "settingsdialog/SettingsColourScheme.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/AppearanceRows.h"

namespace
{
// Constructed during static initialisation; nothing else in this code refers to it by name.
const SettingsPageListStore<Form_Settings_02UserInterfaceJog> registration ("0206", "Set/User Interface:Jog");
}

Form_Settings_02UserInterfaceJog::Form_Settings_02UserInterfaceJog (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/User Interface:Jog")
{
    using Row = SettingsRow;
    namespace A = AppearanceRows;
    // The number beside each choice is what uiJogPanel holds: 0 hides, 1 shows, 2 is fixed. Both
    // cross boxes sit in one row but name separate fields.
    AddRows ({
        Row::Heading ("Set/User Interface:Jog/Colors"),
        A::FindMatch ("Set/User Interface:Jog/Find Match", SettingsColourScheme::MatchJog),
        A::WithAlpha ("Set/User Interface:Jog/Background", "uiJogColorBack"),
        A::Opaque ("Set/User Interface:Jog/Value", "uiJogColorValue"),
        A::Opaque ("Set/User Interface:Jog/Button", "uiJogColorBtn"),
        A::Opaque ("Set/User Interface:Jog/Arrows", "uiJogColorArrows"),
        Row::Separator(),
        Row::Heading ("Set/User Interface:Jog/Properties"),
        Row::Choices ("", "uiJogPanel",
                      { { "Set/User Interface:Jog/Hide", 0 }, { "Set/User Interface:Jog/Show", 1 },
                        { "Set/User Interface:Jog/Fixed", 2 } }),
        A::Size ("Set/User Interface:Jog/Size", "uiJogSize", 36, 100, 100, 42),
        Row::CheckBoxes ("", { { "Set/User Interface:Jog/XY Cross", "uiJogCrossXY", -1, 0 },
                               { "Set/User Interface:Jog/UV Cross", "uiJogCrossUV", -1, 0 } })
            .TickedWhen (Row::Ticked::one).Id ("cross"),
    });
}

Form_Settings_02UserInterfaceJog::~Form_Settings_02UserInterfaceJog() = default;

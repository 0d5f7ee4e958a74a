/*
 * Declares the page's rows and ties one calculation to them, which derives the other colours from
 * the G-code background. The Find Match button and the Background picker both lead through
 * matchColors to MatchColors. That writes the new palette into the settings copy and then reloads
 * the rows, so syntax colours picked by hand before are replaced.
 */
#include "settingsdialog/pages/Form_Settings_UserInterfaceGCode.h"

#include "settingsdialog/SettingsColourScheme.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/AppearanceRows.h"

namespace
{
const SettingsPageListStore<Form_Settings_UserInterfaceGCode> registration ("0208", "Set/User Interface:GCode");

/** The MDI focus colour: the background's contrasting colour by this amount. */
constexpr float focusAmount = 0.25f;

// Row callbacks receive the page as its base class. The cast is unchecked and holds because this
// callback is attached nowhere but in the constructor of this page.
void matchColors (Form_SettingsBase& page, const SettingsRow&)
{
    static_cast<Form_Settings_UserInterfaceGCode&> (page).MatchColors();
}
}

Form_Settings_UserInterfaceGCode::Form_Settings_UserInterfaceGCode (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/User Interface:GCode")
{
    using Row = SettingsRow;
    namespace A = AppearanceRows;
    // The callback hangs on the Background row alone. A single syntax colour or the MDI background
    // can therefore be changed afterwards without the rest being recomputed.
    AddRows ({
        Row::Heading ("Set/User Interface:GCode/Colors"),
        Row::Button ("Set/User Interface:GCode/Find Match", [] (Form_SettingsBase& page, const Row& row) {
            // The background has to be replaced before the match, since the palette is worked out
            // from it; the other way round would give colours for the old background.
            page.GetSettings()->uiGCodeColorBack = page.GetSettings()->uiColorMain;
            matchColors (page, row);
        }),
        A::WithAlpha ("Set/User Interface:GCode/Background", "uiGCodeColorBack").After (matchColors),
        A::Plain ("Set/User Interface:GCode/Line No", "uiGCodeColorLineNo"),
        A::Plain ("Set/User Interface:GCode/G Word", "uiGCodeColorGWord"),
        A::Plain ("Set/User Interface:GCode/M Word", "uiGCodeColorMWord"),
        A::Plain ("Set/User Interface:GCode/Axis Word", "uiGCodeColorAxisWord"),
        A::Plain ("Set/User Interface:GCode/IJKR Word", "uiGCodeColorIJKRWord"),
        A::Plain ("Set/User Interface:GCode/N Word", "uiGCodeColorNWord"),
        A::Plain ("Set/User Interface:GCode/O Word", "uiGCodeColorOWord"),
        A::Plain ("Set/User Interface:GCode/S Word", "uiGCodeColorSWord"),
        A::Plain ("Set/User Interface:GCode/T Word", "uiGCodeColorTWord"),
        A::Plain ("Set/User Interface:GCode/F Word", "uiGCodeColorFWord"),
        A::Plain ("Set/User Interface:GCode/Numbers", "uiGCodeColorNumber"),
        A::Plain ("Set/User Interface:GCode/Param", "uiGCodeColorParam"),
        A::Plain ("Set/User Interface:GCode/Expression", "uiGCodeColorExpression"),
        A::Plain ("Set/User Interface:GCode/Comment", "uiGCodeColorComment"),
        A::Plain ("Set/User Interface:GCode/Script", "uiGCodeColorScript"),
        A::Plain ("Set/User Interface:GCode/Other", "uiGCodeColorOther"),
        Row::Separator(),
        Row::Heading ("Set/User Interface:GCode/Properties"),
        A::Size ("Set/User Interface:GCode/Text Size", "uiGCodeTextSize", 15, 100, 100, 18),
        Row::Separator(),
        Row::Heading ("Set/User Interface:GCode/MDI"),
        A::Size ("Set/User Interface:GCode/MDI Text Size", "uiGCodeMDITextSize", 15, 100, 25, 25),
        A::WithAlpha ("Set/User Interface:GCode/MDI Background", "uiGCodeMDIColorBack"),
        A::WithAlpha ("Set/User Interface:GCode/MDI Focus", "uiGCodeMDIColorFocus"),
        A::Plain ("Set/User Interface:GCode/MDI Text", "uiGCodeMDIColorText"),
        Row::CheckBox ("Set/User Interface:GCode/History", "uiGCodeMDIHistory", "Enable").TickedWhen (Row::Ticked::one),
        Row::Slider ("Set/User Interface:GCode/History Count", "uiGCodeMDIHistoryCnt").Range (1, 10, 1, 1, 10, 3)
            .Width (150).RoundToEven(),
    });
}

Form_Settings_UserInterfaceGCode::~Form_Settings_UserInterfaceGCode() = default;

void Form_Settings_UserInterfaceGCode::MatchColors()
{
    // The colours change in the settings copy, not in the pickers, so the rows must be loaded
    // afterwards or they would go on showing the old values.
    SettingsColourScheme::MatchGCode (*GetSettings(), focusAmount);
    LoadRows();
}

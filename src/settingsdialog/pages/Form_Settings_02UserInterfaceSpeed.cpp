/*
 * Builds the settings page for the speed and spindle override panels, entered in the page list
 * under "0204". Each override takes three sliders on one line, made by limit(): the minimum starts
 * the line, the maximum and the step join it. The rows are added in several calls because the
 * caption of each minimum slider is put together from two translated texts and set on the finished
 * widget.
 */
#include "settingsdialog/pages/Form_Settings_02UserInterfaceSpeed.h"

#include "core/AppServices.h"
#include "settingsdialog/SettingsColourScheme.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/AppearanceRows.h"

namespace
{
const SettingsPageListStore<Form_Settings_02UserInterfaceSpeed> registration ("0204", "Set/User Interface:Speed");

using Row = SettingsRow;
// Column 1 starts at 140 and column 2 at 280, which leaves 40 between sliders.
constexpr int limitWidth = 100, limitSpacing = 40;

/** An override limit in percent; the Max and Step sliders sit on the Min slider's line. */
Row limit (const char* key, int column, double minimum, double maximum, double dragSpan, double defaultValue)
{
    // The bounds and the default are given in percent while the field holds a fraction, so a
    // slider at 250 is stored as 2.5. Column 0 gets no caption here, as the caller sets one.
    auto row = Row::Slider (column == 0 ? "" : (column == 1 ? "Set/User Interface:Speed/Max" : "Set/User Interface:Speed/Step"), key)
        .Range (minimum, maximum, 0.1, 0.1, dragSpan, defaultValue).Convert (Row::Unit::percent).Units (" ")
        .Width (limitWidth).NoColon();
    // Joins the line of the row added just before, so columns 0, 1 and 2 have to be added in that
    // order with nothing in between.
    if (column > 0)
        row.OnPreviousRow().OffsetX (column * (limitWidth + limitSpacing));
    return row;
}
}

Form_Settings_02UserInterfaceSpeed::Form_Settings_02UserInterfaceSpeed (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/User Interface:Speed")
{
    namespace A = AppearanceRows;
    // Shared by the speed and the spindle panel, so both fields use 0 for hidden and 1 for shown.
    const std::vector<Row::Choice> hideShow { { "Set/User Interface:Speed/Hide", 0 }, { "Set/User Interface:Speed/Show", 1 } };
    const auto minCaption = Corvantix::Translate ("Set/User Interface:Speed/Override") + ": "
                            + Corvantix::Translate ("Set/User Interface:Speed/Min");

    AddRows ({
        Row::Heading ("Set/User Interface:Speed/Colors"),
        A::FindMatch ("Set/User Interface:Speed/Find Match", SettingsColourScheme::MatchSpeed),
        A::WithAlpha ("Set/User Interface:Speed/Background", "uiSpeedColorBack"),
        A::Opaque ("Set/User Interface:Speed/Value", "uiSpeedColorValue"),
        A::Opaque ("Set/User Interface:Speed/Button", "uiSpeedColorBtn"),
        A::Opaque ("Set/User Interface:Speed/Button Active", "uiSpeedColorBtnAct"),
        A::Opaque ("Set/User Interface:Speed/Button Alert", "uiSpeedColorBtnAlert"),
        Row::Separator(),
        Row::Heading ("Set/User Interface:Speed/Speed"),
        Row::Choices ("", "uiSpeedPanel", hideShow),
        A::Size ("Set/User Interface:Speed/Size", "uiSpeedSize", 36, 100, 100, 42),
    });
    // Ranges from 0 to 100, while the maximum beside it ranges from 100 to 1000, so the two ranges
    // meet at 100 and do not cross.
    AddRow (limit ("uiSpeedOverrideFeedMin", 0, 0, 100, 1000, 0))->SetCaption (minCaption);
    AddRows ({ limit ("uiSpeedOverrideFeedMax", 1, 100, 1000, 1000, 250), limit ("uiSpeedOverrideFeedStep", 2, 1, 100, 100, 10) });
    AddRow (limit ("uiSpeedOverrideTraverseMin", 0, 0, 100, 1000, 0))->SetCaption (minCaption);
    // Continues the traverse line begun above, so the maximum and the step have to stay first in
    // this table. The slider choice counts from 1, unlike the panel choices, which start at 0.
    AddRows ({
        limit ("uiSpeedOverrideTraverseMax", 1, 100, 1000, 1000, 100),
        limit ("uiSpeedOverrideTraverseStep", 2, 1, 100, 100, 10),
        Row::Choices ("Set/User Interface:Speed/Slider", "uiSpeedOverrideSlider",
                      { { "Set/User Interface:Speed/Feed", 1 }, { "Set/User Interface:Speed/Traverse", 2 },
                        { "Set/User Interface:Speed/Both", 3 } }).NoColon(),
        Row::Separator(),
        Row::Heading ("Set/User Interface:Speed/Spindle"),
        Row::Choices ("", "uiSpindlePanel", hideShow),
        A::Size ("Set/User Interface:Speed/Size", "uiSpindleSize", 36, 100, 100, 42).Id ("uiSpindleSize"),
    });
    // The spindle maximum that follows defaults to 1000 percent, a stored 10, against 250 for feed
    // and 100 for traverse.
    AddRow (limit ("uiSpindleOverrideMin", 0, 0, 100, 1000, 0))->SetCaption (minCaption);
    AddRows ({
        limit ("uiSpindleOverrideMax", 1, 100, 1000, 1000, 1000),
        limit ("uiSpindleOverrideStep", 2, 1, 100, 100, 10),
        Row::Choices ("Set/User Interface:Speed/Spindle RPM", "uiSpindleRPM",
                      { { "Set/User Interface:Speed/As Set", 0 }, { "Set/User Interface:Speed/From Index", 1 },
                        { "Set/User Interface:Speed/From Encoder", 2 } }),
    });
}

Form_Settings_02UserInterfaceSpeed::~Form_Settings_02UserInterfaceSpeed() = default;

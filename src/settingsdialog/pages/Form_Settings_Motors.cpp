/*
 * Builds the motor output page: pulse width and enable pin first, then one line per output. Each
 * of those lines consists of three rows, an axis list and two boxes, all using the output number
 * as index into their fields. The boxes place themselves on the line of the row before them, so
 * the list has to be added first.
 */
#include "settingsdialog/pages/Form_Settings_Motors.h"

#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/MachineRows.h"

namespace
{
const SettingsPageListStore<Form_Settings_Motors> registration ("10", "Set/Motors");

using Row = SettingsRow;
constexpr int toggleWidth = 90;
}

Form_Settings_Motors::Form_Settings_Motors (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Motors")
{
    AddRows ({
        Row::Slider ("Set/Motors/Step Width", "motorStepWidth").Range (1, 250, 1, 1, 100, 12)
            .Units ("\xc2\xb5s").Width (150).RoundToEven(),
        Row::CheckBoxes ("Set/Motors/Enable Pin", { { "Set/Motors/Enable", "motorEnable", -1, toggleWidth },
                                                    { "Set/Motors/Invert", "motorEnableInvert", -1, toggleWidth },
                                                    { "Set/Motors/On EStop", "motorEnableEStop", -1, toggleWidth },
                                                    { "Set/Motors/Dynamic", "motorEnableDynamic", -1, toggleWidth } })
            .Id ("enablePin"),
        Row::Separator(),
        Row::Heading ("Set/Motors/Motor"),
    });
    // Outputs count from 0 in the settings and from 1 in the captions: index 0 is shown as 1. On
    // each line the list is 100 wide, and the boxes, 90 wide, start at 150 and 250, so the first
    // ends at 240 and nothing overlaps.
    for (int output = 0; output < MachineRows::axisCount; ++output)
    {
        AddRow (MachineRows::AxisList ("", "motorOutputOrder", output).Width (100))
            ->SetCaption (MachineRows::Caption ("Set/Motors/Axis Output", juce::String (output + 1)));
        AddRows ({
            Row::CheckBox ("", "motorOutputReverse", "Set/Motors/Reverse", output).ToggleWidth (110).Width (90)
                .TickedWhen (Row::Ticked::one).OnPreviousRow().OffsetX (150),
            Row::CheckBox ("", "motorOutputInvert", "Set/Motors/Invert", output).ToggleWidth (110).Width (90)
                .TickedWhen (Row::Ticked::one).OnPreviousRow().OffsetX (250),
        });
    }
}

Form_Settings_Motors::~Form_Settings_Motors() = default;

/*
 * Builds a backlash slider for each motor axis and, below them, the choice groups for compensation
 * and simulation. A change on a slider runs its row's After hook, which hands the axis to
 * backlashChanged; that lets MachineRows adjust the record, shows the result on the slider and
 * decides whether the compensation group can be used. The constructor applies the same decision
 * when the page is built. Reports from the two groups pass through ToggleChanged, which clears the
 * simulator's take-up after the base class has handled them.
 */
#include "settingsdialog/pages/Form_Settings_MotorsBacklash.h"

#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/MachineRows.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"

namespace
{
const SettingsPageListStore<Form_Settings_MotorsBacklash> registration ("104", "Set/Motors:Backlash");

using Row = SettingsRow;
using Unit = SettingsRow::Unit;
}

Form_Settings_MotorsBacklash::Form_Settings_MotorsBacklash (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Motors:Backlash")
{
    AddRow (Row::Heading ("Set/Motors:Backlash/Backlash").Width (190).Id ("heading"));
    for (int axis = 0; axis < MachineRows::axisCount; ++axis)
        AddRow (Row::Slider ("", "motorBacklash", axis).Range (0, 10, 0.00001, 0.01, 5, 0).Convert (Unit::axisLength)
                    .Width (150)
                    .After ([] (Form_SettingsBase& page, const Row& row) {
                        static_cast<Form_Settings_MotorsBacklash&> (page).backlashChanged (row.index);
                    }))
            ->SetCaption (MachineRows::MotorCaption (axis));
    AddRow (Row::Separator());

    auto& s = *GetSettings();
    // The type is cleared before its row is added, so the group is built on a record that already
    // says Disable.
    const bool any = MachineRows::AnyBacklash (s);
    if (! any)
        s.motorBacklashType = 0;
    AddRows ({
        Row::Choices ("Set/Motors:Backlash/Backlash", "motorBacklashType",
                      { { "Disable", 0 }, { "Set/Motors:Backlash/External", 1 }, { "Set/Motors:Backlash/Internal", 2 } })
            .ToggleWidth (90),
        Row::Choices ("Set/Motors:Backlash/Simulation", "simBacklashEnabled", { { "Disable", 0 }, { "Enable", 1 } })
            .ToggleWidth (90),
    });
    if (auto* group = Find<MyRadioButton> ("motorBacklashType"))
        group->setEnabled (any);
}

Form_Settings_MotorsBacklash::~Form_Settings_MotorsBacklash() = default;

void Form_Settings_MotorsBacklash::backlashChanged (int axis)
{
    auto& s = *GetSettings();
    // On true the record's value goes back to the slider, through ToDisplay because an axis length
    // may be shown in another unit than it is stored in.
    if (MachineRows::UpdateBacklash (s, axis))
        if (auto* slider = Find<MySlider> ("motorBacklash" + juce::String (axis)))
            if (const auto* row = FindRow (slider))
                slider->SetValue (ToDisplay (*row, s.motorBacklash[axis]));

    auto* group = Find<MyRadioButton> ("motorBacklashType");
    const bool any = MachineRows::AnyBacklash (s);
    // The record is cleared outside the null test, so the type becomes 0 even if the group is not
    // found.
    if (! any)
    {
        s.motorBacklashType = 0;
        if (group != nullptr)
            group->SetToggleState (0, true);
    }
    if (group != nullptr)
        group->setEnabled (any);
}

void Form_Settings_MotorsBacklash::ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count)
{
    Form_SettingsBase::ToggleChanged (sender, index, state, count);
    if (sender != FindWidget ("motorBacklashType") && sender != FindWidget ("simBacklashEnabled"))
        return;
    // The simulator starts again with no play taken up.
    for (auto& takeUp : GetSettings()->simBacklash)
        takeUp = 0.0;
}

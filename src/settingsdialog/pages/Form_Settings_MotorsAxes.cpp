/*
 * Builds four pages with one line per axis: steps per unit, speed, acceleration with deceleration,
 * and limits. Each page adds its headings and then loops over the axes, using the axis number as
 * the index into the settings arrays. Two-column pages put the second slider on the line of the
 * first. The limit rows come from a static helper that takes the field names as arguments, so the
 * motion range page can use the same layout for its own fields.
 */
#include "settingsdialog/pages/Form_Settings_MotorsAxes.h"

#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/MachineRows.h"
#include "widgets/MyLabel.h"

namespace
{
const SettingsPageListStore<Form_Settings_MotorsSPU> spuRegistration ("101", "Set/Motors:StepsPerUnit");
const SettingsPageListStore<Form_Settings_MotorsSpeed> speedRegistration ("102", "Set/Motors:Speed");
const SettingsPageListStore<Form_Settings_MotorsAcceleration> accelerationRegistration ("103", "Set/Motors:Acceleration");
const SettingsPageListStore<Form_Settings_MotorsLimit> limitRegistration ("105", "Set/Motors:Limits");

using Row = SettingsRow;
using Unit = SettingsRow::Unit;
constexpr int sliderWidth = 150, secondColumn = 200;
// The limit rows: each enable box just after its column's units text, and no
// units label of its own.
constexpr int lowerBox = 170, upperBox = 370;

/** A heading of a column, with an untranslated suffix. */
void addHeading (Form_SettingsBase& page, const char* key, const char* id, const char* suffix, bool second)
{
    // The id must differ between two headings of one page, since it is what names the widget.
    auto row = Row::Heading (key).Width (190).Id (id);
    // The setters change the row in place, so their result can be ignored here.
    if (second)
        row.OnPreviousRow().OffsetX (secondColumn);
    auto* label = static_cast<MyLabel*> (page.AddRow (std::move (row)));
    // The label's text is replaced because the suffix is not part of the translated key; the cast
    // relies on a heading row producing a MyLabel.
    label->SetText (Corvantix::Translate (key) + suffix);
    label->setJustificationType (juce::Justification::centredLeft);
}
}

//==============================================================================
Form_Settings_MotorsSPU::Form_Settings_MotorsSPU (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Motors:StepsPerUnit")
{
    addHeading (*this, "Set/Motors:StepsPerUnit/StepsPerUnit", "heading", "", false);
    // The lower bound of 0.00001 keeps the steps per unit above zero. After a change, the hook
    // updates the backlash data of that row's axis alone, as the row carries its axis in index.
    for (int axis = 0; axis < MachineRows::axisCount; ++axis)
        AddRow (Row::Slider ("", "motorStepsPerUnit", axis).Range (0.00001, 20000000, 0.00001, 1, 1000, 100)
                    .Convert (Unit::axisPerLength).AtLeast (0.00001).Width (sliderWidth)
                    .After ([] (Form_SettingsBase& page, const Row& row) {
                        MachineRows::UpdateBacklash (*page.GetSettings(), row.index);
                    }))
            ->SetCaption (MachineRows::MotorCaption (axis));
}

Form_Settings_MotorsSPU::~Form_Settings_MotorsSPU() = default;

//==============================================================================
Form_Settings_MotorsSpeed::Form_Settings_MotorsSpeed (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Motors:Speed")
{
    addHeading (*this, "Set/Motors:Speed/Max Speed", "heading", "", false);
    // Zero is allowed here, unlike for steps per unit, so this row sets no AtLeast bound.
    for (int axis = 0; axis < MachineRows::axisCount; ++axis)
        AddRow (Row::Slider ("", "motorMaxSpeed", axis).Range (0, 1000000, 0.01, 1, 1000, 40)
                    .Convert (Unit::axisSpeed).Width (sliderWidth))
            ->SetCaption (MachineRows::MotorCaption (axis));
}

Form_Settings_MotorsSpeed::~Form_Settings_MotorsSpeed() = default;

//==============================================================================
Form_Settings_MotorsAcceleration::Form_Settings_MotorsAcceleration (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/Motors:Acceleration")
{
    addHeading (*this, "Set/Motors:Acceleration/Max Acceleration", "accelerationHeading", "", false);
    // The last argument puts this heading on the line of the one above, shifted by the same 200 as
    // the deceleration sliders, so it stands over its column.
    addHeading (*this, "Set/Motors:Acceleration/Max Deceleration", "decelerationHeading", "", true);
    for (int axis = 0; axis < MachineRows::axisCount; ++axis)
    {
        AddRow (Row::Slider ("", "motorMaxAcceleration", axis).Range (0, 100000000, 0.01, 1, 1000, 25)
                    .Convert (Unit::axisAcceleration).Width (sliderWidth))
            ->SetCaption (MachineRows::MotorCaption (axis));
        // Must directly follow the acceleration row of the same axis, whose line it joins. It has
        // no caption, because the first slider's caption serves for both.
        AddRow (Row::Slider ("", "motorMaxDeceleration", axis).Range (0, 100000000, 0.01, 1, 1000, 25)
                    .Convert (Unit::axisAcceleration).Width (sliderWidth).OnPreviousRow().OffsetX (secondColumn));
    }
}

Form_Settings_MotorsAcceleration::~Form_Settings_MotorsAcceleration() = default;

//==============================================================================
void Form_Settings_MotorsLimit::AddLimitRows (Form_SettingsBase& page, const char* headingKey, const char* captionKey,
                                              const char* neg, const char* pos, const char* negEn, const char* posEn)
{
    // One key serves both headings, and only the suffix tells the lower limit from the upper.
    addHeading (page, headingKey, "lowerHeading", " -", false);
    addHeading (page, headingKey, "upperHeading", " +", true);
    // Limits may be negative as well as positive, and the axis units let each axis convert in its
    // own way.
    const auto limit = [] (const char* key, int axis) {
        return Row::Slider ("", key, axis).Range (-1000000, 1000000, 0.0001, 1, 1000, 0)
            .Convert (Unit::axisLength).Width (sliderWidth);
    };
    // The box has neither caption nor text; its place beside a slider is all that shows which
    // limit it switches.
    const auto box = [] (const char* key, int axis, int x) {
        return Row::CheckBox ("", key, "", axis).ToggleWidth (25).Width (25).OnPreviousRow().OffsetX (x);
    };
    // Four rows make up one line: lower slider, upper slider and their two boxes. The lower slider
    // comes first since it starts the line and carries the caption, and the other three join it.
    // Across the line, the sliders cover 0 to 150 and 200 to 350, and the boxes 170 to 195 and 370
    // to 395, so each box follows its own slider.
    for (int axis = 0; axis < MachineRows::axisCount; ++axis)
    {
        page.AddRow (limit (neg, axis))->SetCaption (MachineRows::Caption (captionKey, MachineRows::AxisLetter (axis)));
        page.AddRows ({
            std::move (limit (pos, axis).OnPreviousRow().OffsetX (secondColumn)),
            box (negEn, axis, lowerBox),
            box (posEn, axis, upperBox),
        });
    }
}

Form_Settings_MotorsLimit::Form_Settings_MotorsLimit (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Motors:Limits")
{
    // The field names are passed in the order lower, upper, lower switch, upper switch. All are
    // plain strings, so the compiler would not notice two of them swapped.
    AddLimitRows (*this, "Set/Motors:Limits/Limit", "Set/Motors/Motor", "motorLimitNeg", "motorLimitPos",
                  "motorLimitNegEn", "motorLimitPosEn");
}

Form_Settings_MotorsLimit::~Form_Settings_MotorsLimit() = default;

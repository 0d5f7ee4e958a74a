/*
 * Builds the page for the work height and tool length measuring commands as a table of rows, each
 * tied to a settings field by its key. File-local helpers give the repeated speed and length
 * sliders one range and unit; the constructor passes their rows to AddRows and then adds what the
 * table leaves open, the two heading texts and the right-click entries. An entry chosen on a
 * sensor slider reaches sensorEntry, which changes the settings, and the row's After step reloads
 * the rows so that the sliders show the new value.
 */
#include "settingsdialog/pages/Form_Settings_ProgramOptionsOffsets.h"

#include "commands/CommandsCls.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/ProgramOptionsRows.h"
#include "widgets/MyLabel.h"
#include "widgets/MySlider.h"

namespace
{
const SettingsPageListStore<Form_Settings_ProgramOptionsOffsets> registration ("505", "Set/Program Options:Offsets");

using Page = Form_Settings_ProgramOptionsOffsets;
using Row = SettingsRow;
using Unit = SettingsRow::Unit;
constexpr int width = 150;
// These numbers follow the order of the AddMenuItem calls at the end of the constructor, so both
// places have to change together.
constexpr int entrySetFromPosition = 1, entrySetFromToolOffset = 2;

Row speed (const char* caption, const char* key)
{
    return Row::Slider (caption, key).Range (0.001, 1000000, 0.01, 1, 2500, 100).Convert (Unit::feed).AtLeast (0.0001).Width (width);
}

Row lowSpeed (const char* key)
{
    // Sits beside the slider of the row before, 250 to the right (150 + 100), so it has to come
    // directly after its speed row in the table. Unlike the speed, it accepts 0, which is also its
    // default.
    return Row::Slider ("Set/Program Options:Offsets/Low", key).Range (0, 1000000, 0.01, 1, 2500, 0).Convert (Unit::feed)
        .Width (width).OnPreviousRow().OffsetX (width + 100);
}

Row length (const char* caption, const char* key, double minimum, double defaultValue)
{
    return Row::Slider (caption, key).Range (minimum, 1000000, 0.0001, 1, 1000, defaultValue).Convert (Unit::length).Width (width);
}

void sensorEntry (Form_SettingsBase& page, const Row& row, SettingsStruct& s, int entry)
{
    const int axis = row.index;
    if (entry == entrySetFromPosition)
    {
        // The sensor position is written only when MachinePosition succeeds; otherwise the old
        // value stays.
        double position = 0.0;
        if (ProgramOptionsRows::MachinePosition (page, axis, position))
            s.tooloffSensorPos[axis] = position;
    }
    else if (entry == entrySetFromToolOffset && axis == 2)
    {
        // The offset is added, not stored in place of the old value: a sensor Z of -50 with a tool
        // offset of 12.5 becomes -37.5, and choosing the entry again gives -25.
        double z = 0.0;
        if (page.GetOwner()->GetHost().GetToolOffsetZ (z))
            s.tooloffSensorPos[2] += z;
    }
}

juce::String commandPath (Form_Settings* owner, int command)
{
    // Without an owner or a command table the path is empty, and so is the heading.
    auto* commands = owner != nullptr ? owner->GetHost().GetCommands() : nullptr;
    return commands != nullptr ? commands->GetCommandDisplayNamePath (command, "/") : juce::String();
}
}

Form_Settings_ProgramOptionsOffsets::Form_Settings_ProgramOptionsOffsets (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/Program Options:Offsets")
{
    namespace P = ProgramOptionsRows;
    auto safeHeight = length ("Set/Program Options:Offsets/Safe Height", "tooloffSafeHeight", -1000000, 0);
    AddRows ({
        Row::Heading ("").Id ("workHeading"),
        speed ("Set/Program Options:Offsets/Speed Z", "workoffSpeed"),
        lowSpeed ("workoffSpeedLow"),
        length ("Set/Program Options:Offsets/Size Z", "workoffSize", -1000000, 1.6),
        length ("Set/Program Options:Offsets/Return Distance", "workoffSwDist", 0, 1),
        Row::CheckBox ("Set/Program Options:Offsets/Use Probe", "workoffUseProbe", "Enable"),
        Row::Separator(),
        Row::Heading ("").Id ("toolHeading"),
        speed ("Set/Program Options:Offsets/Speed", "tooloffSpeed"),
        lowSpeed ("tooloffSpeedLow"),
        std::move (P::CopyLimitEntry (safeHeight)),
        P::CopyLimitButton ("Set/Program Options:Offsets/Copy Motor Limits", "tooloffSafeHeight", width + 50),
        length ("Set/Program Options:Offsets/Rapid Height", "tooloffRapidHeight", -1000000, 0),
        Row::Slider3 ("Set/Program Options:Offsets/Sensor Position", "tooloffSensorPos", 0)
            .Range (-1000000, 1000000, 0.0001, 1, 1000, 0).Convert (Unit::length)
            .CustomStoreInt (sensorEntry).After ([] (Form_SettingsBase& page, const Row&) { page.LoadRows(); }),
        length ("Set/Program Options:Offsets/Return Distance", "tooloffSwDist", 0, 1).Id ("tooloffSwDist"),
    });
    // The mode is read once, while the page is built, and decides which command's name heads the
    // first section.
    const bool coordinateSystem = GetSettings()->uiPositionWorkBtnMode == 2;
    // The Ids here must be the ones given in the table, because the result of Find is used
    // directly.
    Find<MyLabel> ("workHeading")->SetText (commandPath (owner, coordinateSystem ? commandCoordinateHeight : commandWorkHeight));
    Find<MyLabel> ("toolHeading")->SetText (commandPath (owner, commandToolLength));

    Find<MySlider> ("tooloffSafeHeight")->AddMenuItem (Corvantix::Translate ("Set/Program Options:Offsets/Copy Motor Limits"));
    const auto fromPosition = Corvantix::Translate ("Set/Program Options:Offsets/Set From Position");
    for (int axis = 0; axis < 3; ++axis)
        Find<MySlider> ("tooloffSensorPos" + juce::String (axis))->AddMenuItem (fromPosition);
    // Added after the shared entry, which makes it the second one; X and Y do not get it, matching
    // the axis test in sensorEntry.
    Find<MySlider> ("tooloffSensorPos2")->AddMenuItem (Corvantix::Translate ("Set/Program Options:Offsets/Set From ToolOffset"));
}

Form_Settings_ProgramOptionsOffsets::~Form_Settings_ProgramOptionsOffsets() = default;

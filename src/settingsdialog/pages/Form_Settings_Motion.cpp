/*
 * Builds two pages of the Motion group, one for the overall motion limits and one for buffers and
 * timing. Both are plain tables of rows, and two small helpers supply the row forms that repeat: a
 * switch for an axis group and a slider for whole numbers.
 */
#include "settingsdialog/pages/Form_Settings_Motion.h"

#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/MachineRows.h"

namespace
{
// Each page has its own registration object, and constructing these objects is what enters the
// pages in the list; nothing else in the code refers to them.
const SettingsPageListStore<Form_Settings_Motion> motionRegistration ("20", "Set/Motion");
const SettingsPageListStore<Form_Settings_MotionAdvanced> advancedRegistration ("204", "Set/Motion:Advanced");

using Row = SettingsRow;
using Unit = SettingsRow::Unit;
constexpr int width = 150;

// The index picks the element of motionCoordSys that the box edits: 0 for XYZ, 1 for ABC and 2 for
// UVW.
Row group (const char* captionKey, int index)
{
    return Row::CheckBox (captionKey, "motionCoordSys", "Set/Motion/Enable", index).ToggleWidth (120);
}

// Fixes the interval at 1 and leaves the other slider figures to the caller. The row is returned
// by value, so a caller can still chain settings such as Disabled or OnPreviousRow before adding
// it.
Row whole (const char* captionKey, const char* key, double minimum, double maximum, double step, double dragSpan,
           double defaultValue)
{
    return Row::Slider (captionKey, key).Range (minimum, maximum, 1, step, dragSpan, defaultValue).Width (width);
}
}

Form_Settings_Motion::Form_Settings_Motion (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Motion")
{
    AddRows ({
        Row::Slider ("Set/Motion/Maximum Speed", "motionMaxSpeed").Range (0, 1000000, 0.01, 1, 10000, 40)
            .Convert (Unit::speed).Width (width),
        Row::Slider ("Set/Motion/Max Acceleration", "motionMaxAcceleration").Range (0, 100000000, 0.01, 1, 10000, 25)
            .Convert (Unit::acceleration).Width (width),
        Row::Slider ("Set/Motion/Max Deceleration", "motionMaxDeceleration").Range (0, 100000000, 0.01, 1, 10000, 25)
            .Convert (Unit::acceleration).Width (width),
        Row::Separator(),
        group ("Set/Motion/Motion XYZ", 0),
        group ("Set/Motion/Motion ABC", 1),
        group ("Set/Motion/Motion UVW", 2),
    });
}

Form_Settings_Motion::~Form_Settings_Motion() = default;

// Rows are added in display order, and this matters for deviceBufferSync: it shares the line of
// the row before it, so it must directly follow deviceBuffer. Its offset of 150 + 30 = 180 leaves
// a gap of 30 after a slider 150 wide. The two disabled rows show their values but take no input.
Form_Settings_MotionAdvanced::Form_Settings_MotionAdvanced (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Motion:Advanced")
{
    // A whole number is stored cut toward zero; the interval 1 keeps it whole.
    AddRows ({
        Row::Slider ("Set/Motion:Advanced/Cycle Time", "cycleTime").Range (0.001, 0.5, 0.001, 0.001, 0.5, 0.001)
            .Units ("sec").AtLeast (0.001).Width (width).Disabled(),
        whole ("Set/Motion:Advanced/Motion Engine Buffer", "motionEngineBuffer", 32, 1048576, 256, 32768, 32768).Disabled(),
        whole ("Set/Motion:Advanced/Device Buffer", "deviceBuffer", 4, 128, 1, 128, 128),
        whole ("", "deviceBufferSync", 4, 128, 1, 128, 32).OnPreviousRow().OffsetX (width + 30),
        whole ("Set/Motion:Advanced/Device Max Packet", "deviceMaxPacket", 1, 20, 1, 20, 5),
        Row::Separator(),
        whole ("Set/Motion:Advanced/Read Ahead", "readAhead", 2, 10000, 10, 1000, 500),
        Row::Slider ("Set/Motion:Advanced/Curve Tolerance", "curveTolerance").Range (0.0001, 100, 0.0001, 0.1, 2, 0.05)
            .Convert (Unit::length).AtLeast (0.0001).Width (width),
    });
}

Form_Settings_MotionAdvanced::~Form_Settings_MotionAdvanced() = default;

/*
 * Describes the probe page as one table: each row names a settings field by its key and gives its
 * range, default and unit, and AddRows makes the widgets from it. The page handles no value
 * changes itself. The safe height is the one setting with extra parts, a copy button and a
 * right-click entry, which are both tied to the key probeSafeHeight.
 */
#include "settingsdialog/pages/Form_Settings_ProgramOptionsProbe.h"

#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/ProgramOptionsRows.h"
#include "widgets/MySlider.h"

namespace
{
// The Events page registers under the same key first (its source file sorts first); this page follows it.
const SettingsPageListStore<Form_Settings_ProgramOptionsProbe> registration ("503", "Set/Program Options:Probe & Measure");

using Row = SettingsRow;
using Unit = SettingsRow::Unit;
// besideOffset comes to 250, the slider width plus 100, and places the second slider of a shared
// row: Low, Off X and Off Y.
constexpr int width = 150, besideOffset = width + 100;

// The interval is a parameter because the probe sizes step by 0.00001 and the other lengths by
// 0.0001. The minimum decides whether negative lengths are accepted: 0 rules them out, -1000000
// lets them in.
Row length (const char* caption, const char* key, double minimum, double interval, double defaultValue)
{
    return Row::Slider (caption, key).Range (minimum, 1000000, interval, 1, 1000, defaultValue).Convert (Unit::length).Width (width);
}
}

Form_Settings_ProgramOptionsProbe::Form_Settings_ProgramOptionsProbe (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/Program Options:Probe & Measure")
{
    namespace P = ProgramOptionsRows;
    // Kept in a named variable so that CopyLimitEntry can work on the row before it is moved into
    // the table.
    auto safeHeight = length ("Set/Program Options:Probe & Measure/Safe Height", "probeSafeHeight", -1000000, 0.0001, 35);
    // The order of the rows is part of the layout: a row marked OnPreviousRow shares the line of
    // the row before it, so a row put between Probe Size X and Off X would draw the offset to
    // itself. The two pins are elements 0 and 1 of the same key. Probe Speed starts at 0.001,
    // while Low accepts 0, its default.
    AddRows ({
        P::Pin ("Set/Program Options:Probe & Measure/Probe 1 Pin", "probePin", 0),
        P::Pin ("Set/Program Options:Probe & Measure/Probe 2 Pin", "probePin", 1),
        Row::Separator(),
        Row::Slider ("Set/Program Options:Probe & Measure/Probe Speed", "probeSpeed").Range (0.001, 1000000, 0.01, 1, 2500, 100)
            .Convert (Unit::feed).AtLeast (0.0001).Width (width),
        Row::Slider ("Set/Program Options:Probe & Measure/Low", "probeSpeedLow").Range (0, 1000000, 0.01, 1, 2500, 0)
            .Convert (Unit::feed).Width (width).OnPreviousRow().OffsetX (besideOffset),
        Row::Separator(),
        length ("Set/Program Options:Probe & Measure/Probe Size Z", "probeSizeZ", -1000000, 0.00001, 0),
        length ("Set/Program Options:Probe & Measure/Probe Size X", "probeSizeX", 0, 0.00001, 1),
        Row::Slider ("Set/Program Options:Probe & Measure/Off X", "probeOffX").Range (-10, 10, 0.00001, 1, 1000, 0)
            .Convert (Unit::length).Width (width).OnPreviousRow().OffsetX (besideOffset),
        length ("Set/Program Options:Probe & Measure/Probe Size Y", "probeSizeY", 0, 0.00001, 1),
        Row::Slider ("Set/Program Options:Probe & Measure/Off Y", "probeOffY").Range (-10, 10, 0.00001, 1, 1000, 0)
            .Convert (Unit::length).Width (width).OnPreviousRow().OffsetX (besideOffset),
        length ("Set/Program Options:Probe & Measure/Probe Travel", "probeTravel", 0, 0.0001, 3),
        length ("Set/Program Options:Probe & Measure/Probe Length", "probeLength", 0, 0.0001, 0),
        Row::CheckBox ("Set/Program Options:Probe & Measure/Use Tool Table", "probeUseToolTable",
                       "Set/Program Options:Probe & Measure/Enable").ToggleWidth (90),
        Row::Separator(),
        std::move (P::CopyLimitEntry (safeHeight)),
        P::CopyLimitButton ("Set/Program Options:Probe & Measure/Copy Motor Limits", "probeSafeHeight", width + 50),
        length ("Set/Program Options:Probe & Measure/Return Distance", "probeSwDist", 0, 0.0001, 1),
        Row::Separator(),
        Row::CheckBox ("Set/Program Options:Probe & Measure/Probe EStop", "probeEStop",
                       "Set/Program Options:Probe & Measure/Enable").ToggleWidth (90),
    });
    // The slider is found by its settings key and exists only after AddRows, so this call has to
    // follow the table.
    Find<MySlider> ("probeSafeHeight")->AddMenuItem (Corvantix::Translate ("Set/Program Options:Probe & Measure/Copy Motor Limits"));
}

Form_Settings_ProgramOptionsProbe::~Form_Settings_ProgramOptionsProbe() = default;

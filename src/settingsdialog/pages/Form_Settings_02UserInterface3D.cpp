/*
 * Builds the page for the 3D view's colours, drawing options and axis geometry, and applies
 * geometry presets. Most rows edit a settings field directly; the background colour, the match
 * button and the preset list run code that changes many fields of the settings copy and then
 * reloads the rows. Rotation and mirroring sit in a widget of their own, whose parts are bound one
 * by one after the widget is added. Angles are shown in degrees and stored in radians. The
 * per-axis arrays hold nine entries in the order X Y Z, A B C, U V W.
 */
#include "settingsdialog/pages/Form_Settings_02UserInterface3D.h"

#include "settingsdialog/SettingsColourScheme.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/AppearanceRows.h"
#include "widgets/MyComboBox.h"

namespace
{
const SettingsPageListStore<Form_Settings_02UserInterface3D> registration ("0207", "Set/User Interface:3D");

using Page = Form_Settings_02UserInterface3D;
using Row = SettingsRow;
using Unit = SettingsRow::Unit;
constexpr int sliderWidth = 150;
constexpr double pi = 3.141592653589793;

Page& page (Form_SettingsBase& base) { return static_cast<Page&> (base); }

// The last argument decides whether the picker offers alpha. The background, grid and plain
// toolpath colours go without it, while the selected, hover, completed, position and wire colours
// have it.
Row colour (const char* caption, const char* key, bool alpha)
{
    return Row::Colour (caption, key).ColourOptions (true, alpha);
}

Row box (const char* key, const char* text, int offsetX)
{
    auto row = Row::CheckBox ("", key, text).ToggleWidth (110);
    // A positive offset puts the box on the line of the row before it, so such a box must directly
    // follow the row it belongs to. An offset of 0 would give it a line of its own.
    if (offsetX > 0)
        row.OnPreviousRow().OffsetX (offsetX);
    return row;
}

// The argument first is the index of the group's first axis in the nine-entry array: 0 for XYZ, 3
// for ABC and 6 for UVW. With 3, the letters A, B and C stand for entries 3, 4 and 5.
Row axes (const char* id, int first, std::vector<juce::String> letters)
{
    return Row::CheckBoxes ("Set/User Interface:3D/Axis", "ui3DAxisEnabled", first, std::move (letters)).ToggleWidth (55).Id (id);
}

Row origin (int first)
{
    return Row::Slider3 ("Set/User Interface:3D/Origin", "ui3DAxisOrigin", first).Range (-1000000, 1000000, 1, 10, 500, 0);
}

// Uses the same group index as axes and origin. The conversion keeps the record in radians, so 180
// on the slider is pi in the settings, the same form ApplyPreset writes.
Row orientation (int first)
{
    return Row::Slider3 ("Set/User Interface:3D/Orientation", "ui3DAxisOrientation", first)
        .Range (-360, 360, 1, 1, 180, 0).Convert (Unit::degrees);
}

// Runs after a rotation slider or mirror box is edited by hand, when the geometry may no longer be
// that of the chosen preset. Id 0 belongs to no preset, so the list shows no selection.
void clearPreset (Form_SettingsBase& base, const Row&)
{
    if (auto* presets = base.Find<MyComboBox> ("preset"))
        presets->SetSelectedId (0);
}

/** The geometry of one preset; angles in degrees. */
struct PresetValues
{
    // One angle each for X, Y and Z, turned into radians only when the preset is applied.
    double rotation[3];
    // A factor of -1 mirrors the axis and 1 leaves it as it is; the mirror boxes read the sign.
    double scale[3];
    int link;
    // This array and the two after it share one index per axis: 0 to 2 are X Y Z, 3 to 5 are A B
    // C, 6 to 8 are U V W.
    int enabled[9];
    double origin[9];
    double orientation[9];
};

// The order must follow the preset ids, as ApplyPreset reads entry id - 1. In the last entry, for
// example, the axes are linked, X, Y, U and V are enabled (indices 0, 1, 6, 7), Z has its origin
// at 300 and W at -300, and V is turned by 180 degrees.
const PresetValues presets[] = {
    { { 0, 0, 0 }, { 1, 1, 1 }, 0, { 1, 1, 1, 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { { 0, 0, 0 }, { -1, -1, 1 }, 0, { 1, 1, 1, 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { { 90, 180, 90 }, { 1, 1, 1 }, 0, { 1, 0, 1, 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0 }, { 0, 90, 0, 0, 0, 0, 0, 0, 0 } },
    { { 0, 0, 0 }, { 1, 1, 1 }, 1, { 1, 1, 0, 0, 0, 0, 1, 1, 0 }, { 0, 0, 300, 0, 0, 0, 0, 0, -300 }, { 0, 0, 0, 0, 0, 0, 0, 180, 0 } },
};

// Comparing doubles with == works here because the table holds these angles as whole numbers,
// which a double represents exactly. Other angles take the general formula.
double radians (double degrees)
{
    // Exactly pi / 2 and pi for the presets' right angles.
    return degrees == 90.0 ? pi / 2.0 : (degrees == 180.0 ? pi : degrees * pi / 180.0);
}
}

Page::MySliderWithRadioButton3::MySliderWithRadioButton3()
{
    for (int i = 0; i < 3; ++i)
    {
        // Each pair takes a step of 134: the sliders start at 24, 158 and 292, and each box starts
        // at the right edge of its slider, at 114, 248 and 382. A change to the slider width has
        // to be repeated in the box position.
        sliders[i].setBounds (24 + 134 * i, 0, 90, 22);
        boxes[i].setBounds (114 + 134 * i, 0, 25, 22);
        addAndMakeVisible (sliders[i]);
        addAndMakeVisible (boxes[i]);
    }
    AttachCaptionTo (*this);
}

Page::MySliderWithRadioButton3::~MySliderWithRadioButton3() = default;

Form_Settings_02UserInterface3D::Form_Settings_02UserInterface3D (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/User Interface:3D")
{
    // The rows come in two AddRows calls because the rotate and mirror widget is added between
    // them, and the order of the calls is the order on the page.
    AddRows ({
        Row::Heading ("Set/User Interface:3D/Colors"),
        Row::Button ("Set/User Interface:3D/Find Match", [] (Form_SettingsBase& base, const Row&) {
            // Changes colour fields of the settings copy only; the reload that follows brings the
            // new values into the pickers.
            SettingsColourScheme::Match3D (*base.GetSettings());
            base.LoadRows();
        }),
        colour ("Set/User Interface:3D/Background", "ui3DColorBack", false)
            .After ([] (Form_SettingsBase& base, const Row&) { page (base).MatchToBackground(); }),
        colour ("Set/User Interface:3D/Axes", "ui3DColorAxes", false),
        colour ("Set/User Interface:3D/Grid", "ui3DColorGrid", false),
        colour ("Set/User Interface:3D/Limits", "ui3DColorLimits", false),
        colour ("Set/User Interface:3D/Extents", "ui3DColorExtents", false),
        colour ("Set/User Interface:3D/Extents Feed", "ui3DColorExtentsFeed", false),
        colour ("Set/User Interface:3D/Gauges", "ui3DColorGauges", false),
        Row::Separator(),
        colour ("Set/User Interface:3D/Traverse", "ui3DColorToolpathTraverse", false),
        colour ("Set/User Interface:3D/Line", "ui3DColorToolpathLine", false),
        colour ("Set/User Interface:3D/Arc", "ui3DColorToolpathArc", false),
        colour ("Set/User Interface:3D/Sync", "ui3DColorToolpathSync", false),
        colour ("Set/User Interface:3D/Probe", "ui3DColorToolpathProbe", false),
        colour ("Set/User Interface:3D/Selected", "ui3DColorToolpathSelected", true),
        colour ("Set/User Interface:3D/Hover", "ui3DColorToolpathHover", true),
        colour ("Set/User Interface:3D/Completed", "ui3DColorToolpathCompleted", true),
        colour ("Set/User Interface:3D/History", "ui3DColorToolpathHistory", true),
        Row::Separator(),
        colour ("Set/User Interface:3D/Position", "ui3DColorPositionPos", true),
        colour ("Set/User Interface:3D/Simulation", "ui3DColorPositionSim", true),
        colour ("Set/User Interface:3D/G28", "ui3DColorPositionG28", true),
        colour ("Set/User Interface:3D/G30", "ui3DColorPositionG30", true),
        colour ("Set/User Interface:3D/Tool Sensor", "ui3DColorPositionToolSen", true),
        colour ("Set/User Interface:3D/Wire", "ui3DColorWire", true),
        colour ("Set/User Interface:3D/Wire Skin", "ui3DColorWireSkin", true),
        Row::Heading ("Set/User Interface:3D/Properties"),
        Row::Separator(),
        Row::Slider ("Set/User Interface:3D/Alpha", "ui3DAlpha").Range (0, 1, 0.1, 0.1, 1, 0.3).Width (sliderWidth),
        Row::Slider ("Set/User Interface:3D/Traverse", "ui3DAlphaTrav").Range (0, 1, 0.1, 0.1, 1, 1).Width (sliderWidth)
            .OnPreviousRow().OffsetX (230),
        Row::Slider ("Set/User Interface:3D/Thickness", "ui3DThickness").Range (1, 5, 0.1, 0.1, 5, 1.2).Width (sliderWidth),
        // The inch range ends where the record's limit of 100 mm ends.
        Row::Slider ("Set/User Interface:3D/Resolution", "ui3DResolution").Range (0, 100, 0.01, 0.1, 2, 0.1)
            .InchRange (0, 3.937, 0.001, 0.01, 0.2).Convert (Unit::length).DefaultFromRecord().Width (sliderWidth),
        Row::Slider ("Set/User Interface:3D/Refresh", "ui3DRefresh").Range (25, 2500, 1, 10, 1000, 250).Units ("ms")
            .Width (sliderWidth).RoundToEven(),
        box ("ui3DRefreshFast", "Set/User Interface:3D/Fast", 180),
        Row::Slider ("Set/User Interface:3D/Hide Sub Level", "ui3DHideSubLevel").Range (0, 1000, 1, 1, 0, 0)
            .Width (sliderWidth).RoundToEven(),
        box ("ui3DHideExternalSubs", "Set/User Interface:3D/Subs", 180),
        box ("ui3DHideExternalMCode", "Set/User Interface:3D/MCode", 290),
        Row::Slider ("Set/User Interface:3D/History Size", "ui3DToolpathHistorySize").Range (128, 131072, 1, 1024, 131072, 8192)
            .Width (sliderWidth).RoundToEven(),
        Row::Separator(),
        Row::Slider ("Set/User Interface:3D/Tool Size", "ui3DToolHolderLen").Range (0, 1000, 0.1, 0.1, 1000, 10).Width (sliderWidth),
        Row::Slider ("Set/User Interface:3D/Diameter", "ui3DToolHolderDia").Range (0, 1000, 0.1, 0.1, 1000, 2.5)
            .Width (sliderWidth).OnPreviousRow().OffsetX (230),
        Row::CheckBox ("Set/User Interface:3D/Show", "ui3DToolOff", "Set/User Interface:3D/Offset").ToggleWidth (110).NoColon(),
        box ("ui3DToolLen", "Set/User Interface:3D/Length", 110),
        box ("ui3DToolDia", "Set/User Interface:3D/Diameter", 220),
        Row::Heading ("Set/User Interface:3D/Geometry"),
        Row::Separator(),
        Row::ComboBox ("Set/User Interface:3D/Select Preset", nullptr,
                       { { "Set/User Interface:3D/Normal", normal }, { "Set/User Interface:3D/Mirror", mirror },
                         { "Set/User Interface:3D/Lathe", lathe }, { "Set/User Interface:3D/Foam Cutter", foamCutter } })
            .Width (sliderWidth).Id ("preset")
            .CustomStoreInt ([] (Form_SettingsBase& base, const Row&, SettingsStruct&, int id) { page (base).ApplyPreset (id); }),
    });

    auto own = std::make_unique<MySliderWithRadioButton3>();
    // Taken before the pointer is moved away. Moving a unique_ptr does not move the object, so the
    // reference still reaches the sliders and boxes after the page has taken ownership.
    auto& rotate = *own;
    AddOwnWidget (Row::Group ("Set/User Interface:3D/Rotate & Mirror").NoColon().Id ("rotate"), std::move (own));
    // The three arrays run in parallel: index i picks the letter, the rotation field and the scale
    // field of the same axis.
    const char* letters[] = { "X", "Y", "Z" };
    const char* rotations[] = { "ui3DRotationX", "ui3DRotationY", "ui3DRotationZ" };
    const char* scales[] = { "ui3DScaleX", "ui3DScaleY", "ui3DScaleZ" };
    for (int i = 0; i < 3; ++i)
    {
        BindPart (Row::Slider (letters[i], rotations[i]).Range (-360, 360, 1, 1, 180, 0).Convert (Unit::degrees).After (clearPreset),
                  rotate.sliders[i]);
        // The box works on the sign of the scale: ticking stores -1.0, clearing stores 1.0, and a
        // negative value shows as ticked. After the mirror preset (-1, -1, 1) the X and Y boxes
        // are ticked and Z is not.
        BindPart (Row::CheckBox ("", scales[i], "").ToggleWidth (25).TickedWhen (Row::Ticked::negative).Values (-1.0, 1.0)
                      .After (clearPreset),
                  rotate.boxes[i]);
    }

    // The rotation rows under XYZ start at index 0 of arrays of their own, although their letters
    // are A, B and C. The enabled, origin and orientation rows of the ABC group start at index 3
    // of the nine-entry arrays.
    AddRows ({
        Row::Separator(),
        Row::CheckBox ("Set/User Interface:3D/Axis System", "ui3DAxisLink", "Set/User Interface:3D/Link").ToggleWidth (110),
        Row::Slider ("Set/User Interface:3D/Axis Thickness", "ui3DAxisThickness").Range (1, 5, 0.1, 0.1, 5, 1.2).Width (sliderWidth),
        Row::Separator(),
        Row::TextLabel ("XYZ"),
        axes ("axesXYZ", 0, { "X", "Y", "Z" }),
        origin (0),
        orientation (0),
        Row::CheckBoxes ("Set/User Interface:3D/Rotation", "ui3DAxisRotation", 0, { "A", "B", "C" }).ToggleWidth (55),
        Row::Slider3 ("Set/User Interface:3D/Rotation Offset", "ui3DAxisRotationOff", 0).Range (-1000000, 1000000, 0.01, 10, 500, 0),
        Row::CheckBox ("Set/User Interface:3D/Rotation Interpolation", "ui3DAxisRotationInterpolation", "Enable").ToggleWidth (110),
        Row::Separator(),
        Row::TextLabel ("ABC"),
        axes ("axesABC", 3, { "A", "B", "C" }),
        origin (3),
        orientation (3),
        Row::Separator(),
        Row::TextLabel ("UVW"),
        axes ("axesUVW", 6, { "U", "V", "W" }),
        origin (6),
        orientation (6),
        Row::TextLabel (""),
    });
}

Form_Settings_02UserInterface3D::~Form_Settings_02UserInterface3D() = default;

// Hooked to the background row as its After step. The scheme may change other colours of the page,
// so all rows are loaded again.
void Form_Settings_02UserInterface3D::MatchToBackground()
{
    SettingsColourScheme::Apply3DScheme (*GetSettings());
    LoadRows();
}

// Replaces the whole axis geometry in the settings copy, including values entered by hand.
// Colours, tool sizes and the axis thickness are not touched.
void Form_Settings_02UserInterface3D::ApplyPreset (int id)
{
    // The id becomes an array index below, so anything outside the presets has to stop here; id 0,
    // the empty selection, would otherwise read entry -1.
    if (id < normal || id > foamCutter)
        return;
    const auto& p = presets[id - 1];
    auto& s = *GetSettings();
    // The table's degrees become the radians the record holds: the lathe's 90, 180, 90 are stored
    // as pi / 2, pi, pi / 2.
    s.ui3DRotationX = radians (p.rotation[0]);
    s.ui3DRotationY = radians (p.rotation[1]);
    s.ui3DRotationZ = radians (p.rotation[2]);
    s.ui3DScaleX = p.scale[0];
    s.ui3DScaleY = p.scale[1];
    s.ui3DScaleZ = p.scale[2];
    s.ui3DAxisLink = p.link;
    for (int a = 0; a < 9; ++a)
    {
        s.ui3DAxisEnabled[a] = p.enabled[a];
        s.ui3DAxisOrigin[a] = p.origin[a];
        s.ui3DAxisOrientation[a] = radians (p.orientation[a]);
    }
    // The presets carry no values for these fields, so they are cleared for each one; otherwise a
    // rotation set up earlier would carry over into the new geometry.
    for (int i = 0; i < 3; ++i)
    {
        s.ui3DAxisRotation[i] = 0;
        s.ui3DAxisRotationOff[i] = 0.0;
    }
    // Also the same for each preset: interpolation is on afterwards, even if it was turned off
    // before.
    s.ui3DAxisRotationInterpolation = 1;
    // Comes last so that the sliders and boxes pick up the complete geometry, not a half-written
    // one.
    LoadRows();
}

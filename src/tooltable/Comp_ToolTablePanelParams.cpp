/*
 * Shows and edits the geometry, material, coating and coolant of one tool, with the visible rows
 * chosen by the tool's type. The rows table drives the constructor, and Field is the index that
 * ties it to the sliders, so UpdateFromTool, resized and ValueChangedDouble loop over the same
 * numbers. Lengths go out through Shown and come back through Stored, reached by lengthField,
 * while flute count and taper angle are handled apart as whole numbers. Edits land in the tool at
 * once.
 */
#include "tooltable/Comp_ToolTablePanelParams.h"

#include "globals/MyGlobalsCls.h"
#include "interpreter/state/ToolListCls.h"
#include "tooltable/ToolKinds.h"
#include "tooltable/ToolPictures.h"

#include <cmath>

namespace
{
struct FieldRow
{
    const char* key;
    double min, max, interval;
    const char* letter;   // the dimension in the drawing; null: none
    bool length;          // converted with the units
};
// Entries stand in the order of the Field enum, since the constructor reads rows[f]. A new field
// needs its entry at the matching place here, a flag in the shown array of UpdateFromTool and, if
// it is a length, a case in lengthField.
const FieldRow rows[Comp_ToolTablePanelParams::fieldCount] = {
    { "DlgToolTable/Total Len.", 0, 5000, 0.0001, "TL", true },
    { "DlgToolTable/Length", 0, 5000, 0.0001, "SL", true },
    { "DlgToolTable/Shank Dia.", 0, 10000, 0.001, "SD", true },
    { "DlgToolTable/Shoulder Len.", 0, 5000, 0.0001, nullptr, true },
    { "DlgToolTable/Shoulder Dia.", 0, 5000, 0.0001, nullptr, true },
    { "DlgToolTable/Flute Len.", 0, 5000, 0.0001, "FL", true },
    { "DlgToolTable/Flute Count", 0, 200, 1, nullptr, false },
    { "DlgToolTable/Corner Radius", 0, 5000, 0.0001, "R", true },
    { "DlgToolTable/Taper Angle", 0, 90, 1, nullptr, false },
    { "DlgToolTable/Pitch", 0, 5000, 0.00001, nullptr, true },
    { "DlgToolTable/Size Z", -5000, 5000, 0.00001, "Z", true },
    { "DlgToolTable/Size X", -5000, 5000, 0.00001, nullptr, true },
    { "DlgToolTable/Size Y", -5000, 5000, 0.00001, nullptr, true },
    { "DlgToolTable/Off X", -5000, 5000, 0.00001, nullptr, true },
    { "DlgToolTable/Off Y", -5000, 5000, 0.00001, nullptr, true },
    { "DlgToolTable/Travel", -5000, 5000, 0.0001, nullptr, true },
};
/** The first field of each group under separators 2 to 6. */
const int groupStart[5] = { Comp_ToolTablePanelParams::totalLength, Comp_ToolTablePanelParams::shoulderLength,
                            Comp_ToolTablePanelParams::fluteLength, Comp_ToolTablePanelParams::cornerRadius,
                            Comp_ToolTablePanelParams::sizeX };

// The position in the list is the value held in the tool, so carbide is 3; moving an entry would
// change what existing tools mean. The coatings follow the same rule.
const char* const materialItems[5] = { "---", "High-Speed Steel (HSS)", "Cobalt", "Carbide", "Advanced (PCD)" };
const char* const coatingItems[6] = { "---", "TiN", "TiCN", "ZrN", "TiAlN", "AlTin" };
} // namespace

Comp_ToolTablePanelParams::Comp_ToolTablePanelParams (MyBaseComp::Listener* o, ToolEntry* t) : ToolPage (o, t)
{
    setName ("ToolTablePanelParams");
    addAndMakeVisible (drawing);
    AddHeading (heading, {});
    heading.setVisible (true);
    material.SetCaption (Caption ("DlgToolTable/Material"));
    material.preferredWidth = 180;
    coating.SetCaption (Caption ("DlgToolTable/Coating"));
    coating.preferredWidth = 100;
    for (auto* c : { &material, &coating })
    {
        c->SetListener (this);
        addChildComponent (*c);
    }
    coolant.SetCaption (Caption ("DlgToolTable/Coolant"));
    // Button order is the stored coolant value, from 0 for none to 3 for the last.
    for (const char* key : { "DlgToolTable/None", "DlgToolTable/Std.", "DlgToolTable/TSC", "DlgToolTable/TSCHP" })
        coolant.AddButton (MyGlobals.Translate (key), false, true, 68);
    coolant.SetListener (this);
    addChildComponent (coolant);
    addChildComponent (separator1);

    const juce::String u = LengthUnit();
    AddField (diameter, Caption ("DlgToolTable/Diameter"), 0, 10000, 0.001, 0.1, 50, 125, u + " (D)", false);
    // The diameter is for display here: it is disabled, and ValueChangedDouble looks only through
    // fields, so an edit of it would not reach the tool.
    diameter.setEnabled (false);
    for (auto& s : separators)
        addChildComponent (s);
    for (int f = 0; f < fieldCount; ++f)
    {
        const FieldRow& r = rows[f];
        juce::String units = r.length ? u : juce::String();
        if (f == taperAngle)
            units = juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));
        if (r.letter != nullptr)
            units << " (" << r.letter << ")";
        const double drag = f == fluteCount ? 200 : f == taperAngle ? 90 : 50;
        const double step = f == fluteCount ? 1 : 0.1;
        AddField (fields[(size_t) f], Caption (r.key), r.min, r.max, r.interval, step, drag, 125, units);
    }
}

// Points into the edited tool, so the caller can read or write the length through it. Flute count
// and taper angle give null because they are whole numbers with no unit conversion; both callers
// branch on them before dereferencing.
double* Comp_ToolTablePanelParams::lengthField (int f)
{
    switch (f)
    {
        case totalLength: return &tool->totalLength;
        case length: return &tool->length;
        case shankDiameter: return &tool->shankDiameter;
        case shoulderLength: return &tool->shoulderLength;
        case shoulderDiameter: return &tool->shoulderDiameter;
        case fluteLength: return &tool->fluteLength;
        case cornerRadius: return &tool->cornerRadius;
        case pitch: return &tool->pitch;
        case sizeZ: return &tool->sizeZ;
        case sizeX: return &tool->sizeX;
        case sizeY: return &tool->sizeY;
        case offX: return &tool->offX;
        case offY: return &tool->offY;
        case travel: return &tool->travel;
        default: return nullptr;
    }
}

// Item IDs are 1000 plus the list position, and positions that do not apply are skipped rather
// than renumbered. Type 9 gets IDs 1000, 1001 and 1003, leaving out cobalt and PCD, while type 13
// gets all five. The offset also keeps IDs away from 0, which a JUCE combo box reserves for no
// selection.
void Comp_ToolTablePanelParams::fillMaterials (int32_t t)
{
    material.clear (juce::dontSendNotification);
    coating.clear (juce::dontSendNotification);
    if (t == 11 || t == 12 || t == 15)
        material.addItem ("Insert", 1000);
    else if (t >= 1 && t <= 30)
    {
        const bool cobalt = t == 13 || t == 14;
        const bool pcd = (t >= 1 && t <= 8) || cobalt;
        for (int v = 0; v < 5; ++v)
            if (v != 2 || cobalt)
                if (v != 4 || pcd)
                    material.addItem (materialItems[v], 1000 + v);
    }
    if ((t >= 1 && t <= 8) || t == 13 || t == 14)
        for (int v = 0; v < 6; ++v)
            coating.addItem (coatingItems[v], 1000 + v);
}

void Comp_ToolTablePanelParams::UpdateFromTool()
{
    const int32_t t = tool->type;
    const bool known = t >= 1 && t <= 31;
    // The lists are refilled before the selections below are set, because clearing them drops the
    // selection. lastType starts at 32, outside the known types, so the first refresh of a known
    // tool fills them.
    if (t != lastType)
        fillMaterials (t);
    const char* name = known ? GetToolTypeListName (t) : nullptr;
    heading.SetText (name != nullptr ? juce::String (name) : juce::String ("No parameters for this tool type"));

    const bool cutting = t >= 1 && t <= 30;
    material.setVisible (cutting);
    material.SetSelectedId (tool->material + 1000);
    const bool coated = (t >= 1 && t <= 8) || t == 13 || t == 14;
    coating.setVisible (coated);
    coating.SetSelectedId (tool->coating + 1000);
    coolant.setVisible (cutting);
    coolant.SetToggleState (juce::jlimit (0, 3, (int) tool->coolant), true);
    separator1.setVisible (cutting);

    diameter.SetValue (Shown (tool->diameter));
    diameter.SetCaption (Caption (t >= 25 && t <= 30 ? "DlgToolTable/Max Cut" : "DlgToolTable/Diameter"));
    diameter.setVisible (known);

    const ToolTypeFields use = GetToolTypeFields (t);
    // In Field order. One flag may govern several rows: shoulder covers its length and diameter,
    // and probe covers the last five, from sizeX to travel.
    const bool shown[fieldCount] = { use.totalLength, use.length, use.shankDiameter, use.shoulder, use.shoulder,
                                     use.fluteLength, use.fluteCount, use.cornerRadius, use.taperAngle, use.pitch,
                                     use.sizeZ, use.probe, use.probe, use.probe, use.probe, use.probe };
    for (int f = 0; f < fieldCount; ++f)
    {
        auto& field = fields[(size_t) f];
        if (f == fluteCount)
            field.SetValue (tool->fluteCount);
        else if (f == taperAngle)
            field.SetValue (tool->taperAngle);
        else
            field.SetValue (Shown (*lengthField (f)));
        field.setVisible (shown[f]);
    }
    // A separator stands above a group when a row of it, or of the rows before it, is shown.
    separators[0].setVisible (use.totalLength);
    separators[1].setVisible (use.shoulder);
    separators[2].setVisible (use.fluteLength || use.fluteCount);
    separators[3].setVisible (use.cornerRadius || use.taperAngle || use.pitch || use.sizeZ);
    separators[4].setVisible (use.probe);

    // Rows, lists and drawing all follow the type alone: another tool of the
    // same type needs no new drawing and no new layout.
    if (t == lastType)
        return;
    drawing.SetImage (ToolTypeDrawing (t));
    resized();
    // Set last, because both the list refill and the early return above compare against the
    // previous type.
    lastType = t;
}

void Comp_ToolTablePanelParams::resized()
{
    Rows rows = StartRows();
    PlaceWide (rows, heading, heading.preferredHeight, 11);
    if (material.isVisible())
    {
        material.setBounds (rows.x + 80, rows.y, 180, material.preferredHeight);
        if (coating.isVisible())
            coating.setBounds (rows.x + 180 + 160, rows.y, 100, coating.preferredHeight);
        rows.Gap (material.preferredHeight + 11);
    }
    if (coolant.isVisible())
    {
        coolant.setBounds (rows.x + 80, rows.y, 4 * 68 + 8, coolant.preferredHeight);
        rows.Gap (coolant.preferredHeight + 5);
    }
    PlaceWide (rows, separator1, separator1.preferredHeight, 5, 5);
    // The row position is not advanced after the drawing, so it stands to the right of the fields,
    // which start at the same height.
    drawing.setBounds (rows.x + 230, rows.y, 200, 300);
    PlaceField (rows, diameter, 80, 5);
    int group = 0;
    for (int f = 0; f < fieldCount; ++f)
    {
        // groupStart must be in rising order, as only the next start is looked for. The group
        // counter moves on even when its separator is hidden, which keeps later separators paired
        // with their own groups.
        if (group < 5 && f == groupStart[group])
        {
            // 200 wide, so that the line ends before the drawing beside the fields.
            auto& separator = separators[(size_t) group];
            if (separator.isVisible())
            {
                rows.Gap (3);
                separator.setBounds (rows.x, rows.y, 200, separator.preferredHeight);
                rows.Gap (separator.preferredHeight + 5);
            }
            ++group;
        }
        PlaceField (rows, fields[(size_t) f], 80, 5);
    }
}

void Comp_ToolTablePanelParams::ValueChangedDouble (MyBaseComp* sender, double value)
{
    for (int f = 0; f < fieldCount; ++f)
    {
        if (sender != &fields[(size_t) f])
            continue;
        // Rounded rather than cut off, so a slider value of 2.9999 gives 3 flutes and not 2.
        if (f == fluteCount)
            tool->fluteCount = (int32_t) std::round (value);
        else if (f == taperAngle)
            tool->taperAngle = (int32_t) std::round (value);
        else
            *lengthField (f) = Stored (value);
    }
}

void Comp_ToolTablePanelParams::ValueChangedInt (MyBaseComp* sender, int32_t value)
{
    // Undoes the 1000 added to the IDs: 1003 is stored as 3. An ID below 1000, such as 0 for no
    // selection, is stored as 0.
    const int32_t v = value < 1000 ? 0 : value - 1000;
    if (sender == &material)
        tool->material = v;
    else if (sender == &coating)
        tool->coating = v;
}

void Comp_ToolTablePanelParams::ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t)
{
    // Only a button switching on counts, so a report from one switching off cannot replace the
    // choice.
    if (sender == &coolant && state == 1)
        tool->coolant = index;
}

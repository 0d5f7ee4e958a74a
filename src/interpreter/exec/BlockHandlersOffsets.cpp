/*  Offsets, tables, transformation and the start and end of cutter
    compensation.

    These handlers change how program coordinates map to machine coordinates.
    Whenever the mapping in effect changes, the program position is recomputed
    from the unchanged machine position: the machine does not move, the
    displayed coordinates do. None of them emits a record. */

#include "interpreter/exec/BlockHandlersCls.h"

#include "interpreter/state/ModalStateCls.h"

#include <cmath>
#include <string>

namespace Interpreter
{

namespace
{
    // Used as the "was this word given" test: a NaN or infinite value leaves the stored one as it
    // is.
    bool Finite (double v) { return std::isfinite (v); }

    // Gives the plane's name for the refusal text of Cmd_ToolCompensation; a value that is neither
    // YZ nor ZX reads as "XY".
    const char* PlaneName (int plane)
    {
        switch (plane)
        {
            case planeYZ: return "YZ";
            case planeZX: return "ZX";
            default:      return "XY";
        }
    }
}

//==============================================================================
int BlockHandlersCls::Set_ToolTableEntry (int tool, const POSITION& offsets, const std::string& name, double diameter)
{
    // Writes the table entry first, adding it if the tool is new, and then carries the change into
    // the active offset if that tool is in use. When the table refuses the number, the handler
    // fails before anything is changed.
    ModalStateCls& s = HandlerState();
    ToolEntry* entry = s.toolTable.Find (tool);
    if (entry == nullptr)
        entry = s.toolTable.Add (tool);
    if (entry == nullptr)
        return fail ("Set_ToolTableEntry", "Tool number is not valid");

    entry->offset.SetDefined (offsets);
    if (Finite (diameter))
        entry->diameter = diameter;
    // An empty name keeps the existing comment, so a call that only changes offsets does not erase
    // it.
    if (! name.empty())
        entry->comment = name;
    s.toolTableDirty = s.toolTable.HasFile();

    // The active offset follows the table only for the current tool with its offset switched on.
    // When the preview excludes tool offsets, the table is still updated but the active offset
    // stays as it is.
    if (! previewExcludesToolOffset() && entry->number == s.currentTool && s.toolOffsetActive)
    {
        const POSITION before (s.toolOffset);
        // Only the axes given in this call are copied. The others keep their active value, which
        // may differ from the table after Set_ToolOffset.
        for (int i = 0; i < POSITION::numAxes; ++i)
            if (Finite (offsets[i]))
                s.toolOffset[i] = entry->offset[i];
        if (s.toolOffset != before)
            recompute();
    }

    s.toolTable.SetModified (true);
    return 0;
}

int BlockHandlersCls::Set_ToolTableEntryFromPosition (int tool, const POSITION& values, const std::string& name,
                                                      double diameter)
{
    // Touch-off: the offset with which the current point reads the given value.
    const ModalStateCls& s = HandlerState();
    // An axis without a finite value stays undefined here, so the touch-off does not concern it.
    // With an active offset of 50 and a program position of 3, touching off to 0 gives 50 + 3 - 0
    // = 53. While the tool offset is off, the term in use counts as 0 and the result is 3.
    POSITION offsets = POSITION::Undefined();
    for (int i = 0; i < POSITION::numAxes; ++i)
        if (Finite (values[i]))
            offsets[i] = (s.toolOffsetActive ? s.toolOffset[i] : 0.0) + s.programPos[i] - values[i];

    return Set_ToolTableEntry (tool, offsets, name, diameter) != 0 ? fail ("Set_ToolTableEntryFromPosition") : 0;
}

int BlockHandlersCls::Set_CoordinateSystemEntry (int number, const POSITION& origin, double rotation)
{
    ModalStateCls& s = HandlerState();
    CoordSystemTableCls::Data* entry = s.coordSystemTable.Find (number);
    if (entry == nullptr)
        entry = s.coordSystemTable.Add (number);
    if (entry == nullptr)
        return fail ("Set_CoordinateSystemEntry", "Coordinate system number is not valid");

    entry->offset.SetDefined (origin);
    if (Finite (rotation))
        entry->rotation = rotation;
    s.coordSystemTableDirty = s.coordSystemTable.HasFile();

    // Editing a system that is not selected changes only the table. For the selected one, the
    // working copy of origin and rotation is reloaded from the entry, and the position is
    // recomputed only if either really differs.
    if (number == s.coordSystem)
    {
        const POSITION before (s.coordSystemOffset);
        const double beforeRotation = s.coordSystemRotation;
        s.coordSystemOffset = entry->offset;
        s.coordSystemRotation = entry->rotation;
        if (s.coordSystemOffset != before || s.coordSystemRotation != beforeRotation)
            recompute();
    }
    return 0;
}

int BlockHandlersCls::Set_CoordinateSystemEntryFromPosition (int number, const POSITION& values, double rotation)
{
    const ModalStateCls& s = HandlerState();
    POSITION origin = POSITION::Undefined();
    // The sum always uses the origin of the selected system, even when another number is being
    // written. With that origin at 100, a program position of 10 and a wanted reading of 0, the
    // new origin is 10 + 100 - 0 = 110.
    for (int i = 0; i < POSITION::numAxes; ++i)
        if (Finite (values[i]))
            origin[i] = s.programPos[i] + s.coordSystemOffset[i] - values[i];

    return Set_CoordinateSystemEntry (number, origin, rotation) != 0 ? fail ("Set_CoordinateSystemEntryFromPosition") : 0;
}

int BlockHandlersCls::Set_Transformation (const double values[12])
{
    // The matrix takes X Y Z A B C U V W I J K as three rows of four.
    if (! HandlerState().transformation.SetMatrix (values))
        return fail ("Set_Transformation", "Transformation is not valid");
    return 0;
}

int BlockHandlersCls::Set_HomePosition (int slot, const POSITION& position)
{
    ModalStateCls& s = HandlerState();
    // Slot 2 selects the second home position; any other slot number selects the first.
    POSITION& home = slot == 2 ? s.home2 : s.home1;
    // With no axis given, the whole current machine position becomes the home position.
    if (position.IsAnyDefined())
        home.SetDefined (position);
    else
        home = s.machinePos;
    return 0;
}

//==============================================================================
int BlockHandlersCls::Set_ToolOffsetActive (bool on)
{
    ModalStateCls& s = HandlerState();
    if (s.toolOffsetActive != on)
    {
        s.toolOffsetActive = on;
        recompute();
    }
    return 0;
}

int BlockHandlersCls::Set_ToolOffset (const POSITION& offsets)
{
    // Reports success without storing anything, so a program that sets offsets still runs in such
    // a preview.
    if (previewExcludesToolOffset())
        return 0;

    ModalStateCls& s = HandlerState();
    const POSITION before (s.toolOffset);
    s.toolOffset.SetDefined (offsets);
    if (s.toolOffset != before)
        recompute();
    return 0;
}

int BlockHandlersCls::Set_WorkOffsetFromPosition (const POSITION& values)
{
    ModalStateCls& s = HandlerState();
    // This copy supplies the old offset for the sum and the reference for the change test. With an
    // old offset of 5, a program position of 10 and a wanted reading of 0, the new offset is 10 +
    // 5 - 0 = 15.
    const POSITION before (s.workOffset);
    for (int i = 0; i < POSITION::numAxes; ++i)
        if (Finite (values[i]))
            s.workOffset[i] = s.programPos[i] + before[i] - values[i];
    if (s.workOffset != before)
        recompute();
    return 0;
}

int BlockHandlersCls::Set_WorkOffset (const POSITION& offsets)
{
    ModalStateCls& s = HandlerState();
    const POSITION before (s.workOffset);
    s.workOffset.SetDefined (offsets);
    if (s.workOffset != before)
        recompute();
    return 0;
}

int BlockHandlersCls::Set_LocalOffset (const POSITION& offsets)
{
    ModalStateCls& s = HandlerState();
    const POSITION before (s.localOffset);
    s.localOffset.SetDefined (offsets);
    if (s.localOffset != before)
        recompute();
    return 0;
}

int BlockHandlersCls::Set_ScaleXYZ (const VECTOR& centre, const VECTOR& factors)
{
    ModalStateCls& s = HandlerState();
    // The comparison must come before the assignments below, which overwrite the old values.
    const bool changed = s.scaleCentre != centre || s.scaleFactor != factors;
    s.scaleCentre = centre;
    s.scaleFactor = factors;
    if (changed)
        recompute();
    return 0;
}

int BlockHandlersCls::Set_ScaleUVW (const VECTOR& centre, const VECTOR& factors)
{
    ModalStateCls& s = HandlerState();
    const bool changed = s.scaleCentreUVW != centre || s.scaleFactorUVW != factors;
    s.scaleCentreUVW = centre;
    s.scaleFactorUVW = factors;
    if (changed)
        recompute();
    return 0;
}

int BlockHandlersCls::Set_RotationXYZ (const VECTOR& centre, double angle)
{
    ModalStateCls& s = HandlerState();
    const bool changed = s.rotationCentre != centre || s.rotationAngle != angle;
    s.rotationCentre = centre;
    s.rotationAngle = angle;
    if (changed)
        recompute();
    return 0;
}

int BlockHandlersCls::Set_RotationUVW (const VECTOR& centre, double angle)
{
    ModalStateCls& s = HandlerState();
    const bool changed = s.rotationCentreUVW != centre || s.rotationAngleUVW != angle;
    s.rotationCentreUVW = centre;
    s.rotationAngleUVW = angle;
    if (changed)
        recompute();
    return 0;
}

int BlockHandlersCls::Set_CoordinateSystemSelected (int number)
{
    // Refused before the state is touched, so the previous system stays selected.
    if (number < 1 || number > 999)
        return fail ("Set_CoordinateSystemSelected", "Coordinate system number is not valid");

    ModalStateCls& s = HandlerState();
    const POSITION before (s.coordSystemOffset);
    const double beforeRotation = s.coordSystemRotation;

    if (const CoordSystemTableCls::Data* entry = s.coordSystemTable.Find (number))
    {
        s.coordSystemOffset = entry->offset;
        s.coordSystemRotation = entry->rotation;
    }
    else
    {
        // A valid number without a table entry is no error: it acts as a system with zero origin
        // and no rotation.
        s.coordSystemOffset.SetZero();
        s.coordSystemRotation = 0.0;
    }
    // Stored even when the origin is the same, because Set_CoordinateSystemEntry compares against
    // this number to decide whether an edit takes effect at once.
    s.coordSystem = number;

    if (s.coordSystemOffset != before || s.coordSystemRotation != beforeRotation)
        recompute();
    return 0;
}

//==============================================================================
int BlockHandlersCls::Cmd_ToolCompensation (int mode, double diameter)
{
    ModalStateCls& s = HandlerState();

    // Switching compensation off is accepted in every plane, so that a lathe
    // header such as "G18 G40" runs; only switching it on needs the XY plane.
    if (mode != toolCompOff && s.plane != planeXY)
        return fail ("Cmd_ToolCompensation", "Tool compensation can not be used with %s",
                     (std::string ("Plane ") + PlaneName (s.plane)).c_str());

    if (mode == toolCompOff)
    {
        double x = 0.0, y = 0.0;
        int inserted = 0;
        // When the stop reports an end point, X and Y of the machine position are taken from it,
        // and the program position must then be recomputed to match. The other axes are not
        // touched.
        if (HandlerCompStop (x, y, inserted))
        {
            s.machinePos[0] = x;
            s.machinePos[1] = y;
            recompute();
        }
        // Counted whether or not the stop reported an end point.
        InsertedCount += inserted;
    }
    else
    {
        // Compensation starts from the machine position, not the program position. The side is 1
        // for left and -1 for any other mode that is not off.
        HandlerCompStart (s.machinePos[0], s.machinePos[1], mode == toolCompLeft ? 1 : -1, diameter);
    }

    // Reached only when the plane check has passed, so a refused command leaves the previous mode
    // and diameter in force.
    s.toolCompMode = mode;
    s.toolCompDiameter = diameter;
    return 0;
}

} // namespace Interpreter

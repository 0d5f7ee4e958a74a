/*
 * Answers the transformation dialogs from the application's global program, machine state,
 * settings and listing, and hands their undo and redraw requests to the command layer. The getters
 * keep no copy of their own: each call reads the globals again, so a dialog gets the values of
 * that moment. Positions leave here in millimetres, and an axis without a value stays NaN for the
 * caller to test.
 */
#include "windows/dialogs/ProgramTransformTarget.h"

#include "commands/CommandsCls.h"
#include "core/Point3.h"
#include "globals/MyGlobalsCls.h"
#include "windows/Comp_GCode.h"

#include <cmath>

namespace
{
constexpr int warningIcon = 2;
}

bool IsDefinedOnAllAxes (const POSITION& p) noexcept
{
    // Infinity fails as well as NaN, and one such axis out of nine is enough.
    for (int axis = 0; axis < 9; ++axis)
        if (! std::isfinite (p[axis]))
            return false;
    return true;
}

TransformationCls& ProgramTransformTarget::GetTransformation() { return GetModalState().transformation; }

Interpreter::ModalStateCls& GlobalProgramTransformTarget::GetModalState() { return MyGlobals.program.modalState; }

void GlobalProgramTransformTarget::PushUndo() { commands.PushTransformMatrix (nullptr); }

void GlobalProgramTransformTarget::RedrawIfAuto()
{
    if (MySettings.uiAutoRedraw1 != 0)
        commands.RedrawProgram();
}

void GlobalProgramTransformTarget::ShowRefusal (const juce::String& title, const juce::String& text)
{
    MyGlobals.PostMessageBox (warningIcon, title, text);
}

POSITION GlobalProgramTransformTarget::GetMachinePosition() { return MyGlobals.machineState.GetMotorPosition(); }

POSITION GlobalProgramTransformTarget::GetWorkPosition()
{
    // The flag is true for units 1, inches, because callers expect millimetres whatever unit the
    // operator works in.
    return POSITION::InchToMm (MyGlobals.machineState.GetWorkUnitsPosition(), MySettings.units == 1);
}

POSITION GlobalProgramTransformTarget::GetCameraOffsetAt (double machineZ)
{
    const SettingsStruct& s = MySettings;
    const Point3 first { s.cameraOffset1[0], s.cameraOffset1[1], s.cameraOffset1[2] };
    const Point3 second { s.cameraOffset2[0], s.cameraOffset2[1], s.cameraOffset2[2] };
    Point3 at {};
    first.IntersectAtZ (second, at, machineZ);
    POSITION offset;
    // Z is forced to 0, so adding the offset to a position shifts X and Y only.
    offset.SetXYZ (VECTOR (at.x, at.y, 0.0));
    return offset;
}

bool GlobalProgramTransformTarget::GetExtents (POSITION& minimum, POSITION& maximum)
{
    auto& program = MyGlobals.program;
    minimum = program.extents[0];
    maximum = program.extents[1];
    // Both corners are written even when the answer is false, so a caller must test the result
    // before it uses them.
    return program.success && IsDefinedOnAllAxes (minimum) && IsDefinedOnAllAxes (maximum);
}

POSITION GlobalProgramTransformTarget::GetSelectedLinePosition()
{
    // Without a listing or a selection every caller gets an undefined position, not a line chosen
    // earlier.
    if (listing == nullptr || listing->GetSelectedLineCount() == 0)
        return POSITION::Undefined();
    return listing->GetLinePosition();
}

POSITION GlobalProgramTransformTarget::MachineToShiftFrame (const POSITION& machine)
{
    return MyGlobals.program.modalState.MachineToWork (machine, false, 0.0, false, false);
}

POSITION GlobalProgramTransformTarget::MachineToProgram (const POSITION& machine)
{
    return MyGlobals.program.modalState.ToWork (machine);
}

Corvantix::Poly* GlobalProgramTransformTarget::GetMachinePoints() { return &MyGlobals.motionEngine.GetPointList(); }

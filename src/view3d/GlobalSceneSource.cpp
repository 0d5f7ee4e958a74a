/*
 * Copies one snapshot of the application's global machine, program and tool state into the record
 * that the 3D view draws from. Positions that place geometry lose their non-finite axes here,
 * while the work position and the extents pass through as they are.
 */
#include "view3d/GlobalSceneSource.h"

#include "globals/MyGlobalsCls.h"

namespace
{
// Axis by axis: (10, NaN, 5) becomes (10, 0, 5).
POSITION definedOrZero (const POSITION& p)
{
    POSITION r;
    for (int i = 0; i < 9; ++i)
        r[i] = std::isfinite (p[i]) ? p[i] : 0.0;
    return r;
}
} // namespace

void GlobalSceneSource::ReadInputs (SceneInputs& in)
{
    in.machine = definedOrZero (MyGlobals.machineState.GetMotorPosition());
    in.work = MyGlobals.machineState.GetWorkPosition();
    auto& program = MyGlobals.program;
    const auto& state = program.modalState;
    in.workOrigin = definedOrZero (state.OriginToMachine (in.workAngleXY, in.workAngleUV));
    in.g28 = definedOrZero (state.home1);
    in.g30 = definedOrZero (state.home2);
    in.tool = state.currentTool;
    // Cleared first, because a tool without a table entry must not keep the size of the one
    // before.
    in.toolDiameter = in.toolLength = 0.0;
    in.toolOffset = POSITION();
    if (const auto* entry = state.toolTable.Find (state.currentTool))
    {
        in.toolDiameter = entry->diameter;
        in.toolOffset = definedOrZero (entry->offset);
        in.toolLength = in.toolOffset[2];
    }
    in.programOk = program.IsReady();
    // Without a ready program the extents stay unwritten, so readers test programOk first.
    if (in.programOk)
    {
        in.allMin = program.extents[0];
        in.allMax = program.extents[1];
        in.feedMin = program.extents[2];
        in.feedMax = program.extents[3];
    }
    auto& engine = MyGlobals.motionEngine;
    in.executingLine = engine.GetContextDepth() == 0 && MyGlobals.machineState.IsProgram() ? engine.GetLastLine() : -1;
}

juce::File GlobalSceneSource::GetProfileFolder()
{
    return MyGlobals.GetProfileFolder();
}

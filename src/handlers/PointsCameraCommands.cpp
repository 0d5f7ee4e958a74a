/*
 * Edits, loads and exports the machine's point list and keeps the camera offset and scale in the
 * settings. Points come from the motor position, either as it stands or shifted by the camera
 * offset worked out for the current height. That offset rests on two readings, each the difference
 * between a marked position and the position at reading time, so the mark has to be set before a
 * reading is taken. File commands share one chooser helper that remembers the last path for each
 * kind of file.
 */
#include "handlers/PointsCameraCommands.h"

#include "commands/CommandHost.h"
#include "commands/CommandStateSource.h"
#include "commands/CommandsCls.h"
#include "commands/FileKinds.h"
#include "core/Point3.h"
#include "core/Poly.h"
#include "core/Vertex.h"
#include "handlers/FileChooserCls.h"
#include "handlers/HandlerHost.h"
#include "handlers/HandlerWindows.h"
#include "handlers/MachineAccess.h"
#include "import/other/DxfWriterCls.h"
#include "settings/SettingsStruct.h"

#include <cmath>

namespace
{
constexpr CommandID pointsLoad = 819, pointsSave = 820, pointsSaveStl = 821, pointsSaveDxf = 822;
constexpr CommandID pointsToOutput = 823, pointsClear = 824, pointsAddFromPosition = 825, pointsAddFromCamera = 826;
constexpr CommandID cameraShow = 828, cameraMark = 830, cameraRead1 = 831, cameraRead2 = 832;
constexpr CommandID cameraSetOffsetDialog = 833, cameraSetOffset = 834, cameraCalibrateScale = 835;
constexpr int axisCount = 9;
} // namespace

PointsCameraCommands::PointsCameraCommands (const HandlerContext& c, MachineAccess& m, FileChooserCls& f)
    : MachineFamily (c, m), chooser (f)
{
}

void PointsCameraCommands::registerHandlers()
{
    set (pointsLoad, &PointsCameraCommands::machine_PointsLoad);
    set (pointsSave, &PointsCameraCommands::machine_PointsSave);
    set (pointsSaveStl, &PointsCameraCommands::machine_PointsSaveSTL);
    set (pointsSaveDxf, &PointsCameraCommands::machine_PointsSaveDXF);
    set (pointsToOutput, &PointsCameraCommands::machine_PointsToOutput);
    set (pointsClear, &PointsCameraCommands::machine_PointsClear);
    set (pointsAddFromPosition, &PointsCameraCommands::machine_PointsAddFromPosition);
    set (pointsAddFromCamera, &PointsCameraCommands::machine_PointsAddFromCamera);
    set (cameraShow, &PointsCameraCommands::machine_CameraShow);
    set (cameraMark, &PointsCameraCommands::machine_CameraMark);
    set (cameraRead1, &PointsCameraCommands::machine_CameraRead1);
    set (cameraRead2, &PointsCameraCommands::machine_CameraRead2);
    set (cameraSetOffsetDialog, &PointsCameraCommands::machine_CameraSetOffsetDialog);
    set (cameraSetOffset, &PointsCameraCommands::machine_CameraSetOffset);
    set (cameraCalibrateScale, &PointsCameraCommands::machine_CameraCalibrateScale);
}

// The common gate of the point commands and the camera dialogs; the mark, the readings and the
// calibration test only ctrlAltSkip and so also work before the host has started.
bool PointsCameraCommands::started() { return ! ctrlAltSkip() && context.host.IsStarted(); }

// The remembered path is both the chooser's starting place and the record of the choice. The first
// call starts in the profile folder; a cancelled one returns an empty string and keeps the earlier
// path.
juce::String PointsCameraCommands::choose (int kind, juce::String& remembered, bool save)
{
    if (remembered.isEmpty())
        remembered = context.host.GetProfileFolder().getFullPathName();
    juce::String extension, filter;
    const auto path = chooser.BrowseForFile (kind, juce::File (remembered), save, extension, filter);
    if (path.isNotEmpty())
        remembered = path;
    return path;
}

//==============================================================================
// Points

bool PointsCameraCommands::machine_PointsLoad (const CommandCall&)
{
    if (! started())
        return false;
    const auto path = choose (FileKinds::kindPoints, pointFile, false);
    // A typed name may point to no file, so existence is tested before the list is asked to load.
    if (path.isEmpty() || ! juce::File (path).existsAsFile())
        return false;
    // Success needs a result above zero; a file that yields no points counts as a failure.
    return machine.GetPointList().LoadFromFile (path.toWideCharPointer()) > 0;
}

bool PointsCameraCommands::machine_PointsSave (const CommandCall&)
{
    if (! started())
        return false;
    const auto path = choose (FileKinds::kindPoints, pointFile, true);
    // The empty path is tested first, so cancelling the chooser never reaches the save.
    return path.isNotEmpty() && machine.GetPointList().SaveToFile (path.toWideCharPointer()) > 0;
}

bool PointsCameraCommands::machine_PointsSaveSTL (const CommandCall&)
{
    if (! started())
        return false;
    const auto path = choose (FileKinds::kindStl, stlFile, true);
    return path.isNotEmpty() && machine.GetPointList().SaveToStl (path.toWideCharPointer()) > 0;
}

bool PointsCameraCommands::machine_PointsSaveDXF (const CommandCall&)
{
    if (! started())
        return false;
    const auto path = choose (FileKinds::kindDxf, dxfFile, true);
    if (path.isEmpty())
        return false;
    Corvantix::DxfWriterCls writer;
    return machine.GetPointList().SaveToDxf (path.toWideCharPointer(), writer) > 0;
}

bool PointsCameraCommands::machine_PointsToOutput (const CommandCall&)
{
    if (! started())
        return false;
    juce::StringArray lines;
    machine.GetPointList().ToStringArray (lines);
    // An empty list logs nothing and still counts as success.
    for (const auto& line : lines)
        context.host.LogLine (line);
    return true;
}

bool PointsCameraCommands::machine_PointsClear (const CommandCall&)
{
    if (! started())
        return false;
    machine.GetPointList().Clear();
    return true;
}

bool PointsCameraCommands::machine_PointsAddFromPosition (const CommandCall&)
{
    if (! started())
        return false;
    machine.GetPointList().AddVertex (Corvantix::Vertex (machine.GetMotorPosition()));
    return true;
}

// Takes the two stored readings as points in space and asks for the point between or beyond them
// at height z. Only x and y come from that result; the z returned is the one passed in.
VECTOR PointsCameraCommands::CameraOffsetAt (const SettingsStruct& s, double z)
{
    const Point3 first { s.cameraOffset1[0], s.cameraOffset1[1], s.cameraOffset1[2] };
    const Point3 second { s.cameraOffset2[0], s.cameraOffset2[1], s.cameraOffset2[2] };
    Point3 at;
    first.IntersectAtZ (second, at, z);
    return { at.x, at.y, z };
}

bool PointsCameraCommands::machine_PointsAddFromCamera (const CommandCall&)
{
    if (! started())
        return false;
    auto position = machine.GetMotorPosition();
    // The offset depends on height, so it is worked out from the current z before the position is
    // shifted.
    const auto offset = CameraOffsetAt (settings(), position[2]);
    // Only x and y move; z and the remaining axes stay as the motors report them. A position of
    // (100, 50, -5) with an offset of (12, -3) is stored as (112, 47, -5).
    position[0] += offset.x;
    position[1] += offset.y;
    machine.GetPointList().AddVertex (Corvantix::Vertex (position));
    return true;
}

//==============================================================================
// Camera

bool PointsCameraCommands::machine_CameraShow (const CommandCall&)
{
    if (! started())
        return false;
    auto* dialogs = context.shell.GetDialogs();
    return dialogs != nullptr && dialogs->ShowCamera();
}

bool PointsCameraCommands::machine_CameraMark (const CommandCall&)
{
    if (ctrlAltSkip())
        return false;
    // Both readings subtract from this mark, and it stays in force until the next one is set.
    mark = machine.GetMotorPosition();
    return true;
}

// Writes mark minus current position into the three values of the given setting. A mark at (10,
// 20, -5) read from (4, 21, -5) gives 6, -1 and 0.
bool PointsCameraCommands::read (double* reading)
{
    if (ctrlAltSkip())
        return false;
    const auto position = machine.GetMotorPosition();
    POSITION d;
    bool finite = true;
    for (int axis = 0; axis < axisCount; ++axis)
    {
        d[axis] = mark[axis] - position[axis];
        // All nine axes are tested although three are stored: one non-finite difference on any
        // axis turns the whole reading into zeros, and the call still returns true.
        finite = finite && std::isfinite (d[axis]);
    }
    for (int i = 0; i < 3; ++i)
        reading[i] = finite ? d[i] : 0.0;
    return true;
}

bool PointsCameraCommands::machine_CameraRead1 (const CommandCall&) { return read (settings().cameraOffset1); }
bool PointsCameraCommands::machine_CameraRead2 (const CommandCall&) { return read (settings().cameraOffset2); }

bool PointsCameraCommands::machine_CameraSetOffsetDialog (const CommandCall&)
{
    auto* dialogs = context.shell.GetDialogs();
    // The move guard is asked last, after the conditions that make the dialog impossible anyway.
    if (! started() || dialogs == nullptr || ! mayMove (cameraSetOffsetDialog))
        return false;
    // The lock is taken before the dialog opens and must be released exactly once: by the dialog's
    // end if it opened, or below if it didn't.
    if (! context.shell.SetUILock (true))
        return false;
    const bool opened = dialogs->ShowCameraOffset ([this] (bool confirmed) {
        // Released for OK and cancel alike, and before the command state is updated, which happens
        // only on OK.
        context.shell.SetUILock (false);
        if (confirmed)
            context.commands.UpdateCommandState (cameraSetOffset);
    });
    if (! opened)
        context.shell.SetUILock (false);
    return opened;
}

bool PointsCameraCommands::machine_CameraSetOffset (const CommandCall&) { return ! ctrlAltSkip(); }

bool PointsCameraCommands::machine_CameraCalibrateScale (const CommandCall&)
{
    if (ctrlAltSkip())
        return false;
    auto& s = settings();
    // A distance of zero or less leaves the scale as it was and keeps the division defined. With
    // the slider at 50 and a distance of 20 the scale is 0.5 * 5 = 2.5.
    if (s.cameraCalDist > 0.0)
        s.displayCamScale = (s.displayCamSlider / 100.0) * (100.0 / s.cameraCalDist);
    return true;
}

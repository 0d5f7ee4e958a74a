#pragma once

#include "handlers/MachineFamily.h"

#include "core/Position.h"
#include "core/Vector.h"

class FileChooserCls;

/** The Points and Camera submenus: the list of measured points (added from
    the machine position or through the camera, cleared, written to the
    output window, loaded and saved as point files, exported as STL and DXF)
    and the calibration of the camera's offset from the spindle: the
    operator marks a point with the tool, moves the camera over it at two
    heights and reads the offset each time. Message thread. */
class PointsCameraCommands : public MachineFamily
{
public:
    PointsCameraCommands (const HandlerContext& context, MachineAccess& machine, FileChooserCls& chooser);

    bool machine_PointsLoad (const CommandCall& call);
    bool machine_PointsSave (const CommandCall& call);
    bool machine_PointsSaveSTL (const CommandCall& call);
    bool machine_PointsSaveDXF (const CommandCall& call);
    bool machine_PointsToOutput (const CommandCall& call);
    bool machine_PointsClear (const CommandCall& call);
    bool machine_PointsAddFromPosition (const CommandCall& call);
    bool machine_PointsAddFromCamera (const CommandCall& call);
    bool machine_CameraShow (const CommandCall& call);
    bool machine_CameraMark (const CommandCall& call);
    bool machine_CameraRead1 (const CommandCall& call);
    bool machine_CameraRead2 (const CommandCall& call);
    bool machine_CameraSetOffsetDialog (const CommandCall& call);
    bool machine_CameraSetOffset (const CommandCall& call);
    bool machine_CameraCalibrateScale (const CommandCall& call);

    /** The camera's offset from the spindle at height z, from the two readings. */
    static VECTOR CameraOffsetAt (const SettingsStruct& settings, double z);

protected:
    void registerHandlers() override;

private:
    bool started();
    juce::String choose (int kind, juce::String& remembered, bool save);
    bool read (double* reading);

    FileChooserCls& chooser;
    juce::String pointFile, stlFile, dxfFile;
    POSITION mark;
};

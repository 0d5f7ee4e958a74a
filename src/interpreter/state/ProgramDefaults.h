#pragma once

struct SettingsStruct;

namespace Interpreter
{

/** The settings a modal state starts a program with: the default modal groups,
    the feed and spindle speed in force before a program sets its own, and the
    corner-blending tolerances that decide G61 or G64.

    The modal groups are stored in the modal state's own codes (plane 0 XY, 1 YZ,
    2 ZX; lathe mode 0 radius, 1 diameter; cycle return 0 to the R level, 1 to the
    initial level). FromRecord reads them from a settings record; tests build
    one by hand. The member defaults are those of a settings file without these
    keys. */
struct ProgramDefaults
{
    int programUnits = 0;
    int programPlane = 0;
    int programDistanceMode = 0;
    int programDistanceModeIJK = 1;
    int programDistanceModeABC = 0;
    int programLatheMode = 0;
    int programCycleReturnMode = 0;

    /** Blending tolerances of the axis groups X Y Z, A B C, U V W, mm. */
    double motionBlendTolerance[3] = { 1.5, 1.5, 1.5 };

    /** mm/min. */
    double speedFeed = 2100.0;
    /** Revolutions per minute. */
    double speedSpindle = 24000.0;

    /** The program defaults of a settings record. */
    static ProgramDefaults FromRecord (const SettingsStruct& record);
};

} // namespace Interpreter

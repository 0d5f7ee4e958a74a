#include "interpreter/state/ProgramDefaults.h"

#include "settings/SettingsStruct.h"

namespace Interpreter
{

ProgramDefaults ProgramDefaults::FromRecord (const SettingsStruct& s)
{
    // The settings store these in the modal state's own codes.

    ProgramDefaults d;
    d.programUnits = s.programUnits;
    d.programPlane = s.programPlane;
    d.programDistanceMode = s.programDistanceMode;
    d.programDistanceModeIJK = s.programDistanceModeIJK;
    d.programDistanceModeABC = s.programDistanceModeABC;
    d.programLatheMode = s.programLatheMode;
    d.programCycleReturnMode = s.programCycleReturnMode;
    for (int i = 0; i < 3; ++i)
        d.motionBlendTolerance[i] = s.motionBlendTolerance[i];
    d.speedFeed = s.speedFeed;
    d.speedSpindle = s.speedSpindle;
    return d;
}

} // namespace Interpreter

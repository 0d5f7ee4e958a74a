#include "interpreter/exec/RunSettings.h"

#include "core/TextEncoding.h"
#include "settings/SettingsStruct.h"

namespace Interpreter
{

RunSettings RunSettings::FromRecord (const SettingsStruct& record)
{
    RunSettings s;
    s.speedTraverse = record.speedTraverse;
    s.speedTraverseABC = record.speedTraverseABC;
    s.spindleSync = record.spindleSync;
    s.warpResolution = record.warpResolution;
    s.curveTolerance = record.curveTolerance;
    s.ui3DResolution = record.ui3DResolution;
    s.ui3DToolOff = record.ui3DToolOff != 0;
    s.ui3DHideSubLevel = record.ui3DHideSubLevel;
    s.ui3DHideExternalSubs = record.ui3DHideExternalSubs != 0;
    s.ui3DHideExternalMCode = record.ui3DHideExternalMCode != 0;
    s.motionMaxAcceleration = record.motionMaxAcceleration;
    s.motionMaxDeceleration = record.motionMaxDeceleration;
    for (int i = 0; i < 9; ++i)
    {
        s.motorMaxAcceleration[i] = record.motorMaxAcceleration[i];
        s.motorMaxDeceleration[i] = record.motorMaxDeceleration[i];
    }
    s.spindleRCLo = record.spindleRCLo;
    s.spindleRCHi = record.spindleRCHi;
    s.displayUnitsInch = record.units == 1;
    s.eventStartFromState = record.eventStartFromState != 0;
    s.eventStartFromMist = record.eventStartFromMist != 0;
    s.eventStartFromFlood = record.eventStartFromFlood != 0;
    s.eventStartFromSpindle = record.eventStartFromSpindle != 0;
    s.eventStartFromPosition = record.eventStartFromPosition != 0;
    s.eventOnStart = Corvantix::WideToUtf8 (record.eventOnStart);
    s.eventOnEnd = Corvantix::WideToUtf8 (record.eventOnEnd);
    s.programDefaults = ProgramDefaults::FromRecord (record);
    return s;
}

} // namespace Interpreter

/*
 * Builds the settings values a run works with from the global settings record. A table of member
 * pairs drives the copy of the fields that carry over directly, and FromRecord then fills the
 * members that need a conversion of their own: the unit flag, the two script names and the program
 * defaults. A new setting needs a table entry or a line in FromRecord, otherwise it keeps its
 * default value.
 */
#include "interpreter/exec/RunSettings.h"

#include "core/FieldCopy.h"
#include "core/TextEncoding.h"
#include "settings/SettingsStruct.h"

namespace Interpreter
{

namespace
{
using Copy = Corvantix::FieldCopy<RunSettings, SettingsStruct>;

// Fields that keep their name and value; the flags become bools.
constexpr auto runFields = std::make_tuple (
    Copy::Field (&RunSettings::speedTraverse, &SettingsStruct::speedTraverse),
    Copy::Field (&RunSettings::speedTraverseABC, &SettingsStruct::speedTraverseABC),
    Copy::Field (&RunSettings::spindleSync, &SettingsStruct::spindleSync),
    Copy::Field (&RunSettings::warpResolution, &SettingsStruct::warpResolution),
    Copy::Field (&RunSettings::curveTolerance, &SettingsStruct::curveTolerance),
    Copy::Field (&RunSettings::ui3DResolution, &SettingsStruct::ui3DResolution),
    Copy::Field (&RunSettings::ui3DToolOff, &SettingsStruct::ui3DToolOff),
    Copy::Field (&RunSettings::ui3DHideSubLevel, &SettingsStruct::ui3DHideSubLevel),
    Copy::Field (&RunSettings::ui3DHideExternalSubs, &SettingsStruct::ui3DHideExternalSubs),
    Copy::Field (&RunSettings::ui3DHideExternalMCode, &SettingsStruct::ui3DHideExternalMCode),
    Copy::Field (&RunSettings::motionMaxAcceleration, &SettingsStruct::motionMaxAcceleration),
    Copy::Field (&RunSettings::motionMaxDeceleration, &SettingsStruct::motionMaxDeceleration),
    Copy::Field (&RunSettings::motorMaxAcceleration, &SettingsStruct::motorMaxAcceleration),
    Copy::Field (&RunSettings::motorMaxDeceleration, &SettingsStruct::motorMaxDeceleration),
    Copy::Field (&RunSettings::spindleRCLo, &SettingsStruct::spindleRCLo),
    Copy::Field (&RunSettings::spindleRCHi, &SettingsStruct::spindleRCHi),
    Copy::Field (&RunSettings::eventStartFromState, &SettingsStruct::eventStartFromState),
    Copy::Field (&RunSettings::eventStartFromMist, &SettingsStruct::eventStartFromMist),
    Copy::Field (&RunSettings::eventStartFromFlood, &SettingsStruct::eventStartFromFlood),
    Copy::Field (&RunSettings::eventStartFromSpindle, &SettingsStruct::eventStartFromSpindle),
    Copy::Field (&RunSettings::eventStartFromPosition, &SettingsStruct::eventStartFromPosition));
} // namespace

RunSettings RunSettings::FromRecord (const SettingsStruct& record)
{
    RunSettings s;
    Copy::Apply (s, record, runFields);
    // Only the value 1 selects inches. The pair is not in the table because a plain conversion to
    // bool would also make true of 2 or any other nonzero code.
    s.displayUnitsInch = record.units == 1;
    // The record holds wide text while the run keeps its own UTF-8 strings, so the names are
    // converted here instead of being listed in the table.
    s.eventOnStart = Corvantix::WideToUtf8 (record.eventOnStart);
    s.eventOnEnd = Corvantix::WideToUtf8 (record.eventOnEnd);
    s.programDefaults = ProgramDefaults::FromRecord (record);
    return s;
}

} // namespace Interpreter

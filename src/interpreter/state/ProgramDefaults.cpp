/*
 * Builds the program defaults from a settings record through one table of member pairs. FromRecord
 * starts with the defaults declared in the struct and lets the table overwrite them.
 */
#include "interpreter/state/ProgramDefaults.h"

#include "core/FieldCopy.h"
#include "settings/SettingsStruct.h"

namespace Interpreter
{

namespace
{
using Copy = Corvantix::FieldCopy<ProgramDefaults, SettingsStruct>;

// The settings store the modal groups in the modal state's own codes, so
// every field is taken as it is.
constexpr auto defaultFields = std::make_tuple (
    Copy::Field (&ProgramDefaults::programUnits, &SettingsStruct::programUnits),
    Copy::Field (&ProgramDefaults::programPlane, &SettingsStruct::programPlane),
    Copy::Field (&ProgramDefaults::programDistanceMode, &SettingsStruct::programDistanceMode),
    Copy::Field (&ProgramDefaults::programDistanceModeIJK, &SettingsStruct::programDistanceModeIJK),
    Copy::Field (&ProgramDefaults::programDistanceModeABC, &SettingsStruct::programDistanceModeABC),
    Copy::Field (&ProgramDefaults::programLatheMode, &SettingsStruct::programLatheMode),
    Copy::Field (&ProgramDefaults::programCycleReturnMode, &SettingsStruct::programCycleReturnMode),
    Copy::Field (&ProgramDefaults::motionBlendTolerance, &SettingsStruct::motionBlendTolerance),
    Copy::Field (&ProgramDefaults::speedFeed, &SettingsStruct::speedFeed),
    Copy::Field (&ProgramDefaults::speedSpindle, &SettingsStruct::speedSpindle));
} // namespace

// A new setting needs a member in both structs and a pair in defaultFields. Without the pair the
// code still compiles, but the field keeps its declared default whatever the record holds.
ProgramDefaults ProgramDefaults::FromRecord (const SettingsStruct& s)
{
    ProgramDefaults d;
    Copy::Apply (d, s, defaultFields);
    return d;
}

} // namespace Interpreter

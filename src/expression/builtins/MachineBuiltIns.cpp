// The built-ins that reach the machine: unit and coordinate conversions,
// start, stop and pause, the outputs and the HID devices' command texts.
#include "expression/builtins/BuiltInTable.h"

#include "core/NumberUtils.h"
#include "expression/MachineServices.h"
#include "expression/NumberConversions.h"
#include "expression/PreviewRun.h"
#include "expression/Scope.h"
#include "settings/SettingsStruct.h"

#include <cmath>

namespace Corvantix::ExpressionUtils
{
namespace
{
constexpr double mmPerInch = 25.4;
constexpr double pauseThreshold = 0.000001;

MachineServices* services (const BuiltInCall& call) { return call.scope.GetMachineServices(); }

/** The services for what a preview must not do (see PreviewRunMark): none
    there. Stop and pause are not among them. */
MachineServices* actingServices (const BuiltInCall& call)
{
    return PreviewRunMark::InPreview() ? nullptr : services (call);
}

bool displayInInches() { return MySettings.units == 1; }

bool programInInches (const BuiltInCall& call)
{
    auto* s = services (call);
    return s != nullptr && s->IsProgramInInches();
}

// ---- coordinates -----------------------------------------------------------

/** Only the named axis is replaced; the modal state's other axes take part in
    the conversion, since rotations and transformations mix them. An axis
    outside X to W replaces nothing, so the value comes back as it is. */
double convertAxis (const BuiltInCall& call, bool toMachine)
{
    const double k = MySettings.units != 0 ? mmPerInch : 1.0;
    const double value = call.Number (0);
    const int axis = ToInt32Round (call.Number (1));
    auto* s = services (call);
    if (s == nullptr || axis < 0 || axis > 8)
        return value;
    return s->ConvertAxis (toMachine, axis, value * k) / k;
}

double fnToMachine (BuiltInCall& call) { return convertAxis (call, true); }
double fnToWork (BuiltInCall& call)    { return convertAxis (call, false); }

// ---- units -----------------------------------------------------------------

double fnMmToUnit (BuiltInCall& call)    { return programInInches (call) ? call.Number (0) / mmPerInch : call.Number (0); }
double fnUnitToMm (BuiltInCall& call)    { return programInInches (call) ? call.Number (0) * mmPerInch : call.Number (0); }
double fnMmToSetUnit (BuiltInCall& call) { return displayInInches() ? call.Number (0) / mmPerInch : call.Number (0); }
double fnSetUnitToMm (BuiltInCall& call) { return displayInInches() ? call.Number (0) * mmPerInch : call.Number (0); }
/** The caller gives both values; the inch value is not converted. */
double fnSetUnit (BuiltInCall& call)     { return displayInInches() ? call.Number (1) : call.Number (0); }

// ---- start, stop, pause ----------------------------------------------------

double fnStart (BuiltInCall& call)
{
    auto* s = actingServices (call);
    return s != nullptr ? double (s->Start()) : 0.0;
}

double fnStop (BuiltInCall& call)
{
    auto* s = services (call);
    return s != nullptr ? double (s->Stop()) : 0.0;
}

/** NaN pauses: only a value close to zero resumes. */
double fnPause (BuiltInCall& call)
{
    const double x = call.Number (0);
    const bool pause = std::isnan (x) || std::fabs (x) >= pauseThreshold;
    auto* s = services (call);
    return s != nullptr ? double (s->SetPause (pause)) : 0.0;
}

// ---- outputs ---------------------------------------------------------------

double fnOut (BuiltInCall& call)
{
    const int index = ToInt32Round (call.Number (0));
    const bool on = ToInt32Round (call.Number (1)) != 0;
    auto* s = actingServices (call);
    return s != nullptr && s->SetOutput (index, on) ? 1.0 : 0.0;
}

/** The name is taken so that a program using it gets a clear message; what
    a PWM output call should take is not settled, so no count is right. */
double fnOutPwm (BuiltInCall& call)
{
    call.Fail (call.Count() == 2 ? "expects 3 parameters." : "expects 2 parameters.");
}

// ---- HID devices -----------------------------------------------------------

/** A device reads its numbers in a fixed form: six decimals, untrimmed. */
std::string fixedSix (double value)
{
    if (std::isnan (value))
        return "nan";
    if (std::isinf (value))
        return value < 0 ? "-inf" : "inf";
    return Corvantix::FormatDouble (value, 6, false);
}

double fnUsb (BuiltInCall& call)
{
    std::string text = call.Text (1);
    for (size_t i = 2; i < call.Count(); ++i)
        text += "," + fixedSix (call.Number (i));
    if (auto* s = actingServices (call))
        s->PostDeviceCommand (call.Text (0), text);
    return 1.0;
}

// name, min, max, kinds, further kind, empties result text, own checks, function
constexpr BuiltInRow rows[] = {
    { "tomachine",   2,  2, "VV", '*', false, false, fnToMachine },
    { "towork",      2,  2, "VV", '*', false, false, fnToWork },
    { "mmtounit",    1,  1, "V",  '*', false, false, fnMmToUnit },
    { "unittomm",    1,  1, "V",  '*', false, false, fnUnitToMm },
    { "mmtosetunit", 1,  1, "V",  '*', false, false, fnMmToSetUnit },
    { "setunittomm", 1,  1, "V",  '*', false, false, fnSetUnitToMm },
    { "setunit",     2,  2, "VV", '*', false, false, fnSetUnit },
    { "start",       0,  0, "",   '*', false, false, fnStart },
    { "stop",        0,  0, "",   '*', false, false, fnStop },
    { "pause",       1,  1, "V",  '*', false, false, fnPause },
    { "out",         2,  2, "VV", '*', false, false, fnOut },
    { "outpwm",     -1, -1, "",   '*', false, true,  fnOutPwm },
    { "usb",         2, -1, "SS", 'V', false, false, fnUsb },
};
}

BuiltInGroup GetMachineBuiltIns()
{
    return { rows, sizeof (rows) / sizeof (rows[0]) };
}
}

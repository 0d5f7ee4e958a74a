// In-process operations: state and enable queries, machine information and
// the point list of scripts.
#include "commands/api/ApiOperations.h"

#include "commands/CommandStateRules.h"
#include "commands/api/ApiContext.h"
#include "core/Vertex.h"
#include "globals/MyGlobalsCls.h"
#include "motion/MotionControlBlock.h"

#include <limits>

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double mmPerInch = 25.4;
// The axes in order are x, y, z, a, b, c, u, v and w, so valid indexes run from 0 to 8.
constexpr unsigned axisCount = 9;

bool started() { return ApiContext::IsStarted(); }
MachineStateCls& machine() { return MyGlobals.machineState; }
bool inches() { return MyGlobals.settingsRecord->units == 1; }

// Takes plain function pointers, so the lambdas given to it must not capture anything. The query
// runs only after the start has been confirmed.
int truth (bool (*query)())
{
    return started() && query() ? 1 : 0;
}

// The facts every enable formula reads, taken once.
struct EnableFacts
{
    // These defaults do not reach a rule: enabled() stops with 0 as soon as readFacts fails.
    bool ui = false, ready = false, running = false, loaded = false;
    int request = 0;
};

bool readFacts (EnableFacts& f)
{
    auto* source = MyApi.GetFacts();
    if (! started() || source == nullptr)
        return false;
    // Each fact is read once, so a rule that looks at one twice sees the same value both times.
    // The pause rule, for example, compares the request with two states.
    f.ui = MyGlobals.IsUIReady();
    f.ready = IsControllerReady (*source);
    f.running = IsControllerRunning (*source);
    f.loaded = MyGlobals.IsProgramLoaded();
    f.request = MyGlobals.motionEngine.GetControlRequest();
    return true;
}

// The rules are written as if the facts were there; a missing start or missing facts is turned
// into "not enabled" here for all of them.
int enabled (bool (*rule) (const EnableFacts&))
{
    EnableFacts f;
    return readFacts (f) && rule (f) ? 1 : 0;
}

using PositionGetter = POSITION (*)();
// These four wrap member calls as plain functions, so that axisOf, position3 and position9 can
// take the kind of position as a pointer.
POSITION workMm() { return machine().GetWorkPosition(); }
POSITION motorMm() { return machine().GetMotorPosition(); }
POSITION workUnits() { return machine().GetWorkUnitsPosition(); }
POSITION motorUnits() { return machine().GetMotorUnitsPosition(); }

double axisOf (PositionGetter get, unsigned axis)
{
    // The axis is unsigned, so a host's -1 arrives as a very large number and is caught by the
    // same test. NaN marks the refusal, since 0.0 is a valid position.
    if (! started() || axis >= axisCount)
        return notANumber;
    return get()[static_cast<int> (axis)];
}

int position3 (PositionGetter get, double* x, double* y, double* z)
{
    if (! started())
        return 0;
    // The position is fetched once and then spread out, so all outputs come from the same reading.
    // A caller passes null for an axis it does not want, and when the answer is 0 no output has
    // been written.
    const auto p = get();
    double* outputs[] = { x, y, z };
    for (int i = 0; i < 3; ++i)
        if (outputs[i] != nullptr)
            *outputs[i] = p[i];
    return 1;
}

// The reference to an array keeps its length in the type, so a list with more than nine pointers
// does not compile.
int position9 (PositionGetter get, double* const (&outputs)[axisCount])
{
    if (! started())
        return 0;
    const auto p = get();
    for (unsigned i = 0; i < axisCount; ++i)
        if (outputs[i] != nullptr)
            *outputs[i] = p[static_cast<int> (i)];
    return 1;
}
} // namespace

//==============================================================================
int API_IsUIReady() { return truth ([] { return MyGlobals.IsUIReady(); }); }
int API_IsProgramLoaded() { return truth ([] { return MyGlobals.IsProgramLoaded(); }); }

int API_IsControllerReady()
{
    auto* source = MyApi.GetFacts();
    return started() && source != nullptr && IsControllerReady (*source) ? 1 : 0;
}

int API_IsControllerRunning()
{
    auto* source = MyApi.GetFacts();
    return started() && source != nullptr && IsControllerRunning (*source) ? 1 : 0;
}

// This group reports what the machine state says now. Whether an action may be requested is a
// different question, answered by the enabled group below.
int API_IsIdle() { return truth ([] { return machine().IsIdle(); }); }
int API_IsEStop() { return truth ([] { return machine().IsEStop(); }); }
int API_IsStop() { return truth ([] { return machine().IsStop(); }); }
int API_IsPause() { return truth ([] { return machine().IsPause(); }); }
int API_IsProg() { return truth ([] { return machine().IsProgram(); }); }
int API_IsCmd() { return truth ([] { return machine().IsCommand(); }); }
int API_IsJog() { return truth ([] { return machine().IsJog(); }); }

using Req = MotionControlBlock;

// Asks for nothing but a ready controller: neither the user interface nor a pending request may
// switch off the emergency stop.
int API_IsEStopEnabled() { return enabled ([] (const EnableFacts& f) { return f.ready; }); }

int API_IsStopEnabled()
{
    // There must be something running to stop. The requests are compared by rank, so from
    // requestStop upwards a further stop is no longer offered.
    return enabled ([] (const EnableFacts& f) { return f.ui && f.ready && f.running && f.request < Req::requestStop; });
}

int API_IsPauseEnabled()
{
    // Stays enabled while paused, because the same control then resumes, as in API_PauseToggle.
    return enabled ([] (const EnableFacts& f) {
        return f.ui && f.ready && f.running && (f.request == Req::requestNone || f.request == Req::requestPaused);
    });
}

int API_IsStartEnabled()
{
    // Same as the rule of API_IsCodeExEnabled with a loaded program added. A request still pending
    // blocks the start even when nothing runs.
    return enabled ([] (const EnableFacts& f) {
        return f.ui && f.ready && ! f.running && f.request == Req::requestNone && f.loaded;
    });
}

int API_IsOutputEnabled()
{
    // Running is not asked for, so outputs may also be switched during a run.
    return enabled ([] (const EnableFacts& f) { return f.ui && f.ready && f.request < Req::requestImmediateStop; });
}

int API_IsCodeEnabled()
{
    // During a run the engine must say that it takes a further command. That is asked at this
    // moment and only when something runs; it is not part of the collected facts.
    return enabled ([] (const EnableFacts& f) {
        return f.ui && f.ready && (! f.running || MyGlobals.motionEngine.IsReadyForCommand())
            && f.request < Req::requestImmediateStop;
    });
}

int API_IsCodeExEnabled()
{
    return enabled ([] (const EnableFacts& f) { return f.ui && f.ready && ! f.running && f.request == Req::requestNone; });
}

int API_IsOpenEnabled()
{
    // The controller need not be ready: a program can be opened without one, but not during a run
    // or while another is still loading.
    return enabled ([] (const EnableFacts& f) { return f.ui && ! f.running && ! MyGlobals.program.IsLoading(); });
}

int API_IsCloseEnabled()
{
    return enabled ([] (const EnableFacts& f) { return f.ui && ! f.running && f.loaded; });
}

//==============================================================================
int API_InfoIsInitialized() { return truth ([] { return machine().IsInit(); }); }
// In this group of whole numbers 0 also stands for not started, so a host that must tell the two
// apart asks API_IsInitialized or a similar query first.
int API_InfoSerial() { return started() ? machine().GetSerial() : 0; }
int API_InfoHWVersion() { return started() ? machine().GetHwVersion() : 0; }
int API_InfoSWVersion() { return started() ? machine().GetSwVersion() : 0; }
int API_InfoIsVersionValid() { return truth ([] { return machine().IsVersionOk(); }); }

double API_InfoWorkPosition (unsigned axis) { return axisOf (workMm, axis); }
double API_InfoWorkUnitsPosition (unsigned axis) { return axisOf (workUnits, axis); }
double API_InfoMotorUnitsPosition (unsigned axis) { return axisOf (motorUnits, axis); }
double API_InfoMotorPosition (unsigned axis)
{
    // Fetches the one axis directly instead of a whole position, with the same range of 0 to 8 and
    // the same NaN as axisOf.
    return started() && axis < axisCount ? machine().GetMotorPositionAxis (static_cast<int> (axis)) : notANumber;
}

int API_InfoWorkPosition3 (double* x, double* y, double* z) { return position3 (workMm, x, y, z); }
int API_InfoWorkUnitsPosition3 (double* x, double* y, double* z) { return position3 (workUnits, x, y, z); }
int API_InfoMotorUnitsPosition3 (double* x, double* y, double* z) { return position3 (motorUnits, x, y, z); }
int API_InfoMotorPosition3 (double* x, double* y, double* z) { return position3 (motorMm, x, y, z); }

int API_InfoWorkPosition9 (double* x, double* y, double* z, double* a, double* b, double* c, double* u, double* v, double* w)
{
    // The order in the braces ties each pointer to its axis index: x is 0, a is 3 and w is 8. It
    // has to match the order inside POSITION, here and in the three functions below.
    return position9 (workMm, { x, y, z, a, b, c, u, v, w });
}

int API_InfoWorkUnitsPosition9 (double* x, double* y, double* z, double* a, double* b, double* c, double* u, double* v, double* w)
{
    return position9 (workUnits, { x, y, z, a, b, c, u, v, w });
}

int API_InfoMotorUnitsPosition9 (double* x, double* y, double* z, double* a, double* b, double* c, double* u, double* v, double* w)
{
    return position9 (motorUnits, { x, y, z, a, b, c, u, v, w });
}

int API_InfoMotorPosition9 (double* x, double* y, double* z, double* a, double* b, double* c, double* u, double* v, double* w)
{
    return position9 (motorMm, { x, y, z, a, b, c, u, v, w });
}

double API_InfoSpeed()
{
    if (! started())
        return notANumber;
    // The machine state holds the speed per second, and hosts get it per minute in the units set.
    // A reading of 10 gives 600, or about 23.62 when the units are inches.
    const double perMinute = machine().GetSpeed() * 60.0;
    return inches() ? perMinute / mmPerInch : perMinute;
}

double API_InfoAcceleration()
{
    if (! started())
        return notANumber;
    // Converted for length only, without the factor 60 used for the speed: 254 becomes 10 in
    // inches.
    const double a = machine().GetAccel();
    return inches() ? a / mmPerInch : a;
}

// NaN keeps "not started" apart from a spindle that stands still, which reads as 0.
double API_InfoSpindle() { return started() ? machine().GetSpindleUi() : notANumber; }
double API_InfoSpindleIdx() { return started() ? machine().GetCtrlSpindleIdxRpm() : notANumber; }
double API_InfoSpindleEnc() { return started() ? machine().GetSpindleEnc() : notANumber; }
double API_InfoSpindleSet() { return started() ? machine().GetSpindle() : notANumber; }
int API_InfoSpeedOverrideEnabled() { return truth ([] { return machine().IsOverrideSpeedEnabled(); }); }
int API_InfoSpindleOverrideEnabled() { return truth ([] { return machine().IsOverrideSpindleEnabled(); }); }

uint32_t API_InfoOutput() { return started() ? machine().GetOutput() : 0u; }
uint32_t API_InfoInput() { return started() ? machine().GetInput() : 0u; }
uint32_t API_InfoLimit() { return started() ? machine().GetLimit() : 0u; }
uint32_t API_InfoJog() { return started() ? machine().GetJog() : 0u; }
int API_InfoJogPot() { return started() ? static_cast<int> (machine().GetJogPot()) : 0; }

double API_InfoOutputFreq (int output)
{
    // The stored value counts tenths. It is made a double before the division so that the fraction
    // survives: 505 gives 50.5, not 50.
    return started() ? static_cast<double> (machine().GetPwmFreq (output)) / 10.0 : notANumber;
}

double API_InfoOutputDuty (int output)
{
    // Stored in thousandths, so 505 gives 0.505.
    return started() ? static_cast<double> (machine().GetPwmDuty (output)) / 1000.0 : notANumber;
}

int API_InfoAux (int input) { return started() ? static_cast<int> (machine().GetAux (input)) : 0; }
int API_InfoBufferAvailable() { return started() ? machine().GetBuffAvail() : 0; }
double API_InfoBufferUtilization() { return started() ? machine().GetBuffUtil() : notANumber; }

//==============================================================================
int INT_PointsAdd3 (double x, double y, double z)
{
    if (! started())
        return 0;
    // Starts from an undefined position, so the six axes that are not given stay undefined instead
    // of reading as 0.
    POSITION p = POSITION::Undefined();
    p[0] = x;
    p[1] = y;
    p[2] = z;
    // The list is shared by the four functions here, and each takes this lock before touching it.
    // The point is built beforehand, so the lock is held just for the append.
    std::lock_guard<std::mutex> lock (MyApi.pointsLock);
    MyApi.pointList.AddVertex (Corvantix::Vertex (p));
    return 1;
}

int INT_PointsAdd9 (const double position[9])
{
    // The 9 in the parameter is not enforced by the language: the caller passes a bare pointer and
    // must provide nine values, in the order x, y, z, a, b, c, u, v, w.
    if (! started() || position == nullptr)
        return 0;
    POSITION p (position[0], position[1], position[2], position[3], position[4], position[5], position[6],
                position[7], position[8]);
    std::lock_guard<std::mutex> lock (MyApi.pointsLock);
    MyApi.pointList.AddVertex (Corvantix::Vertex (p));
    return 1;
}

int INT_PointsClear()
{
    if (! started())
        return 0;
    std::lock_guard<std::mutex> lock (MyApi.pointsLock);
    MyApi.pointList.Clear();
    return 1;
}

int INT_PointsCount()
{
    if (! started())
        return 0;
    std::lock_guard<std::mutex> lock (MyApi.pointsLock);
    // The count is read under the lock, which is released on return. Another thread may add or
    // clear points before the caller uses the number.
    return MyApi.pointList.GetCount();
}

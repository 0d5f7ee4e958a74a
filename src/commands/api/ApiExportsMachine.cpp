// Exported functions: machine information, motion, outputs and buses, and
// line lists.
#include "commands/api/CorvantixApi.h"

#include "commands/CommandID.h"
#include "commands/CommandStateRules.h"
#include "commands/api/ApiContext.h"
#include "commands/api/ApiOperations.h"
#include "commands/api/ApiPipeClient.h"
#include "core/AxisLetters.h"
#include "core/TextEncoding.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/source/LineListCls.h"

#include <cmath>
#include <limits>

namespace
{
// The answer for an axis that does not exist. Zero would be a valid position, so it cannot stand
// for an error.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// Must equal the number of letters in axisVerbLetters, because it is the bound that guards the
// indexing of that text.
constexpr unsigned axisCount = 9;
// Lower-case on purpose: these letters become the end of a pipe verb, in axis order, while the
// G-code words below take their letters from AxisIndexToLetter.
constexpr const char* axisVerbLetters = "xyzabcuvw";
// Tied to the period below: 1,000,000 microseconds divided by 50 Hz is 20,000. Changing one
// without the other gives a wrong duty cycle.
constexpr int rcFrequencyHz = 50;
constexpr double rcPeriodMicroseconds = 20000.0;

// In this file the answer also acts as a plain gate: the motion, bus and line list functions have
// no pipe route and return their failure value without a started system.
bool started() { return ApiContext::IsStarted(); }

// Asks for one axis by adding its letter to the verb: "poswork" and axis 2 give "posworkz". The
// range check must come before the indexing; a negative number passed by a C caller wraps to a
// large unsigned one and is caught by it too.
double axisOverPipe (const char* verb, unsigned axis)
{
    if (axis >= axisCount)
        return notANumber;
    return MyApiPipe.PipeQueryDouble (std::string (verb) + axisVerbLetters[axis]);
}

// Fetches several axes with one request, using the verb without an axis letter. The count has to
// match the number of pointers in the array, 3 or 9 here.
int positionOverPipe (const char* verb, double* const* outputs, int count)
{
    return MyApiPipe.PipeQueryPosition (verb, outputs, count) ? 1 : 0;
}

std::string word (char letter, double value)
{
    return std::string (1, letter) + ApiContext::FormatFixed (value);
}

// Runs one straight move as a one-line program: G53 takes the positions in machine coordinates and
// G01 moves at feed rate. A feed that is NaN or infinite leaves the F word out, so the line then
// sets no feed of its own. Callers pass at least one axis word.
int runMoveLine (const std::string& axisWords, double feed)
{
    auto line = "G53G01" + axisWords;
    if (std::isfinite (feed))
        line += word ('F', feed);
    return API_StartCode (line.c_str());
}

// The cast cannot check anything: the handle must come from LineListCreate and must not have been
// freed. Null stays null, so callers test for it before use.
Interpreter::LineListCls* listOf (void* handle) { return static_cast<Interpreter::LineListCls*> (handle); }

int loadFile (void* handle, const juce::String& path)
{
    auto* list = listOf (handle);
    if (! started() || list == nullptr)
        return 0;
    // A relative path is taken from the profile folder, not from the current directory of the
    // process. The test comes first because juce::File expects an absolute path in its
    // constructor.
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : MyGlobals.GetProfileFolder().getChildFile (path);
    return list->LoadFromFile (file.getFullPathName().toWideCharPointer()) > 0 ? 1 : 0;
}

// The parameter is a reference to an array of exactly nine, which lets callers write a braced list
// and makes the compiler refuse a longer one. The start check runs first, so the host is not asked
// before then; its false, as without a jog device, becomes 0.
int jog (int mode, const double (&velocities)[9])
{
    return started() && MyApi.GetHost().SetApiJog (mode, velocities) ? 1 : 0;
}
} // namespace

extern "C" {

int InfoSerial (void) { return started() ? API_InfoSerial() : MyApiPipe.PipeQueryInt ("serial"); }
int InfoHWVersion (void) { return started() ? API_InfoHWVersion() : MyApiPipe.PipeQueryInt ("hwversion"); }
int InfoSWVersion (void) { return started() ? API_InfoSWVersion() : MyApiPipe.PipeQueryInt ("swversion"); }

double InfoWorkPosition (unsigned axis) { return started() ? API_InfoWorkPosition (axis) : axisOverPipe ("poswork", axis); }
double InfoMotorPosition (unsigned axis) { return started() ? API_InfoMotorPosition (axis) : axisOverPipe ("posmotor", axis); }
double InfoWorkUnitsPosition (unsigned axis) { return started() ? API_InfoWorkUnitsPosition (axis) : axisOverPipe ("posworkunits", axis); }
double InfoMotorUnitsPosition (unsigned axis) { return started() ? API_InfoMotorUnitsPosition (axis) : axisOverPipe ("posmotorunits", axis); }

int InfoWorkPosition3 (double* x, double* y, double* z)
{
    // The order of this array fixes which output receives which axis, so it has to follow X, Y, Z
    // and, in the nine-axis forms, A, B, C, U, V, W. The array is used on the pipe route; the
    // in-process call takes the pointers directly.
    double* const out[] = { x, y, z };
    return started() ? API_InfoWorkPosition3 (x, y, z) : positionOverPipe ("poswork", out, 3);
}

int InfoWorkPosition9 (double* x, double* y, double* z, double* a, double* b, double* c, double* u, double* v, double* w)
{
    double* const out[] = { x, y, z, a, b, c, u, v, w };
    return started() ? API_InfoWorkPosition9 (x, y, z, a, b, c, u, v, w) : positionOverPipe ("poswork", out, 9);
}

int InfoMotorPosition3 (double* x, double* y, double* z)
{
    double* const out[] = { x, y, z };
    return started() ? API_InfoMotorPosition3 (x, y, z) : positionOverPipe ("posmotor", out, 3);
}

int InfoMotorPosition9 (double* x, double* y, double* z, double* a, double* b, double* c, double* u, double* v, double* w)
{
    double* const out[] = { x, y, z, a, b, c, u, v, w };
    return started() ? API_InfoMotorPosition9 (x, y, z, a, b, c, u, v, w) : positionOverPipe ("posmotor", out, 9);
}

int InfoWorkUnitsPosition3 (double* x, double* y, double* z)
{
    double* const out[] = { x, y, z };
    return started() ? API_InfoWorkUnitsPosition3 (x, y, z) : positionOverPipe ("posworkunits", out, 3);
}

int InfoWorkUnitsPosition9 (double* x, double* y, double* z, double* a, double* b, double* c, double* u, double* v, double* w)
{
    double* const out[] = { x, y, z, a, b, c, u, v, w };
    return started() ? API_InfoWorkUnitsPosition9 (x, y, z, a, b, c, u, v, w) : positionOverPipe ("posworkunits", out, 9);
}

int InfoMotorUnitsPosition3 (double* x, double* y, double* z)
{
    double* const out[] = { x, y, z };
    return started() ? API_InfoMotorUnitsPosition3 (x, y, z) : positionOverPipe ("posmotorunits", out, 3);
}

int InfoMotorUnitsPosition9 (double* x, double* y, double* z, double* a, double* b, double* c, double* u, double* v, double* w)
{
    double* const out[] = { x, y, z, a, b, c, u, v, w };
    return started() ? API_InfoMotorUnitsPosition9 (x, y, z, a, b, c, u, v, w) : positionOverPipe ("posmotorunits", out, 9);
}

double InfoSpeed (void) { return started() ? API_InfoSpeed() : MyApiPipe.PipeQueryDouble ("speed"); }
double InfoAcceleration (void) { return started() ? API_InfoAcceleration() : MyApiPipe.PipeQueryDouble ("accel"); }
double InfoSpindle (void) { return started() ? API_InfoSpindle() : MyApiPipe.PipeQueryDouble ("spindle"); }
double InfoSpindleIdx (void) { return started() ? API_InfoSpindleIdx() : MyApiPipe.PipeQueryDouble ("spindle_idx"); }
double InfoSpindleEnc (void) { return started() ? API_InfoSpindleEnc() : MyApiPipe.PipeQueryDouble ("spindle_enc"); }
double InfoSpindleSet (void) { return started() ? API_InfoSpindleSet() : MyApiPipe.PipeQueryDouble ("spindle_set"); }
// The in-process value is an unsigned 32-bit mask. The cast keeps the bits, so a mask with bit 31
// set reaches the caller as a negative int and should be tested bit by bit, not by its sign.
int InfoInput (void) { return started() ? static_cast<int> (API_InfoInput()) : MyApiPipe.PipeQueryInt ("input"); }
int InfoJog (void) { return started() ? static_cast<int> (API_InfoJog()) : MyApiPipe.PipeQueryInt ("jog"); }
int InfoJogPot (void) { return started() ? API_InfoJogPot() : MyApiPipe.PipeQueryInt ("jogpot"); }
int InfoLimit (void) { return started() ? static_cast<int> (API_InfoLimit()) : MyApiPipe.PipeQueryInt ("limit"); }
int InfoOutput (void) { return started() ? static_cast<int> (API_InfoOutput()) : MyApiPipe.PipeQueryInt ("output"); }

double InfoOutputFreq (int output)
{
    // Outputs count from 0 in this interface but from 1 in the verbs: output 0 asks for
    // "outputfreq1".
    return started() ? API_InfoOutputFreq (output) : MyApiPipe.PipeQueryDouble ("outputfreq" + std::to_string (output + 1));
}

double InfoOutputDuty (int output)
{
    return started() ? API_InfoOutputDuty (output) : MyApiPipe.PipeQueryDouble ("outputduty" + std::to_string (output + 1));
}

// The same shift as for the outputs: input 0 asks for "aux1".
int InfoAux (int input) { return started() ? API_InfoAux (input) : MyApiPipe.PipeQueryInt ("aux" + std::to_string (input + 1)); }
int InfoBufferAvailable (void) { return started() ? API_InfoBufferAvailable() : MyApiPipe.PipeQueryInt ("buffer"); }
double InfoBufferUtilization (void) { return started() ? API_InfoBufferUtilization() : MyApiPipe.PipeQueryDouble ("bufferutil"); }

//==============================================================================
int MoveAxis (int axis, double feed, double position)
{
    const char letter = AxisIndexToLetter (axis);
    // The position must be finite because it is the sole word of the move. The feed is not tested
    // here, since runMoveLine accepts a missing one.
    if (! started() || axis < 0 || axis >= static_cast<int> (axisCount) || letter < 'A' || letter > 'Z' || ! std::isfinite (position))
        return 0;
    return runMoveLine (word (letter, position), feed);
}

int Move3 (double feed, double x, double y, double z)
{
    if (! started())
        return 0;
    std::string words;
    // A coordinate that is NaN or infinite means that the axis gets no word. With x NaN, y 5 and z
    // NaN the line holds a Y word alone.
    const double values[] = { x, y, z };
    for (int i = 0; i < 3; ++i)
        if (std::isfinite (values[i]))
            words += word (AxisIndexToLetter (i), values[i]);
    // With no usable coordinate nothing is started; otherwise a line without any axis word would
    // be run.
    return words.empty() ? 0 : runMoveLine (words, feed);
}

int Move9 (double feed, double x, double y, double z, double a, double b, double c, double u, double v, double w)
{
    // Unlike Move3 and MoveAxis, this form insists on a finite feed, so its line always ends with
    // an F word.
    if (! started() || ! std::isfinite (feed))
        return 0;
    std::string words;
    const double values[] = { x, y, z, a, b, c, u, v, w };
    // Every axis gets a word, with no way to leave one out as in Move3, so callers must supply
    // nine finite positions.
    for (int i = 0; i < 9; ++i)
        words += word (AxisIndexToLetter (i), values[i]);
    return runMoveLine (words, feed);
}

int Jog (int mode, double x, double y, double z)
{
    // The six axes not named by the caller get velocity 0.
    return jog (mode, { x, y, z, 0, 0, 0, 0, 0, 0 });
}

int Jog9 (int mode, double x, double y, double z, double a, double b, double c, double u, double v, double w)
{
    return jog (mode, { x, y, z, a, b, c, u, v, w });
}

// Mode 0 is the stop request; the velocities are there to fill the array.
int JogStop (void) { return jog (0, { 0, 0, 0, 0, 0, 0, 0, 0, 0 }); }

int Output (int output, int state)
{
    // No start check is needed here because the API_ operation makes its own. Any non-zero state
    // is sent as 1.0.
    return API_CmdExecIntVal (CommandIds::output, output, state != 0 ? 1.0 : 0.0);
}

int OutputPWM (int output, int frequency, double duty)
{
    // The argument order changes: the operation takes the duty as its first value and the
    // frequency as its second, the reverse of this function's parameters.
    return API_OutputPWM (CommandIds::outputPwm, output, duty, static_cast<double> (frequency));
}

int OutputRC (int output, double value)
{
    // An RC pulse of spindleRCHi microseconds at 100 and spindleRCLo at 0,
    // linear between, as a percentage of the 20 ms period of 50 Hz.
    const double lo = MyGlobals.settingsRecord->spindleRCLo;
    const double hi = MyGlobals.settingsRecord->spindleRCHi;
    // The factor 100 serves both the percent scale of value and the percent result. With lo 1000
    // and hi 2000, value 50 gives (200000 - 1000 * 50) / 20000 = 7.5 percent, which is 1500
    // microseconds; 0 gives 5 and 100 gives 10. Values outside 0 to 100 are not clamped and extend
    // the line.
    const double duty = (hi * 100.0 + (lo - hi) * (100.0 - value)) / rcPeriodMicroseconds;
    return OutputPWM (output, rcFrequencyHz, duty);
}

int I2Cret (int address, const void* data, int length, char* reply, int replyLength)
{
    return started() ? MyApi.GetHost().SendI2C (address, data, length, reply, replyLength) : 0;
}

// A null buffer of length 0 tells the host that no reply is wanted.
int I2C (int address, const void* data, int length) { return I2Cret (address, data, length, nullptr, 0); }
int SPI (int channel, int value, int count) { return started() ? MyApi.GetHost().SendSPI (channel, value, count) : 0; }

int SPIpin (int channel, int pin, int value, int count)
{
    return started() ? MyApi.GetHost().SendSPIPin (channel, pin, value, count) : 0;
}

// The result is 0 on both paths, so it says nothing about whether the command was sent.
int THC (int mode, int direction)
{
    if (started())
        MyApi.GetHost().SendTHC (mode, direction);
    return 0;
}

//==============================================================================
void* LineListCreate (void) { return started() ? new Interpreter::LineListCls() : nullptr; }
// Has no start check, so a list can still be released when the system is no longer started.
// Deleting null does nothing. The cast back to the real type is required for the destructor to
// run.
void LineListFree (void* list) { delete listOf (list); }

int LineListClear (void* list)
{
    if (! started() || list == nullptr)
        return 0;
    listOf (list)->Clear();
    return 1;
}

// -1 marks a missing list or system, which keeps 0 free for a list that is empty.
int LineListCount (void* list) { return started() && list != nullptr ? listOf (list)->GetLineCount() : -1; }
int LineListAddAllowed (void* list) { return started() && list != nullptr && listOf (list)->IsLineAddAllowed() ? 1 : 0; }

int LineListAdd (void* list, const char* line)
{
    // The null test on the line must come before the std::string is built from it. A positive
    // result of AddLine counts as success.
    return started() && list != nullptr && line != nullptr && listOf (list)->AddLine (std::string (line)) > 0 ? 1 : 0;
}

int LineListAddW (void* list, const wchar_t* line)
{
    return started() && list != nullptr && line != nullptr && listOf (list)->AddLineW (line) > 0 ? 1 : 0;
}

char* LineListGet (void* list, int index)
{
    // The line is copied into a text that the caller releases, so it stays valid after the list is
    // changed or freed. The index goes to the list as given.
    return started() && list != nullptr ? API_AllocString (listOf (list)->GetLine (index)) : nullptr;
}

wchar_t* LineListGetW (void* list, int index)
{
    return started() && list != nullptr ? API_AllocStringW (Corvantix::Utf8ToWide (listOf (list)->GetLine (index))) : nullptr;
}

int LineListLoadFromFile (void* list, const char* path)
{
    return loadFile (list, Corvantix::ExternalUtf8ToJuceString (path));
}

int LineListLoadFromFileW (void* list, const wchar_t* path)
{
    return loadFile (list, Corvantix::ExternalWideToJuceString (path));
}

int OpenLineList (void* list)
{
    auto* facts = MyApi.GetFacts();
    // The order matters: facts is tested for null before it is dereferenced for the running check.
    // A program is not replaced while the controller is running.
    if (! started() || list == nullptr || facts == nullptr || ! MyGlobals.IsUIReady() || IsControllerRunning (*facts))
        return 0;
    // A loaded program has to be closed first. If the close is refused, the function gives up and
    // the list is not opened.
    if (MyGlobals.IsProgramLoaded() && INT_Close() == 0)
        return 0;
    return INT_OpenGCodeFromLineList (listOf (list));
}

int TestLineList (void* list)
{
    if (! started())
        return 0;
    // A null list gives -1, apart from the 0 of a passed test and the positive number of the line
    // in error.
    return list != nullptr ? INT_TestLineList (*listOf (list)) : -1;
}

int StartLineList (void*) { return 0; }

} // extern "C"

#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Interpreter
{
class LineListCls;
}

/*  The in-process operations of the programming interfaces: the one set of
    functions through which the exported C functions, the text-command
    processor and scripts act on the system running in this process.

    Every operation except API_ExitForce, API_GetVer, API_GetLibPath(W) and
    API_IsRunning first checks that start-up has completed and returns its
    "not started" value otherwise (0, NaN, null or -1 as noted). Truth values
    are ints 0 and 1. Texts are UTF-8 (char) or UTF-32 (wchar_t, the W forms).
    Caller-owned results are released with API_FreeString / API_FreeStringW;
    the four identity texts are static and valid until the next call of the
    same operation. Work on windows, command states and program tests runs on
    the message thread, commands through the asynchronous execution; both
    wait at most ApiContext::callTimeoutMs. Any thread. */

// Caller-owned texts
char* API_AllocString (const std::string& text);
wchar_t* API_AllocStringW (const std::wstring& text);
void API_FreeString (char* text);
void API_FreeStringW (wchar_t* text);

// Application and identity
void API_Exit();
void API_ExitForce();
int API_GetVer();
char* API_GetLibPath();
wchar_t* API_GetLibPathW();
int API_IsRunning();
int API_IsInitialized();
const char* API_GetVersionString();
const wchar_t* API_GetVersionStringW();
const char* API_GetProfileNameString();
const wchar_t* API_GetProfileNameStringW();
const char* API_GetProfilePathString();
const wchar_t* API_GetProfilePathStringW();
const char* API_GetDescriptionString();
const wchar_t* API_GetDescriptionStringW();

// Window, status and messages
int API_IsVisible();
int API_Show();
int API_Hide();
int API_SetProgress (double value);
int API_SetStatus (const char* text);
int API_SetStatusW (const wchar_t* text);
int API_Msg (const char* text);
int API_MsgW (const wchar_t* text);
int INT_MsgAsyncW (const wchar_t* text);
int INT_MsgErrW (const wchar_t* text);
int INT_Print (const juce::String& text);
int API_Print (const char* text);
int API_PrintW (const wchar_t* text);

// Parameters and expressions
double API_GetParam (const char* name);
double API_GetParamW (const wchar_t* name);
int API_SetParam (const char* name, double value);
int API_SetParamW (const wchar_t* name, double value);
double API_Evaluate (const char* expression);
double API_EvaluateW (const wchar_t* expression);

// State and enable queries
int API_IsUIReady();
int API_IsControllerReady();
int API_IsControllerRunning();
int API_IsProgramLoaded();
int API_IsIdle();
int API_IsEStop();
int API_IsStop();
int API_IsPause();
int API_IsProg();
int API_IsCmd();
int API_IsJog();
int API_IsEStopEnabled();
int API_IsStopEnabled();
int API_IsPauseEnabled();
int API_IsStartEnabled();
int API_IsOutputEnabled();
int API_IsCodeEnabled();
int API_IsCodeExEnabled();
int API_IsOpenEnabled();
int API_IsCloseEnabled();

// Machine commands
int API_EStop (int on);
int API_EStopToggle();
int API_Stop();
int API_Pause (int on);
int API_PauseToggle();
int API_Start();
int API_Open();
int API_Close();

// Commands
int API_GetCmdCount();
int API_GetCmdId (const char* name);
int API_GetCmdIdW (const wchar_t* name);
int API_GetCmdIdFromMdi (const char* text);
int API_GetCmdIdFromMdiW (const wchar_t* text);
int API_IsCmdEnabled (int id);
int API_IsCmdChecked (int id);
char* API_GetCmdName (int id);
wchar_t* API_GetCmdNameW (int id);
char* API_GetCmdDisplayName (int id);
wchar_t* API_GetCmdDisplayNameW (int id);
char* API_GetCmdDisplayNameWithPath (int id);
wchar_t* API_GetCmdDisplayNameWithPathW (int id);
int API_CmdExec (int id);
int API_CmdExecStr (int id, const char* text);
int API_CmdExecStrW (int id, const wchar_t* text);
int API_CmdExecVal (int id, double value);
int API_CmdExecIntVal (int id, int index, double value);
int API_OutputPWM (int id, int index, double value, double value2);
int INT_CmdExecArgs (int id, const std::vector<std::wstring>& pieces);
int INT_Cmd (const char* text);
int INT_Mdi (const char* text);

// Programs
int API_OpenFn (const char* path);
int API_OpenFnW (const wchar_t* path);
int API_OpenCode (const char* code);
int API_OpenCodeW (const wchar_t* code);
int API_StartFn (const char* path);
int API_StartFnW (const wchar_t* path);
int API_StartCode (const char* code);
int API_StartCodeW (const wchar_t* code);
int API_TestFn (const char* path);
int API_TestFnW (const wchar_t* path);
int API_TestCode (const char* code);
int API_TestCodeW (const wchar_t* code);
int INT_Close();
int INT_OpenGCodeFromLineList (Interpreter::LineListCls* lines);
char* API_GetFn();
wchar_t* API_GetFnW();
int API_GetLineCount();
char* API_GetLine (int index);
wchar_t* API_GetLineW (int index);
int API_GetLineNum();
/** The test of a line list as a program: 0 passed, the 1-based error line, or -1. */
int INT_TestLineList (Interpreter::LineListCls& lines);

// Machine information (axes 0 to 8: X Y Z A B C U V W)
int API_InfoIsInitialized();
int API_InfoSerial();
int API_InfoHWVersion();
int API_InfoSWVersion();
int API_InfoIsVersionValid();
double API_InfoWorkPosition (unsigned axis);
double API_InfoWorkUnitsPosition (unsigned axis);
double API_InfoMotorUnitsPosition (unsigned axis);
double API_InfoMotorPosition (unsigned axis);
int API_InfoWorkPosition3 (double* x, double* y, double* z);
int API_InfoWorkUnitsPosition3 (double* x, double* y, double* z);
int API_InfoMotorUnitsPosition3 (double* x, double* y, double* z);
int API_InfoMotorPosition3 (double* x, double* y, double* z);
int API_InfoWorkPosition9 (double* x, double* y, double* z, double* a, double* b, double* c, double* u, double* v, double* w);
int API_InfoWorkUnitsPosition9 (double* x, double* y, double* z, double* a, double* b, double* c, double* u, double* v, double* w);
int API_InfoMotorUnitsPosition9 (double* x, double* y, double* z, double* a, double* b, double* c, double* u, double* v, double* w);
int API_InfoMotorPosition9 (double* x, double* y, double* z, double* a, double* b, double* c, double* u, double* v, double* w);
double API_InfoSpeed();
double API_InfoAcceleration();
double API_InfoSpindle();
double API_InfoSpindleIdx();
double API_InfoSpindleEnc();
double API_InfoSpindleSet();
int API_InfoSpeedOverrideEnabled();
int API_InfoSpindleOverrideEnabled();
uint32_t API_InfoOutput();
uint32_t API_InfoInput();
uint32_t API_InfoLimit();
uint32_t API_InfoJog();
int API_InfoJogPot();
double API_InfoOutputFreq (int output);
double API_InfoOutputDuty (int output);
int API_InfoAux (int input);
int API_InfoBufferAvailable();
double API_InfoBufferUtilization();

// Points of scripts
int INT_PointsAdd3 (double x, double y, double z);
int INT_PointsAdd9 (const double position[9]);
int INT_PointsClear();
int INT_PointsCount();

#pragma once

/*  The exported C interface of libCorvantixLibRPi: plain C functions through
    which a host program starts the application in its own process, hooks
    into it with callbacks, or drives it. When the system has started in the
    calling process a function acts on it directly; otherwise most of them
    send the matching text command to a running instance over the local
    channel and read its reply, and the rest return their "not available"
    value (0, null, -1 or NaN).

    Truth values are the ints 0 and 1; a missing number is NaN. Texts are
    UTF-8 (char) or UTF-32 (wchar_t, the functions ending in W). Returned
    texts are either static (valid until the next call of the same function)
    or owned by the caller and released with FreeString / FreeStringW. */

#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*CorvantixInitialiseCB) (int);
typedef void (*CorvantixRefreshCB) (void);
typedef void (*CorvantixOpenCB) (int);
typedef void (*CorvantixOutputCB) (char*);
typedef void (*CorvantixOutputWCB) (wchar_t*);
typedef void (*CorvantixIdleCB) (void);
typedef void (*CorvantixLineNumCB) (int);

/* Start, stop and identity */
int RunLib__ (int argc, char** argv, void* unused);
int Run (int hidden);
int RunProfile (int hidden, const char* profile);
int RunProfileW (int hidden, const wchar_t* profile);
void Exit (void);
void ExitForce (void);
int IsRunning (void);
int IsRunningExt (void);
int IsInitialized (void);
int GetVer (void);
char* GetLibPath (void);
wchar_t* GetLibPathW (void);
uint64_t GetDateTime (void);
void FreeString (char* text);
void FreeStringW (wchar_t* text);

/* Host callbacks */
void SetInitialiseCB (CorvantixInitialiseCB callback);
void SetRefreshCB (CorvantixRefreshCB callback);
void SetOpenCB (CorvantixOpenCB callback);
void SetOutputCB (CorvantixOutputCB callback);
void SetOutputWCB (CorvantixOutputWCB callback);
void SetIdleCB (CorvantixIdleCB callback);
void SetLineNumCB (CorvantixLineNumCB callback);

/* Texts, window and messages */
const char* GetVersionString (void);
const wchar_t* GetVersionStringW (void);
const char* GetProfileNameString (void);
const wchar_t* GetProfileNameStringW (void);
const char* GetProfilePathString (void);
const wchar_t* GetProfilePathStringW (void);
const char* GetDescriptionString (void);
const wchar_t* GetDescriptionStringW (void);
int IsVisible (void);
int Show (void);
int Hide (void);
int SetProgress (double value);
int SetStatus (const char* text);
int SetStatusW (const wchar_t* text);
int Msg (const char* text);
int MsgW (const wchar_t* text);
int Print (const char* text);
int PrintW (const wchar_t* text);

/* Parameters and expressions */
double GetParam (const char* name);
double GetParamW (const wchar_t* name);
int SetParam (const char* name, double value);
int SetParamW (const wchar_t* name, double value);
double Evaluate (const char* expression);
double EvaluateW (const wchar_t* expression);

/* State and enable queries */
int IsUIReady (void);
int IsControllerReady (void);
int IsControllerRunning (void);
int IsProgramLoaded (void);
int IsIdle (void);
int IsEStop (void);
int IsStop (void);
int IsPause (void);
int IsProg (void);
int IsCmd (void);
int IsJog (void);
int IsEStopEnabled (void);
int IsStopEnabled (void);
int IsPauseEnabled (void);
int IsStartEnabled (void);
int IsOutputEnabled (void);
int IsCodeEnabled (void);
int IsCodeExEnabled (void);
int IsOpenEnabled (void);
int IsCloseEnabled (void);
int InfoIsInitialized (void);
int InfoIsVersionValid (void);
int InfoSpeedOverrideEnabled (void);
int InfoSpindleOverrideEnabled (void);

/* Machine control */
int EStop (int on);
int EStopToggle (void);
int Stop (void);
int Pause (int on);
int PauseToggle (void);
int Start (void);
int Open (void);
int Close (void);

/* Commands */
int GetCmdCount (void);
int GetCmdId (const char* name);
int GetCmdIdW (const wchar_t* name);
int GetCmdIdFromMdi (const char* text);
int GetCmdIdFromMdiW (const wchar_t* text);
int IsCmdEnabled (int id);
int IsCmdChecked (int id);
char* GetCmdName (int id);
wchar_t* GetCmdNameW (int id);
char* GetCmdDisplayName (int id);
wchar_t* GetCmdDisplayNameW (int id);
char* GetCmdDisplayNameWithPath (int id);
wchar_t* GetCmdDisplayNameWithPathW (int id);
int CmdExec (int id);
int CmdExecStr (int id, const char* text);
int CmdExecStrW (int id, const wchar_t* text);
int CmdExecVal (int id, double value);
int CmdExecIntVal (int id, int index, double value);

/* Programs */
int OpenFn (const char* path);
int OpenFnW (const wchar_t* path);
int OpenCode (const char* code);
int OpenCodeW (const wchar_t* code);
int StartFn (const char* path);
int StartFnW (const wchar_t* path);
int StartCode (const char* code);
int StartCodeW (const wchar_t* code);
int TestFn (const char* path);
int TestFnW (const wchar_t* path);
int TestCode (const char* code);
int TestCodeW (const wchar_t* code);
char* GetFn (void);
wchar_t* GetFnW (void);
int GetLineCount (void);
char* GetLine (int index);
wchar_t* GetLineW (int index);
int GetLineNum (void);

/* Machine information (axes 0 to 8: X Y Z A B C U V W) */
int InfoSerial (void);
int InfoHWVersion (void);
int InfoSWVersion (void);
double InfoWorkPosition (unsigned axis);
double InfoMotorPosition (unsigned axis);
double InfoWorkUnitsPosition (unsigned axis);
double InfoMotorUnitsPosition (unsigned axis);
int InfoWorkPosition3 (double* x, double* y, double* z);
int InfoWorkPosition9 (double* x, double* y, double* z, double* a, double* b, double* c, double* u, double* v, double* w);
int InfoMotorPosition3 (double* x, double* y, double* z);
int InfoMotorPosition9 (double* x, double* y, double* z, double* a, double* b, double* c, double* u, double* v, double* w);
int InfoWorkUnitsPosition3 (double* x, double* y, double* z);
int InfoWorkUnitsPosition9 (double* x, double* y, double* z, double* a, double* b, double* c, double* u, double* v, double* w);
int InfoMotorUnitsPosition3 (double* x, double* y, double* z);
int InfoMotorUnitsPosition9 (double* x, double* y, double* z, double* a, double* b, double* c, double* u, double* v, double* w);
double InfoSpeed (void);
double InfoAcceleration (void);
double InfoSpindle (void);
double InfoSpindleIdx (void);
double InfoSpindleEnc (void);
double InfoSpindleSet (void);
int InfoInput (void);
int InfoJog (void);
int InfoJogPot (void);
int InfoLimit (void);
int InfoOutput (void);
double InfoOutputFreq (int output);
double InfoOutputDuty (int output);
int InfoAux (int input);
int InfoBufferAvailable (void);
double InfoBufferUtilization (void);

/* Motion, outputs and buses (in process only) */
int MoveAxis (int axis, double feed, double position);
int Move3 (double feed, double x, double y, double z);
int Move9 (double feed, double x, double y, double z, double a, double b, double c, double u, double v, double w);
int Jog (int mode, double x, double y, double z);
int Jog9 (int mode, double x, double y, double z, double a, double b, double c, double u, double v, double w);
int JogStop (void);
int Output (int output, int state);
int OutputPWM (int output, int frequency, double duty);
int OutputRC (int output, double value);
int I2Cret (int address, const void* data, int length, char* reply, int replyLength);
int I2C (int address, const void* data, int length);
int SPI (int channel, int value, int count);
int SPIpin (int channel, int pin, int value, int count);
int THC (int mode, int direction);

/* Line lists (in process only) */
void* LineListCreate (void);
void LineListFree (void* list);
int LineListClear (void* list);
int LineListCount (void* list);
int LineListAddAllowed (void* list);
int LineListAdd (void* list, const char* line);
int LineListAddW (void* list, const wchar_t* line);
char* LineListGet (void* list, int index);
wchar_t* LineListGetW (void* list, int index);
int LineListLoadFromFile (void* list, const char* path);
int LineListLoadFromFileW (void* list, const wchar_t* path);
int OpenLineList (void* list);
int TestLineList (void* list);
int StartLineList (void* list);

#ifdef __cplusplus
}
#endif

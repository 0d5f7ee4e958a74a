// The functions of the scripting module corvantix: output, paths, the
// script result, and the functions that forward to the in-process API
// operations. Each takes the active runtime first (none: no object and no
// error, which Python raises as SystemError), parses its arguments with the
// library's parser and lets the interpreter lock go while the operation runs,
// since operations may wait for the message thread.
#include "commands/python/PythonArgs.h"
#include "core/TextEncoding.h"
#include "commands/python/PythonModuleFunctions.h"
#include "commands/python/PythonModules.h"

#include "commands/api/ApiContext.h"
#include "commands/api/ApiOperations.h"
#include "globals/MyGlobalsCls.h"

#include <cmath>
#include <limits>

namespace Corvantix
{
namespace
{
using PythonC::Object;
using namespace PythonArgs;

// No output pointers follow the format, so it must not contain conversions; the callers here pass
// "", which refuses any argument. The runtime is returned as the sign of success, which saves
// callers a second GetActive.
PythonCls* activeWithArgs (Object* args, const char* format)
{
    auto* p = PythonCls::GetActive();
    if (p == nullptr)
        return nullptr;
    return p->Api().PyArg_ParseTuple (args, format) != 0 ? p : nullptr;
}

// Null becomes an empty text. The result is a text of its own, so it can be used while the
// interpreter lock is free.
juce::String wide (const char* utf8)
{
    return Corvantix::ExternalUtf8ToJuceString (utf8 != nullptr ? utf8 : "");
}

//==============================================================================
// Forwarding shapes: the operation's arguments and how its result converts.
template <int (*F)()>
Object* boolOf (Object*, Object* args)
{
    auto* p = activeWithArgs (args, "");
    // F is a template argument and not a captured value, so each table row gets a plain function
    // with the signature MethodDef needs and no state of its own. Unlocked has returned, with the
    // interpreter lock held again, before Bool makes the Python object.
    return p != nullptr ? Bool (*p, Unlocked (*p, [] { return F(); }) != 0) : nullptr;
}

// R is named in the table row so that the widening to long long starts from the operation's own
// type. A uint32_t result of 0x80000000 reaches the script as 2147483648; taken as an int it would
// turn into -2147483648.
template <typename R, R (*F)()>
Object* intOf (Object*, Object* args)
{
    auto* p = activeWithArgs (args, "");
    return p != nullptr ? Int (*p, static_cast<long long> (Unlocked (*p, [] { return F(); }))) : nullptr;
}

template <double (*F)()>
Object* floatOf (Object*, Object* args)
{
    auto* p = activeWithArgs (args, "");
    // The call to F is an argument of Float, so it is finished and the lock is back before the
    // Python float is made.
    return p != nullptr ? Float (*p, Unlocked (*p, [] { return F(); })) : nullptr;
}

// For operations that return a pointer to text they keep: nothing is freed here, in contrast to
// ownedTextOfId. A null pointer gives the script an empty string and not None.
template <const wchar_t* (*F)()>
Object* textOf (Object*, Object* args)
{
    auto* p = activeWithArgs (args, "");
    if (p == nullptr)
        return nullptr;
    // The static text is copied before another call can replace it.
    const juce::String text = Unlocked (*p, [] { return juce::String (F() != nullptr ? F() : L""); });
    return Text (*p, text);
}

template <int (*F)(int)>
Object* boolOfFlag (Object*, Object* args)
{
    int flag = 0;
    auto* p = PythonCls::GetActive();
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "i", &flag))
        return nullptr;
    // Any nonzero number counts as on and is brought to 1 before the call, so estop(5) and
    // estop(True) both call F(1), and estop(0) calls F(0).
    return Bool (*p, Unlocked (*p, [flag] { return F (flag != 0 ? 1 : 0); }) != 0);
}

// Kind chooses the Python type of the result: 0 gives a bool, 1 an int, any other value a float.
// isCmdEnabled uses 0, infoAux 1 and infoOutputFreq 2. Kind and R have to fit: a double with Kind
// 1 would lose its fraction.
template <typename R, R (*F)(int), int Kind>
Object* ofInt (Object*, Object* args)
{
    int n = 0;
    auto* p = PythonCls::GetActive();
    // The format "i" takes a C int. A number outside that range makes the parser raise
    // OverflowError, so F never sees a cut-off value.
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "i", &n))
        return nullptr;
    const R r = Unlocked (*p, [n] { return F (n); });
    // Kind is tested with a plain if, so all three conversions are compiled for every R; the casts
    // below let the same body serve int and double.
    if (Kind == 0)
        return Bool (*p, r != 0);
    if (Kind == 1)
        return Int (*p, static_cast<long long> (r));
    return Float (*p, static_cast<double> (r));
}

template <double (*F)(unsigned)>
Object* floatOfAxis (Object*, Object* args)
{
    int axis = 0;
    auto* p = PythonCls::GetActive();
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "i", &axis))
        return nullptr;
    // The axis is parsed as signed and converted without a range test, so -1 arrives as
    // 4294967295. An operation used with this shape must decide itself what an axis outside its
    // range gives.
    return Float (*p, Unlocked (*p, [axis] { return F (static_cast<unsigned> (axis)); }));
}

// For operations that hand over a text the caller must free. A new row belongs here only if
// API_FreeStringW is the matching release; text the operation keeps for itself goes through
// textOf.
template <wchar_t* (*F)(int)>
Object* ownedTextOfId (Object*, Object* args)
{
    int id = 0;
    auto* p = PythonCls::GetActive();
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "i", &id))
        return nullptr;
    const juce::String text = Unlocked (*p, [id] {
        wchar_t* owned = F (id);
        // The copy has to come before the free, since the String constructor reads the buffer that
        // the next line releases. Both happen inside the lambda, so only the copied text leaves
        // it. Null becomes an empty string.
        juce::String t (owned != nullptr ? owned : L"");
        API_FreeStringW (owned);
        return t;
    });
    return Text (*p, text);
}

// Works like ofInt, with the same meaning of Kind, for operations that take UTF-8 text: getParam
// returns a float (2), getCmdId an int (1) and cmd a bool (0).
template <typename R, R (*F)(const char*), int Kind>
Object* ofText (Object*, Object* args)
{
    const char* text = nullptr;
    auto* p = PythonCls::GetActive();
    // The format "s" accepts a str without embedded null characters; None or a text with a null
    // inside is refused with a Python error before F is called.
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "s", &text))
        return nullptr;
    // text points into the script's string object. F gets a copy, so it reads no memory of the
    // interpreter while the lock is free.
    const std::string copy (text);
    const R r = Unlocked (*p, [&copy] { return F (copy.c_str()); });
    if (Kind == 0)
        return Bool (*p, r != 0);
    if (Kind == 1)
        return Int (*p, static_cast<long long> (r));
    return Float (*p, static_cast<double> (r));
}

/** Operations on wide texts: the script's UTF-8 text is converted here. */
template <int (*F)(const wchar_t*), int Kind>
Object* ofWideText (Object*, Object* args)
{
    const char* text = nullptr;
    auto* p = PythonCls::GetActive();
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "s", &text))
        return nullptr;
    const juce::String copy = wide (text);
    // The wide pointer belongs to copy, which outlives the call because Unlocked returns before
    // copy goes out of scope.
    const int r = Unlocked (*p, [&copy] { return F (copy.toWideCharPointer()); });
    // The result type is fixed to int, so every Kind but 0 gives an int. openFn reports just True
    // or False, while testFn passes on the number itself.
    return Kind == 0 ? Bool (*p, r != 0) : Int (*p, r);
}

//==============================================================================
// Output, messages and status.
template <int (*F)(const juce::String&), bool ResultIsBool>
Object* joined (Object*, Object* args)
{
    // Takes the whole argument tuple, not a fixed format: ToText turns it into one text. If that
    // fails, null is returned and F is not called.
    auto* p = PythonCls::GetActive();
    if (p == nullptr)
        return nullptr;
    juce::String text;
    if (! ToText (*p, args, text))
        return nullptr;
    const int r = Unlocked (*p, [&text] { return F (text); });
    // With ResultIsBool false the operation's result is dropped, so print and msg return None even
    // when F reports 0. setStatus is the row that shows its result to the script.
    return ResultIsBool ? Bool (*p, r != 0) : p->NewNone();
}

// These adapters give the wide-text operations the signature joined expects. INT_Print takes a
// juce::String already and stands in the table without one. The wide pointer is valid for the
// length of the call, as t belongs to the caller.
int msgText (const juce::String& t) { return API_MsgW (t.toWideCharPointer()); }
int msgErrText (const juce::String& t) { return INT_MsgErrW (t.toWideCharPointer()); }
int statusText (const juce::String& t) { return API_SetStatusW (t.toWideCharPointer()); }

//==============================================================================
// Paths.
juce::File programFolder() { return juce::File (MyGlobals.programFolder); }
// The folders are functions and not stored values: pathOf asks at every call, so getPathWorking
// follows a change of the process's working directory.
juce::File profileFolder() { return MyGlobals.GetProfileFolder(); }
juce::File tempFolder() { return juce::File::getSpecialLocation (juce::File::tempDirectory); }
juce::File workingFolder() { return juce::File::getCurrentWorkingDirectory(); }

template <juce::File (*Base)()>
Object* pathOf (Object*, Object* args)
{
    auto* p = PythonCls::GetActive();
    if (p == nullptr)
        return nullptr;
    juce::String name;
    // A failed ToText is no failure here. Its error must be cleared, because returning an object
    // while an error is set makes Python raise SystemError. With an empty name the result is the
    // folder itself.
    if (! ToText (*p, args, name, 1))
        p->Api().PyErr_Clear();
    // Only the path is worked out; whether it exists is not tested. From the folder /opt/app the
    // name "../data" gives /opt/data, and an absolute name such as "/tmp/a" replaces the folder
    // altogether.
    return Text (*p, Base().getChildFile (name).getFullPathName());
}

//==============================================================================
Object* result (Object*, Object* args)
{
    auto* p = PythonCls::GetActive();
    if (p == nullptr)
        return nullptr;
    const auto& api = p->Api();
    // Text and value are kept apart in one shared result, and a later argument replaces an earlier
    // one of its kind: result("a", 2, "b", 3.5) leaves the text "b" and the value 3.5. A call with
    // text alone keeps the value set before. Arguments of other types are passed over.
    auto& r = PythonCls::ProcessResult();
    for (std::intptr_t i = 0; i < api.PyTuple_Size (args); ++i)
    {
        // The tuple keeps ownership of the item (a borrowed reference), so there is nothing to
        // release on any path out of the loop.
        auto* a = api.PyTuple_GetItem (args, i);
        if (p->IsInstance (a, api.PyUnicode_Type))
        {
            // The library allocates this buffer for the caller, hence PyMem_Free after the copy.
            // Without a size pointer, a text with an embedded null character fails with
            // ValueError; null is then returned, and what earlier arguments stored stays in the
            // result.
            wchar_t* w = api.PyUnicode_AsWideCharString (a, nullptr);
            if (w == nullptr)
                return nullptr;
            r.text = juce::String (w);
            api.PyMem_Free (w);
        }
        else if (p->IsInstance (a, api.PyLong_Type))
        {
            // An int that does not fit 64 bits gives -1 and sets OverflowError; the clear drops
            // the error, so the stored value is -1.0. As a double, the value is exact up to 2^53:
            // 9007199254740993 is stored as 9007199254740992.
            r.value = static_cast<double> (api.PyLong_AsLongLong (a));
            api.PyErr_Clear();
        }
        else if (p->IsInstance (a, api.PyFloat_Type))
        {
            r.value = api.PyFloat_AsDouble (a);
        }
    }
    return p->NewNone();
}

Object* setProgress (Object*, Object* args)
{
    double v = 0.0;
    auto* p = PythonCls::GetActive();
    // The format "d" takes ints as well, so setProgress(50) passes 50.0.
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "d", &v))
        return nullptr;
    return Bool (*p, Unlocked (*p, [v] { return API_SetProgress (v); }) != 0);
}

Object* setParam (Object*, Object* args)
{
    const char* name = nullptr;
    double v = 0.0;
    auto* p = PythonCls::GetActive();
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "sd", &name, &v))
        return nullptr;
    // The name is copied for the same reason as in ofText: the operation runs without the
    // interpreter lock.
    const std::string copy (name);
    return Bool (*p, Unlocked (*p, [&copy, v] { return API_SetParam (copy.c_str(), v); }) != 0);
}

Object* pointsAdd (Object*, Object* args)
{
    auto* p = PythonCls::GetActive();
    if (p == nullptr)
        return nullptr;
    const auto& api = p->Api();
    double v[9] = {};
    // The count is looked at before parsing because two lengths are allowed and none between them.
    // A single format with optional parts, such as "ddd|dddddd", would also let 4 to 8 numbers
    // through.
    const auto n = api.PyTuple_Size (args);
    if (n == 3)
    {
        if (! api.PyArg_ParseTuple (args, "ddd", &v[0], &v[1], &v[2]))
            return nullptr;
        return Bool (*p, Unlocked (*p, [&v] { return INT_PointsAdd3 (v[0], v[1], v[2]); }) != 0);
    }
    if (n == 9)
    {
        if (! api.PyArg_ParseTuple (args, "ddddddddd", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]))
            return nullptr;
        // The array is captured by reference and passed whole, in argument order; it lives on this
        // stack frame until Unlocked has returned.
        return Bool (*p, Unlocked (*p, [&v] { return INT_PointsAdd9 (v); }) != 0);
    }
    return nullptr;
}

Object* cmdExecStr (Object*, Object* args)
{
    int id = 0;
    const char* text = nullptr;
    auto* p = PythonCls::GetActive();
    // The order is the id first, then the text. Both are required, and a wrong type in either
    // stops the call before the command is started.
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "is", &id, &text))
        return nullptr;
    const std::string copy (text);
    return Bool (*p, Unlocked (*p, [id, &copy] { return API_CmdExecStr (id, copy.c_str()); }) != 0);
}

Object* cmdExecVal (Object*, Object* args)
{
    int id = 0;
    double v = 0.0;
    auto* p = PythonCls::GetActive();
    // "id" is two format codes, not a name: i reads the command as an int and d the value as a
    // double. The pointers must follow in that order and with those types, since the compiler does
    // not check them.
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "id", &id, &v))
        return nullptr;
    return Bool (*p, Unlocked (*p, [id, v] { return API_CmdExecVal (id, v); }) != 0);
}

Object* cmdExecIntVal (Object*, Object* args)
{
    int id = 0, index = 0;
    double v = 0.0;
    auto* p = PythonCls::GetActive();
    // Two ints, then a double: the command, the index and the value. The index goes to the
    // operation as it was given, without a range test.
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "iid", &id, &index, &v))
        return nullptr;
    return Bool (*p, Unlocked (*p, [id, index, v] { return API_CmdExecIntVal (id, index, v); }) != 0);
}

template <double (*F)(unsigned)>
Object* positionList (Object*, Object* args)
{
    auto* p = activeWithArgs (args, "");
    if (p == nullptr || ! ApiContext::IsStarted())
        return nullptr;
    const auto& api = p->Api();
    double v[9];
    // All nine values are read in one release of the interpreter lock. They are separate calls, so
    // on a moving machine the entries can belong to slightly different moments. The returned 0 is
    // not used.
    Unlocked (*p, [&v] {
        for (unsigned i = 0; i < 9; ++i)
            v[i] = F (i);
        return 0;
    });
    // The list is made once the lock is held again. It starts with nine empty slots, and all of
    // them must be filled before a script may see it.
    auto* list = api.PyList_New (9);
    if (list == nullptr)
        return nullptr;
    // PyList_SetItem takes over the reference to the new float, so it is not released here. The
    // position in the list equals the axis number given to F, so entry 2 of infoWorkPosList
    // matches infoWorkPos(2).
    for (int i = 0; i < 9; ++i)
        api.PyList_SetItem (list, i, api.PyFloat_FromDouble (v[i]));
    return list;
}
} // namespace

//==============================================================================
static PythonC::MethodDef mainMethods[] = {
    { "print", joined<INT_Print, false>, PythonC::methVarArgs, "Adds message to output window." },
    { "msg", joined<msgText, false>, PythonC::methVarArgs, "Shows message box." },
    { "msgerr", joined<msgErrText, false>, PythonC::methVarArgs, "" },
    { "dlgFileOpen", PythonFunctions::DlgFileOpen, PythonC::methVarArgs, "" },
    { "result", result, PythonC::methVarArgs, "" },
    { "getPath", pathOf<programFolder>, PythonC::methVarArgs, "" },
    { "getPathProfile", pathOf<profileFolder>, PythonC::methVarArgs, "" },
    { "getPathTemp", pathOf<tempFolder>, PythonC::methVarArgs, "" },
    { "getPathWorking", pathOf<workingFolder>, PythonC::methVarArgs, "" },
    { "getVer", intOf<int, API_GetVer>, PythonC::methVarArgs, "" },
    { "isRunning", boolOf<API_IsRunning>, PythonC::methVarArgs, "" },
    { "isInitialized", boolOf<API_IsInitialized>, PythonC::methVarArgs, "" },
    { "getVersionString", textOf<API_GetVersionStringW>, PythonC::methVarArgs, "" },
    { "getProfileNameString", textOf<API_GetProfileNameStringW>, PythonC::methVarArgs, "" },
    { "getProfilePathString", textOf<API_GetProfilePathStringW>, PythonC::methVarArgs, "" },
    { "getDescriptionString", textOf<API_GetDescriptionStringW>, PythonC::methVarArgs, "" },
    { "isVisible", boolOf<API_IsVisible>, PythonC::methVarArgs, "" },
    { "show", boolOf<API_Show>, PythonC::methVarArgs, "" },
    { "hide", boolOf<API_Hide>, PythonC::methVarArgs, "" },
    { "setProgress", setProgress, PythonC::methVarArgs, "" },
    { "setStatus", joined<statusText, true>, PythonC::methVarArgs, "" },
    { "getParam", ofText<double, API_GetParam, 2>, PythonC::methVarArgs, "" },
    { "setParam", setParam, PythonC::methVarArgs, "" },
    { "evaluate", ofText<double, API_Evaluate, 2>, PythonC::methVarArgs, "" },
    { "isUIReady", boolOf<API_IsUIReady>, PythonC::methVarArgs, "" },
    { "isControllerReady", boolOf<API_IsControllerReady>, PythonC::methVarArgs, "" },
    { "isControllerRunning", boolOf<API_IsControllerRunning>, PythonC::methVarArgs, "" },
    { "isProgramLoaded", boolOf<API_IsProgramLoaded>, PythonC::methVarArgs, "" },
    { "isIdle", boolOf<API_IsIdle>, PythonC::methVarArgs, "" },
    { "isEStop", boolOf<API_IsEStop>, PythonC::methVarArgs, "" },
    { "isStop", boolOf<API_IsStop>, PythonC::methVarArgs, "" },
    { "isPause", boolOf<API_IsPause>, PythonC::methVarArgs, "" },
    { "isProg", boolOf<API_IsProg>, PythonC::methVarArgs, "" },
    { "isCmd", boolOf<API_IsCmd>, PythonC::methVarArgs, "" },
    { "isJog", boolOf<API_IsJog>, PythonC::methVarArgs, "" },
    { "isEStopEnabled", boolOf<API_IsEStopEnabled>, PythonC::methVarArgs, "" },
    { "isStopEnabled", boolOf<API_IsStopEnabled>, PythonC::methVarArgs, "" },
    { "isPauseEnabled", boolOf<API_IsPauseEnabled>, PythonC::methVarArgs, "" },
    { "isStartEnabled", boolOf<API_IsStartEnabled>, PythonC::methVarArgs, "" },
    { "isOutputEnabled", boolOf<API_IsOutputEnabled>, PythonC::methVarArgs, "" },
    { "isCodeEnabled", boolOf<API_IsCodeEnabled>, PythonC::methVarArgs, "" },
    { "isCodeExEnabled", boolOf<API_IsCodeExEnabled>, PythonC::methVarArgs, "" },
    { "isOpenEnabled", boolOf<API_IsOpenEnabled>, PythonC::methVarArgs, "" },
    { "isCloseEnabled", boolOf<API_IsCloseEnabled>, PythonC::methVarArgs, "" },
    { "estop", boolOfFlag<API_EStop>, PythonC::methVarArgs, "" },
    { "estopToggle", boolOf<API_EStopToggle>, PythonC::methVarArgs, "" },
    { "stop", boolOf<API_Stop>, PythonC::methVarArgs, "" },
    { "pause", boolOfFlag<API_Pause>, PythonC::methVarArgs, "" },
    { "pauseToggle", boolOf<API_PauseToggle>, PythonC::methVarArgs, "" },
    { "start", boolOf<API_Start>, PythonC::methVarArgs, "" },
    { "open", boolOf<API_Open>, PythonC::methVarArgs, "" },
    { "close", boolOf<API_Close>, PythonC::methVarArgs, "" },
    { "points_clear", boolOf<INT_PointsClear>, PythonC::methVarArgs, "" },
    { "points_count", intOf<int, INT_PointsCount>, PythonC::methVarArgs, "" },
    { "points_add", pointsAdd, PythonC::methVarArgs, "" },
    { "getCmdId", ofText<int, API_GetCmdId, 1>, PythonC::methVarArgs, "" },
    { "getCmdIdFromMdi", ofText<int, API_GetCmdIdFromMdi, 1>, PythonC::methVarArgs, "" },
    { "isCmdEnabled", ofInt<int, API_IsCmdEnabled, 0>, PythonC::methVarArgs, "" },
    { "isCmdChecked", ofInt<int, API_IsCmdChecked, 0>, PythonC::methVarArgs, "" },
    { "getCmdName", ownedTextOfId<API_GetCmdNameW>, PythonC::methVarArgs, "" },
    { "getCmdDisplayName", ownedTextOfId<API_GetCmdDisplayNameW>, PythonC::methVarArgs, "" },
    { "cmdExec", ofInt<int, API_CmdExec, 0>, PythonC::methVarArgs, "" },
    { "cmdExecStr", cmdExecStr, PythonC::methVarArgs, "" },
    { "cmdExecVal", cmdExecVal, PythonC::methVarArgs, "" },
    { "cmdExecIntVal", cmdExecIntVal, PythonC::methVarArgs, "" },
    { "openFn", ofWideText<API_OpenFnW, 0>, PythonC::methVarArgs, "" },
    { "openCode", ofWideText<API_OpenCodeW, 0>, PythonC::methVarArgs, "" },
    { "startFn", ofWideText<API_StartFnW, 0>, PythonC::methVarArgs, "" },
    { "startCode", ofWideText<API_StartCodeW, 0>, PythonC::methVarArgs, "" },
    { "testFn", ofWideText<API_TestFnW, 1>, PythonC::methVarArgs, "" },
    { "testCode", ofWideText<API_TestCodeW, 1>, PythonC::methVarArgs, "" },
    { "cmd", ofText<int, INT_Cmd, 0>, PythonC::methVarArgs, "" },
    { "mdi", ofText<int, INT_Mdi, 0>, PythonC::methVarArgs, "" },
    { "infoIsInitialized", boolOf<API_InfoIsInitialized>, PythonC::methVarArgs, "" },
    { "infoSerial", intOf<int, API_InfoSerial>, PythonC::methVarArgs, "" },
    { "infoHWVersion", intOf<int, API_InfoHWVersion>, PythonC::methVarArgs, "" },
    { "infoSWVersion", intOf<int, API_InfoSWVersion>, PythonC::methVarArgs, "" },
    { "infoIsVersionValid", boolOf<API_InfoIsVersionValid>, PythonC::methVarArgs, "" },
    { "infoWorkPos", floatOfAxis<API_InfoWorkPosition>, PythonC::methVarArgs, "" },
    { "infoWorkPosList", positionList<API_InfoWorkPosition>, PythonC::methVarArgs, "" },
    { "infoMotorPos", floatOfAxis<API_InfoMotorPosition>, PythonC::methVarArgs, "" },
    { "infoMotorPosList", positionList<API_InfoMotorPosition>, PythonC::methVarArgs, "" },
    { "infoSpeed", floatOf<API_InfoSpeed>, PythonC::methVarArgs, "" },
    { "infoAcceleration", floatOf<API_InfoAcceleration>, PythonC::methVarArgs, "" },
    { "infoSpindle", floatOf<API_InfoSpindle>, PythonC::methVarArgs, "" },
    { "infoSpindleIdx", floatOf<API_InfoSpindleIdx>, PythonC::methVarArgs, "" },
    { "infoSpindleEnc", floatOf<API_InfoSpindleEnc>, PythonC::methVarArgs, "" },
    { "infoSpindleSet", floatOf<API_InfoSpindleSet>, PythonC::methVarArgs, "" },
    { "infoInput", intOf<uint32_t, API_InfoInput>, PythonC::methVarArgs, "" },
    { "infoJog", intOf<uint32_t, API_InfoJog>, PythonC::methVarArgs, "" },
    { "infoJogPot", intOf<int, API_InfoJogPot>, PythonC::methVarArgs, "" },
    { "infoLimit", intOf<uint32_t, API_InfoLimit>, PythonC::methVarArgs, "" },
    { "infoOutput", intOf<uint32_t, API_InfoOutput>, PythonC::methVarArgs, "" },
    { "infoOutputFreq", ofInt<double, API_InfoOutputFreq, 2>, PythonC::methVarArgs, "" },
    { "infoOutputDuty", ofInt<double, API_InfoOutputDuty, 2>, PythonC::methVarArgs, "" },
    { "infoAux", ofInt<int, API_InfoAux, 1>, PythonC::methVarArgs, "" },
    { "infoBufferAvailable", intOf<int, API_InfoBufferAvailable>, PythonC::methVarArgs, "" },
    { "infoBufferUtilization", floatOf<API_InfoBufferUtilization>, PythonC::methVarArgs, "" },
    { "dlgNew", PythonFunctions::DlgNew, PythonC::methVarArgs, "" },
    { "dlgShow", PythonFunctions::DlgShow, PythonC::methVarArgs, "" },
    { "dlgClose", PythonFunctions::DlgClose, PythonC::methVarArgs, "" },
    { "dlgAddLabel", PythonFunctions::DlgAddLabel, PythonC::methVarArgs, "" },
    { "dlgAddCheckbox", PythonFunctions::DlgAddCheckbox, PythonC::methVarArgs, "" },
    { "dlgAddInput", PythonFunctions::DlgAddInput, PythonC::methVarArgs, "" },
    { "dlgAddImage", PythonFunctions::DlgAddImage, PythonC::methVarArgs, "" },
    { "dlgGetValue", PythonFunctions::DlgGetValue, PythonC::methVarArgs, "" },
    { "imageOpen", PythonFunctions::ImageOpen, PythonC::methVarArgs, "" },
    { "imageClose", PythonFunctions::ImageClose, PythonC::methVarArgs, "" },
    { "imageSize", PythonFunctions::ImageSize, PythonC::methVarArgs, "" },
    { "imageGetPixel", PythonFunctions::ImageGetPixel, PythonC::methVarArgs, "" },
    { "imageGetPixelGray", PythonFunctions::ImageGetPixelGray, PythonC::methVarArgs, "" },
    { nullptr, nullptr, 0, nullptr },
};

// To add a function, choose the shape by the operation's signature and result, and put the row
// before the null row that ends the table. The table is static because Python keeps pointers to
// its rows for as long as the module's functions exist.
PythonC::MethodDef* PythonModules::GetMainMethods()
{
    return mainMethods;
}
} // namespace Corvantix

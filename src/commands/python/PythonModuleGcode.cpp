// The scripting module gcode: a script replaces the loaded program line by
// line (or from a file) and opens it.
#include "commands/python/PythonArgs.h"
#include "commands/python/PythonModules.h"

#include "commands/api/ApiContext.h"
#include "commands/api/ApiOperations.h"
#include "core/TextEncoding.h"
#include "globals/MyGlobalsCls.h"

namespace Corvantix
{
namespace
{
using PythonC::Object;
using namespace PythonArgs;

// The empty format accepts a call without arguments only; an argument makes the parser set a
// TypeError. Null therefore means either no active runtime or a refused call, and the callers hand
// it straight back to Python.
PythonCls* activeWithoutArgs (Object* args)
{
    auto* p = PythonCls::GetActive();
    return p != nullptr && p->Api().PyArg_ParseTuple (args, "") != 0 ? p : nullptr;
}

// Tested ahead of the rest in the conditions below, which stop here when it is false, so neither
// MyGlobals.program nor the controller is asked before the API has started.
bool started() { return ApiContext::IsStarted(); }
bool controllerRunning() { return API_IsControllerRunning() != 0; }

Object* isReady (Object*, Object* args)
{
    auto* p = activeWithoutArgs (args);
    return p != nullptr ? Bool (*p, started() && MyGlobals.program.IsReady()) : nullptr;
}

Object* isOpening (Object*, Object* args)
{
    auto* p = activeWithoutArgs (args);
    return p != nullptr ? Bool (*p, started() && MyGlobals.program.IsLoading()) : nullptr;
}

Object* isRunning (Object*, Object* args)
{
    auto* p = activeWithoutArgs (args);
    // When the API is not started, && skips the controller query: the answer is False and the
    // interpreter lock is not let go.
    return p != nullptr ? Bool (*p, started() && Unlocked (*p, controllerRunning)) : nullptr;
}

Object* close (Object*, Object* args)
{
    auto* p = activeWithoutArgs (args);
    if (p == nullptr)
        return nullptr;
    // Closing is allowed whenever the machine does not run a program, also
    // when nothing is loaded (File/Close is not enabled then).
    Unlocked (*p, [] {
        // A refusal is silent: this 0 is dropped, and the script gets None whether or not the
        // program was closed. The test runs on the script's thread, before the work is handed to
        // the message thread.
        if (! started() || controllerRunning())
            return 0;
        return MyApi.CallOnMessageThread (
            [] {
                MyGlobals.program.Close();
                return 1;
            },
            0);
    });
    return p->NewNone();
}

Object* open (Object*, Object* args)
{
    auto* p = activeWithoutArgs (args);
    if (p == nullptr)
        return nullptr;
    Unlocked (*p, [] {
        // The lines must be in the store by now, put there by lineAdd or load. As in close, the
        // script gets None for a refused call too.
        if (! started() || controllerRunning())
            return 0;
        // Simulates the lines now in the program's store, on the message thread.
        return MyApi.CallOnMessageThread (
            [] {
                MyGlobals.program.Load (nullptr, nullptr, nullptr, true, true);
                return 1;
            },
            0);
    });
    return p->NewNone();
}

Object* load (Object*, Object* args)
{
    const char* path = nullptr;
    auto* p = PythonCls::GetActive();
    if (p == nullptr || ! p->Api().PyArg_ParseTuple (args, "s", &path))
        return nullptr;
    // The parser's pointer leads into the script's string object, so a wide copy is made while the
    // interpreter lock is still held.
    const std::wstring file = Corvantix::Utf8ToWide (path);
    const bool loaded = Unlocked (*p, [&file] {
        // This fills the store only; open has to follow to simulate the lines. A result of 0 from
        // LoadFromFile counts as failure and gives False.
        return started() && ! controllerRunning() && MyGlobals.program.lines.LoadFromFile (file) > 0;
    });
    return Bool (*p, loaded);
}

Object* lineAddAllowed (Object*, Object* args)
{
    auto* p = activeWithoutArgs (args);
    return p != nullptr ? Bool (*p, started() && MyGlobals.program.lines.IsLineAddAllowed()) : nullptr;
}

Object* lineAdd (Object*, Object* args)
{
    auto* p = PythonCls::GetActive();
    if (p == nullptr)
        return nullptr;
    juce::String text;
    if (! ToText (*p, args, text))
        return nullptr;
    // A line of at most 512 bytes of UTF-8, as the store takes wide lines.
    const bool added = started() && MyGlobals.program.lines.AddLineW (text.toWideCharPointer()) >= 0;
    // Here 0 from AddLineW is a success, whereas load treats 0 as a failure.
    return Bool (*p, added);
}

// Python keeps pointers into this table, so it needs static storage. The null row marks its end
// and must stay last.
PythonC::MethodDef gcodeMethods[] = {
    { "isReady", isReady, PythonC::methVarArgs, "" },
    { "isOpening", isOpening, PythonC::methVarArgs, "" },
    { "isRunning", isRunning, PythonC::methVarArgs, "" },
    { "close", close, PythonC::methVarArgs, "" },
    { "open", open, PythonC::methVarArgs, "" },
    { "load", load, PythonC::methVarArgs, "" },
    { "lineAddAllowed", lineAddAllowed, PythonC::methVarArgs, "" },
    { "lineAdd", lineAdd, PythonC::methVarArgs, "" },
    { nullptr, nullptr, 0, nullptr },
};
} // namespace

PythonC::MethodDef* PythonModules::GetGcodeMethods()
{
    return gcodeMethods;
}
} // namespace Corvantix

// The runs of PythonCls: code texts and files, on the calling thread or on
// script threads, and the script references that choose between them.
#include "commands/python/PythonCls.h"

#include "core/SignalCallback.h"
#include "core/ThreadHandler.h"
#include "globals/MyGlobalsCls.h"

#include <cstdio>
#include <memory>

namespace Corvantix
{
namespace
{
using PythonC::Object;

/** The interpreter lock of the calling thread for one scope. */
class GilScope
{
public:
    // PyGILState_Ensure may be nested on one thread and gives a thread unknown to Python its own
    // state; the value it returns must go back to the matching release on the same thread.
    explicit GilScope (const PythonEntryPoints& a) : api (a), state (a.PyGILState_Ensure()) {}
    ~GilScope() { api.PyGILState_Release (state); }

private:
    const PythonEntryPoints& api;
    int state;
};

/** The caller's result copied into the process-wide one for one run, and back. */
class ResultExchange
{
public:
    // With a null result neither copy happens, so such a run works directly on the process-wide
    // result. With a result, RunString and RunFile hold resultLock around the exchange.
    explicit ResultExchange (ScriptResult* r) : result (r)
    {
        if (result != nullptr)
        {
            // A run inside another run with a result gives the outer one's back.
            outer = PythonCls::ProcessResult();
            PythonCls::ProcessResult() = *result;
        }
    }
    // Copies back even when the script raised, so values set before the exception reach the
    // caller. If the outer run had set 5, the process-wide value is 5 again once the inner run
    // ends.
    ~ResultExchange()
    {
        if (result != nullptr)
        {
            *result = PythonCls::ProcessResult();
            PythonCls::ProcessResult() = outer;
        }
    }

private:
    ScriptResult* result;
    ScriptResult outer;
};

// White space goes first, so that quotes followed by a blank are still at the end when they are
// stripped: "y z" in quotes with a trailing blank becomes y z.
juce::String argumentText (const juce::String& raw)
{
    return raw.trim().trimCharactersAtStart ("\"").trimCharactersAtEnd ("\"");
}

juce::File profileChild (const juce::String& name)
{
    // Without a profile folder, relative names resolve against the working directory. getChildFile
    // returns an absolute path unchanged, so full script paths pass through either branch.
    const auto profile = MyGlobals.GetProfileFolder();
    return profile == juce::File() ? juce::File::getCurrentWorkingDirectory().getChildFile (name)
                                   : profile.getChildFile (name);
}
} // namespace

// Consumes the reference to runResult, which may be null. A pending Python exception decides
// first, and ReportException's answer then becomes the answer of the run.
bool PythonCls::finishRun (Object* runResult)
{
    if (api.PyErr_Occurred() != nullptr)
    {
        if (runResult != nullptr)
            api.Py_DecRef (runResult);
        return ReportException();
    }
    if (runResult == nullptr)
        return false;
    api.Py_DecRef (runResult);
    return true;
}

// The interpreter lock must be held, and resultLock too when result is given; RunString takes
// both, while the threaded run passes a null result.
bool PythonCls::RunStringHeld (const juce::String& code, ScriptResult* result, const juce::String& moduleReference)
{
    Object* module = nullptr;
    if (moduleReference.isNotEmpty())
    {
        module = ImportScriptModule (moduleReference);
        if (module == nullptr)
        {
            // A module that is not there is the caller's failure, not the script's.
            api.PyErr_Clear();
            return false;
        }
    }
    else
    {
        // mainModule lends its reference, whereas PyImport_ImportModule returns an owned one. The
        // extra count makes both paths leave one owned reference, which is released once the
        // dictionary is held.
        module = mainModule();
        if (module != nullptr)
            api.Py_IncRef (module);
        else
            module = api.PyImport_ImportModule ("__main__");
        if (module == nullptr)
            return false;
    }
    auto* dict = api.PyModule_GetDict (module);
    if (dict == nullptr)
    {
        api.Py_DecRef (module);
        return false;
    }
    // PyModule_GetDict only lends the dictionary. Taking a count before the module is released
    // keeps the namespace alive while the code runs, even if the script drops the module.
    api.Py_IncRef (dict);
    api.Py_DecRef (module);

    RedirectOutput (true);
    Object* runResult = nullptr;
    {
        const ResultExchange exchange (result);
        // The same dictionary serves as globals and locals, so names assigned at the top level
        // stay in the module after the run.
        runResult = api.PyRun_StringFlags (code.toRawUTF8(), PythonC::fileInput, dict, dict, nullptr);
    }
    RedirectOutput (false);
    api.Py_DecRef (dict);
    return finishRun (runResult);
}

// Takes over file: it is closed on every path, so callers must not use or close it after the call.
// The interpreter lock must be held.
bool PythonCls::RunFileHeld (std::FILE* file, const juce::String& fileName, const juce::StringArray& arguments,
                             ScriptResult* result)
{
    auto* module = mainModule();
    if (module == nullptr)
    {
        std::fclose (file);
        return false;
    }
    AddToSysPath (juce::File (fileName).getParentDirectory().getFullPathName());
    auto* dict = api.PyModule_GetDict (module);
    if (dict == nullptr)
    {
        std::fclose (file);
        return false;
    }
    api.Py_IncRef (dict);
    // For exits between taking the dictionary count and starting the run. Clearing the error keeps
    // a failed setup from surfacing as an exception in a later call. Once the run has started the
    // library closes the file, so this must not be used after that.
    const auto fail = [&] {
        api.Py_DecRef (dict);
        std::fclose (file);
        api.PyErr_Clear();
        return false;
    };

    if (api.PyDict_GetItemString (dict, "__file__") == nullptr)
    {
        auto* name = api.PyUnicode_FromString (fileName.toRawUTF8());
        // PyDict_SetItemString takes its own reference, so the local one to name is dropped
        // whether or not the store worked.
        const bool set = name != nullptr && api.PyDict_SetItemString (dict, "__file__", name) == 0
                         && api.PyDict_SetItemString (dict, "__cached__", api._Py_NoneStruct) == 0;
        if (name != nullptr)
            api.Py_DecRef (name);
        if (! set)
            return fail();
    }
    // Scripts read their arguments as globals: two arguments x and y give __args = 2, __arg0 = "x"
    // and __arg1 = "y". The values are always strings.
    auto* count = api.PyLong_FromLong (arguments.size());
    if (count == nullptr || api.PyDict_SetItemString (dict, "__args", count) != 0)
        return fail();
    api.Py_DecRef (count);
    for (int i = 0; i < arguments.size(); ++i)
    {
        auto* text = api.PyUnicode_FromString (argumentText (arguments[i]).toRawUTF8());
        const bool set = text != nullptr && api.PyDict_SetItemString (dict, ("__arg" + juce::String (i)).toRawUTF8(), text) == 0;
        if (text != nullptr)
            api.Py_DecRef (text);
        if (! set)
            return fail();
    }

    RedirectOutput (true);
    Object* runResult = nullptr;
    {
        const ResultExchange exchange (result);
        // The library closes the file (closeit 1).
        runResult = api.PyRun_FileExFlags (file, fileName.toRawUTF8(), PythonC::fileInput, dict, dict, 1, nullptr);
    }
    RedirectOutput (false);
    api.Py_DecRef (dict);
    return finishRun (runResult);
}

bool PythonCls::RunString (const juce::String& code, ScriptResult* result, const juce::String& moduleReference)
{
    if (! IsAvailable())
        return false;
    // The result lock before the interpreter lock: a run waiting for the
    // result lock never holds the interpreter lock that the owner needs.
    std::unique_lock<std::recursive_mutex> resultGuard (resultLock, std::defer_lock);
    if (result != nullptr)
        resultGuard.lock();
    // Declared after resultGuard and so destroyed before it: the interpreter lock is released
    // first, then the result lock.
    const GilScope gil (api);
    return RunStringHeld (code, result, moduleReference);
}

bool PythonCls::RunFile (const juce::String& fileName, const juce::StringArray& arguments, ScriptResult* result)
{
    if (! IsAvailable() || ! juce::File (fileName).existsAsFile())
        return false;
    std::unique_lock<std::recursive_mutex> resultGuard (resultLock, std::defer_lock);
    if (result != nullptr)
        resultGuard.lock();
    // Scripts are only read.
    std::FILE* file = std::fopen (fileName.toRawUTF8(), "r");
    if (file == nullptr)
        return false;
    const GilScope gil (api);
    return RunFileHeld (file, fileName, arguments, result);
}

//==============================================================================
void PythonCls::threadBody (const std::function<bool()>& run, ThreadHandler* handler, SignalCallback* signal)
{
    if (handler != nullptr)
    {
        // Runs on the script thread itself and before the interpreter lock is taken. Handler and
        // signal are raw pointers that must stay valid until this body has finished.
        handler->Register();
        handler->ThreadProgress (std::this_thread::get_id(), 100.0);
    }
    // Stays false when the run is skipped because of a stop, so the signal then reports 1, as for
    // a failed script.
    bool ok = false;
    {
        const GilScope gil (api);
        // A stop that came before this thread had its interpreter state could
        // not reach it; it is seen here, under the lock the stop holds.
        if (! stopping.load())
            ok = run();
    }
    // The interpreter lock is already released here, so a handler or signal that waits for another
    // script thread does not keep that thread from running.
    if (handler != nullptr)
    {
        handler->ThreadProgress (std::this_thread::get_id(), 0.0);
        handler->Unregister();
    }
    if (signal != nullptr)
        signal->Signal (ok ? 0 : 1);
}

bool PythonCls::RunFromStringThread (const juce::String& code, const juce::String& moduleReference,
                                     ThreadHandler* handler, SignalCallback* signal)
{
    if (! IsAvailable() || code.isEmpty())
        return false;
    // The thread's function owns copies of the texts, since the caller's strings may be gone by
    // the time it runs. The inner function may refer to them because threadBody calls it before
    // returning. The return value only tells whether the thread started.
    return threads.Start ([this, code, moduleReference, handler, signal] {
        threadBody ([this, &code, &moduleReference] { return RunStringHeld (code, nullptr, moduleReference); },
                    handler, signal);
    });
}

bool PythonCls::RunFromFileThread (const juce::String& fileName, const juce::StringArray& arguments,
                                   ThreadHandler* handler, SignalCallback* signal)
{
    if (! IsAvailable() || ! juce::File (fileName).existsAsFile())
        return false;
    std::FILE* file = std::fopen (fileName.toRawUTF8(), "r");
    if (file == nullptr)
        return false;
    const bool started = threads.Start ([this, file, fileName, arguments, handler, signal] {
        // Tells who closes the file: once RunFileHeld is entered it does; when a stop skips the
        // run, the file is still open and is closed below.
        bool ran = false;
        threadBody ([this, file, &fileName, &arguments, &ran] {
                        ran = true;
                        return RunFileHeld (file, fileName, arguments, nullptr);
                    },
                    handler, signal);
        if (! ran)
            std::fclose (file);
    });
    // The thread's function did not run, so the file still belongs to this call.
    if (! started)
        std::fclose (file);
    return started;
}

//==============================================================================
bool PythonCls::RunScript (const juce::String& reference, bool threaded, ScriptResult* result)
{
    // Cleared before any check, so a refused or threaded run leaves an empty result rather than
    // that of an earlier run.
    if (result != nullptr)
        result->Reset();
    if (isStartedThroughApi())
        return false;

    juce::StringArray tokens;
    // A bar inside double quotes does not split, and the quotes stay in the token. An empty
    // reference gives no tokens and ends in the final return false.
    tokens.addTokens (reference, "|", "\"");
    juce::String file, code;
    juce::StringArray arguments;
    if (tokens.size() >= 2)
    {
        file = tokens[0];
        code = tokens[1];
    }
    else if (tokens.size() == 1)
    {
        const auto& only = tokens[0];
        const int py = only.indexOfIgnoreCase (".py");
        // A path needs a name before .py and a slash, backslash or colon somewhere; a bare a.py is
        // therefore run as code.
        if (py > 0 && only.containsAnyOf ("\\/:"))
        {
            // The search starts at the extension, so " -" in a folder name does not begin the
            // arguments. For scripts/a.py -x -y, py is 9 and dash is 12: the file is scripts/a.py
            // and the rest splits into "x " and "y", trimmed later by argumentText.
            const int dash = only.indexOf (py, " -");
            file = dash < 0 ? only : only.substring (0, dash);
            if (dash >= 0)
                arguments.addTokens (only.substring (dash + 2), "-", "\"");
        }
        else
        {
            code = only;
        }
    }
    if (file.isNotEmpty())
        file = profileChild (file).getFullPathName();

    if (file.isNotEmpty() && code.isNotEmpty())
        return threaded ? RunFromStringThread (code, file, nullptr, nullptr) : RunString (code, result, file);
    // Threaded runs never receive result; their true means started, not succeeded.
    if (file.isNotEmpty())
        return threaded ? RunFromFileThread (file, arguments, nullptr, nullptr) : RunFile (file, arguments, result);
    if (code.isNotEmpty())
        return threaded ? RunFromStringThread (code, {}, nullptr, nullptr) : RunString (code, result, {});
    return false;
}
// value and text are written even on failure. For a threaded run they hold the reset values,
// because the script's outcome is not waited for.
bool PythonCls::RunScriptReference (const juce::String& reference, bool threaded, double& value, juce::String& text)
{
    ScriptResult result;
    const bool ok = RunScript (reference, threaded, &result);
    value = result.value;
    text = result.text;
    return ok;
}
} // namespace Corvantix

/*
 * Loads a Python shared library at run time, starts its interpreter, registers the application's
 * modules in it and takes it down again. LoadLibrary() opens the library, binds the entry points,
 * claims activePython and runs initialise(), which ends by letting go of the interpreter lock so
 * that other threads can run scripts. Unload() takes the lock back, stops script threads and
 * finalises, on the loading thread only. If threads do not stop in time, leftRunning blocks
 * further use and the library stays open. The object helpers below expect the caller to hold the
 * interpreter lock.
 */
#include "commands/python/PythonCls.h"
#include "core/TextEncoding.h"

#include "commands/python/PythonModules.h"
#include "commands/python/PythonStdio.h"
#include "core/SignalCallback.h"
#include "core/ThreadHandler.h"
#include "globals/MyGlobalsCls.h"
#include "settings/PythonLibraryDefault.h"

#include <dlfcn.h>

Corvantix::PythonCls MyPython;

namespace Corvantix
{
namespace
{
using PythonC::Object;

/** The instance that initialised the interpreter (one per process). */
std::atomic<PythonCls*> activePython { nullptr };

/** What corvantix.result writes; the runs with a result record copy it in and out under resultLock. */
ScriptResult processResult;

// The entry point may be null as well as its result; both give an empty text.
juce::String wideText (wchar_t* (*f)())
{
    if (f == nullptr)
        return {};
    const wchar_t* t = f();
    return t != nullptr ? juce::String (t) : juce::String();
}

juce::String narrowText (const char* (*f)())
{
    if (f == nullptr)
        return {};
    const char* t = f();
    return t != nullptr ? Corvantix::ExternalUtf8ToJuceString (t) : juce::String();
}
} // namespace

PythonCls::PythonCls() = default;

PythonCls::~PythonCls()
{
    Unload();
}

PythonCls* PythonCls::GetActive() noexcept
{
    return activePython.load();
}

ScriptResult& PythonCls::ProcessResult() noexcept
{
    return processResult;
}

juce::String PythonCls::GetDefaultLibraryPath()
{
    return DefaultPythonLibraryPath();
}

bool PythonCls::isStartedThroughApi()
{
    return MyGlobals.startedByApi.load();
}

// Scripts may run only while this instance owns the active interpreter and no shut-down has begun.
// stopping is set before the threads are asked to end, so this turns false first.
bool PythonCls::IsAvailable() const
{
    return ! isStartedThroughApi() && library != nullptr && activePython.load() == this && ! leftRunning
           && ! stopping.load();
}

juce::String PythonCls::GetLibraryPath() const { return libraryPath; }
juce::String PythonCls::GetLoadError() const { return loadError; }
juce::String PythonCls::GetPath() const { return wideText (api.Py_GetPath); }
juce::String PythonCls::GetVersion() const { return narrowText (api.Py_GetVersion); }

//==============================================================================
bool PythonCls::Load (const juce::String& name)
{
    if (isStartedThroughApi())
        return false;
    // A relative name is looked up in the profile folder, or in the working directory when there
    // is no profile; an absolute path is taken as it stands.
    const auto profile = MyGlobals.GetProfileFolder();
    const auto file = profile == juce::File() ? juce::File::getCurrentWorkingDirectory().getChildFile (name)
                                              : profile.getChildFile (name);
    // The empty name is passed on as an empty path, because getChildFile() would turn it into the
    // folder itself. LoadLibrary() then unloads the current interpreter and reports the lack of a
    // path.
    return LoadLibrary (name.isEmpty() ? juce::String() : file.getFullPathName());
}

bool PythonCls::LoadLibrary (const juce::String& path)
{
    if (isStartedThroughApi())
        return false;
    // libraryPath is set only after a complete load, so a match means a working interpreter and
    // nothing needs doing.
    if (library != nullptr && path == libraryPath && ! leftRunning)
        return true;
    Unload();
    if (leftRunning)
    {
        loadError = "the previous interpreter still runs script threads";
        return false;
    }
    stopping.store (false);
    if (path.isEmpty())
    {
        loadError = "no library path";
        return false;
    }
    // Global visibility: the standard library's extension modules (ctypes,
    // decimal, ssl) resolve the interpreter's symbols through it.
    if (library != nullptr)
    {
        // Unload() returns with library still set when it is called on another thread than the one
        // that loaded it.
        loadError = "the loaded interpreter could not be unloaded here";
        return false;
    }
    // Belongs to the library about to be opened: until initialise() sets it, closeLibrary() may
    // still unmap the code.
    initialisedOnce = false;
    // Unload() compares against this, as finalising has to happen on the same thread.
    loadingThread = std::this_thread::get_id();
    library = ::dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr)
    {
        const char* why = ::dlerror();
        loadError = why != nullptr ? Corvantix::ExternalUtf8ToJuceString (why) : juce::String ("cannot open " + path);
        return false;
    }
    if (! api.Bind (library))
    {
        loadError = "the library lacks " + juce::String (api.missing);
        closeLibrary();
        return false;
    }
    *api.Py_DontWriteBytecodeFlag = 1;
    if (activePython.load() != nullptr)
    {
        loadError = "another interpreter is active in this process";
        closeLibrary();
        return false;
    }
    // Recorded before initialise(), because Unload() treats the interpreter as its own only when
    // this instance is named here.
    activePython.store (this);
    try
    {
        if (! initialise())
        {
            // A more exact message set inside initialise() or registerModules() is kept.
            if (loadError.isEmpty())
                loadError = "the interpreter did not initialise";
            Unload();
            return false;
        }
    }
    catch (...)
    {
        loadError = "the interpreter's initialisation failed";
        Unload();
        return false;
    }
    libraryPath = path;
    loadError.clear();
    return true;
}

// Brings up the interpreter and leaves with the lock released. The steps after Py_InitializeEx()
// run while this thread still holds it, so the modules are in place before another thread can run
// Python code.
bool PythonCls::initialise()
{
    if (api.Py_SetProgramName != nullptr)
        api.Py_SetProgramName (L"python");
    // Set before the call, so that even an initialisation that fails half-way keeps the library
    // mapped.
    initialisedOnce = true;
    // Without signal handlers: SIGINT and SIGTERM belong to the application,
    // whose quit request runs the orderly shut-down.
    if (api.Py_InitializeEx != nullptr)
        api.Py_InitializeEx (0);
    else
        api.Py_Initialize();
    if (api.Py_IsInitialized() == 0)
        return false;
    // Gives scripts a sys.argv; the last 0 keeps sys.path unchanged.
    if (api.PySys_SetArgvEx != nullptr)
        api.PySys_SetArgvEx (0, nullptr, 0);
    if (! registerModules())
        return false;
    // Older interpreters create their lock only on request, newer ones do it themselves and may
    // lack these functions, hence the null tests.
    if (api.PyEval_ThreadsInitialized != nullptr && api.PyEval_ThreadsInitialized() == 0 && api.PyEval_InitThreads != nullptr)
        api.PyEval_InitThreads();
    // Imported here so that the loading thread counts as threading's main thread, which
    // otherPythonThreadIds() leaves out. sys.modules keeps the module after the reference is
    // dropped.
    auto* threading = api.PyImport_ImportModule ("threading");
    if (threading == nullptr)
    {
        loadError = "no threading module";
        return false;
    }
    api.Py_DecRef (threading);
    // Releases the lock taken by the initialisation; without this, other threads would wait for it
    // for ever. The saved state is what Unload() and stopScriptThreads() need to take it back.
    mainThreadState = api.PyEval_SaveThread();
    return true;
}

bool PythonCls::registerModules()
{
    // PyImport_AddModule() puts an empty module into sys.modules, so a later import in a script
    // finds it without a file. A failure with this module is tolerated and its error cleared
    // below; the other two are required.
    if (auto* m = api.PyImport_AddModule ("corvantix"))
    {
        api.PyModule_AddFunctions (m, PythonModules::GetMainMethods());
        // PyImport_ImportModule() gives a new reference, unlike PyImport_AddModule(), so it is
        // dropped at once.
        if (auto* imported = api.PyImport_ImportModule ("corvantix"))
            api.Py_DecRef (imported);
    }
    api.PyErr_Clear();

    auto* g = api.PyImport_AddModule ("gcode");
    if (g == nullptr || api.PyModule_AddFunctions (g, PythonModules::GetGcodeMethods()) != 0)
        return false;
    auto* gImported = api.PyImport_ImportModule ("gcode");
    if (gImported == nullptr)
        return false;
    api.Py_DecRef (gImported);

    stdioType = PythonStdio::CreateType (api);
    if (stdioType == nullptr)
    {
        loadError = "the output type could not be made";
        return false;
    }
    auto* internal = api.PyImport_AddModule ("corvantix_int");
    if (internal == nullptr || api.PyModule_AddFunctions (internal, PythonStdio::GetMethods()) != 0)
        return false;
    // PyModule_AddObject() takes over a reference, but only when it succeeds. The extra one is for
    // the module and is dropped on failure; the original stays with stdioType until Unload().
    api.Py_IncRef (stdioType);
    if (api.PyModule_AddObject (internal, "Stdout", stdioType) != 0)
        api.Py_DecRef (stdioType);
    auto* iImported = api.PyImport_ImportModule ("corvantix_int");
    if (iImported == nullptr)
        return false;
    api.Py_DecRef (iImported);
    return true;
}

//==============================================================================
void PythonCls::Unload()
{
    const bool initialised = library != nullptr && activePython.load() == this && api.Py_IsInitialized != nullptr
                             && api.Py_IsInitialized() != 0;
    if (initialised && std::this_thread::get_id() != loadingThread)
    {
        // The interpreter's main thread state belongs to the loading thread:
        // finalising elsewhere waits for that thread for ever.
        MyGlobals.LogAddLine ("|!|b|iPython: the interpreter is only unloaded on the thread that loaded it", true);
        return;
    }
    stdoutWriter = savedStdout = stderrWriter = savedStderr = nullptr;
    if (initialised && ! leftRunning)
    {
        stopScriptThreads();
        // library, mainThreadState and activePython stay as they are, because the threads still
        // execute code of that library.
        if (leftRunning)
            return;
        try
        {
            // Py_Finalize() must be called with the lock held and with the main thread's state
            // current; releasing stdioType needs the lock too, so both come after this.
            if (mainThreadState != nullptr)
                api.PyEval_RestoreThread (mainThreadState);
            mainThreadState = nullptr;
            if (stdioType != nullptr)
                api.Py_DecRef (stdioType);
            stdioType = nullptr;
            api.Py_Finalize();
        }
        catch (...)
        {
        }
    }
    // An interpreter left running by an earlier call is not closed either; a second Unload() does
    // not try again.
    if (leftRunning)
        return;
    closeLibrary();
}

void PythonCls::closeLibrary()
{
    libraryPath.clear();
    // A library whose interpreter ran stays mapped: the extension modules it
    // loaded and its process-wide state keep pointing into it, so its code
    // is never taken away under them. One that never initialised is closed.
    if (library != nullptr && ! initialisedOnce)
        ::dlclose (library);
    library = nullptr;
    mainThreadState = nullptr;
    stdioType = nullptr;
    // Only this instance's own entry is cleared. When LoadLibrary() gives up because another
    // interpreter is active, that one stays recorded.
    PythonCls* self = this;
    activePython.compare_exchange_strong (self, nullptr);
    api.Clear();
}

std::vector<unsigned long> PythonCls::otherPythonThreadIds()
{
    // Threads that scripts started with the threading module; the ones of
    // this class are in their registry.
    std::vector<unsigned long> ids;
    auto* dict = api.PyModule_GetDict (mainModule());
    if (dict == nullptr)
        return ids;
    // The expression imports through __import__ so that it adds no names to the scripts' __main__.
    // It leaves out the main thread, threads not yet started and the dummy entries that threading
    // makes for threads it did not start.
    auto* list = api.PyRun_StringFlags (
        "[t.ident for t in __import__('threading').enumerate() if t is not __import__('threading').main_thread()"
        " and not isinstance(t, __import__('threading')._DummyThread) and t.ident is not None]",
        PythonC::evalInput, dict, dict, nullptr);
    if (list != nullptr)
    {
        // PyList_GetItem() lends its item, so only the list itself is released.
        for (std::intptr_t i = 0; i < api.PyList_Size (list); ++i)
            ids.push_back (static_cast<unsigned long> (api.PyLong_AsLongLong (api.PyList_GetItem (list, i))));
        api.Py_DecRef (list);
    }
    api.PyErr_Clear();
    return ids;
}

// Asks script threads to end by raising SystemExit in them, round after round until none is left
// or threadStopWaitMs has passed. Expects the lock to be released on entry, with mainThreadState
// saved, and leaves it the same way.
void PythonCls::stopScriptThreads()
{
    stopping.store (true);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) threadStopWaitMs;
    bool stopped = false;
    for (;;)
    {
        // Under the interpreter lock: a stop request to every thread that runs
        // Python code, ours and those the scripts started.
        api.PyEval_RestoreThread (mainThreadState);
        // The exception is only noted here and raised when the thread next runs Python code. A
        // script may catch it, or be blocked in a call, which is why each round asks again.
        for (auto id : threads.GetRunningIds())
            api.PyThreadState_SetAsyncExc (id, *api.PyExc_SystemExit);
        for (auto id : otherPythonThreadIds())
            api.PyThreadState_SetAsyncExc (id, *api.PyExc_SystemExit);
        // Counted afresh under the same lock. Threads asked just now have usually not ended yet,
        // so it is mostly a later round that sees 0.
        const int others = static_cast<int> (otherPythonThreadIds().size());
        // The lock has to be released between rounds, or no thread could run on to meet its
        // exception.
        mainThreadState = api.PyEval_SaveThread();
        // The registry is waited for only once no thread started by a script remains.
        if (others == 0 && threads.WaitAll (20))
        {
            stopped = true;
            break;
        }
        // Tested after a round, so at least one stop request goes out however short the limit is.
        if (juce::Time::getMillisecondCounter() >= deadline)
            break;
        juce::Thread::sleep (20);
    }
    // stopping stays set: no run starts until the next load.
    if (! stopped)
    {
        // From now on IsAvailable() is false, Unload() leaves the library alone and LoadLibrary()
        // refuses a new one.
        leftRunning = true;
        MyGlobals.LogAddLine ("|!|b|iPython: script threads have not stopped within " + juce::String (threadStopWaitMs)
                                  + " ms; the interpreter is left running",
                              true);
    }
}

//==============================================================================
Object* PythonCls::NewNone() const
{
    // A function's result belongs to its caller, so even the shared None object needs a reference
    // of its own.
    api.Py_IncRef (api._Py_NoneStruct);
    return api._Py_NoneStruct;
}

// Leaves the reference to o with the caller. An object that is not a str gives the empty text with
// its error cleared, so failure and an empty str look alike.
juce::String PythonCls::TextOf (Object* o) const
{
    if (o == nullptr)
        return {};
    wchar_t* w = api.PyUnicode_AsWideCharString (o, nullptr);
    if (w == nullptr)
    {
        api.PyErr_Clear();
        return {};
    }
    juce::String s (w);
    api.PyMem_Free (w);
    return s;
}

// Accepts subclasses through the type's inheritance, so a bool passes as an int. No Python-level
// instance hook is asked.
bool PythonCls::IsInstance (Object* o, Object* type) const
{
    if (o == nullptr || type == nullptr)
        return false;
    auto* t = PythonC::TypeOf (o);
    return t == type || api.PyType_IsSubtype (t, type) != 0;
}

// Puts the log writers in place of sys.stdout and sys.stderr, or puts the saved objects back.
// Switching on twice keeps the objects saved first, and switching off without a redirection does
// nothing. Calls do not nest: one switch-off undoes them all.
void PythonCls::RedirectOutput (bool on)
{
    if (on)
    {
        if (stdoutWriter == nullptr)
        {
            auto* current = api.PySys_GetObject ("stdout");
            if (current == nullptr)
                return;
            // PySys_GetObject() only lends the object, and replacing it in sys may drop its last
            // reference.
            api.Py_IncRef (current);
            savedStdout = current;
            stdoutWriter = PythonStdio::Create (api, stdioType, PythonStdio::LogStdout);
            api.PySys_SetObject ("stdout", stdoutWriter);
        }
        if (stderrWriter == nullptr)
        {
            auto* current = api.PySys_GetObject ("stderr");
            if (current == nullptr)
                return;
            api.Py_IncRef (current);
            savedStderr = current;
            stderrWriter = PythonStdio::Create (api, stdioType, PythonStdio::LogStderr);
            api.PySys_SetObject ("stderr", stderrWriter);
        }
        return;
    }
    if (savedStdout != nullptr)
    {
        api.PySys_SetObject ("stdout", savedStdout);
        // sys holds its own reference by now, so the saved one can go.
        api.Py_DecRef (savedStdout);
    }
    if (stdoutWriter != nullptr)
        api.Py_DecRef (stdoutWriter);
    savedStdout = stdoutWriter = nullptr;
    if (savedStderr != nullptr)
    {
        api.PySys_SetObject ("stderr", savedStderr);
        api.Py_DecRef (savedStderr);
    }
    if (stderrWriter != nullptr)
        api.Py_DecRef (stderrWriter);
    savedStderr = stderrWriter = nullptr;
}

// Logs the pending Python error and consumes it. The result is true only for SystemExit, which
// tells the caller that the script asked to end; no error and any other exception both give false.
bool PythonCls::ReportException()
{
    Object* type = nullptr;
    Object* value = nullptr;
    Object* traceback = nullptr;
    // Takes the three references over and clears the error, so the calls below run with none
    // pending.
    api.PyErr_Fetch (&type, &value, &traceback);
    if (type == nullptr)
        return false;
    // The error may be held as a type with a bare argument or no value; this makes value an
    // instance of the class, which the repr below needs.
    api.PyErr_NormalizeException (&type, &value, &traceback);
    Object* typeRepr = api.PyObject_Repr (type);
    Object* valueRepr = value != nullptr ? api.PyObject_Repr (value) : nullptr;
    api.PyErr_Clear();
    const juce::String typeText = TextOf (typeRepr);
    juce::String message = typeText;
    // "<class " has seven characters: "<class 'ValueError'>" becomes "'ValueError'". This text is
    // used only when the value has no repr.
    if (message.startsWith ("<class "))
        message = message.substring (7).trimCharactersAtEnd (">");
    if (valueRepr != nullptr)
        message = TextOf (valueRepr);
    if (typeRepr != nullptr)
        api.Py_DecRef (typeRepr);
    if (valueRepr != nullptr)
        api.Py_DecRef (valueRepr);

    MyGlobals.LogAppend ("|!|b|iPython Exception:", true);
    MyGlobals.LogAppend ("|!|i  " + message, true);

    // The class, not its name: a subclass of SystemExit ends the process in
    // Python's printer just as well.
    const bool isExit = api.PyErr_GivenExceptionMatches (type, *api.PyExc_SystemExit) != 0;
    if (isExit)
    {
        // Python's printer would end the process for a SystemExit.
        api.Py_DecRef (type);
        if (value != nullptr)
            api.Py_DecRef (value);
        if (traceback != nullptr)
            api.Py_DecRef (traceback);
        return true;
    }
    // The output objects are made before the error is set again: no call may
    // run with an error pending.
    RedirectOutput (true);
    // Hands the three references back to the interpreter, so unlike the exit branch this one must
    // not release them.
    api.PyErr_Restore (type, value, traceback);
    api.PyErr_PrintEx (1);
    // Also ends a redirection that was switched on before this call.
    RedirectOutput (false);
    api.PyErr_Clear();
    return false;
}

bool PythonCls::AddToSysPath (const juce::String& folder)
{
    if (isStartedThroughApi() || library == nullptr || folder.isEmpty())
        return false;
    auto* path = api.PySys_GetObject ("path");
    if (path == nullptr)
        return false;
    for (auto i = api.PyList_Size (path) - 1; i >= 0; --i)
    {
        auto* item = api.PyList_GetItem (path, i);
        // An entry that equals the folder exactly counts as success, so repeated calls do not
        // lengthen the path.
        if (IsInstance (item, api.PyUnicode_Type) && TextOf (item) == folder)
            return true;
    }
    api.PyErr_Clear();
    auto* text = api.PyUnicode_FromString (folder.toRawUTF8());
    if (text == nullptr)
        return false;
    // PyList_Append() takes a reference of its own; ours is dropped whether it succeeds or not.
    const bool added = api.PyList_Append (path, text) == 0;
    api.Py_DecRef (text);
    return added;
}

// Looks a module up in sys.modules without importing it and gives a new reference. A name that is
// not there gives null with no error set.
Object* PythonCls::GetImportedModule (const juce::String& name)
{
    auto* modules = api.PyImport_GetModuleDict();
    auto* key = api.PyUnicode_FromString (name.toRawUTF8());
    if (modules == nullptr || key == nullptr)
        return nullptr;
    Object* module = nullptr;
    // An exact dict lends its item, so a reference is added. Any other mapping goes through
    // PyObject_GetItem(), which already gives a new one and reports a missing key as a KeyError.
    if (PythonC::TypeOf (modules) == api.PyDict_Type)
    {
        module = api.PyDict_GetItemWithError (modules, key);
        if (module != nullptr)
            api.Py_IncRef (module);
    }
    else
    {
        module = api.PyObject_GetItem (modules, key);
        if (module == nullptr && api.PyErr_ExceptionMatches (*api.PyExc_KeyError))
            api.PyErr_Clear();
    }
    api.Py_DecRef (key);
    return module;
}

// A plain name such as "tools" is only looked up among the loaded modules. A reference with a path
// character or the ending ".py" is a file relative to the working directory: "lib/tools.py" gives
// the module "tools" from the folder "lib". The caller owns the result; a missing file gives null
// with no error set.
Object* PythonCls::ImportScriptModule (const juce::String& reference)
{
    if (! reference.containsAnyOf ("\\/:") && ! reference.endsWithIgnoreCase (".py"))
        return GetImportedModule (reference);
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (reference);
    if (! file.existsAsFile())
        return nullptr;
    const auto name = file.getFileNameWithoutExtension();
    // A module already loaded under this name is run again, so changes to the script take effect.
    if (auto* existing = GetImportedModule (name))
    {
        auto* reloaded = api.PyImport_ReloadModule (existing);
        api.Py_DecRef (existing);
        return reloaded;
    }
    const auto folder = file.getParentDirectory().getFullPathName();
    // The folder goes to the end of sys.path, so a module of the same name in an earlier folder is
    // found first.
    if (folder.isNotEmpty())
        AddToSysPath (folder);
    return name.isEmpty() ? nullptr : api.PyImport_ImportModule (name.toRawUTF8());
}

Object* PythonCls::mainModule()
{
    // Borrowed: sys.modules keeps __main__.
    return api.PyImport_AddModule ("__main__");
}
} // namespace Corvantix

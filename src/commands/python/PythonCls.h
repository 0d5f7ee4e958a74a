#pragma once

#include "commands/python/PythonEntryPoints.h"
#include "commands/python/PythonImage.h"
#include "commands/python/PythonScriptThreads.h"
#include "commands/python/ScriptResult.h"
#include "globals/EngineScriptRunner.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <functional>
#include <string>
#include <vector>

namespace Corvantix
{
class ThreadHandler;
class SignalCallback;

/** The embedded Python interpreter: opens the Python shared library at run
    time by path (with global symbol visibility, so that the standard
    library's extension modules find the interpreter's symbols), binds the C
    interface by name, initialises one interpreter for the process with the
    modules corvantix, gcode and corvantix_int, sends the scripts' standard
    output and error to the log and runs scripts from text or files, on the
    calling thread or on threads of their own.

    After loading no thread holds the interpreter lock; every run takes it.
    Unload tells every script thread to stop (a SystemExit raised in it) and
    waits a bounded time; when one does not end, the interpreter is left
    running rather than finalised under it, and the log says so.

    Load and Unload run on the message thread (Unload refuses any thread
    but the loading one); the runs on any thread. Nothing
    here acts when the application was started through the C API. */
class PythonCls : public EngineScriptRunner
{
public:
    /** How long Unload waits for script threads to end, ms. */
    static constexpr int threadStopWaitMs = 5000;

    PythonCls();
    ~PythonCls() override;

    PythonCls (const PythonCls&) = delete;
    PythonCls& operator= (const PythonCls&) = delete;

    /** Resolves name against the profile folder and loads it. */
    bool Load (const juce::String& name);
    bool LoadLibrary (const juce::String& path);
    void Unload();

    bool IsAvailable() const;
    juce::String GetLibraryPath() const;
    /** Why the last load failed; empty after a successful one. */
    juce::String GetLoadError() const;

    juce::String GetPath() const;
    juce::String GetVersion() const;

    /** Runs a script reference: a file (with " -" arguments), code, or
        "file|code" (code in the namespace of the file's module). */
    bool RunScript (const juce::String& reference, bool threaded, ScriptResult* result);
    bool RunString (const juce::String& code, ScriptResult* result, const juce::String& moduleReference);
    bool RunFile (const juce::String& file, const juce::StringArray& arguments, ScriptResult* result);
    bool RunFromStringThread (const juce::String& code, const juce::String& moduleReference,
                              ThreadHandler* handler, SignalCallback* signal);
    bool RunFromFileThread (const juce::String& file, const juce::StringArray& arguments,
                            ThreadHandler* handler, SignalCallback* signal);

    /** RunScript with a result record, for the motion engine's script records. */
    bool RunScriptReference (const juce::String& reference, bool threaded, double& value, juce::String& text) override;

    /** Script threads still running. */
    int GetRunningThreadCount() { return threads.GetRunningCount(); }

    /** The images scripts opened. */
    PythonImageStore& Images() noexcept { return images; }

    /** The bound entry points (all null while nothing is loaded). */
    const PythonEntryPoints& Api() const noexcept { return api; }

    /** The instance that initialised the interpreter, or null. */
    static PythonCls* GetActive() noexcept;

    /** The multiarch default path of the library: libpython3.11 in the
        system's library folder for this build's target. */
    static juce::String GetDefaultLibraryPath();

    /** The process-wide result that corvantix.result writes. */
    static ScriptResult& ProcessResult() noexcept;

    // Steps used by the runs and the modules; the interpreter lock is held.
    bool ReportException();
    bool AddToSysPath (const juce::String& folder);
    PythonC::Object* GetImportedModule (const juce::String& name);
    PythonC::Object* ImportScriptModule (const juce::String& reference);
    bool RunStringHeld (const juce::String& code, ScriptResult* result, const juce::String& moduleReference);
    bool RunFileHeld (std::FILE* file, const juce::String& fileName, const juce::StringArray& arguments,
                      ScriptResult* result);
    void RedirectOutput (bool on);
    /** None as a new reference. */
    PythonC::Object* NewNone() const;
    /** The text of a str object (null: empty). */
    juce::String TextOf (PythonC::Object* o) const;
    bool IsInstance (PythonC::Object* o, PythonC::Object* type) const;
    /** o is a corvantix_int.STDIO object. */
    bool IsStdio (PythonC::Object* o) const { return stdioType != nullptr && IsInstance (o, stdioType); }

private:
    static bool isStartedThroughApi();
    bool initialise();
    bool registerModules();
    void stopScriptThreads();
    std::vector<unsigned long> otherPythonThreadIds();
    void closeLibrary();
    PythonC::Object* mainModule();
    bool finishRun (PythonC::Object* runResult);
    void threadBody (const std::function<bool()>& run, ThreadHandler* handler, SignalCallback* signal);

    PythonEntryPoints api;
    juce::String libraryPath;
    juce::String loadError;
    void* library = nullptr;
    void* mainThreadState = nullptr;
    PythonC::Object* stdioType = nullptr;
    PythonC::Object* stdoutWriter = nullptr;
    PythonC::Object* savedStdout = nullptr;
    PythonC::Object* stderrWriter = nullptr;
    PythonC::Object* savedStderr = nullptr;
    /** Held for the whole of a run with a result. Re-entrant: such a run may
        run another one on its own thread (corvantix.evaluate of a py call). */
    std::recursive_mutex resultLock;
    std::atomic<bool> stopping { false };
    /** Script threads did not stop in time: the interpreter stays as it is. */
    bool leftRunning = false;
    /** The open library's interpreter was initialised (so the library stays mapped). */
    bool initialisedOnce = false;
    /** The thread that loaded the library: the only one that may unload it. */
    std::thread::id loadingThread;
    PythonScriptThreads threads;
    PythonImageStore images;
};
} // namespace Corvantix

/** The scripting runtime of the application. */
extern Corvantix::PythonCls MyPython;

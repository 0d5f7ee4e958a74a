// MyGlobalsCls: start-up and shut-down, each an ordered list of steps. A step
// owned by a part above this object (or not built into it) calls the
// LifecycleHost; the others call the member that owns them.

#include "globals/MyGlobalsCls.h"

#include "core/TextEncoding.h"
#include "interpreter/run/GMCodeTables.h"

#include <exception>

// The "profile" step goes through the host, and this body hands it back to the object's
// ResolveProfile without parameters, which also moves the working directory to the program folder.
void LifecycleHost::ResolveProfile (MyGlobalsCls& globals)
{
    globals.ResolveProfile();
}

namespace
{
// Rethrows the stored exception to recover its type: one derived from std::exception gives its
// what() text, anything else a fixed text. Both callers pass std::current_exception() from inside
// a catch block, so the pointer is not null, as rethrow_exception requires.
juce::String describe (const std::exception_ptr& failure)
{
    try
    {
        std::rethrow_exception (failure);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "unknown exception";
    }
}
}

// Builds the list without running a step. The order carries the dependencies: the profile must be
// chosen before the settings file, whose path is made from it, and the settings must be read
// before the languages, kinematics, jog device and refresh timer, which take their values from
// them. The lambdas hold references to the host, so it must outlive the list.
std::vector<MyGlobalsCls::Step> MyGlobalsCls::startupSteps (LifecycleHost& host)
{
    // Bound before the settings file is read. ReadSettings fills this same record in place, so a
    // later step sees the loaded values through the reference.
    SettingsStruct& s = *settingsRecord;
    return {
        { "process priority and thread name", [&host] { host.PrepareProcess(); } },
        { "screen saver off", [&host] { host.DisableScreenSaver(); } },
        { "code row indexes", [] { Interpreter::BuildCodeRowIndexes(); } },
        { "start time", [this] {
             startTime = juce::Time::getCurrentTime();
             ticksPerSecond = juce::Time::getHighResolutionTicksPerSecond();
         } },
        { "profile", [this, &host] { host.ResolveProfile (*this); } },
        { "settings file", [this] { LoadSettingsFile(); } },
        { "read-only flag cleared", [&s] { s.readOnly = 0; } },
        { "languages", [this, &s] {
             language.LoadLanguageList();
             language.LoadLanguageFile (juce::String (Corvantix::WideToUtf8 (s.lang).c_str()));
         } },
        { "machine state", [this] { machineState.Init(); } },
        // The loaded program needs no initialisation beyond its construction.
        { "loaded program", [] {} },
        { "expression evaluator", [this, &host] {
             // These links are plain pointers between the evaluator, devices, program and state
             // manager. The machine services come from the host instead, and shut-down sets that
             // pointer back to null.
             evaluator.AddSymbolProvider (&program.modalState);
             evaluator.SetCallback (this);
             evaluator.SetDeviceServices (&devices);
             evaluator.SetMachineServices (host.GetMachineServices (*this));
             devices.SetJog (&jogDevice);
             program.SetExpressionEvaluator (&evaluator);
             stateManager.SetEvaluator (&evaluator);
             program.SetEventLists (&stateManager);
         } },
        { "scripting runtime", [&host] { host.InitPython(); } },
        { "kinematics", [this, &s] { kinematics.ApplySettings (s.motionKinematicsId, true); } },
        { "machine-state provider", [this] { program.modalState.SetMachineStateProvider (&machineState); } },
        { "command table", [&host] { host.InitCommands(); } },
        { "toolpath, listing and 3D view", [&host] { host.CreateViews(); } },
        { "motion engine thread", [this, &s] {
             // StartEngine comes last, so that the engine starts with its links and the jog
             // settings in place.
             LinkMotionEngine();
             jogDevice.ApplySettings (s);
             motionEngine.StartEngine();
         } },
        { "main window and form", [this, &host] { host.CreateMainWindow (hiddenStart.load()); } },
        { "main form registered", [this, &host] { host.RegisterMainForm (stateManager); } },
        { "MDI history", [&host] { host.LoadMdiHistory(); } },
        { "settings applied", [&host] { host.ApplySettings(); } },
        { "initialised", [this] { initialised.store (true); } },
        { "UI lock released", [this] { SetLock (false); } },
        { "progress 0", [this] { SetProgress (0.0); } },
        { "command refresh timer", [&host] { host.StartCommandRefreshTimer(); } },
        { "main window updated", [&host] { host.UpdateMainWindow(); } },
        { "plug-ins", [this] { plugins.Load (GetProfileFolder()); } },
        { "refresh timer", [this, &s] { stateManager.Start (s.uiRefreshRate); } },
        { "host told 1", [this] {
             // The callback is loaded once, so the test and the call use the same pointer even if
             // another thread replaces it in between.
             if (auto cb = initialiseCB.load())
                 cb (1);
         } },
    };
}

// Runs the steps in order, names each to the host first and stops at the first one that throws;
// steps already done are not undone here. Only an exception counts as failure: the false that
// LoadSettingsFile returns for a missing or unreadable file is dropped by its lambda, and start-up
// goes on with the defaults.
bool MyGlobalsCls::Startup (LifecycleHost& host)
{
    int number = 0;
    for (const auto& step : startupSteps (host))
    {
        // Counted before the step runs, so the logged number starts at 1: an exception from
        // "settings file" is reported as step 6.
        ++number;
        host.OnStep (step.name);
        try
        {
            step.run();
        }
        catch (...)
        {
            // What the failed step would have built is missing, so nothing
            // after it can run; initialised stays false and a later shut-down
            // saves nothing.
            LogAppend ("Start-up failed at step " + juce::String (number) + " (" + step.name + "): "
                           + describe (std::current_exception()) + "; the remaining steps are skipped",
                       true);
            return false;
        }
    }
    return true;
}

// Builds the shut-down list, in which whatever uses a part is stopped before that part goes. The
// step that clears the initialised flag writes wasInitialised and the saving step reads it later,
// so the caller's variable must live as long as the list.
std::vector<MyGlobalsCls::Step> MyGlobalsCls::shutdownSteps (LifecycleHost& host, bool& wasInitialised)
{
    return {
        { "host told 0", [this] {
             if (auto cb = initialiseCB.load())
                 cb (0);
         } },
        // From here on every part of the system refuses new work.
        { "initialised cleared", [this, &wasInitialised] { wasInitialised = initialised.exchange (false); } },
        { "motion engine thread stopped", [this] { motionEngine.StopEngine(); } },
        // Workers of the command table may use plug-ins, sound, MIDI, HID and
        // the scripting runtime: they end before any of those is shut down.
        { "command workers stopped", [&host] { host.StopCommandWorkers(); } },
        { "plug-ins unloaded", [this] { plugins.ShutdownAll(); } },
        { "3D view timer stopped", [&host] { host.StopViewTimer(); } },
        { "refresh timer stopped", [this, &host] {
             // Stop must come before Clear: it runs the expressions' shut-down part, which Clear
             // would already have dropped.
             host.UnregisterMainForm (stateManager);
             stateManager.Stop();
             stateManager.Clear();
         } },
        { "toolpath cleared", [&host] { host.ClearToolpath(); } },
        { "MIDI closed", [this, &host] {
             host.CloseMidi();
             devices.CloseMidi();
         } },
        { "sound shut down", [this, &host] {
             host.ShutdownSound();
             devices.Close();
         } },
        { "jog bindings dropped", [&host] { host.ClearJogBindings(); } },
        { "HID stopped", [this, &host] {
             host.StopHid();
             hidManager.Stop();
         } },
        { "data and settings saved", [this, &host, &wasInitialised] {
             // False when start-up ended before its "initialised" step, or when an earlier
             // shut-down has already cleared the flag. The record may then hold no loaded
             // settings, and saving it could replace good data.
             if (! wasInitialised)
                 return;
             program.SaveDataFiles();
             host.StoreWindowGeometry();
             host.SaveMdiHistory();
             SaveSettingsFile();
         } },
        { "motion engine shut down", [this] { motionEngine.StopEngine(); } },
        { "scripting runtime finalised", [&host] { host.FinalizePython(); } },
        { "loaded program reset", [this] { program.Reset(); } },
        { "command table shut down", [this, &host] {
             // The evaluator lets go of the host's machine services before the command table is
             // shut down, so it cannot call into them afterwards.
             evaluator.SetMachineServices (nullptr);
             host.ShutdownCommands();
         } },
        { "windows and views deleted", [&host] { host.DeleteWindows(); } },
        { "controller released", [this] {
             // The controller is released first, while the machine state still has its control
             // block pointer.
             machineState.ReleaseController();
             machineState.SetControlBlock (nullptr);
         } },
        // The language table keeps its list until the object is destroyed.
        { "language list freed", [] {} },
    };
}

// Unlike Startup, this logs a failed step and carries on, so an exception while unloading plug-ins
// does not keep the settings from being saved or the controller from being released.
void MyGlobalsCls::Shutdown (LifecycleHost& host)
{
    // Shared by two steps through a reference, and false until the clearing step has read the real
    // flag.
    bool wasInitialised = false;
    int number = 0;
    for (const auto& step : shutdownSteps (host, wasInitialised))
    {
        ++number;
        host.OnStep (step.name);
        try
        {
            step.run();
        }
        catch (...)
        {
            LogAppend ("Shut-down step " + juce::String (number) + " (" + step.name + ") failed: "
                           + describe (std::current_exception()),
                       true);
        }
    }
}

#pragma once

#include <juce_core/juce_core.h>

class MyGlobalsCls;
class StateManagerCls;

namespace Corvantix::ExpressionUtils
{
class MachineServices;
}

/** The steps of start-up and shut-down that belong to parts standing above
    the global object or not built into it: the process and the desktop, the
    scripting runtime, the command table with its settings application, the
    program listing, the 3D view and the toolpath collector, the main window
    and form, sound, MIDI, the jog device and the HID manager.

    MyGlobalsCls::Startup and MyGlobalsCls::Shutdown run their sequences in
    order and call these where a step is owned elsewhere; the application
    shell gives the real implementation. The defaults do nothing, so a tool or
    a test runs the sequences with only the global object's own parts; a test
    overrides OnStep to see the order. Every operation runs on the thread that
    runs the sequence (the message thread). */
class LifecycleHost
{
public:
    virtual ~LifecycleHost() = default;

    /** Called before each step with its name. */
    virtual void OnStep (const char* name) { juce::ignoreUnused (name); }

    // Start-up
    /** Raises the process priority, sets the calling thread's priority and names it "Corvantix". */
    virtual void PrepareProcess() {}
    virtual void DisableScreenSaver() {}
    /** Chooses and prepares the profile; the default resolves it from the command line. */
    virtual void ResolveProfile (MyGlobalsCls& globals);
    /** What the evaluator's machine, program and script built-ins reach of
        the system run by globals (the command layer answers it); null: they
        find nothing running. Asked for once, when the evaluator is set up;
        it must live until the shut-down's command-table step. */
    virtual Corvantix::ExpressionUtils::MachineServices* GetMachineServices (MyGlobalsCls& globals)
    {
        juce::ignoreUnused (globals);
        return nullptr;
    }
    virtual void InitPython() {}
    /** Builds the command table and loads the profile's keyboard shortcuts. */
    virtual void InitCommands() {}
    /** Creates the toolpath collector, the program listing and the 3D view, in that order. */
    virtual void CreateViews() {}
    /** Creates the main window (invisible when hidden) and then the main form. */
    virtual void CreateMainWindow (bool hidden) { juce::ignoreUnused (hidden); }
    virtual void RegisterMainForm (StateManagerCls& refresh) { juce::ignoreUnused (refresh); }
    virtual void LoadMdiHistory() {}
    /** Applies the loaded settings with no previous record (starts the named
        worker threads and the start-up tasks and returns when they ended). */
    virtual void ApplySettings() {}
    virtual void StartCommandRefreshTimer() {}
    /** Applies the settings to the main window and refreshes it. */
    virtual void UpdateMainWindow() {}

    // Shut-down
    /** Asks the command table's workers (loads, imports, scripts) to stop and
        waits a bounded time for them. */
    virtual void StopCommandWorkers() {}
    virtual void StopViewTimer() {}
    virtual void UnregisterMainForm (StateManagerCls& refresh) { juce::ignoreUnused (refresh); }
    virtual void ClearToolpath() {}
    virtual void CloseMidi() {}
    virtual void ShutdownSound() {}
    virtual void ClearJogBindings() {}
    virtual void StopHid() {}
    virtual void StoreWindowGeometry() {}
    virtual void SaveMdiHistory() {}
    /** Finalises the scripting runtime (skipped by the runtime itself when started through the API). */
    virtual void FinalizePython() {}
    /** The command table's threads stop and its maps are cleared. */
    virtual void ShutdownCommands() {}
    /** Deletes the main form, the main window, the 3D view, the program
        listing and the toolpath collector, in that order; absent ones are skipped. */
    virtual void DeleteWindows() {}
};

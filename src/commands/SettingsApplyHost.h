#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

struct SettingsStruct;

/** What applying the settings does outside the command table: the HID
    manager, the 3D view, the look and feel, the controller, the scripting
    runtime, the kinematics, the loaded program's tool state, the works of the
    six settings tasks, the main window and the user-interface lock. The
    defaults do nothing (the controller counts as not initialised), so a
    subsystem not built yet simply does not take part; the global object's
    implementation is GlobalSettingsApplyHost.

    The task works run at the same time, each on its own named thread; they
    get the stop flag of the application and should return soon once it is
    set (at shut-down). The other operations run on the thread that applies
    the settings. */
class SettingsApplyHost
{
public:
    using StopFlag = std::atomic<bool>;

    /** The program modal state kept across an application (selected and
        current tool, tool-offset flag, the nine tool offsets). */
    struct ToolState
    {
        double selectedTool = 0.0, currentTool = 0.0, toolOffsetOn = 0.0;
        double toolOffset[9] {};
    };

    virtual ~SettingsApplyHost() = default;

    virtual void StopHid (int timeoutMs) { juce::ignoreUnused (timeoutMs); }
    virtual void StartHid (int priority) { juce::ignoreUnused (priority); }
    virtual void StopViewTimer() {}
    virtual void StartViewTimer (int periodMs) { juce::ignoreUnused (periodMs); }
    virtual void ApplyView (const float rotation[3], const float scale[3], bool rebuild)
    {
        juce::ignoreUnused (rotation, scale, rebuild);
    }
    virtual void ApplyLookAndFeelColours() {}
    /** Closes the current controller and opens the one of these values. */
    virtual void ConnectController (int32_t kind, int32_t model, int32_t serial, int32_t ip, int32_t port)
    {
        juce::ignoreUnused (kind, model, serial, ip, port);
    }
    virtual bool IsPythonAvailable() { return false; }
    virtual void ReloadPython (const juce::String& library) { juce::ignoreUnused (library); }
    /** A new kinematics object when kindChanged; in both cases its parameters. */
    virtual void ApplyKinematics (int32_t kinematicsId, bool kindChanged) { juce::ignoreUnused (kinematicsId, kindChanged); }
    /** Hands the new record to the motion engine and the jog device, which
        work from copies of their own (a run in progress keeps its record). */
    virtual void ApplyMotion (const SettingsStruct& record) { juce::ignoreUnused (record); }
    virtual ToolState GetToolState() { return {}; }
    /** Restores the tool state and empties the tool-change name. */
    virtual void RestoreToolState (const ToolState& state) { juce::ignoreUnused (state); }

    // The works of the six tasks, in the order they are started.
    virtual void LoadUserCommands (const StopFlag& stop) { juce::ignoreUnused (stop); }
    virtual void LoadUserGenerators (const StopFlag& stop) { juce::ignoreUnused (stop); }
    /** HID devices, sound, MIDI inputs and outputs. */
    virtual void LoadDevices (const StopFlag& stop) { juce::ignoreUnused (stop); }
    /** The program environment: search path, options, profile tables, transformation. */
    virtual void PrepareProgram (const StopFlag& stop) { juce::ignoreUnused (stop); }
    virtual void LoadExpressions (const StopFlag& stop) { juce::ignoreUnused (stop); }

    /** The window title and the panels; on the message thread, posted from others. */
    virtual void ApplyTitleAndPanels (const juce::String& title) { juce::ignoreUnused (title); }

    virtual bool IsControllerInit() { return false; }
    virtual bool IsControllerBufferEmpty() { return true; }

    // The frame of an application of new settings (settings dialog, settings file).
    /** MyGlobalsCls::SetLock: false when locking while already locked. */
    virtual bool LockUserInterface (bool lock) { juce::ignoreUnused (lock); return true; }
    virtual void StopStateManager() {}
    virtual void StartStateManager (int periodMs) { juce::ignoreUnused (periodMs); }
    virtual void CloseProgram() {}
    /** Reads a settings file into the current record; false when it could not be read. */
    virtual bool ReloadSettingsFile (const juce::File& file) { juce::ignoreUnused (file); return false; }
    /** Saves the current record to the profile's settings file (an operator's save). */
    virtual bool SaveSettingsFile() { return true; }
    virtual void SetProgress (double value) { juce::ignoreUnused (value); }
    virtual void UpdateMainWindow() {}
    virtual void RefreshMainWindow() {}
    /** Shows a failure to the operator (a message box where there is a screen). */
    virtual void ReportFailure (const juce::String& text) { juce::ignoreUnused (text); }
};

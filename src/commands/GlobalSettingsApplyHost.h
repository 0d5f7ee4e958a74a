#pragma once

#include "commands/SettingsApplyHost.h"

class MyGlobalsCls;

/** The settings application's view of the global object: the controller
    connection, the kinematics, the loaded program's tool state and program
    environment, the state manager with its expression lists, the settings
    file, the user-interface lock, the message boxes and the HID devices. The 3D view, the look and feel, the scripting runtime, the user command
    and generator lists and the window keep the interface's defaults until
    they exist; each takes over by overriding its functions in a subclass
    that the application installs (CommandsCls::SetSettingsHost). */
class GlobalSettingsApplyHost : public SettingsApplyHost
{
public:
    explicit GlobalSettingsApplyHost (MyGlobalsCls& owner) : globals (owner) {}

    void StopHid (int timeoutMs) override;
    void StartHid (int priority) override;
    void LoadDevices (const StopFlag& stop) override;
    void ConnectController (int32_t kind, int32_t model, int32_t serial, int32_t ip, int32_t port) override;
    void ApplyKinematics (int32_t kinematicsId, bool kindChanged) override;
    void ApplyMotion (const SettingsStruct& record) override;
    ToolState GetToolState() override;
    void RestoreToolState (const ToolState& state) override;
    void PrepareProgram (const StopFlag& stop) override;
    void LoadExpressions (const StopFlag& stop) override;
    bool IsControllerInit() override;
    bool IsControllerBufferEmpty() override;

    bool LockUserInterface (bool lock) override;
    void StopStateManager() override;
    void StartStateManager (int periodMs) override;
    void CloseProgram() override;
    bool ReloadSettingsFile (const juce::File& file) override;
    bool SaveSettingsFile() override;
    void SetProgress (double value) override;
    void RefreshMainWindow() override;
    void ReportFailure (const juce::String& text) override;
    bool IsPythonAvailable() override;
    /** Unloads the runtime and loads library; a failure leaves it unavailable and is logged. */
    void ReloadPython (const juce::String& library) override;

    /** Longest wait for a program load to end before the program's state is changed, ms. */
    static constexpr int loadWaitMs = 10000;

protected:
    /** A load reads the program's modal state on its worker: the state is
        only changed once no load runs. False (logged) when one still runs. */
    bool waitForNoLoad (const char* what);
    static void reloadPython (MyGlobalsCls& globals, const juce::String& library);

    MyGlobalsCls& globals;
};

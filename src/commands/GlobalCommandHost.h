#pragma once

#include "commands/CommandHost.h"
#include "commands/CommandStateSource.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class MyGlobalsCls;
class NamedPipeReaderCls;

/** The command table's view of the running application, served by the global
    object: its start flags, settings record, log, profile folder, recent
    files and loaded program, and the machine state with the motion engine's
    control block. Files are opened with the desktop's default application
    through "xdg-open", started directly (no shell sees the path).

    The parts still to come (the motion engine's command readiness and code
    starts, the main form and its G-code view, the script editor, Python, the
    jog device, the state manager, the pipe server, the modifier keys)
    answer defaults here: "no", nothing, or an empty text, and a log line
    where an action was asked for. Each of them takes over by overriding the
    matching functions in a subclass that the application installs. */
class GlobalCommandHost : public CommandStateSource,
                          public CommandHost
{
public:
    explicit GlobalCommandHost (MyGlobalsCls& globals);
    ~GlobalCommandHost() override;

    // CommandStateSource
    bool IsUIReady() override;
    bool IsProgramLoaded() override;
    bool IsUILocked() override;
    bool IsControllerInit() override;
    bool IsControllerVersionOk() override;
    bool IsControllerBufferEmpty() override;
    int GetEngineState() override;
    int GetControlRequest() override;
    /** Without the engine: its control block is idle and no request is pending. */
    bool IsEngineReadyForCommand() override;
    int GetDeviceType() override;
    bool IsOverrideSpeedEnabled() override;
    bool IsOverrideSpindleEnabled() override;
    bool IsOverridePauseEnabled() override;
    bool IsMotorsEnabled() override;
    bool IsLimitsEnabled() override;
    bool IsMistOn() override;
    bool IsFloodOn() override;
    int GetSpindleDir() override;
    uint32_t GetOutputs() override;
    int GetSpindleDirectionChoice() override { return 0; }
    bool IsPythonAvailable() override;
    bool HasOpenEditor() override { return false; }
    int GetSelectedLineCount() override { return 0; }
    POSITION GetSelectedLinePosition() override { return POSITION::Undefined(); }
    ProgramFacts GetProgramFacts() override;
    const std::atomic<uint8_t>* GetStatusFlag (StatusFlag which) override;

    // CommandHost
    bool IsStarted() override;
    bool IsStartedThroughApi() override;
    SettingsStruct& GetSettings() override;
    juce::File GetProfileFolder() override;
    juce::File GetTemporaryFolder() override;
    void LogLine (const juce::String& text) override;
    void ShowStatusText (const juce::String& text) override;
    juce::StringArray& GetRecentFiles() override;
    juce::CriticalSection& GetRecentFilesLock() override;
    TransformationCls* GetProgramTransformation() override;
    int32_t GetModifierKeysNow() override { return 0; }
    void RefreshToolbars() override {}
    void ShowScriptEditor (CommandInfo& command) override;
    juce::String GetBuiltInScript (const CommandInfo&) override { return {}; }
    bool StartCode (const juce::String& code, Corvantix::SignalCallback* completion) override;
    bool OpenDocument (const juce::File& file) override;
    /** Empties the state manager's input tables and the jog device's entries. */
    void ClearInputBindings() override;
    void AddJogInput (CommandID id, int32_t flags) override;
    void BindInput (InputTable table, uint32_t mask, CommandID id) override;
    void ShowWorkerProgress (double value) override;
    void RestartPipeServer() override;
    void StopPipeServer() override;

    /** The pipe server that RestartPipeServer and StopPipeServer drive (the
        command table's, GetPipeReader); none until the application sets it. */
    void SetPipeServer (NamedPipeReaderCls* server) noexcept { pipeServer.store (server); }

private:
    MyGlobalsCls& globals;
    std::atomic<NamedPipeReaderCls*> pipeServer { nullptr };

    // The openers started so far; finished ones are reaped at the next open.
    std::mutex openersLock;
    std::vector<std::unique_ptr<juce::ChildProcess>> openers;
};

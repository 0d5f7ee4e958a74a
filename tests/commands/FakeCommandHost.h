#pragma once

#include "commands/CommandHost.h"
#include "commands/CommandInfo.h"
#include "commands/CommandStateSource.h"
#include "core/SignalCallback.h"
#include "settings/SettingsStruct.h"
#include "interpreter/state/TransformationCls.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace CorvantixTest
{

/** A running system made of plain fields for the command table: every fact
    the state rules read, the settings record, a profile folder, the recent
    list and a transformation, and a record of what the table asked of it
    (log lines, input bindings, opened documents, code starts). Facts are
    plain fields because the tests set them on the thread that reads them;
    what other threads touch is atomic or under the log lock. */
class FakeCommandHost : public CommandStateSource,
                        public CommandHost
{
public:
    FakeCommandHost() { std::memset (&settings, 0, sizeof (settings)); }

    /** A connected controller of the maker's family with the right firmware,
        the UI ready, idle: the state most commands are offered in. */
    void SetIdleMachine()
    {
        uiReady = true;
        controllerInit = true;
        versionOk = true;
        bufferEmpty = true;
        engineState = 0;
        controlRequest = 0;
        readyForCommand = true;
        deviceType = 258;
    }

    // Facts
    bool uiReady = false, programLoaded = false, uiLocked = false;
    std::atomic<bool> controllerInit { false };
    bool versionOk = false, bufferEmpty = true;
    int engineState = 0, controlRequest = 0;
    bool readyForCommand = false;
    int deviceType = 0;
    bool overrideSpeed = true, overrideSpindle = true, overridePause = true;
    bool motorsEnabled = true, limitsEnabled = true, mistOn = false, floodOn = false;
    int spindleDir = 0;
    uint32_t outputs = 0;
    int spindleChoice = 0;
    bool python = false, openEditor = false;
    int selectedLines = 0;
    POSITION selectedLinePosition = POSITION::Undefined();
    ProgramFacts program;
    std::atomic<uint8_t> mistFlag { 0 }, floodFlag { 0 }, spindleOnFlag { 0 };

    bool IsUIReady() override { return uiReady; }
    bool IsProgramLoaded() override { return programLoaded; }
    bool IsUILocked() override { return uiLocked; }
    bool IsControllerInit() override { return controllerInit.load(); }
    bool IsControllerVersionOk() override { return versionOk; }
    bool IsControllerBufferEmpty() override { return bufferEmpty; }
    int GetEngineState() override { return engineState; }
    int GetControlRequest() override { return controlRequest; }
    bool IsEngineReadyForCommand() override { return readyForCommand; }
    int GetDeviceType() override { return deviceType; }
    bool IsOverrideSpeedEnabled() override { return overrideSpeed; }
    bool IsOverrideSpindleEnabled() override { return overrideSpindle; }
    bool IsOverridePauseEnabled() override { return overridePause; }
    bool IsMotorsEnabled() override { return motorsEnabled; }
    bool IsLimitsEnabled() override { return limitsEnabled; }
    bool IsMistOn() override { return mistOn; }
    bool IsFloodOn() override { return floodOn; }
    int GetSpindleDir() override { return spindleDir; }
    uint32_t GetOutputs() override { return outputs; }
    int GetSpindleDirectionChoice() override { return spindleChoice; }
    bool IsPythonAvailable() override { return python; }
    bool HasOpenEditor() override { return openEditor; }
    int GetSelectedLineCount() override { return selectedLines; }
    POSITION GetSelectedLinePosition() override { return selectedLinePosition; }
    ProgramFacts GetProgramFacts() override { return program; }
    const std::atomic<uint8_t>* GetStatusFlag (StatusFlag which) override
    {
        return which == StatusFlag::mist ? &mistFlag : which == StatusFlag::flood ? &floodFlag : &spindleOnFlag;
    }

    // Host
    std::atomic<bool> started { false };
    bool startedThroughApi = false;
    SettingsStruct settings;
    juce::File profileFolder;
    juce::File temporaryFolder;
    juce::StringArray recentFiles;
    juce::CriticalSection recentFilesLock;
    TransformationCls transformation;
    std::atomic<int32_t> modifiers { 0 };

    bool IsStarted() override { return started.load(); }
    bool IsStartedThroughApi() override { return startedThroughApi; }
    SettingsStruct& GetSettings() override { return settings; }
    juce::File GetProfileFolder() override { return profileFolder; }
    juce::File GetTemporaryFolder() override { return temporaryFolder; }
    juce::StringArray& GetRecentFiles() override { return recentFiles; }
    juce::CriticalSection& GetRecentFilesLock() override { return recentFilesLock; }
    TransformationCls* GetProgramTransformation() override { return &transformation; }
    int32_t GetModifierKeysNow() override { return modifiers.load(); }

    void LogLine (const juce::String& text) override
    {
        const std::lock_guard<std::mutex> guard (logLock);
        log.add (text);
    }
    juce::StringArray GetLog()
    {
        const std::lock_guard<std::mutex> guard (logLock);
        return log;
    }
    /** The log lines that contain text. */
    int CountLog (const juce::String& text)
    {
        int n = 0;
        for (const auto& line : GetLog())
            n += line.contains (text) ? 1 : 0;
        return n;
    }

    std::vector<juce::String> statusTexts;
    void ShowStatusText (const juce::String& text) override { statusTexts.push_back (text); }

    int toolbarRefreshes = 0;
    void RefreshToolbars() override { ++toolbarRefreshes; }
    std::vector<CommandID> editorShownFor;
    void ShowScriptEditor (CommandInfo& command) override { editorShownFor.push_back (command.id); }
    juce::String builtInScript;
    juce::String GetBuiltInScript (const CommandInfo&) override { return builtInScript; }
    bool engineTakesCode = true;
    std::vector<juce::String> startedCode;
    /** What a run does before it ends (a script that writes settings), if anything. */
    std::function<void()> runDoes;
    /** A run the engine takes ends at once: its completion is told before the answer. */
    bool StartCode (const juce::String& code, Corvantix::SignalCallback* completion) override
    {
        startedCode.push_back (code);
        if (engineTakesCode && runDoes)
            runDoes();
        if (engineTakesCode && completion != nullptr)
            completion->Signal (0);
        return engineTakesCode;
    }
    std::vector<juce::File> openedDocuments;
    bool OpenDocument (const juce::File& file) override
    {
        openedDocuments.push_back (file);
        return true;
    }

    struct InputBinding
    {
        InputTable table;
        uint32_t mask;
        CommandID id;
    };
    int inputClears = 0;
    std::vector<std::pair<CommandID, int32_t>> jogInputs;
    std::vector<InputBinding> inputBindings;
    void ClearInputBindings() override
    {
        ++inputClears;
        jogInputs.clear();
        inputBindings.clear();
    }
    void AddJogInput (CommandID id, int32_t flags) override { jogInputs.emplace_back (id, flags); }
    void BindInput (InputTable table, uint32_t mask, CommandID id) override { inputBindings.push_back ({ table, mask, id }); }

    int pipeRestarts = 0, pipeStops = 0;
    void RestartPipeServer() override { ++pipeRestarts; }
    void StopPipeServer() override { ++pipeStops; }

private:
    std::mutex logLock;
    juce::StringArray log;
};

} // namespace CorvantixTest

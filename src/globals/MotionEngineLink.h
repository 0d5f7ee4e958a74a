#pragma once

#include "globals/EngineScriptRunner.h"
#include "engine/MotionEngineHost.h"

#include <atomic>
#include <string>

class MyGlobalsCls;

/** The global object's side of the motion engine's host interface: it hands
    the engine's requests to the global object's services (host callbacks,
    status and progress texts, the G-code error report, the expression error
    report, the profile folder, the jog device, the event expression lists of
    the state manager). What belongs to subsystems not built yet (MDI
    line, clipboard, HID devices) keeps the interface's defaults until they
    exist; scripts run through the installed EngineScriptRunner. */
class MotionEngineLink : public MotionEngineHost
{
public:
    explicit MotionEngineLink (MyGlobalsCls& owner) : globals (owner) {}

    double RunOnJog() override;
    void RunOnStop() override;
    void RunOnEStop() override;
    void CallLineNumberCallback (int lineNumber) override;
    void CallIdleCallback() override;
    void SetStatusText (const juce::String& text) override;
    void SoftLimitsChanged (int32_t value) override;
    void SetProgressText (const juce::String& text) override;
    std::string ReportGCodeError() override;
    void OnExpressionError (const std::string& statement, const std::string& message) override;
    juce::File GetProfileFolder() override;
    bool RunPythonScript (const juce::String& script, bool onThread, double& value, juce::String& text) override;

    /** The runner of script records (null: scripts fail). The caller keeps ownership. */
    void SetScriptRunner (EngineScriptRunner* runner) noexcept { scriptRunner.store (runner); }

    // The jog device.
    bool JogPollInputs() override;
    bool JogIsDeviceSource() override;
    bool JogNeedsPolling() override;
    void JogUpdate() override;
    void JogInterrupted() override;
    void PollJog (double& speed, double& roundStep, double direction[9], uint8_t limitHit[9]) override;

private:
    MyGlobalsCls& globals;
    std::atomic<EngineScriptRunner*> scriptRunner { nullptr };
};

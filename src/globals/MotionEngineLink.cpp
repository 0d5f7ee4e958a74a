/*
 * Passes the engine's requests on to the parts of the global object that serve them: event lists,
 * host callbacks, status texts, error reports, jog device and script runner. Most calls run
 * straight through on the calling thread; SoftLimitsChanged instead posts its work to the message
 * thread. Callbacks and the runner may be absent and are tested before use.
 */
#include "globals/MotionEngineLink.h"

#include "globals/MyGlobalsCls.h"

#include <juce_events/juce_events.h>

double MotionEngineLink::RunOnJog()
{
    return globals.stateManager.GetEventLists().RunOnJog();
}

void MotionEngineLink::RunOnStop()
{
    globals.stateManager.GetEventLists().RunOnStop();
}

void MotionEngineLink::RunOnEStop()
{
    globals.stateManager.GetEventLists().RunOnEStop();
}

void MotionEngineLink::CallLineNumberCallback (int lineNumber)
{
    // Loaded once into a local, so the test and the call use the same pointer even when another
    // thread clears the callback in between.
    if (auto cb = globals.lineNumCB.load())
        cb (lineNumber);
}

void MotionEngineLink::CallIdleCallback()
{
    if (auto cb = globals.idleCB.load())
        cb();
}

void MotionEngineLink::SoftLimitsChanged (int32_t value)
{
    // The record belongs to the message thread; without one (a tool without
    // a message loop) the control block alone holds the value.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    MyGlobalsCls* g = &globals;
    // The caller does not wait for this. settingsRecord is read when the posted call runs, so the
    // value goes into the record in use at that moment.
    juce::MessageManager::callAsync ([g, value] { g->settingsRecord->softLimitsIgnore = value; });
}

void MotionEngineLink::SetStatusText (const juce::String& text)
{
    globals.SetStatusText (text);
}

void MotionEngineLink::SetProgressText (const juce::String& text)
{
    globals.SetProgressText (text);
}

std::string MotionEngineLink::ReportGCodeError()
{
    return globals.ReportGCodeError();
}

void MotionEngineLink::OnExpressionError (const std::string& statement, const std::string& message)
{
    globals.OnError (statement, message);
}

juce::File MotionEngineLink::GetProfileFolder()
{
    return globals.GetProfileFolder();
}

bool MotionEngineLink::JogPollInputs()
{
    return globals.jogDevice.PollInputs() != 0;
}

bool MotionEngineLink::JogIsDeviceSource()
{
    return globals.jogDevice.IsDeviceSource();
}

bool MotionEngineLink::JogNeedsPolling()
{
    // The pendant's wheel is read from the machine state, where the HID
    // thread leaves it: only polling sees it turn.
    return globals.jogDevice.NeedsPolling() || globals.hidManager.AnyDeviceOpen();
}

void MotionEngineLink::JogUpdate()
{
    globals.jogDevice.UpdateJog();
}

void MotionEngineLink::JogInterrupted()
{
    globals.jogDevice.Interrupted();
}

void MotionEngineLink::PollJog (double& speed, double& roundStep, double direction[9], uint8_t limitHit[9])
{
    // The values come from separate calls. The caller supplies both arrays with nine entries each,
    // for GetDirection to work on.
    speed = globals.jogDevice.GetSpeed();
    roundStep = globals.jogDevice.GetRoundStep();
    globals.jogDevice.GetDirection (direction, limitHit);
}

bool MotionEngineLink::RunPythonScript (const juce::String& script, bool onThread, double& value, juce::String& text)
{
    // One load serves both the test and the call, so a change through SetScriptRunner cannot slip
    // between them. Without a runner the result is false, and value and text stay as the caller
    // left them.
    auto* runner = scriptRunner.load();
    return runner != nullptr && runner->RunScriptReference (script, onThread, value, text);
}

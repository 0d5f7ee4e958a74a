/*
 * Carries out the handwheel's requests on the machine state, the motion engine, the command table
 * and the settings. Ordinary commands and dialog answers are started asynchronously, each kind
 * with its own Pending slot whose event the caller waits on. Stop, pause and emergency stop bypass
 * these slots, so a command that is still running cannot hold them up. Override changes are
 * written to the settings record and then published.
 */
#include "commands/PendantCommandHost.h"
#include "core/TextEncoding.h"

#include "commands/CommandsCls.h"
#include "commands/python/PythonCls.h"
#include "core/AppServices.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int cmdStop = 351;
constexpr int cmdPause = 352;
}

// Claims the slot for a new request. After a time-out busy is still true, so the event is polled
// with a zero wait: if the late request has signalled by now the slot is free again, otherwise the
// new one is refused.
bool PendantCommandHost::Pending::Begin()
{
    if (busy && ! done.wait (0))
        return false;
    busy = true;
    // A signal left over from an earlier request would end the next Wait at once.
    done.reset();
    result = false;
    return true;
}

// Clears busy only when the event came. Clearing it on a time-out would let a second request share
// the event, and the late end of the first would then pass for the end of the second.
bool PendantCommandHost::Pending::Wait (int timeoutMs)
{
    if (! done.wait (timeoutMs))
        return false;
    busy = false;
    return true;
}

PendantCommandHost::PendantCommandHost (MyGlobalsCls& g, CommandsCls& c) : globals (g), commands (c), tableView (c) {}

void PendantCommandHost::SetMpgState (uint16_t key, uint8_t axis, uint8_t mode, int8_t delta, int32_t value,
                                      int8_t axisNum)
{
    globals.machineState.SetMpgState (key, axis, mode, delta, value, axisNum);
}

void PendantCommandHost::SetMpgVelocity (double countsPerSecond)
{
    globals.machineState.SetMpgVelocity (countsPerSecond);
}

POSITION PendantCommandHost::GetMotorUnitsPosition() { return globals.machineState.GetMotorUnitsPosition(); }
POSITION PendantCommandHost::GetWorkUnitsPosition() { return globals.machineState.GetWorkUnitsPosition(); }
double PendantCommandHost::GetSpeed() { return globals.machineState.GetSpeed(); }
double PendantCommandHost::GetSpindle() { return globals.machineState.GetSpindle(); }

void PendantCommandHost::EmergencyStop()
{
    Corvantix::GetAppServices().LogAddLine ("Handwheel: Emergency Stop", true);
    globals.machineState.SetEStop (1);
}

// Ids other than 351 and 352 do nothing here; they have to go through RunCommandAndWait.
void PendantCommandHost::RunSafetyCommand (int commandId)
{
    // Straight to the engine's control word: no message thread in between.
    if (commandId == cmdStop)
        globals.motionEngine.RequestStop();
    else if (commandId == cmdPause)
        globals.motionEngine.RequestPause();
}

bool PendantCommandHost::IsUIReady()
{
    return globals.IsUIReady();
}

void PendantCommandHost::RunCommandAndWait (int commandId)
{
    CommandInfo* info = commands.GetCommand ((CommandID) commandId);
    if (info == nullptr)
        return;
    // Updated first, so that the enabled test below does not rest on an older state.
    commands.UpdateCommandState ((CommandID) commandId);
    if (! info->enabled.load())
        return;
    if (! command.Begin())
    {
        Corvantix::GetAppServices().LogAddLine ("Handwheel: a command is still running; key ignored", true);
        return;
    }
    // The result and the event are members rather than locals, so a completion after the time-out
    // still finds them in place.
    commands.ExecuteCommandASync ((CommandID) commandId, nullptr, command.result, &command.done);
    if (! command.Wait (commandWaitMs))
        Corvantix::GetAppServices().LogAddLine ("Handwheel: command " + juce::String (commandId)
                                                    + " did not finish in time",
                                                true);
}

bool PendantCommandHost::IsDialogShown()
{
    return globals.motionEngine.IsDialogShown();
}

void PendantCommandHost::AnswerDialog (bool ok)
{
    if (! dialog.Begin())
        return;
    // Exactly one of the two button flags is set.
    globals.motionEngine.SendDialogButtonsASync (ok, ! ok, &dialog.done);
    if (! dialog.Wait (dialogWaitMs))
        Corvantix::GetAppServices().LogAddLine ("Handwheel: the dialog did not take the answer in time", true);
}

// The pointer leads into the settings record itself, so a write through it changes the setting and
// has to be followed by PublishLiveSettings.
double* PendantCommandHost::overrideValue (Override which) const
{
    switch (which)
    {
        case Override::feed: return &MySettings.speedFeedOverride;
        case Override::traverse: return &MySettings.speedTraverseOverride;
        case Override::spindle: return &MySettings.speedSpindleOverride;
    }
    return nullptr;
}

void PendantCommandHost::OverrideIncrease (Override which, double delta)
{
    // A NaN would pass through std::clamp, since its comparisons are all false, and would then
    // stay in the setting through every later step.
    if (! std::isfinite (delta))
        return;
    const SettingsStruct& s = MySettings;
    double lo = s.uiSpindleOverrideMin, hi = s.uiSpindleOverrideMax;
    if (which == Override::feed)
    {
        lo = s.uiSpeedOverrideFeedMin;
        hi = s.uiSpeedOverrideFeedMax;
    }
    else if (which == Override::traverse)
    {
        lo = s.uiSpeedOverrideTraverseMin;
        hi = s.uiSpeedOverrideTraverseMax;
    }
    // With limits 0.5 and 1.5, a factor of 1.45 and a step of 0.1 give 1.5. The min and max are
    // needed because std::clamp requires the lower bound first, and the two settings might be in
    // reverse order.
    double* v = overrideValue (which);
    *v = std::clamp (*v + delta, std::min (lo, hi), std::max (lo, hi));
    globals.PublishLiveSettings();
}

// Writes 1.0 whatever the limits are; the next OverrideIncrease brings the factor back into its
// range.
void PendantCommandHost::OverrideReset (Override which)
{
    *overrideValue (which) = 1.0;
    globals.PublishLiveSettings();
}

void PendantCommandHost::OverrideEnsureVisible (bool)
{
    // The feed and spindle panels open their override controls themselves
    // when they see a factor other than 1.0.
}

void PendantCommandHost::RunPythonScript (const juce::String& script, bool ownThread)
{
    if (! MyPython.RunScript (script, ownThread, nullptr))
        Corvantix::GetAppServices().LogAddLine ("|!|b|iPython Failed: " + script, true);
}

// The caller's value is written only on success. A missing evaluator fails without a log line, a
// failed expression with one.
bool PendantCommandHost::ExecuteExpression (const std::string& utf8, double& value)
{
    if (evaluator == nullptr)
        return false;
    std::string error;
    double v = 0.0;
    if (! evaluator->Execute (utf8, v, error))
    {
        Corvantix::GetAppServices().LogAddLine ("Handwheel: " + Corvantix::ExternalUtf8ToJuceString (error), true);
        return false;
    }
    value = v;
    return true;
}

bool PendantCommandHost::CallPluginFunction (const juce::String& plugin, const juce::String& function, int32_t argument)
{
    return globals.plugins.CallFunction (plugin, function, argument);
}

const CommandTableAccess* PendantCommandHost::GetCommandTable()
{
    return &tableView;
}

// Tells whether a shown row of the position display holds one of the three axes from first on: 3
// covers the indices 3 to 5, and 6 covers 6 to 8.
bool PendantCommandHost::displayShowsAxisOf (int first) const
{
    const SettingsStruct& s = MySettings;
    // The clamp keeps the row index within 0 to 8; a setting of 12 is read as 9 rows.
    const int rows = std::clamp ((int) s.uiPositionNoOfRows, 0, 9);
    for (int i = 0; i < rows; ++i)
        if (s.uiPositionAxisOrder[i] >= first && s.uiPositionAxisOrder[i] < first + 3)
            return true;
    return false;
}

bool PendantCommandHost::DisplayShowsABC() { return displayShowsAxisOf (3); }
bool PendantCommandHost::DisplayShowsUVW() { return displayShowsAxisOf (6); }

/*
 * Carries out the single steps of applying settings on the parts of the global object: devices,
 * controller, kinematics, motion, program, state manager and Python. GetToolState copies the tool
 * values out of the program, and RestoreToolState writes such a copy back. RestoreToolState and
 * PrepareProgram change state that a running load reads, so both go through waitForNoLoad first
 * and are skipped if the load does not end in time. The Python reload moves itself to the message
 * thread when called from another one.
 */
#include "commands/GlobalSettingsApplyHost.h"

#include "commands/python/PythonCls.h"
#include "globals/MyGlobalsCls.h"

#include <juce_events/juce_events.h>

void GlobalSettingsApplyHost::StopHid (int)
{
    // The manager waits its own bounded time and never kills the thread.
    globals.hidManager.StopThread();
}

void GlobalSettingsApplyHost::StartHid (int)
{
    globals.hidManager.Start();
}

void GlobalSettingsApplyHost::LoadDevices (const StopFlag& stop)
{
    // The flag is tested before each of the two stages: a stop raised while the HID devices load
    // does not break that off, but keeps the other devices from being opened.
    if (stop.load())
        return;
    // Set before the load, so the evaluator is in place by the time devices are read.
    globals.hidManager.SetEvaluator (&globals.evaluator);
    globals.hidManager.LoadDevices();
    if (! stop.load())
        globals.devices.Open();
}

void GlobalSettingsApplyHost::ConnectController (int32_t kind, int32_t model, int32_t serial, int32_t ip,
                                                 int32_t port)
{
    // The new controller works from the settings being applied; what it
    // reports on opening comes back into the record on this thread.
    globals.machineState.ApplySettings (*globals.settingsRecord);
    globals.machineState.Connect (kind, model, serial, ip, port);
    globals.machineState.CopyControllerFacts (*globals.settingsRecord);
}

void GlobalSettingsApplyHost::ApplyKinematics (int32_t kinematicsId, bool kindChanged)
{
    globals.kinematics.ApplySettings (kinematicsId, kindChanged);
}

void GlobalSettingsApplyHost::ApplyMotion (const SettingsStruct& record)
{
    // Both get the record passed in, not the global one, so the engine and the jog device work
    // from the same values.
    globals.motionEngine.ApplySettings (record);
    globals.jogDevice.ApplySettings (record);
}

SettingsApplyHost::ToolState GlobalSettingsApplyHost::GetToolState()
{
    const auto& m = globals.program.modalState;
    // A copy by value: later changes to the program do not reach it. The on/off state travels as
    // 1.0 or 0.0 and is turned back into a flag in RestoreToolState.
    ToolState t;
    t.selectedTool = m.selectedTool;
    t.currentTool = m.currentTool;
    t.toolOffsetOn = m.toolOffsetActive ? 1.0 : 0.0;
    for (int i = 0; i < 9; ++i)
        t.toolOffset[i] = m.toolOffset[i];
    return t;
}

bool GlobalSettingsApplyHost::waitForNoLoad (const char* what)
{
    // Blocks the calling thread for up to loadWaitMs. After a timeout the log reads, for example,
    // "Settings: restoring the tool state skipped, a program load has not ended within 10000 ms",
    // and the caller must leave the program untouched.
    if (globals.program.WaitForLoad (loadWaitMs))
        return true;
    globals.LogAppend (juce::String ("Settings: ") + what + " skipped, a program load has not ended within "
                           + juce::String (loadWaitMs) + " ms",
                       true);
    return false;
}

void GlobalSettingsApplyHost::RestoreToolState (const ToolState& t)
{
    if (! waitForNoLoad ("restoring the tool state"))
        return;
    auto& m = globals.program.modalState;
    // The casts cut off fractions, so whole tool numbers come back unchanged: 5 is held as 5.0 and
    // restored as 5.
    m.selectedTool = (int32_t) t.selectedTool;
    m.currentTool = (int32_t) t.currentTool;
    m.toolOffsetActive = t.toolOffsetOn != 0.0;
    for (int i = 0; i < 9; ++i)
        m.toolOffset[i] = t.toolOffset[i];
    // GetToolState saves no tool change name, so the name is emptied instead of keeping one that
    // may not belong to the restored tool.
    m.toolChangeName.clear();
}

void GlobalSettingsApplyHost::PrepareProgram (const StopFlag&)
{
    // On a timeout none of the steps below run, so the program keeps its former folder settings,
    // data files and transformation together.
    if (! waitForNoLoad ("preparing the program environment"))
        return;
    // The wide pointer belongs to a temporary string that ends with this statement, hence the copy
    // into a wstring.
    const std::wstring folder = globals.GetProfileFolder().getFullPathName().toWideCharPointer();
    globals.program.ApplySettings (folder, *globals.settingsRecord);
    globals.program.LoadDataFiles (folder);
    // A singular matrix leaves the transformation as it is.
    globals.program.modalState.transformation.SetMatrix (globals.settingsRecord->programTrans);
}

void GlobalSettingsApplyHost::LoadExpressions (const StopFlag&)
{
    globals.stateManager.LoadExpressions (globals.GetProfileFolder());
}

bool GlobalSettingsApplyHost::IsControllerInit()
{
    return globals.machineState.IsInit();
}

bool GlobalSettingsApplyHost::IsControllerBufferEmpty()
{
    return globals.machineState.IsBuffEmpty();
}

bool GlobalSettingsApplyHost::LockUserInterface (bool lock)
{
    return globals.SetLock (lock);
}

void GlobalSettingsApplyHost::StopStateManager()
{
    globals.stateManager.Stop();
}

void GlobalSettingsApplyHost::StartStateManager (int periodMs)
{
    globals.stateManager.Start (periodMs);
}

void GlobalSettingsApplyHost::CloseProgram()
{
    globals.program.Close();
}

bool GlobalSettingsApplyHost::ReloadSettingsFile (const juce::File& file)
{
    return globals.ReloadSettingsFrom (file);
}

bool GlobalSettingsApplyHost::SaveSettingsFile()
{
    return globals.SaveSettingsFile (true);
}

void GlobalSettingsApplyHost::SetProgress (double value)
{
    globals.SetProgress (value);
}

void GlobalSettingsApplyHost::RefreshMainWindow()
{
    globals.RefreshMainWindow();
}

void GlobalSettingsApplyHost::ReportFailure (const juce::String& text)
{
    // Only the title is translated here; the text is shown as the caller words it.
    globals.PostMessageBox (2, globals.Translate ("Settings"), text);
}

bool GlobalSettingsApplyHost::IsPythonAvailable()
{
    return MyPython.IsAvailable();
}

void GlobalSettingsApplyHost::ReloadPython (const juce::String& library)
{
    // In a session started through the API the runtime is left as it is, neither unloaded nor
    // loaded.
    if (globals.startedByApi.load())
        return;
    // The settings dialog applies on a thread of its own; the runtime loads
    // and unloads on the message thread.
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    // Without a message manager there is no thread to hand over to, so the reload runs directly,
    // as it does on the message thread itself.
    if (messages != nullptr && ! messages->isThisTheMessageThread())
    {
        // The queued call captures the global object and a copy of the path, not this host, which
        // may be gone by then. ReloadPython returns before that reload has run.
        MyGlobalsCls* g = &globals;
        juce::MessageManager::callAsync ([g, library] { reloadPython (*g, library); });
        return;
    }
    reloadPython (globals, library);
}

void GlobalSettingsApplyHost::reloadPython (MyGlobalsCls& globals, const juce::String& library)
{
    MyPython.Unload();
    if (! MyPython.Load (library))
        globals.LogAddLine ("|!|b|iPython is not available: " + library + " (" + MyPython.GetLoadError() + ")", true);
}

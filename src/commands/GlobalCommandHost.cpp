/*
 * Answers the command layer's questions about the application and carries out its requests, mostly
 * by forwarding to the global object and its machine state. State queries read the current value
 * at each call, and nothing is cached here. The class itself keeps only the desktop openers it
 * started and a pointer to the pipe server. Input bindings go to the state manager and the jog
 * device, and progress from workers is passed on to the message thread. Script editing and code
 * starts only write a log line.
 */
#include "commands/GlobalCommandHost.h"

#include "commands/CommandInfo.h"
#include "commands/python/PythonCls.h"
#include "commands/remote/NamedPipeReaderCls.h"
#include "core/AppServices.h"
#include "globals/MyGlobalsCls.h"
#include "motion/MotionControlBlock.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace
{
/** The desktop's opener of documents; found on the PATH. */
constexpr const char* desktopOpener = "xdg-open";
}

// Only a reference is kept, so the global object must outlive this host.
GlobalCommandHost::GlobalCommandHost (MyGlobalsCls& g)
    : globals (g)
{
}

GlobalCommandHost::~GlobalCommandHost() = default;

//==============================================================================
bool GlobalCommandHost::IsUIReady() { return globals.IsUIReady(); }
bool GlobalCommandHost::IsProgramLoaded() { return globals.IsProgramLoaded(); }
bool GlobalCommandHost::IsUILocked() { return globals.IsLocked(); }
bool GlobalCommandHost::IsControllerInit() { return globals.machineState.IsInit(); }
bool GlobalCommandHost::IsControllerVersionOk() { return globals.machineState.IsVersionOk(); }
bool GlobalCommandHost::IsControllerBufferEmpty() { return globals.machineState.IsBuffEmpty(); }

int GlobalCommandHost::GetEngineState()
{
    const auto* block = globals.machineState.GetControlBlock();
    // Without a control block the engine counts as idle, in line with IsEngineReadyForCommand,
    // which then answers true.
    return block != nullptr ? block->GetState() : MotionControlBlock::stateIdle;
}

int GlobalCommandHost::GetControlRequest()
{
    const auto* block = globals.machineState.GetControlBlock();
    return block != nullptr ? block->GetControlRequest() : MotionControlBlock::requestNone;
}

bool GlobalCommandHost::IsEngineReadyForCommand()
{
    const auto* block = globals.machineState.GetControlBlock();
    // Idle alone is not enough: a request still pending on an idle engine also makes this false.
    return block == nullptr || (block->IsIdle() && block->GetControlRequest() == MotionControlBlock::requestNone);
}

int GlobalCommandHost::GetDeviceType() { return globals.machineState.GetDeviceType(); }
bool GlobalCommandHost::IsOverrideSpeedEnabled() { return globals.machineState.IsOverrideSpeedEnabled(); }
bool GlobalCommandHost::IsOverrideSpindleEnabled() { return globals.machineState.IsOverrideSpindleEnabled(); }
bool GlobalCommandHost::IsOverridePauseEnabled() { return globals.machineState.IsOverridePauseEnabled(); }
bool GlobalCommandHost::IsMotorsEnabled() { return globals.machineState.IsMotorsEnabled(); }
bool GlobalCommandHost::IsLimitsEnabled() { return globals.machineState.IsLimitsEnabled(); }
bool GlobalCommandHost::IsMistOn() { return globals.machineState.GetMist(); }
bool GlobalCommandHost::IsFloodOn() { return globals.machineState.GetFlood(); }
int GlobalCommandHost::GetSpindleDir() { return globals.machineState.GetSpindleDir(); }
uint32_t GlobalCommandHost::GetOutputs() { return globals.machineState.GetOutput(); }

CommandStateSource::ProgramFacts GlobalCommandHost::GetProgramFacts()
{
    // Plain fields of the loaded program's main modal state: a value may be
    // one refresh old while the engine changes it, never more.
    const auto& state = globals.program.modalState;
    ProgramFacts f;
    // Each fact needs both the switch and usable data: a transformation that is enabled but
    // changes nothing, or a warp with too few points, is reported as inactive.
    f.transformationActive = state.transformationEnabled && state.transformation.IsActive();
    f.warpActive = state.warpEnabled && state.warpPoints.HasEnoughPoints();
    // 0 stands for no axis copying, whatever mode is still stored while the map is off.
    f.axisCopyMode = state.axisMapEnabled ? (int) state.axisMapMode : 0;
    f.toolOffsetEnabled = state.toolOffsetActive;
    f.coordinateSystem = (int) state.coordSystem;
    return f;
}

// Hands out the address of the live flag, not its value, so a holder sees later changes without
// asking again. A value outside the enumeration gives null.
const std::atomic<uint8_t>* GlobalCommandHost::GetStatusFlag (StatusFlag which)
{
    switch (which)
    {
        case StatusFlag::mist:      return &MachineStatus.mist;
        case StatusFlag::flood:     return &MachineStatus.flood;
        case StatusFlag::spindleOn: return &MachineStatus.spindleOn;
    }
    return nullptr;
}

//==============================================================================
bool GlobalCommandHost::IsStarted() { return globals.initialised.load(); }
bool GlobalCommandHost::IsStartedThroughApi() { return globals.startedByApi.load(); }
// The settings record must be set before this is called. The caller gets the live record, so
// changes made through the reference take effect in it directly.
SettingsStruct& GlobalCommandHost::GetSettings() { return *globals.settingsRecord; }

juce::File GlobalCommandHost::GetProfileFolder()
{
    // The two parts are joined without a separator, so profilesFolder has to end with one:
    // "/data/profiles/" and "mill" give "/data/profiles/mill".
    const auto path = globals.profilesFolder + globals.profileName;
    // An empty name would otherwise yield the folder of all profiles, and juce::File expects an
    // absolute path. Both cases return an empty File, which callers must check for.
    if (globals.profileName.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};
    return juce::File (path);
}

juce::File GlobalCommandHost::GetTemporaryFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

void GlobalCommandHost::LogLine (const juce::String& text)
{
    globals.LogNewLine (false);
    globals.LogAppend (text, true);
}

void GlobalCommandHost::ShowStatusText (const juce::String& text) { globals.SetStatusText (text); }

// The list itself is returned, without entering its lock; callers hold GetRecentFilesLock for as
// long as they use the reference.
juce::StringArray& GlobalCommandHost::GetRecentFiles() { return globals.recentFiles; }
juce::CriticalSection& GlobalCommandHost::GetRecentFilesLock() { return globals.recentFilesLock; }

TransformationCls* GlobalCommandHost::GetProgramTransformation()
{
    return &globals.program.modalState.transformation;
}

void GlobalCommandHost::ShowScriptEditor (CommandInfo& command)
{
    LogLine ("|!" + Corvantix::Translate ("The script editor is not available:") + " " + command.path);
}

// Nothing is started and the completion callback is not touched, so after false a caller must not
// wait for it.
bool GlobalCommandHost::StartCode (const juce::String&, Corvantix::SignalCallback*)
{
    LogLine ("|!" + Corvantix::Translate ("The motion engine is not available."));
    return false;
}

bool GlobalCommandHost::OpenDocument (const juce::File& file)
{
    // Guards the list of openers, so files can be opened from several threads. It is held through
    // the start as well, until the new opener is in the list.
    const std::lock_guard<std::mutex> guard (openersLock);
    // isRunning reaps an opener that has ended.
    openers.erase (std::remove_if (openers.begin(), openers.end(),
                                   [] (const auto& p) { return ! p->isRunning(); }),
                   openers.end());

    // The opener gets the URL as one argument, so no character of the path
    // can reach a shell.
    auto opener = std::make_unique<juce::ChildProcess>();
    // The URL form escapes special characters, for example a space as %20; false leaves out any
    // URL parameters.
    const juce::StringArray arguments { desktopOpener, juce::URL (file).toString (false) };
    // With flags 0 no output of the opener is captured, as nothing here would read it. Success
    // means only that the opener was started, not that the document was shown.
    if (! opener->start (arguments, 0))
        return false;
    // Kept so that a later call can ask whether it has ended and reap it; dropping it here would
    // lose that chance.
    openers.push_back (std::move (opener));
    return true;
}

void GlobalCommandHost::RestartPipeServer()
{
    // The pointer is loaded once, so the test and the call use the same server even if
    // SetPipeServer runs in between. With none set the request does nothing. The server is not
    // owned here and must stay alive during the call.
    if (auto* server = pipeServer.load())
        server->Restart();
}

void GlobalCommandHost::StopPipeServer()
{
    if (auto* server = pipeServer.load())
        server->Stop();
}

//==============================================================================
void GlobalCommandHost::ClearInputBindings()
{
    // Both owners are emptied together because the bindings are spread over them: BindInput writes
    // to the state manager, AddJogInput to the jog device.
    globals.stateManager.ClearInputBindings();
    globals.jogDevice.ClearInputEntries();
}

void GlobalCommandHost::AddJogInput (CommandID id, int32_t flags)
{
    globals.jogDevice.AddInputEntry ((int) id, (int) flags);
}

void GlobalCommandHost::BindInput (InputTable table, uint32_t mask, CommandID id)
{
    // The mask is passed on unchanged, and its bits refer to the chosen table only. A value
    // outside the enumeration binds nothing.
    switch (table)
    {
        case InputTable::digitalInputs: globals.stateManager.BindInput (mask, id); break;
        case InputTable::extensionWord1: globals.stateManager.BindExtIn1 (mask, id); break;
        case InputTable::extensionWord2: globals.stateManager.BindExtIn2 (mask, id); break;
    }
}

// Progress and the interface lock change together: 0.4 shows 0.4 and locks, while 0 or a negative
// value shows 0 and unlocks. A worker must therefore finish with such a value, or the interface
// stays locked.
void GlobalCommandHost::ShowWorkerProgress (double value)
{
    // Captures the global object and the value rather than this host, because the call may run
    // after this function has returned.
    auto show = [g = &globals, value] {
        g->SetProgress (value > 0.0 ? value : 0.0);
        g->SetLock (value > 0.0);
    };
    // Does not create a manager, since one created here would take the calling thread for the
    // message thread. Without a manager, or on the message thread, the change is made at once;
    // from other threads it is posted, and dropped once the message loop has been told to stop.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
        show();
    else if (! mm->hasStopMessageBeenSent())
        juce::MessageManager::callAsync (show);
}

bool GlobalCommandHost::IsPythonAvailable()
{
    // Asked anew at each call, so the answer follows the runtime's present state.
    return MyPython.IsAvailable();
}

/*
 * Answers the refresh timer from the global object's machine state, engine, settings record and
 * devices, and stores nothing itself. GetExecutingSlot reports -1 until the controller is
 * initialised, and ShowExecutedRecord takes such a negative slot as nothing to show. Bound
 * commands end in ExecuteCommandAndWait, which here writes only a log line.
 */
#include "globals/GlobalStateManagerHost.h"

#include "controllers/MachineStatusData.h"
#include "globals/MyGlobalsCls.h"

#include <memory>

int32_t GlobalStateManagerHost::GetExecutingSlot()
{
    return globals.machineState.IsInit() ? globals.machineState.GetSourceIndex() : -1;
}

void GlobalStateManagerHost::ShowExecutedRecord (int32_t slot)
{
    // Only a record still held by the ring can say where the move ends; a
    // slot already freed or filled again leaves the last target.
    POSITION end;
    if (slot >= 0 && globals.motionEngine.GetRing().GetItemEnd (slot, end))
        globals.machineState.SetExecTarget (&end);
}

void GlobalStateManagerHost::UpdateDerivedPositions()
{
    globals.machineState.UpdatePositions (&globals.program.modalState, globals.settingsRecord->units == 1);
}

bool GlobalStateManagerHost::IsControllerInit()
{
    return globals.machineState.IsInit();
}

uint32_t GlobalStateManagerHost::GetInputWord()
{
    return globals.machineState.GetInput();
}

uint32_t GlobalStateManagerHost::GetExtInWord (int word)
{
    return globals.machineState.GetExtIn (word);
}

bool GlobalStateManagerHost::IsUIReady()
{
    return globals.IsUIReady();
}

bool GlobalStateManagerHost::IsDialogShown()
{
    return globals.motionEngine.IsDialogShown();
}

void GlobalStateManagerHost::PressDialogButtons (bool ok, bool cancel)
{
    // On the heap so that ownership can be given up after a timeout; after an answer in time the
    // pointer frees the event on return.
    auto done = std::make_unique<juce::WaitableEvent>();
    globals.motionEngine.SendDialogButtonsASync (ok, cancel, done.get());
    if (! done->wait (dialogWaitMs))
    {
        // The dialog may still signal the event later: it is left alive
        // rather than freed under it.
        done.release();
        LogLine ("Refresh timer: the engine dialog did not answer its buttons within 2000 ms");
    }
}

void GlobalStateManagerHost::ExecuteCommandAndWait (int32_t id)
{
    LogLine ("Input binding of command " + juce::String (id) + " not run: no command table");
}

void GlobalStateManagerHost::RunCommand (int32_t id)
{
    // A virtual call, so a subclass that overrides only ExecuteCommandAndWait changes this path as
    // well.
    ExecuteCommandAndWait (id);
}

void GlobalStateManagerHost::RescanMidi()
{
    globals.devices.RescanMidi();
}

StateManagerCls::EventCounts GlobalStateManagerHost::GetEventCounts()
{
    // The counters are loaded one after another, so the result is no single snapshot: an event
    // arriving between two loads may show in one and not another.
    StateManagerCls::EventCounts c;
    c.limit = MachineStatus.limitEvents.load();
    c.input = MachineStatus.inputEvents.load();
    c.jog = MachineStatus.jogEvents.load();
    c.errorEStop = MachineStatus.errorEvents.load();
    return c;
}

bool GlobalStateManagerHost::IsCounterLogged (int which)
{
    const SettingsStruct& s = *globals.settingsRecord;
    // The order gives which its meaning: 0 limit, 1 input, 2 jog, 3 error. The range test stands
    // before the indexing, so -1 or 4 gives false without reading the array.
    const int32_t flags[] = { s.uiCntLimit, s.uiCntInput, s.uiCntJog, s.uiCntErrEStp };
    return which >= 0 && which < 4 && flags[which] != 0;
}

void GlobalStateManagerHost::LogLine (const juce::String& text)
{
    globals.LogAppend (text, true);
}

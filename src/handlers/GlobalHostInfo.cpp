/*
 * Answers the interpreter's questions about the application from two sources. Machine, program and
 * engine figures are fetched from the globals at each call, while the interface values, the tool
 * number and the move target are copies held in atomics, which the setters fill and the getters
 * load without a lock. Live settings are a third case: they go to the engine's control block, but
 * only for the settings record the engine itself runs with. The modal states hold a plain pointer
 * to this object, so the globals must outlive it.
 */
#include "handlers/GlobalHostInfo.h"

#include "globals/MyGlobalsCls.h"
#include "interpreter/state/NamedParamRegistry.h"
#include "motion/MotionControlBlock.h"

#include <limits>

namespace
{
using Id = Interpreter::NamedParamId;

// Must name the same ids as the switches in GetLiveSetting and SetLiveSetting. An id missing here
// is read from the stored value even if the control block has it.
bool isLive (int32_t id)
{
    switch ((Id) id)
    {
        case Id::ovrd_speedfeed:
        case Id::ovrd_speedtraverse:
        case Id::ovrd_spindle:
        case Id::jog_speed:
        case Id::jog_step:
        case Id::jog_round:
            return true;
        default:
            return false;
    }
}
} // namespace

GlobalHostInfo::GlobalHostInfo (MyGlobalsCls& g) : globals (g)
{
    // Until the first SetMoveTarget every target reads as 0 with its flag clear, so the flag tells
    // an unset axis from a target of 0.
    for (auto& v : moveValues)
        v.store (0.0);
    for (auto& f : moveFlags)
        f.store (false);
    // NaN marks the position as unknown until the first PublishInterface; a zero would look like a
    // real coordinate.
    for (auto& v : selectedPosition)
        v.store (std::numeric_limits<double>::quiet_NaN());
}

// The modal states would otherwise keep a pointer to a destroyed object.
GlobalHostInfo::~GlobalHostInfo() { Uninstall(); }

void GlobalHostInfo::Install()
{
    globals.program.modalState.SetHostInfo (this);
    globals.program.companionState.SetHostInfo (this);
}

void GlobalHostInfo::Uninstall()
{
    // Each state is checked on its own, so another host info installed on one of them since then
    // is left in place. A second call finds nothing to remove.
    for (auto* state : { &globals.program.modalState, &globals.program.companionState })
        if (&state->GetHostInfo() == this)
            state->SetHostInfo (nullptr);
}

void GlobalHostInfo::SetMoveTarget (const POSITION& values, const POSITION& flags, double rotation,
                                    bool rotationSet) noexcept
{
    // Slots 0 to 8 take the axes; slot 9, the last of the ten, takes the rotation below.
    for (int axis = 0; axis < moveToCount - 1; ++axis)
    {
        moveValues[(size_t) axis].store (values[axis]);
        moveFlags[(size_t) axis].store (flags[axis] != 0.0);
    }
    moveValues[moveToCount - 1].store (rotation);
    moveFlags[moveToCount - 1].store (rotationSet);
}

void GlobalHostInfo::PublishInterface (const InterfaceState& state) noexcept
{
    // Each field is stored by itself, so a reader may see a new progress beside an old loop count.
    // Only the row and its position depend on the order of the stores.
    uiReady.store (state.uiReady);
    progress.store (state.progress);
    timeToEnd.store (state.timeToEnd);
    loop.store (state.loop);
    loopCount.store (state.loopCount);
    width.store (state.width);
    height.store (state.height);
    // The position before the row, so that a reader that sees the new row
    // never pairs it with the old row's position.
    for (int axis = 0; axis < 9; ++axis)
        selectedPosition[(size_t) axis].store (state.selectedPosition[axis]);
    selectedRow.store (state.selectedRow);
}

POSITION GlobalHostInfo::GetSelectedLinePosition() const
{
    POSITION p;
    for (int axis = 0; axis < 9; ++axis)
        p[axis] = selectedPosition[(size_t) axis].load();
    return p;
}

Interpreter::MachineStateProviderCls* GlobalHostInfo::GetMachineState() const
{
    return &globals.machineState;
}

const Interpreter::ModalStateCls* GlobalHostInfo::GetMainModalState() const
{
    return &globals.program.modalState;
}

void GlobalHostInfo::GetLoadedProgramInfo (Interpreter::LoadedProgramInfo& info) const
{
    globals.program.GetLoadedProgramInfo (info);
}

int GlobalHostInfo::GetMeasuredPointCount() const
{
    return globals.motionEngine.GetPointList().GetCount();
}

POSITION GlobalHostInfo::GetMeasuredPoint (int index) const
{
    // An index without a vertex gives the undefined position instead of a null access.
    if (const auto* v = globals.motionEngine.GetPointList().GetVertex (index))
        return v->end;
    return POSITION::Undefined();
}

int GlobalHostInfo::GetCmdBuffFull() const { return globals.motionEngine.GetRing().GetUsedCount(); }
int GlobalHostInfo::GetCmdBuffFree() const { return globals.motionEngine.GetRing().GetFreeCount(); }
int GlobalHostInfo::GetCmdBuffUnread() const { return globals.motionEngine.GetRing().GetUnreadCount(); }
int GlobalHostInfo::GetCmdLevel() const { return globals.motionEngine.GetContextDepth(); }
int GlobalHostInfo::GetLineNumber() const { return globals.motionEngine.GetLastLine(); }

double GlobalHostInfo::GetMoveToValue (int index) const
{
    // The index comes from outside and is checked here: -1 or 10 reads as 0, and GetMoveToFlag
    // reports the same index as not set.
    return index >= 0 && index < moveToCount ? moveValues[(size_t) index].load() : 0.0;
}

bool GlobalHostInfo::GetMoveToFlag (int index) const
{
    return index >= 0 && index < moveToCount && moveFlags[(size_t) index].load();
}

double GlobalHostInfo::GetLiveSetting (int32_t id, const SettingsStruct& record, double stored) const
{
    // A record of its own (a test run's, a copy) is not what the engine runs with.
    if (&record != globals.settingsRecord || ! isLive (id))
        return stored;
    const auto& control = globals.motionEngine.GetControlBlock();
    switch ((Id) id)
    {
        case Id::ovrd_speedfeed:     return control.GetFeedOverride();
        case Id::ovrd_speedtraverse: return control.GetTraverseOverride();
        case Id::ovrd_spindle:       return control.GetSpindleOverride();
        case Id::jog_speed:          return control.GetJogSpeed();
        case Id::jog_step:           return control.GetJogStep();
        case Id::jog_round:          return control.GetJogRound();
        // Not reached while isLive and this switch name the same ids.
        default:                     return stored;
    }
}

void GlobalHostInfo::SetLiveSetting (int32_t id, const SettingsStruct& record, double value) const
{
    // A write for another record ends here, so a test run cannot change the overrides or jog
    // values of the real engine.
    if (&record != globals.settingsRecord)
        return;
    auto& control = globals.motionEngine.GetControlBlock();
    switch ((Id) id)
    {
        case Id::ovrd_speedfeed:     control.SetFeedOverride (value); break;
        case Id::ovrd_speedtraverse: control.SetTraverseOverride (value); break;
        case Id::ovrd_spindle:       control.SetSpindleOverride (value); break;
        case Id::jog_speed:          control.SetJogSpeed (value); break;
        case Id::jog_step:           control.SetJogStep (value); break;
        case Id::jog_round:          control.SetJogRound (value); break;
        // Other ids have no place in the control block, so their value is ignored here.
        default:                     break;
    }
}

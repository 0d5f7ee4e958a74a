/*
 * Changes the traverse, feed and spindle factors in the settings record, switches the controller's
 * overrides and shows the override panels' extra controls. A factor command looks up its value and
 * bounds, clamps the new value, publishes the settings and, for the spindle, sends a speed record
 * to the controller. Switches go through the machine access and take the opposite of the reported
 * state when the call brings no number. The ensure-visible pair may start on another thread and
 * then repeats itself on the message thread, reaching this object through a shared cell that the
 * destructor empties.
 */
#include "handlers/OverrideCommands.h"

#include "commands/CommandHost.h"
#include "commands/CommandStateSource.h"
#include "commands/CommandsCls.h"
#include "handlers/HandlerHost.h"
#include "handlers/HandlerWindows.h"
#include "handlers/MachineAccess.h"
#include "interpreter/state/ModalStateCls.h"
#include "motioncmd/MotionCmd.h"
#include "settings/SettingsStruct.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr CommandID speedOverrideEnable = 364, traverseReset = 367, traverseIncrease = 368, traverseDecrease = 369;
constexpr CommandID feedReset = 372, feedIncrease = 373, feedDecrease = 374;
constexpr CommandID spindleOverrideEnable = 375, spindleReset = 378, spindleIncrease = 379, spindleDecrease = 380;
constexpr CommandID speedShow = 381, spindleShow = 382, pauseEnable = 383, pauseOptional = 384, singleStep = 385;
constexpr CommandID pauseCommand = 352;

// Magnitude below which a number means off: 0 and a rounding residue such as 1e-14 switch off,
// while 1, 0.5 and also -1 switch on.
constexpr double switchThreshold = 1.0e-13;
constexpr int spindleSetSpeed = 3;
} // namespace

OverrideCommands::OverrideCommands (const HandlerContext& c, MachineAccess& m)
    : MachineFamily (c, m), self (std::make_shared<OverrideCommands*> (this))
{
}

// Queued calls hold the cell weakly, so after this they find it gone or holding null and do
// nothing, instead of calling into a destroyed object.
OverrideCommands::~OverrideCommands() { *self = nullptr; }

void OverrideCommands::registerHandlers()
{
    set (speedOverrideEnable, &OverrideCommands::machine_OverrideSpeedEnable);
    set (traverseReset, &OverrideCommands::machine_OverrideTraverseReset);
    set (traverseIncrease, &OverrideCommands::machine_OverrideTraverseIncrease);
    set (traverseDecrease, &OverrideCommands::machine_OverrideTraverseDecrease);
    set (feedReset, &OverrideCommands::machine_OverrideFeedReset);
    set (feedIncrease, &OverrideCommands::machine_OverrideFeedIncrease);
    set (feedDecrease, &OverrideCommands::machine_OverrideFeedDecrease);
    set (spindleOverrideEnable, &OverrideCommands::machine_OverrideSpindleEnable);
    set (spindleReset, &OverrideCommands::machine_OverrideSpindleReset);
    set (spindleIncrease, &OverrideCommands::machine_OverrideSpindleIncrease);
    set (spindleDecrease, &OverrideCommands::machine_OverrideSpindleDecrease);
    set (speedShow, &OverrideCommands::machine_OverrideSpeedShow);
    set (spindleShow, &OverrideCommands::machine_OverrideSpindleShow);
    set (pauseEnable, &OverrideCommands::machine_OverridePauseEnable);
    set (pauseOptional, &OverrideCommands::machine_OverridePauseOptional);
    set (singleStep, &OverrideCommands::machine_OverrideSingleStep);
}

//==============================================================================
// Factors

namespace
{
// The value is a reference into the settings record, so assigning it changes the setting itself;
// the bounds and the step are copies read at lookup.
struct FactorFields
{
    double& value;
    double min, max, step;
};

/** The factor's value and its bounds: 0 traverse, 1 feed, 2 spindle. */
FactorFields fieldsOf (SettingsStruct& s, int factor)
{
    // The cases follow the order of the Factor enum, which callers cast to int. Reordering the
    // enum without this switch would change the wrong factor.
    switch (factor)
    {
        case 0:  return { s.speedTraverseOverride, s.uiSpeedOverrideTraverseMin, s.uiSpeedOverrideTraverseMax, s.uiSpeedOverrideTraverseStep };
        case 1:  return { s.speedFeedOverride, s.uiSpeedOverrideFeedMin, s.uiSpeedOverrideFeedMax, s.uiSpeedOverrideFeedStep };
        default: return { s.speedSpindleOverride, s.uiSpindleOverrideMin, s.uiSpindleOverrideMax, s.uiSpindleOverrideStep };
    }
}
} // namespace

// Sets the factor to the number in the call, or to 1.0 without one. Both are clamped, so with
// bounds of 0.1 and 0.8 a plain reset ends at 0.8, not 1.0.
bool OverrideCommands::reset (Factor factor, const CommandCall& call)
{
    auto& s = settings();
    auto fields = fieldsOf (s, (int) factor);
    // Clamped to the override's bounds as raising and lowering are: a factor
    // of 3.7 would otherwise run a feed beyond what the panel can show or
    // take back step by step.
    const double wanted = numberOf (call.args).value_or (1.0);
    // The clamp alone doesn't stop a NaN, as comparisons with it are false and both min and max
    // would pass it on. A non-finite number leaves the factor as it was, yet the publishing and
    // sending below still run.
    if (std::isfinite (wanted))
        fields.value = std::max (std::min (wanted, fields.max), fields.min);
    // The engine runs with its own copy of the factors.
    machine.PublishLiveSettings();
    // The record sent here carries the programmed speed and not the factor, so the factor has to
    // be published first.
    if (factor == Factor::spindle)
        SendSpindleSpeed();
    return true;
}

// Moves the factor by the number in the call, or by the configured step without one; sign is 1 to
// raise and -1 to lower. With a value of 1.15, a step of 0.1 and a maximum of 1.2, raising ends at
// 1.2 and the next lowering at 1.1. A negative number in the call reverses the direction.
bool OverrideCommands::step (Factor factor, const CommandCall& call, double sign)
{
    auto& s = settings();
    auto fields = fieldsOf (s, (int) factor);
    const double by = numberOf (call.args).value_or (fields.step);
    if (std::isfinite (by))
        // Min wins when it lies above Max.
        fields.value = std::max (std::min (fields.value + sign * by, fields.max), fields.min);
    machine.PublishLiveSettings();
    if (factor == Factor::spindle)
        SendSpindleSpeed();
    return true;
}

bool OverrideCommands::machine_OverrideTraverseReset (const CommandCall& c) { return reset (Factor::traverse, c); }
bool OverrideCommands::machine_OverrideTraverseIncrease (const CommandCall& c) { return step (Factor::traverse, c, 1.0); }
bool OverrideCommands::machine_OverrideTraverseDecrease (const CommandCall& c) { return step (Factor::traverse, c, -1.0); }
bool OverrideCommands::machine_OverrideFeedReset (const CommandCall& c) { return reset (Factor::feed, c); }
bool OverrideCommands::machine_OverrideFeedIncrease (const CommandCall& c) { return step (Factor::feed, c, 1.0); }
bool OverrideCommands::machine_OverrideFeedDecrease (const CommandCall& c) { return step (Factor::feed, c, -1.0); }
bool OverrideCommands::machine_OverrideSpindleReset (const CommandCall& c) { return reset (Factor::spindle, c); }
bool OverrideCommands::machine_OverrideSpindleIncrease (const CommandCall& c) { return step (Factor::spindle, c, 1.0); }
bool OverrideCommands::machine_OverrideSpindleDecrease (const CommandCall& c) { return step (Factor::spindle, c, -1.0); }

// Called after each change of the spindle factor or its switch. True means that the controller was
// ready, not that the queue took the record.
bool OverrideCommands::SendSpindleSpeed()
{
    if (! controllerReady())
        return false;
    MotionCmd::Data record;
    record.type = MotionCmd::typeSpindleCmd;
    record.line = -1;
    record.spindleCmd.command = spindleSetSpeed;
    // Only the magnitude goes out: a modal speed of -1200 is sent as 1200.
    record.spindleCmd.speed = std::fabs (machine.GetModalState().spindleRpm);
    record.spindleCmd.immediate = 1;
    // A refused record is dropped: the factor has changed all the same.
    queue (record);
    return true;
}

//==============================================================================
// Switches

bool OverrideCommands::switchOverride (int which, const CommandCall& call)
{
    const auto kind = (MachineAccess::Override) which;
    // Only the pause switch is held back here; the feed and spindle switches work regardless of
    // this check.
    if (kind == MachineAccess::Override::pause && ctrlAltSkip())
        return false;
    bool now = false;
    // The present state is asked from the command facts, not from the settings record, and serves
    // only as the basis for toggling.
    switch (kind)
    {
        case MachineAccess::Override::feed:    now = context.facts.IsOverrideSpeedEnabled(); break;
        case MachineAccess::Override::spindle: now = context.facts.IsOverrideSpindleEnabled(); break;
        case MachineAccess::Override::pause:   now = context.facts.IsOverridePauseEnabled(); break;
    }
    // Without a number the switch toggles: on gives 0.0 and so off, off gives 1.0 and so on. A
    // number sets the state outright, whatever it was before.
    const double x = numberOf (call.args).value_or (now ? 0.0 : 1.0);
    machine.SetOverrideEnabled (kind, std::fabs (x) >= switchThreshold);
    // Sent after the switch has been set, for on and off alike, so the speed is given again under
    // the new switch state.
    if (kind == MachineAccess::Override::spindle)
        SendSpindleSpeed();
    // The pause command's state and the toolbars depend on this switch, but they are refreshed
    // only once the host has started.
    if (kind == MachineAccess::Override::pause && context.host.IsStarted())
    {
        context.commands.UpdateCommandState (pauseCommand);
        context.host.RefreshToolbars();
    }
    return true;
}

bool OverrideCommands::machine_OverrideSpeedEnable (const CommandCall& c) { return switchOverride ((int) MachineAccess::Override::feed, c); }
bool OverrideCommands::machine_OverrideSpindleEnable (const CommandCall& c) { return switchOverride ((int) MachineAccess::Override::spindle, c); }
bool OverrideCommands::machine_OverridePauseEnable (const CommandCall& c) { return switchOverride ((int) MachineAccess::Override::pause, c); }

// Flips a flag held in the settings record by reference. Any nonzero value counts as on and
// becomes 0. The new state is published before the command's display is refreshed with it.
bool OverrideCommands::toggleSetting (int& setting, CommandID id)
{
    if (ctrlAltSkip())
        return false;
    setting = setting == 0 ? 1 : 0;
    machine.PublishLiveSettings();
    refresh (id, setting != 0);
    return true;
}

bool OverrideCommands::machine_OverridePauseOptional (const CommandCall&) { return toggleSetting (settings().pauseOptionalEnabled, pauseOptional); }
bool OverrideCommands::machine_OverrideSingleStep (const CommandCall&) { return toggleSetting (settings().singleStepEnabled, singleStep); }

//==============================================================================
// Panels

bool OverrideCommands::showControls (bool spindle, const CommandCall& call)
{
    if (! context.host.IsStarted())
        return false;
    if (auto* panels = context.shell.GetPanels())
    {
        const auto number = numberOf (call.args);
        // A number above zero shows the controls, zero or a negative one hides them, and no number
        // toggles what the panel shows now.
        const bool show = number ? *number > 0.0 : ! panels->AreOverrideControlsShown (spindle);
        panels->ShowOverrideControls (spindle, show);
    }
    return true;
}

bool OverrideCommands::machine_OverrideSpeedShow (const CommandCall& c) { return showControls (false, c); }
bool OverrideCommands::machine_OverrideSpindleShow (const CommandCall& c) { return showControls (true, c); }

// Returns true on every path, so the result doesn't tell whether the controls were shown.
bool OverrideCommands::ensureVisible (bool spindle)
{
    // Asks without creating, so that a call from another thread can't bring a message manager into
    // being; with none there is nothing to show.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return true;
    if (! mm->isThisTheMessageThread())
    {
        // The lambda takes the weak cell instead of this, because the object may be destroyed
        // before the message thread gets to the call.
        std::weak_ptr<OverrideCommands*> weak = self;
        juce::MessageManager::callAsync ([weak, spindle] {
            if (auto alive = weak.lock(); alive != nullptr && *alive != nullptr)
                (*alive)->ensureVisible (spindle);
        });
        return true;
    }
    if (! context.host.IsStarted())
        return true;
    const auto& s = settings();
    // Traverse and feed share one panel, so either being off 1.0 is enough: feed 1.0 with traverse
    // 0.5 opens the speed controls. The test is exact, and a factor back at 1.0 doesn't hide
    // controls already open.
    const bool inEffect = spindle ? s.speedSpindleOverride != 1.0
                                  : (s.speedFeedOverride != 1.0 || s.speedTraverseOverride != 1.0);
    auto* panels = context.shell.GetPanels();
    if (inEffect && panels != nullptr && ! panels->AreOverrideControlsShown (spindle))
        panels->ShowOverrideControls (spindle, true);
    return true;
}

bool OverrideCommands::machine_OverrideSpeedEnsureVisible() { return ensureVisible (false); }
bool OverrideCommands::machine_OverrideSpindleEnsureVisible() { return ensureVisible (true); }

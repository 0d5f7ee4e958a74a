/*
 * Turns the state of the UI, program, controller and motion engine into each command's enabled and
 * checked flags. ReadFacts reads the shared facts and combines them into conditions; Apply then
 * evaluates one table row's two rules through Enabled and Checked and stores the results in the
 * record. Facts that few commands need are asked of the source inside their own rule.
 * InitialChecked, ActsOncePerPress and IsSafetyCommandEnabled work from the row without a Facts
 * record. The record's flags are the only state carried from one recomputation to the next.
 */
#include "commands/CommandStateRules.h"

#include "commands/CommandInfo.h"
#include "settings/SettingsStruct.h"
#include "motion/MotionControlBlock.h"

namespace
{
/** The requests up to which a machine setting or command may still be made
    (everything but an immediate stop). */
constexpr int lastRequestBeforeImmediateStop = MotionControlBlock::requestStopping;
/** The setting value of the spindle and coolant commands that run as M-code lines. */
constexpr int32_t usesMCode = 1;
constexpr int32_t noAxis = 0;
/** The spindle direction choice of clockwise. */
constexpr int clockwise = 1;

// Covers both the request and the stopped state that follows it, so the checked state of
// CheckRule::estop holds through both.
bool isImmediateStop (int request) noexcept
{
    return request == MotionControlBlock::requestImmediateStop || request == MotionControlBlock::requestStopped;
}

// Like isImmediateStop, joins the pending request and the reached state.
bool isPauseRequested (int request) noexcept
{
    return request == MotionControlBlock::requestPause || request == MotionControlBlock::requestPaused;
}

// One of the two probe pins is enough; 0 or a negative number counts as not assigned.
bool hasProbeInput (const SettingsStruct& s) noexcept
{
    return s.probePin[0] > 0 || s.probePin[1] > 0;
}
}

bool IsControllerReady (CommandStateSource& source)
{
    // The version is asked only once the controller is initialised.
    return source.IsControllerInit() && source.IsControllerVersionOk();
}

bool IsControllerRunning (CommandStateSource& source)
{
    // An idle engine still counts as running while the controller's buffer holds commands. A
    // controller that is not ready never counts as running, whatever the engine's state.
    return IsControllerReady (source)
        && (source.GetEngineState() != MotionControlBlock::stateIdle || ! source.IsControllerBufferEmpty());
}

// The order matters: the facts come first, then the conditions, each built on those above it.
// undoAvailable comes from the caller because the source does not report it.
CommandStateRules::Facts CommandStateRules::ReadFacts (CommandStateSource& source, bool undoAvailable)
{
    Facts f;
    f.uiReady = source.IsUIReady();
    f.programLoaded = source.IsProgramLoaded();
    f.uiLocked = source.IsUILocked();
    f.controllerInit = source.IsControllerInit();
    f.controllerReady = IsControllerReady (source);
    f.running = IsControllerRunning (source);
    f.readyForCommand = source.IsEngineReadyForCommand();
    f.controlRequest = source.GetControlRequest();
    f.undoAvailable = undoAvailable;

    f.idleUI = f.uiReady && ! f.running;
    f.idleProgram = f.idleUI && f.programLoaded;
    f.machineReady = f.controllerReady && f.uiReady;
    // Compares request numbers by size, so this and the other <= tests depend on the order of the
    // ControlRequest values; a new request must be numbered with that in mind.
    f.machineSetting = f.machineReady && f.controlRequest <= lastRequestBeforeImmediateStop;
    f.machineIdle = f.machineReady && ! f.running && f.controlRequest == MotionControlBlock::requestNone;
    // Wider than machineIdle: a running engine that is ready for a command passes here, and so
    // does a pending request up to requestStopping.
    f.machineCommand = f.machineReady && (f.readyForCommand || ! f.running)
                    && f.controlRequest <= lastRequestBeforeImmediateStop;
    f.start = f.machineIdle && f.programLoaded;
    return f;
}

void CommandStateRules::Apply (CommandInfo& record, const Facts& facts, CommandStateSource& source,
                               const SettingsStruct& settings)
{
    const auto& row = record.row;
    // A keep rule skips the store altogether. Writing back the value just loaded could overwrite a
    // change another thread made in between.
    if (row.enable != EnableRule::keep)
        record.enabled.store (Enabled (row, record.enabled.load(), facts, source, settings));
    if (row.checked != CheckRule::keep)
        record.checked.store (Checked (row, record.checked.load(), facts, source, settings));
}

bool CommandStateRules::ActsOncePerPress (const CommandRow& row) noexcept
{
    // Depends on the run controls having consecutive identities from emergencyStop to
    // lastRunControl; an identity placed between them becomes a run control here.
    const bool runControl = row.id >= CommandIds::emergencyStop && row.id <= CommandIds::lastRunControl;
    return runControl || row.checked != CheckRule::keep;
}

bool CommandStateRules::IsSafetyCommandEnabled (const CommandRow& row, CommandStateSource& source)
{
    // The table lets only the controller's own state gate a direct command.
    return (row.flags & CommandTable::flagSafety) != 0
        && row.enable == EnableRule::controllerInit
        && source.IsControllerInit();
}

// The facts stand before the calls to source in each condition, so the source is asked only when
// the facts already allow the command. current matters only to keep and to a value that no case
// handles.
bool CommandStateRules::Enabled (const CommandRow& row, bool current, const Facts& f, CommandStateSource& source,
                                 const SettingsStruct& s)
{
    switch (row.enable)
    {
        case EnableRule::keep:              return current;
        case EnableRule::always:            return true;
        case EnableRule::never:             return false;
        case EnableRule::idleUI:            return f.idleUI;
        case EnableRule::idleProgram:       return f.idleProgram;
        case EnableRule::uiReady:           return f.uiReady;
        case EnableRule::uiReadyLoaded:     return f.uiReady && f.programLoaded;
        case EnableRule::idleUIPython:      return f.idleUI && source.IsPythonAvailable();
        case EnableRule::uiReadyPython:     return f.uiReady && source.IsPythonAvailable();
        case EnableRule::settingsDialog:    return f.idleUI && ! source.HasOpenEditor();
        // Needs an unlocked UI but not a ready one, so an open message box alone does not disable
        // it.
        case EnableRule::redraw:            return f.programLoaded && ! f.uiLocked && (! f.running || f.readyForCommand);
        case EnableRule::undo:              return f.idleUI && f.undoAvailable;
        case EnableRule::copyLine:          return f.idleProgram && source.GetSelectedLineCount() > 0;
        // Does not ask for the required firmware version, unlike the rules built on
        // controllerReady.
        case EnableRule::controllerInit:    return f.controllerInit;
        case EnableRule::start:             return f.start;
        // Stop and Pause need a running controller, nothing of the UI, and are
        // offered during a jog too.
        case EnableRule::stop:              return f.controllerReady && f.running && f.controlRequest <= MotionControlBlock::requestResume;
        // Enabled with no request and again once the pause is reached, but not while requestPause
        // is still pending.
        case EnableRule::pause:
            return f.controllerReady && f.running
                && (f.controlRequest == MotionControlBlock::requestNone || f.controlRequest == MotionControlBlock::requestPaused)
                && source.IsOverridePauseEnabled();
        case EnableRule::machineSetting:    return f.machineSetting;
        case EnableRule::machineIdle:       return f.machineIdle;
        case EnableRule::machineCommand:    return f.machineCommand;
        // Only the simulator is excluded; device type 0, no device, passes.
        case EnableRule::hardLimits:        return f.uiReady && source.GetDeviceType() != deviceTypeSimulator;
        case EnableRule::running:           return f.running;
        // With uiCoolantCmd at 1 the command is disabled while running; with another value it
        // stays enabled during a run, as far as machineSetting allows.
        case EnableRule::coolant:           return f.machineSetting && ! (s.uiCoolantCmd == usesMCode && f.running);
        case EnableRule::spindle:           return f.machineSetting && ! (s.uiSpindleCmd == usesMCode && f.running);
        case EnableRule::selectedLine:      return f.machineCommand && source.GetSelectedLinePosition().IsDefined();
        case EnableRule::measure:           return f.machineIdle && hasProbeInput (s);
        case EnableRule::gantrySquare:      return f.machineIdle && s.gantrySquareAxis >= noAxis && s.gantrySquareDir != 0;
        // Tests controllerInit rather than controllerReady, so a controller with another firmware
        // version qualifies. running is false for such a controller, since it includes the version
        // check.
        case EnableRule::advancedController:
            return f.uiReady && f.controllerInit && ! f.running && f.controlRequest == MotionControlBlock::requestNone
                && source.GetDeviceType() == deviceTypeMakerFamily;
    }
    return current;
}

// Apart from the control request, the states are read from the source at the moment of the call,
// not from the shared facts.
bool CommandStateRules::Checked (const CommandRow& row, bool current, const Facts& f, CommandStateSource& source,
                                 const SettingsStruct& s)
{
    switch (row.checked)
    {
        case CheckRule::keep:               return current;
        case CheckRule::constantTrue:       return true;
        case CheckRule::constantFalse:      return false;
        case CheckRule::setting:            return CommandTable::SettingCondition (row.checkedArg, s);
        case CheckRule::transformation:     return source.GetProgramFacts().transformationActive;
        case CheckRule::warp:               return source.GetProgramFacts().warpActive;
        // At most one of the modes matches: mode 2 checks the row whose argument is 2 and unchecks
        // those with 1 and 3. Mode 0, switched off, unchecks all three.
        case CheckRule::axisCopy:           return source.GetProgramFacts().axisCopyMode == row.checkedArg;
        case CheckRule::estop:              return isImmediateStop (f.controlRequest);
        case CheckRule::pauseRequested:     return isPauseRequested (f.controlRequest);
        case CheckRule::feedOverride:       return source.IsOverrideSpeedEnabled();
        case CheckRule::spindleOverride:    return source.IsOverrideSpindleEnabled();
        case CheckRule::pauseOverride:      return source.IsOverridePauseEnabled();
        case CheckRule::motorsEnabled:      return source.IsMotorsEnabled();
        case CheckRule::limitsEnabled:      return source.IsLimitsEnabled();
        case CheckRule::mist:               return source.IsMistOn();
        case CheckRule::flood:              return source.IsFloodOn();
        case CheckRule::spindleRunning:     return source.GetSpindleDir() != 0;
        case CheckRule::spindleCW:
        case CheckRule::spindleCCW:
        {
            // No choice made yet: the two entries keep what they show.
            const int choice = source.GetSpindleDirectionChoice();
            if (choice == 0)
                return current;
            // One comparison serves both entries. Choice 1 gives true == true for spindleCW and
            // true == false for spindleCCW; choice 2 gives false for spindleCW and false == false,
            // so checked, for spindleCCW.
            return (choice == clockwise) == (row.checked == CheckRule::spindleCW);
        }
        case CheckRule::output:
        {
            // Family numbers count from 1 and bits from 0: output 3 tests bit 2, mask 4. The range
            // test must come before the shift, which is undefined for a negative count or one of
            // 32 and more.
            const int bit = row.familyNumber - 1;
            return bit >= 0 && bit < 32 && (source.GetOutputs() & (1u << bit)) != 0;
        }
        case CheckRule::coordSystem:        return source.GetProgramFacts().coordinateSystem == row.checkedArg;
        case CheckRule::toolOffset:         return source.GetProgramFacts().toolOffsetEnabled;
    }
    return current;
}

// Reads row.initial, which is separate from row.checked, so a command can start from one rule and
// be recomputed by another. Rules not listed start unchecked until Apply computes them.
bool CommandStateRules::InitialChecked (const CommandRow& row, CommandStateSource& source, const SettingsStruct& s)
{
    switch (row.initial)
    {
        case CheckRule::constantTrue:       return true;
        case CheckRule::setting:            return CommandTable::SettingCondition (row.initialArg, s);
        case CheckRule::feedOverride:       return source.IsOverrideSpeedEnabled();
        case CheckRule::spindleOverride:    return source.IsOverrideSpindleEnabled();
        case CheckRule::pauseOverride:      return source.IsOverridePauseEnabled();
        case CheckRule::motorsEnabled:      return source.IsMotorsEnabled();
        case CheckRule::limitsEnabled:      return source.IsLimitsEnabled();
        default:                            return false;
    }
}

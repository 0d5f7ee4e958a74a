/*
 * Turns panel and jog speed commands into calls on the operator panels and changes to the settings
 * record. Commands that come in runs share one handler, which works out the tab or axis from the
 * command id, so the id layout and the registration loops must stay in step. Panel access goes
 * through one helper that gives null until the host has started, and the handlers then return
 * false. The jog speed setters instead pass the move guard, clamp the speed and publish the
 * settings.
 */
#include "handlers/PanelCommands.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandHost.h"
#include "commands/CommandStateSource.h"
#include "commands/CommandsCls.h"
#include "handlers/HandlerHost.h"
#include "handlers/HandlerWindows.h"
#include "handlers/MachineAccess.h"
#include "settings/SettingsStruct.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr CommandID panelNext = 938, panelPrev = 939, panelSelectFirst = 940, panelSelectLast = 943;
// The ids from 945 to 962 alternate between showing a value and clicking, one pair for each of
// nine axes.
constexpr CommandID panelDoubleValue = 944, firstPanelShowValue = 945, lastPanelClick = 962;
constexpr CommandID stateNext = 963, statePrev = 964, stateFirst = 965, stateLast = 966;
constexpr CommandID jogSpeedSet = 996, jogSpeedShow = 997, jogSpeedClick = 998;
constexpr CommandID jogSpeedIncrease = 999, jogSpeedDecrease = 1000;
} // namespace

PanelCommands::PanelCommands (const HandlerContext& c, MachineAccess& m) : MachineFamily (c, m) {}

void PanelCommands::registerHandlers()
{
    set (panelNext, &PanelCommands::machine_PanelNext);
    set (panelPrev, &PanelCommands::machine_PanelPrev);
    for (CommandID id = panelSelectFirst; id <= panelSelectLast; ++id)
        set (id, &PanelCommands::machine_PanelSelect);
    set (panelDoubleValue, &PanelCommands::machine_PanelShowDoubleValue);
    // Steps by two to register a pair at a time: 945 and 946 belong to axis 0, 961 and 962 to axis
    // 8.
    for (CommandID id = firstPanelShowValue; id <= lastPanelClick; id += 2)
    {
        set (id, &PanelCommands::machine_PanelShowValue);
        set (id + 1, &PanelCommands::machine_PanelClick);
    }
    set (stateNext, &PanelCommands::machine_StateNext);
    set (statePrev, &PanelCommands::machine_StatePrev);
    set (stateFirst, &PanelCommands::machine_StateFirst);
    set (stateLast, &PanelCommands::machine_StateLast);
    set (jogSpeedSet, &PanelCommands::jog_SpeedSet);
    set (jogSpeedShow, &PanelCommands::jog_SpeedShow);
    set (jogSpeedClick, &PanelCommands::jog_SpeedClick);
    set (jogSpeedIncrease, &PanelCommands::jog_SpeedIncrease);
    set (jogSpeedDecrease, &PanelCommands::jog_SpeedDecrease);
}

// Null before the start or when the shell has no panels; callers must test it before use.
OperatorPanels* PanelCommands::panels()
{
    return context.host.IsStarted() ? context.shell.GetPanels() : nullptr;
}

//==============================================================================
// Position tabs and axis panels

bool PanelCommands::stepTab (int by)
{
    auto* p = panels();
    if (p == nullptr)
        return false;
    // The sum is passed on without a bound: going back from tab 0 asks for tab -1, and the panels
    // decide what that means.
    p->SetPositionTab (p->GetPositionTab() + by);
    return true;
}

bool PanelCommands::machine_PanelNext (const CommandCall&) { return stepTab (1); }
bool PanelCommands::machine_PanelPrev (const CommandCall&) { return stepTab (-1); }

bool PanelCommands::machine_PanelSelect (const CommandCall& call)
{
    auto* p = panels();
    if (p == nullptr)
        return false;
    // The ids run in tab order, so 940 selects tab 0 and 943 tab 3.
    p->SetPositionTab (call.id - panelSelectFirst);
    return true;
}

bool PanelCommands::machine_PanelShowDoubleValue (const CommandCall&)
{
    auto* p = panels();
    if (p == nullptr)
        return false;
    p->ToggleDoubleValue();
    return true;
}

bool PanelCommands::machine_PanelShowValue (const CommandCall& call)
{
    auto* p = panels();
    if (p == nullptr)
        return false;
    // Undoes the pairing of the ids: 949 gives (949 - 945) / 2 = 2.
    const int axis = (call.id - firstPanelShowValue) / 2;
    const int command = p->GetAxisPanelCommand (axis, true);
    // Command 0 means that this axis panel has no value to edit, and no editor is opened.
    return command != 0 && p->ShowAxisValueEditor (axis, command);
}

bool PanelCommands::machine_PanelClick (const CommandCall& call)
{
    auto* p = panels();
    if (p == nullptr)
        return false;
    // The click id is one above its partner, hence the extra 1: 950 gives (950 - 945 - 1) / 2 = 2,
    // the same axis as 949.
    const int axis = (call.id - firstPanelShowValue - 1) / 2;
    const int command = p->GetAxisPanelCommand (axis, false);
    if (command == 0)
        return false;
    // The panel's command learns which axis was clicked from this number, and its result becomes
    // the result of the click.
    CommandArgsStruct args;
    args.type = CommandArgsStruct::typeNumber;
    args.value = axis;
    return context.commands.RunCommand (command, &args);
}

//==============================================================================
// State tabs

bool PanelCommands::stepState (int by, bool absolute)
{
    auto* p = panels();
    if (p == nullptr)
        return false;
    // The first argument is a tab index when absolute is set and otherwise a distance from the
    // current tab.
    p->SetStateTab (absolute ? by : p->GetStateTab() + by);
    return true;
}

bool PanelCommands::machine_StateNext (const CommandCall&) { return stepState (1, false); }
bool PanelCommands::machine_StatePrev (const CommandCall&) { return stepState (-1, false); }
bool PanelCommands::machine_StateFirst (const CommandCall&) { return stepState (0, true); }

bool PanelCommands::machine_StateLast (const CommandCall&)
{
    // The panels are needed here already, since the tab count is read before stepState makes its
    // own check.
    auto* p = panels();
    return p != nullptr && stepState (p->GetStateTabCount() - 1, true);
}

//==============================================================================
// Jog speed

bool PanelCommands::setJogSpeed (CommandID id, double speed)
{
    // The finite test comes first, so a useless number is turned away without asking the move
    // guard.
    if (! std::isfinite (speed) || ! mayMove (id))
        return false;
    auto& s = settings();
    // The maximum is applied last and wins if it lies below the lowest jog speed. With a maximum
    // of 50, raising 48 gives 52.8 and is held at 50.
    s.jogSpeedCurrent = std::min (std::max (speed, lowestJogSpeed), s.motionMaxSpeed);
    machine.PublishLiveSettings();
    return true;
}

bool PanelCommands::jog_SpeedSet (const CommandCall& call)
{
    const auto number = numberOf (call.args);
    return number && setJogSpeed (call.id, *number);
}

// Raising multiplies and lowering divides by the same 1.1, so the two cancel out between the
// bounds: 10 becomes 11 and then 10 again, where taking off a tenth would give 9.9.
bool PanelCommands::jog_SpeedIncrease (const CommandCall& call) { return setJogSpeed (call.id, settings().jogSpeedCurrent * jogSpeedStep); }
bool PanelCommands::jog_SpeedDecrease (const CommandCall& call) { return setJogSpeed (call.id, settings().jogSpeedCurrent / jogSpeedStep); }

bool PanelCommands::jog_SpeedShow (const CommandCall&)
{
    auto* p = panels();
    // The editor is given the id of the set command, not the id of this one.
    return p != nullptr && p->ShowJogSpeedEditor (jogSpeedSet);
}

bool PanelCommands::jog_SpeedClick (const CommandCall&) { return true; }

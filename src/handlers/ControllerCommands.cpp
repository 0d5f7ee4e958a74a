/*
 * Carries out the operator offset and controller commands, either by changing the offsets in the
 * modal state or by driving the device link through the machine interface. registerHandlers ties
 * each command id to its method, and the four operator methods only pick a case of setOperator.
 * Reset, revert and a finished firmware update end in reconnect, which connects from the settings.
 * The firmware update spans two threads: it is started here, reports from the updater's thread and
 * is completed by firmwareDone on the message thread.
 */
#include "handlers/ControllerCommands.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandHost.h"
#include "commands/CommandStateSource.h"
#include "commands/CommandsCls.h"
#include "core/AppServices.h"
#include "handlers/HandlerHost.h"
#include "handlers/HandlerWindows.h"
#include "handlers/MachineAccess.h"
#include "interpreter/state/ModalStateCls.h"
#include "controllers/link/LinkProtocol.h"
#include "settings/SettingsStruct.h"

#include <cmath>

namespace
{
constexpr CommandID operatorAxisToZero = 968, operatorAxisTo = 969, operatorOffsetToZero = 970, operatorOffsetTo = 971;
constexpr CommandID reconnectCommand = 973, resetCommand = 974, firmwareUpdate = 975;
constexpr CommandID controllerParameters = 977, checkMemory = 978, revert = 979;
// Valid axis indexes are 0 to 8; setOperator rejects others before it touches the offset array.
constexpr int axisCount = 9;
constexpr int informationIcon = 3, warningIcon = 2;
} // namespace

ControllerCommands::ControllerCommands (const HandlerContext& c, MachineAccess& m) : MachineFamily (c, m) {}

void ControllerCommands::registerHandlers()
{
    set (operatorAxisToZero, &ControllerCommands::machine_OperatorAxisToZero);
    set (operatorAxisTo, &ControllerCommands::machine_OperatorAxisTo);
    set (operatorOffsetToZero, &ControllerCommands::machine_OperatorOffsetToZero);
    set (operatorOffsetTo, &ControllerCommands::machine_OperatorOffsetTo);
    set (reconnectCommand, &ControllerCommands::machine_ControllerReconnect);
    set (resetCommand, &ControllerCommands::machine_ControllerReset);
    set (firmwareUpdate, &ControllerCommands::machine_FirmwareUpdate);
    set (controllerParameters, &ControllerCommands::machine_ControllerParameters);
    set (checkMemory, &ControllerCommands::machine_ControllerCheckMemory);
    set (revert, &ControllerCommands::machine_ControllerRevert);
}

//==============================================================================
// Operator offset

bool ControllerCommands::setOperator (Operator kind, const CommandCall& call)
{
    const auto* args = call.args;
    // These two kinds carry a target value, so they need the argument form with an index and a
    // number; the other two take the axis itself as a plain number.
    const bool withValue = kind == Operator::axisTo || kind == Operator::offsetTo;
    int axis = -1;
    double value = 0.0;
    if (withValue)
    {
        if (args == nullptr || args->type != CommandArgsStruct::typeIndexNumber)
            return false;
        axis = args->index;
        value = args->value;
    }
    else if (const auto number = numberOf (args))
    {
        axis = roundHalfAway (*number);
    }
    // Without a number argument axis is still -1 and ends here, as do an index of 9 and a value
    // that is infinite or not a number, so the offsets stay untouched.
    if (axis < 0 || axis >= axisCount || ! std::isfinite (value))
        return false;

    auto& offset = machine.GetModalState().operatorOffset;
    // The shown position is the motor position plus the offset. With the motor at 12.5, axisToZero
    // stores -12.5 and shows 0, while axisTo with 10 stores -2.5 and shows 10. The two offset
    // kinds do not read the motor position.
    switch (kind)
    {
        case Operator::axisToZero:   offset[axis] = -machine.GetMotorPosition()[axis]; break;
        case Operator::axisTo:       offset[axis] = value - machine.GetMotorPosition()[axis]; break;
        case Operator::offsetToZero: offset[axis] = 0.0; break;
        case Operator::offsetTo:     offset[axis] = value; break;
    }
    return false;
}

bool ControllerCommands::machine_OperatorAxisToZero (const CommandCall& c) { return setOperator (Operator::axisToZero, c); }
bool ControllerCommands::machine_OperatorAxisTo (const CommandCall& c) { return setOperator (Operator::axisTo, c); }
bool ControllerCommands::machine_OperatorOffsetToZero (const CommandCall& c) { return setOperator (Operator::offsetToZero, c); }
bool ControllerCommands::machine_OperatorOffsetTo (const CommandCall& c) { return setOperator (Operator::offsetTo, c); }

//==============================================================================
// Controller

void ControllerCommands::reconnect()
{
    const auto& s = settings();
    // One setting packs two 16-bit numbers: 0x00010002 passes 1 as the first argument and 2 as the
    // second. The mask after the shift also drops any copied sign bits.
    machine.Connect ((s.connectionPrimaryDevice >> 16) & 0xFFFF, s.connectionPrimaryDevice & 0xFFFF,
                     s.connectionPrimarySerial, s.connectionPrimaryIP, s.connectionPrimaryPort);
}

bool ControllerCommands::machine_ControllerReconnect (const CommandCall&)
{
    reconnect();
    return true;
}

bool ControllerCommands::machine_ControllerReset (const CommandCall&)
{
    // The connected controller's link, or one opened over USB for the reset
    // of a controller that is attached but not connected.
    const bool ownLink = context.facts.GetDeviceType() == makerDeviceType && machine.HasDeviceLink();
    const bool usbWhenNone = context.facts.GetDeviceType() == 0;
    if (ownLink || usbWhenNone)
    {
        // The last argument is true when there is no own link, which asks for one over USB. Only
        // an answer of 0 leads to the restart wait; after any other the reconnect follows without
        // it.
        const int answer = machine.SendPacket (LinkProtocol::cmdReset, 0, 0, true, ! ownLink);
        if (answer == 0)
            machine.Pause (restartWaitMs);
        if (ownLink)
            machine.Disconnect();
    }
    // Also reached when neither case applied, for example with another device type; the command is
    // then a plain reconnect.
    reconnect();
    return true;
}

bool ControllerCommands::machine_FirmwareUpdate (const CommandCall&)
{
    // Remembers whether this call took the lock, so that a failed start does not release one that
    // was already held.
    const bool tookLock = context.shell.SetUILock (true);
    machine.SetProgress (0.0);
    // The update may outlast this object, so the callback holds only a weak reference and tests it
    // on the message thread just before use.
    std::weak_ptr<MachineFamily*> weak = aliveFlag();
    const bool started = machine.StartFirmwareUpdate ([weak] (bool success, const juce::String& message) {
        // The updater's thread: the rest happens on the message thread.
        juce::MessageManager::callAsync ([weak, success, message] {
            if (auto f = weak.lock(); f != nullptr && *f != nullptr)
                static_cast<ControllerCommands*> (*f)->firmwareDone (success, message);
        });
    });
    if (! started && tookLock)
        context.shell.SetUILock (false);
    return started;
}

void ControllerCommands::firmwareDone (bool success, const juce::String& message)
{
    // Success and failure take the same path and differ only in the icon; the controller is
    // reconnected either way.
    context.shell.SetUILock (false);
    machine.SetProgress (0.0);
    context.shell.ShowMessage (success ? informationIcon : warningIcon, Corvantix::Translate ("Firmware"), message);
    reconnect();
}

bool ControllerCommands::machine_ControllerParameters (const CommandCall&)
{
    auto* dialogs = context.shell.GetDialogs();
    if (! context.host.IsStarted() || dialogs == nullptr)
        return false;
    // The lock is taken before the dialog opens. Once it is open, its callback releases the lock;
    // if it does not open, the release below does.
    context.shell.SetUILock (true);
    if (dialogs->ShowControllerParameters ([this] { context.shell.SetUILock (false); }))
        return true;
    context.shell.SetUILock (false);
    return false;
}

bool ControllerCommands::machine_ControllerCheckMemory (const CommandCall&)
{
    if (context.facts.GetDeviceType() != makerDeviceType || ! machine.HasDeviceLink())
        return false;
    // The answer is not examined, so the true returned here means only that the packet was issued.
    machine.SendPacket (LinkProtocol::cmdMemoryCheck, 0, 0, true, false);
    return true;
}

juce::String ControllerCommands::RevertQuestion()
{
    return "Are you sure you want to revert controller to V1?\n\nAfter this operation you will need\n"
           "to update firmware with latest\n'Alder Tessal software'!\n\nhttps://www.aldertessal.com/downloads";
}

bool ControllerCommands::machine_ControllerRevert (const CommandCall&)
{
    auto* dialogs = context.shell.GetDialogs();
    if (dialogs == nullptr || ! dialogs->AskOkCancel (Corvantix::Translate ("Firmware"), RevertQuestion()))
        return false;
    // Tested after the question, so it reflects the link as it is once the user has answered; an
    // OK without a suitable link sends nothing.
    if (context.facts.GetDeviceType() != makerDeviceType || ! machine.HasDeviceLink())
        return false;
    machine.SendPacket (LinkProtocol::cmdRevertFirmware, LinkProtocol::revertSerialOffset, LinkProtocol::revertArg2, false, false);
    machine.Pause (restartWaitMs);
    reconnect();
    return true;
}

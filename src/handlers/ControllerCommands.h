#pragma once

#include "handlers/MachineFamily.h"

/** The Operator and Controller submenus: the operator offset of each axis
    (the Operator position tab shows machine position plus offset), and the
    controller's reconnect, reset, firmware update, parameter dialog, memory
    check and revert to the first firmware generation. The four operator
    commands answer false in every case; their effect is the changed offset.
    Message thread; Reset and Revert hold it while the controller restarts. */
class ControllerCommands : public MachineFamily
{
public:
    ControllerCommands (const HandlerContext& context, MachineAccess& machine);

    bool machine_OperatorAxisToZero (const CommandCall& call);
    bool machine_OperatorAxisTo (const CommandCall& call);
    bool machine_OperatorOffsetToZero (const CommandCall& call);
    bool machine_OperatorOffsetTo (const CommandCall& call);
    bool machine_ControllerReconnect (const CommandCall& call);
    bool machine_ControllerReset (const CommandCall& call);
    bool machine_FirmwareUpdate (const CommandCall& call);
    bool machine_ControllerParameters (const CommandCall& call);
    bool machine_ControllerCheckMemory (const CommandCall& call);
    bool machine_ControllerRevert (const CommandCall& call);

    static constexpr int restartWaitMs = 1000;
    static constexpr int makerDeviceType = 258;

    /** The question before a revert. */
    static juce::String RevertQuestion();

protected:
    void registerHandlers() override;

private:
    enum class Operator { axisToZero, axisTo, offsetToZero, offsetTo };
    bool setOperator (Operator kind, const CommandCall& call);
    void firmwareDone (bool success, const juce::String& message);
    void reconnect();
};

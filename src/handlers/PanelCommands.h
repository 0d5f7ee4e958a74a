#pragma once

#include "handlers/MachineFamily.h"

class OperatorPanels;

/** The Panel submenu and the jog speed: the position tabs (Work, Machine,
    Operator, G-Code) and the state tabs of the left column, the second value
    line of the axis panels, an axis panel's value editor or its click, and
    the jog speed (set, stepped by a tenth, shown in the jog panel's editor).
    The jog speed is refused, with a word, while a program runs or the
    emergency stop is set. Message thread. */
class PanelCommands : public MachineFamily
{
public:
    PanelCommands (const HandlerContext& context, MachineAccess& machine);

    bool machine_PanelNext (const CommandCall& call);
    bool machine_PanelPrev (const CommandCall& call);
    bool machine_PanelSelect (const CommandCall& call);
    bool machine_PanelShowDoubleValue (const CommandCall& call);
    bool machine_PanelShowValue (const CommandCall& call);
    bool machine_PanelClick (const CommandCall& call);
    bool machine_StateNext (const CommandCall& call);
    bool machine_StatePrev (const CommandCall& call);
    bool machine_StateFirst (const CommandCall& call);
    bool machine_StateLast (const CommandCall& call);
    bool jog_SpeedSet (const CommandCall& call);
    bool jog_SpeedShow (const CommandCall& call);
    bool jog_SpeedClick (const CommandCall& call);
    bool jog_SpeedIncrease (const CommandCall& call);
    bool jog_SpeedDecrease (const CommandCall& call);

    static constexpr double lowestJogSpeed = 0.01;
    static constexpr double jogSpeedStep = 1.1;

protected:
    void registerHandlers() override;

private:
    OperatorPanels* panels();
    bool stepTab (int by);
    bool stepState (int by, bool absolute);
    bool setJogSpeed (CommandID id, double speed);
};

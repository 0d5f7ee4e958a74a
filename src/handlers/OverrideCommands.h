#pragma once

#include "handlers/MachineFamily.h"

#include <memory>

/** The Override submenu: the traverse, feed and spindle override factors
    (reset, raise and lower within their settings' bounds), the controller's
    feed, spindle and pause override switches, the extra controls of the
    override panels, optional pause and single step. The factors live in the
    settings record, where the planner, the interpreter and the pendant read
    them; a spindle override change is sent to the controller at once.

    Message thread; the two ensure-visible operations may be called from any
    thread (the pendant's) and move their work to the message thread. */
class OverrideCommands : public MachineFamily
{
public:
    OverrideCommands (const HandlerContext& context, MachineAccess& machine);
    ~OverrideCommands() override;

    bool machine_OverrideSpeedEnable (const CommandCall& call);
    bool machine_OverrideTraverseReset (const CommandCall& call);
    bool machine_OverrideTraverseIncrease (const CommandCall& call);
    bool machine_OverrideTraverseDecrease (const CommandCall& call);
    bool machine_OverrideFeedReset (const CommandCall& call);
    bool machine_OverrideFeedIncrease (const CommandCall& call);
    bool machine_OverrideFeedDecrease (const CommandCall& call);
    bool machine_OverrideSpindleEnable (const CommandCall& call);
    bool machine_OverrideSpindleReset (const CommandCall& call);
    bool machine_OverrideSpindleIncrease (const CommandCall& call);
    bool machine_OverrideSpindleDecrease (const CommandCall& call);
    bool machine_OverrideSpeedShow (const CommandCall& call);
    bool machine_OverrideSpindleShow (const CommandCall& call);
    bool machine_OverridePauseEnable (const CommandCall& call);
    bool machine_OverridePauseOptional (const CommandCall& call);
    bool machine_OverrideSingleStep (const CommandCall& call);

    /** The feed (spindle) override panel shows its extra controls while an
        override is in effect. Any thread. */
    bool machine_OverrideSpeedEnsureVisible();
    bool machine_OverrideSpindleEnsureVisible();
    /** Sends the programmed spindle speed to the controller; false when it is not ready. */
    bool SendSpindleSpeed();

protected:
    void registerHandlers() override;

private:
    enum class Factor { traverse, feed, spindle };
    bool reset (Factor factor, const CommandCall& call);
    bool step (Factor factor, const CommandCall& call, double sign);
    bool switchOverride (int which, const CommandCall& call);
    bool showControls (bool spindle, const CommandCall& call);
    bool ensureVisible (bool spindle);
    bool toggleSetting (int& setting, CommandID id);

    std::shared_ptr<OverrideCommands*> self;
};

#pragma once

#include "commands/CommandTableView.h"
#include "controllers/hid/PendantHost.h"

#include <juce_core/juce_core.h>

#include <atomic>

class CommandsCls;
class MyGlobalsCls;
namespace Corvantix::ExpressionUtils
{
class Evaluator;
}

/** The handwheel pendant's road into the system: the machine state and
    engine of the global object, the command table, the overrides of the
    settings record and the plug-ins. Called on the HID thread.

    Waits for a command or a dialog answer are bounded; one that times out
    keeps its slot until the command has finished, and the pendant's next
    command of that kind is refused (logged) until then, so nothing the
    message thread completes later writes into a finished wait. */
class PendantCommandHost final : public PendantHost
{
public:
    static constexpr int commandWaitMs = 120000;
    static constexpr int dialogWaitMs = 5000;

    PendantCommandHost (MyGlobalsCls& globals, CommandsCls& commands);

    /** The evaluator of key-table expressions and plug-in arguments; none
        makes them fail. */
    void SetEvaluator (Corvantix::ExpressionUtils::Evaluator* e) noexcept { evaluator = e; }

    void SetMpgState (uint16_t key, uint8_t axis, uint8_t mode, int8_t delta, int32_t value, int8_t axisNum) override;
    void SetMpgVelocity (double countsPerSecond) override;
    POSITION GetMotorUnitsPosition() override;
    POSITION GetWorkUnitsPosition() override;
    double GetSpeed() override;
    double GetSpindle() override;
    void EmergencyStop() override;
    void RunSafetyCommand (int commandId) override;
    bool IsUIReady() override;
    void RunCommandAndWait (int commandId) override;
    bool IsDialogShown() override;
    void AnswerDialog (bool ok) override;
    void OverrideIncrease (Override which, double delta) override;
    void OverrideReset (Override which) override;
    void OverrideEnsureVisible (bool spindle) override;
    void RunPythonScript (const juce::String& script, bool ownThread) override;
    bool ExecuteExpression (const std::string& utf8, double& value) override;
    bool CallPluginFunction (const juce::String& plugin, const juce::String& function, int32_t argument) override;
    const CommandTableAccess* GetCommandTable() override;
    bool DisplayShowsABC() override;
    bool DisplayShowsUVW() override;

private:
    /** One outstanding request to the message thread or the engine. */
    struct Pending
    {
        juce::WaitableEvent done;
        bool result = false;
        bool busy = false;

        /** False while an earlier request has not finished. */
        bool Begin();
        /** Waits for the request; false (and the slot kept) after the time-out. */
        bool Wait (int timeoutMs);
    };

    double* overrideValue (Override which) const;
    bool displayShowsAxisOf (int first) const;

    MyGlobalsCls& globals;
    CommandsCls& commands;
    Corvantix::ExpressionUtils::Evaluator* evaluator = nullptr;
    CommandTableView tableView;
    Pending command;
    Pending dialog;
};

#pragma once

#include "globals/StateManagerCls.h"

class MyGlobalsCls;

/** The refresh timer's view of the running system, served by the global
    object: the controller's inputs and event counters from the machine
    state, the readiness of the user interface, the engine's operator dialog
    and the counter settings. The command table stands above the global
    object, so running a bound command is left to a subclass that the
    application installs (StateManagerCls::SetHost); until then a bound
    command is logged and not run. The record the controller executes gives
    the machine state its target (the distance to go counts from its end);
    its display in the 3D view belongs to the view. The planner frees the
    ring's records itself, so the refresh frees none. */
class GlobalStateManagerHost : public StateManagerCls::Host
{
public:
    explicit GlobalStateManagerHost (MyGlobalsCls& owner) : globals (owner) {}

    int32_t GetExecutingSlot() override;
    void ShowExecutedRecord (int32_t slot) override;
    void UpdateDerivedPositions() override;
    bool IsControllerInit() override;
    uint32_t GetInputWord() override;
    uint32_t GetExtInWord (int word) override;
    bool IsUIReady() override;
    bool IsDialogShown() override;
    void PressDialogButtons (bool ok, bool cancel) override;
    void ExecuteCommandAndWait (int32_t id) override;
    void RunCommand (int32_t id) override;
    void RescanMidi() override;
    StateManagerCls::EventCounts GetEventCounts() override;
    bool IsCounterLogged (int which) override;
    void LogLine (const juce::String& text) override;

    /** Longest wait for an engine dialog's buttons, ms. */
    static constexpr int dialogWaitMs = 2000;

protected:
    MyGlobalsCls& globals;
};

#pragma once

#include "controllers/firmware/FirmwareUpdateHost.h"

class MyGlobalsCls;

/** The firmware update's view of the running application: the global machine
    state, libusb, the main form's progress bar, the operator's OK/Cancel box
    and the framework's message thread. The command that starts an update
    hands one to FirmwareUpdate::Start; it must live until the completion has
    run. */
class FirmwareUpdateAppHost : public FirmwareUpdateHost
{
public:
    explicit FirmwareUpdateAppHost (MyGlobalsCls& globals) : globals (globals) {}

    MachineStateCls& GetMachineState() override;
    void SetProgress (double fraction) override;
    /** Shows the box on the message thread and waits for the operator; gives
        up (as Cancel) when the update is asked to stop or the message loop
        ends, since the box could then never be answered. */
    bool Confirm (const juce::String& title, const juce::String& message,
                  const std::function<bool()>& shouldStop) override;
    void PostToMessageThread (std::function<void()> call) override;

private:
    MyGlobalsCls& globals;
};

#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class MachineStateCls;
class UsbBackend;

/** What the firmware update needs of the application around it: the machine
    state whose controller it takes over, the USB seam, the progress display,
    the operator's confirmation and the message thread. The application's
    implementation shows its alert box and progress bar and posts through the
    framework's message manager; the tests answer from a script. The host must
    outlive the update. */
class FirmwareUpdateHost
{
public:
    virtual ~FirmwareUpdateHost() = default;

    virtual MachineStateCls& GetMachineState() = 0;
    /** The USB seam the links open through; null uses libusb. */
    virtual UsbBackend* GetUsbBackend() { return nullptr; }
    /** Progress of the update: 0 to 1. Called from the update thread. */
    virtual void SetProgress (double fraction) = 0;
    /** Asks the operator on the message thread, with the buttons OK and Cancel,
        and blocks the update thread until the answer (true for OK).
        shouldStop tells when the update has been asked to stop, so that the
        wait can give up (answering false). */
    virtual bool Confirm (const juce::String& title, const juce::String& message,
                          const std::function<bool()>& shouldStop) = 0;
    /** Runs call on the message thread, later. */
    virtual void PostToMessageThread (std::function<void()> call) = 0;
};

#pragma once

#include <juce_core/juce_core.h>

class DeviceLinkCls;
class MachineStateCls;

/** The lines of "Data/log_device.txt" in the profile export archive: the state
    of the link to the connected controller of the maker's family (how it is
    reached, its identity, time-outs, the link's exchange counters and the
    device's own event counters).

    The link's fields are read while the machine state's controller lock is
    held (a few microseconds), so a reconnection cannot close the link
    half-way through. The lock is only tried, for at most
    lockTimeoutMs, because a controller that waits for its device keeps it for
    as long as the device's buffer is full: past that the report says the
    device is busy instead of waiting on. */
class DeviceReport
{
public:
    static constexpr int lockTimeoutMs = 2000;

    /** Appends the report of the current controller's link. */
    static void AddDeviceReport (juce::StringArray& lines, MachineStateCls& machine,
                                 int timeoutMs = lockTimeoutMs);

    /** Appends the report of a link (null: not connected); the caller keeps
        the link alive meanwhile. */
    static void AddLinkReport (juce::StringArray& lines, const DeviceLinkCls* link);
};

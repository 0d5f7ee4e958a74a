/*
 * Owns the connection to a PoKeys device and turns what the device reports into the machine status
 * record. Open drops the old connection, finds the device by serial number, lets the model set up
 * pins and axes, reboots the pulse engine and then fills in identity and counts. Later requests go
 * through exchange, which runs them under the write lock, closes the controller at the first
 * failure and publishes once the lock is released. Update is the polling entry into the same path.
 */
#include "controllers/ControllerPoLabs.h"

#include "controllers/MachineStatusData.h"
#include "settings/SettingsStruct.h"

namespace
{
constexpr int deviceCommandInit = 7;
constexpr int32_t type57Cnc = 32;
constexpr int32_t type57CncDb25 = 38;
}

ControllerPoLabs::ControllerPoLabs (int32_t serial, const ControllerContext& c, PoKeysLibrary* lib)
    : context (c), library (lib != nullptr ? lib : GetPoKeysLibrary())
{
    deviceType = poKeysDeviceType;
    // Close zeroes the serial number, so the identity is stored after it. It also resets the
    // status record, so the context must already point to one.
    Close();
    serialNumber = serial;
}

ControllerPoLabs::~ControllerPoLabs()
{
    status().Reset();
    disconnect();
    const juce::ScopedLock g (eventLock);
    for (auto& [key, event] : replyEvents)
        event->signal();
    replyEvents.clear();
}

int64_t ControllerPoLabs::now() const
{
    return context.clockMs ? context.clockMs() : juce::Time::currentTimeMillis();
}

int32_t ControllerPoLabs::FirmwareVersionOf (uint8_t major, uint8_t minor) noexcept
{
    // The upper four bits of major count from 1: major 0x42 with minor 5 gives 100000 * 5 + 1000 *
    // 2 + 5 = 502005.
    return 100000 * (1 + (major >> 4)) + 1000 * (major & 0x0F) + minor;
}

void ControllerPoLabs::disconnect()
{
    const juce::ScopedWriteLock g (deviceLock);
    device.reset();     // the library closes the connection and frees the object
}

void ControllerPoLabs::Close()
{
    status().Reset();
    disconnect();
    serialNumber = 0;
    firmwareVersion = 0;
    requiredVersion = kRequiredFirmwareVersion;
    lastPublish = now();
}

bool ControllerPoLabs::IsReady()
{
    const juce::ScopedReadLock g (deviceLock);
    return device != nullptr;
}

bool ControllerPoLabs::connect (int32_t serial)
{
    if (library == nullptr)
        return false;
    // The connection stays in a local until the checks below have passed, so an early return frees
    // it and the member never holds a rejected device. The search also runs without the lock and
    // does not hold up readers.
    auto d = library->ConnectToDeviceWSerial (serial, networkSearchMs);
    if (d == nullptr)
        return false;
    if (d->DeviceCommand (deviceCommandInit, 1) != 0)
        return false;
    const int32_t type = d->deviceData.deviceType;
    if (type != type57Cnc && type != type57CncDb25)
        return false;
    const int32_t connection = d->connectionType;
    if (connection == PoKeysDevice::connectionUsb || connection == PoKeysDevice::connectionFastUsb)
    {
        if (d->DeviceCommand (deviceCommandInit, 1) != 0)
            return false;
    }
    else if (connection != PoKeysDevice::connectionNetwork)
    {
        return false;
    }
    const juce::ScopedWriteLock g (deviceLock);
    device = std::move (d);
    return true;
}

bool ControllerPoLabs::Open()
{
    // Close clears serialNumber, so connect gets this copy.
    const int32_t serial = serialNumber;
    Close();
    if (! connect (serial) || SendSetup() == 0)
    {
        Close();
        return false;
    }
    serialNumber = device->deviceData.serialNumber;
    firmwareVersion = FirmwareVersionOf (device->deviceData.firmwareMajor, device->deviceData.firmwareMinor);
    requiredVersion = 0;

    MachineStatusData& m = status();
    m.deviceType = poKeysDeviceType;
    m.serialNo = (uint32_t) serialNumber;
    m.hwVersion = firmwareVersion;
    m.versionOk = firmwareVersion >= requiredVersion ? 1 : 0;
    m.connectTime = now();
    m.isInit = 1;
    m.buffEmpty = 1;
    publishCounts();
    Update (0);
    return true;
}

int ControllerPoLabs::Update (int minIntervalMs)
{
    // Each publication restarts the interval. With 20, a call 20 ms later still answers 0 and one
    // after 21 ms reads the device.
    if (now() - lastPublish <= (int64_t) minIntervalMs)
        return 0;
    return ReadStatus();
}

juce::WaitableEvent* ControllerPoLabs::GetReplyEvent (uint32_t key)
{
    const juce::ScopedLock g (eventLock);
    const auto it = replyEvents.find (key);
    return it != replyEvents.end() ? it->second.get() : nullptr;
}

juce::WaitableEvent* ControllerPoLabs::CreateReplyEvent (uint32_t key)
{
    const juce::ScopedLock g (eventLock);
    // A new key starts as a null pointer here. An existing event is reused, so pointers handed out
    // for the key stay valid, and its reset keeps a leftover signal from ending the next wait at
    // once.
    auto& event = replyEvents[key];
    if (event == nullptr)
        event = std::make_unique<juce::WaitableEvent> (false);
    else
        event->reset();
    return event.get();
}

int ControllerPoLabs::exchange (const std::function<bool (PoKeysDevice&)>& requests)
{
    {
        const juce::ScopedWriteLock g (deviceLock);
        if (device == nullptr)
            return 0;
        if (! requests (*device))
        {
            // Close takes the write lock again through disconnect, which JUCE's lock allows to the
            // thread already holding it.
            Close();
            return 0;
        }
    }
    PublishStatus();
    return 1;
}

int ControllerPoLabs::PublishStatus()
{
    const juce::ScopedReadLock g (deviceLock);
    MachineStatusData& m = status();
    // exchange let go of the write lock before this read lock was taken, so another thread may
    // have closed the controller in between.
    if (device == nullptr)
    {
        m.Reset();
        lastPublish = now();
        return 0;
    }
    const PoKeysDevice& d = *device;
    const int axes = juce::jmin ((int) d.pulseEngine.axes, PoKeysDevice::axisCount);
    for (int i = 0; i < MachineStatusData::numAxes; ++i)
    {
        if (i < axes)
        {
            const int32_t steps = d.pulseEngine.currentPosition[i];
            // Position is recomputed only when the step count changed: 1600 steps at 400 steps per
            // unit publish 4.0.
            if (steps != m.stepPos[i].load())
            {
                m.stepPos[i] = steps;
                m.motorPos[i] = steps / settings().motorStepsPerUnit[i];
            }
        }
        else
        {
            m.stepPos[i] = 0;
            m.motorPos[i] = 0.0;
        }
        m.motorDelta[i] = 0.0;
    }
    m.speed = 0.0;
    m.accel = 0.0;
    m.spindle = 0.0;
    m.spindleDir = 0;
    m.spindleOn = 0;
    m.mist = 0;
    m.flood = 0;
    m.buffAvail = d.pulseEngine.bufferDepth;
    m.buffEmpty = 1;
    m.buffUtil = 0.0;
    m.srcIdx = 0;
    m.reportIdx = 0;
    m.lastReportIdx = 0;
    publishModel (d);
    lastPublish = now();
    return 1;
}

int ControllerPoLabs::ReadAxisConfiguration()
{
    if (device == nullptr)
        return 0;
    for (int axis = 0; axis < juce::jmin ((int) device->pulseEngine.axes, PoKeysDevice::axisCount); ++axis)
    {
        // The request takes no axis argument, so the axis is selected here before each read.
        device->pulseEngine.axisParameter = (uint8_t) axis;
        if (device->PEv2AxisConfigurationGet() != 0)
            return 0;
    }
    return 1;
}

int ControllerPoLabs::SetupPulseEngine()
{
    if (device == nullptr)
        return 0;
    auto& pe = device->pulseEngine;
    pe.axesEnabled = 8;
    pe.chargePumpEnabled = 0;
    pe.pulseGeneratorType = 128;
    pe.emergencySwitchPolarity = 0;
    pe.axisEnabledStatesMask = 1;
    return device->PEv2PulseEngineSetup() == 0 ? 1 : 0;
}

int ControllerPoLabs::SendSetup()
{
    if (device == nullptr)
        return 0;
    const int result = ReadStatus();
    if (result == 0)
        return 0;
    {
        const juce::ScopedWriteLock g (deviceLock);
        ConfigurePins();
        ReadAxisConfiguration();
        SetupPulseEngine();
        // A failed pin setup may have closed the controller.
        if (device == nullptr || device->PEv2PulseEngineReboot() != 0)
            return 0;
    }
    // The wait runs after the write lock is released, so callers of IsReady are not blocked for
    // the whole settle time.
    if (sleep)
        sleep (rebootSettleMs);
    else
        juce::Thread::sleep (rebootSettleMs);
    return ReadStatus();
}

#pragma once

#include "controllers/ControllerCls.h"
#include "controllers/ControllerContext.h"
#include "controllers/PoKeysDevice.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

/** The common base of the PoKeys57CNC controllers: the device object of
    PoLabs' library, the lock around every exchange with it, the identity and
    the publication of what the device reports into the machine status
    record. The controllers present the device's outputs, PWM channels,
    analog and dedicated inputs and switch outputs; they execute no motion:
    every motion, probing and dwell operation keeps the base answer 0.

    All device access goes through the library (PoKeysDevice). Every failed
    request during an exchange closes the controller, which then answers 0
    to everything that needs the device until it is opened again.

    Locking: requests run under the write side of the device lock, the
    publication reads the device object under the read side; ReadStatus and
    Output release the write side before they publish, and SendSetup reads the
    status before it takes the lock. */
class ControllerPoLabs : public ControllerCls
{
public:
    static constexpr int32_t poKeysDeviceType = 4097;
    static constexpr int networkSearchMs = 500;
    static constexpr int rebootSettleMs = 1000;

    /** library: null uses the one the build found. */
    ControllerPoLabs (int32_t serial, const ControllerContext& context, PoKeysLibrary* library);
    ~ControllerPoLabs() override;

    bool Open() override;
    void Close() override;
    int Update (int minIntervalMs) override;
    bool IsReady() override;
    juce::WaitableEvent* GetReplyEvent (uint32_t key) override;
    juce::WaitableEvent* CreateReplyEvent (uint32_t key) override;
    int SendSetup() override;

    /** The library's device object while open, else null. The packet link of
        the maker's controllers does not exist here (GetDeviceLink is null). */
    PoKeysDevice* GetPoKeysDevice() const noexcept { return device.get(); }

    /** The firmware version number of the device data's two version bytes. */
    static int32_t FirmwareVersionOf (uint8_t major, uint8_t minor) noexcept;

    /** Replaces the settle wait after the pulse engine's reboot (tests). */
    void SetSleeper (std::function<void (int)> sleeper) { sleep = std::move (sleeper); }

    //==============================================================================
    // The steps the models fill in

    /** Reads the device; on failure closes the controller and answers 0. */
    virtual int ReadStatus() = 0;
    /** Publishes what the device object holds into the status record. */
    virtual int PublishStatus();
    virtual int ConfigurePins() = 0;
    /** Reads the configuration of every pulse-engine axis. */
    virtual int ReadAxisConfiguration();
    /** Sets the pulse engine up; both models only read the axis configuration. */
    virtual int SetupPulseEngine();

protected:
    /** Runs the model's requests in order under the write lock; the first
        failure closes the controller and answers 0, else the lock is
        released and the status published (1). */
    int exchange (const std::function<bool (PoKeysDevice&)>& requests);
    /** The model's counts of outputs, PWM channels and inputs after Open. */
    virtual void publishCounts() = 0;
    /** The model's own part of the publication (read lock held). */
    virtual void publishModel (const PoKeysDevice& d) = 0;

    int64_t now() const;
    MachineStatusData& status() const noexcept { return *context.status; }
    const SettingsStruct& settings() const noexcept { return *context.settings; }

    ControllerContext context;
    std::unique_ptr<PoKeysDevice> device;
    juce::ReadWriteLock deviceLock;

private:
    bool connect (int32_t serial);
    void disconnect();

    PoKeysLibrary* library;
    std::atomic<int64_t> lastPublish { 0 };
    std::map<uint32_t, std::unique_ptr<juce::WaitableEvent>> replyEvents;
    juce::CriticalSection eventLock;
    std::function<void (int)> sleep;
};

#pragma once

#include "controllers/IOGroupInfo.h"
#include "engine/ControllerBufferedCommands.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <limits>

class ControllerEStopRequest;
class DeviceLinkCls;
class MotionControlBlock;

/** The firmware version the maker's controllers must report, and the one the
    simulator reports as its own. */
constexpr int32_t kRequiredFirmwareVersion = 20211115;

/** The step count of an axis that a motion record leaves undefined (a NaN
    position): a controller keeps such an axis where its last move left it
    instead of sending a step count made from NaN. */
constexpr int32_t kUndefinedAxisSteps = std::numeric_limits<int32_t>::min();

/** The abstract motion controller: the one object through which every command
    reaches the machine.

    Exactly one instance is current at a time, owned by the machine state's
    controller holder, which creates it through the controller factory, keeps it
    behind the controller lock and forwards every call to it. The interface has
    three groups: life cycle and identity (Open, Close, the periodic Update,
    IsReady, the device link), the presentation of the controller's inputs and
    outputs as I/O groups, and the commands: the set-up, the raw packet and the
    emergency stop here, and one buffered command per kind of motion record
    from ControllerBufferedCommands (their list and argument conventions are
    in engine/ControllerBufferedCommands.inc). Every command that an
    implementation does not support keeps the base behaviour: it does nothing
    and answers 0. Commands answer 1 when done.

    All calls except the three I/O-group operations arrive under the controller
    lock. A command that waits for the device (buffer space, a reply) must call
    ServiceEStopRequest in every poll of its wait and give up when it answers
    true, so that a software emergency stop reaches the device within one poll
    even though the requesting thread cannot get the lock. */
class ControllerCls : public ControllerBufferedCommands
{
public:
    ControllerCls() = default;
    ~ControllerCls() override = default;

    ControllerCls (const ControllerCls&) = delete;
    ControllerCls& operator= (const ControllerCls&) = delete;

    //==============================================================================
    // Identity

    /** 258 the maker's family, 1 the simulator, 4097 PoKeys, 0 the dummy. */
    int32_t GetDeviceType() const noexcept { return deviceType; }
    int32_t GetFirmwareVersion() const noexcept { return firmwareVersion; }
    /** The firmware version this software expects; -1 when none is required. */
    int32_t GetRequiredVersion() const noexcept { return requiredVersion; }
    int32_t GetSerialNumber() const noexcept { return serialNumber; }

    //==============================================================================
    // Life cycle

    /** The packet link of a controller of the maker's family; null otherwise. */
    virtual DeviceLinkCls* GetDeviceLink() { return nullptr; }
    /** Finds, identifies and configures the device; on success the identity
        part of the machine status record is filled. */
    virtual bool Open() = 0;
    /** Closes the link and resets the controller's state and the machine status
        record; may be called any number of times. */
    virtual void Close() = 0;
    /** Polls the device unless less than minIntervalMs passed since the last
        poll; 1 when the status was read and published, 0 when skipped or failed. */
    virtual int Update (int minIntervalMs) = 0;
    /** True while the device is open. */
    virtual bool IsReady() = 0;
    /** Waits at most timeoutMs until a command has left the buffer; true when
        the controller can tell (it returned as soon as one did, or at the time
        limit), false when it cannot and the caller must sleep instead. */
    virtual bool WaitForBufferSpace (int timeoutMs) { return false; }
    /** The longest the motion engine may go without an Update while it has
        nothing to do (ms). A device whose state is read only when asked
        wants its poll; a controller that tells the engine of every change
        of its own (through the control block's WakeEngine) answers
        idleUpdateSelfReported, and the idle engine sleeps until woken. */
    virtual int GetIdleUpdateMs() { return 10; }
    static constexpr int idleUpdateSelfReported = std::numeric_limits<int>::max();

    /** The event registered for a reply key, or null; only the controller
        itself looks events up. */
    virtual juce::WaitableEvent* GetReplyEvent (uint32_t key) { return nullptr; }
    /** The event on which a requester waits for the reply with this key: an
        existing one is reset and returned, else a new auto-reset event is
        registered. */
    virtual juce::WaitableEvent* CreateReplyEvent (uint32_t key) { return nullptr; }

    //==============================================================================
    // I/O groups (message thread, without the controller lock; they read only
    // tables and the machine status record)

    virtual int GetIOGroupCount() { return 0; }
    /** Fills info for the group index; false when there is no such group. */
    virtual bool GetIOGroup (int groupIndex, IOGroupInfo& info) { return false; }
    /** States and full-scale values (32 each) of the group's indicators in the
        order of its named entries; the number filled, 0 for an unknown id. */
    virtual int GetIOGroupState (int groupId, int32_t* states, int32_t* fullScale) { return 0; }

    /** True when the controller's own status reports the index of the command
        being executed. */
    virtual bool ReportsSourceIndex() { return false; }

    //==============================================================================
    // Commands besides the buffered ones

    virtual int SendSetup() { return 0; }
    /** Exchanges one 512-byte packet; the 512-byte reply is copied into reply
        when given and acknowledged. */
    virtual int SendRawPacket (const uint8_t* packet, uint8_t* reply) { return 0; }
    /** Switches the controller's emergency stop on (non-zero) or off. Never
        waits for buffer space. */
    virtual int SetEStop (int32_t on) { return 0; }

    //==============================================================================
    // Software emergency stop

    /** The holder's mailbox; set when the controller is installed (under the
        controller lock), null when the controller stands alone. */
    void SetEStopRequestBox (ControllerEStopRequest* box) noexcept { estopBox.store (box); }

    /** Delivers a pending software emergency stop through this controller's
        own SetEStop. Called by the controller in every poll of a wait inside a
        command (the caller holds the controller lock); answers true when the
        stop was switched on, and the waiting command must then give up. */
    bool ServiceEStopRequest();

    //==============================================================================
    // The motion engine's control block

    /** The block into which the controller posts abort codes and immediate-stop
        requests from its own thread; set by the holder before Open, null when
        the controller stands alone. */
    void SetControlBlock (MotionControlBlock* block) noexcept { controlBlock.store (block); }
    MotionControlBlock* GetControlBlock() const noexcept { return controlBlock.load(); }

protected:
    int32_t deviceType = 0;
    int32_t firmwareVersion = 0;
    int32_t requiredVersion = -1;
    int32_t serialNumber = 0;

private:
    std::atomic<ControllerEStopRequest*> estopBox { nullptr };
    std::atomic<MotionControlBlock*> controlBlock { nullptr };
};

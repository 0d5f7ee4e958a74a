#pragma once

#include "controllers/ControllerCls.h"
#include "controllers/ControllerContext.h"
#include "controllers/CorvantixIOTable.h"
#include "controllers/HandwheelVelocity.h"
#include "controllers/MoveBatch.h"
#include "controllers/link/DeviceLinkCls.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

/** The controllers of the maker's own family, reached through a packet link
    (DeviceLinkCls) over USB or the network.

    This base carries everything the models share: identity, open and close,
    the periodic status poll that fills the machine status record, reply
    events for bus and port answers, the machine configuration sent at open
    (SendSetup) and every buffered command, short moves packed into batches.
    The model classes differ only in how their inputs and outputs are shown
    (their I/O table).

    Every operation but the three I/O-group ones runs under the machine
    state's controller lock, normally on the motion engine thread. A buffered
    command waits, holding the lock and polling the device, while the device
    has no free slot; each poll of that wait first delivers a pending software
    emergency stop (ServiceEStopRequest), and a delivered stop ends the wait.
    The I/O-group operations run on the message thread and read only the
    tables, the settings and the status record; the link pointer they test is
    an atomic. Any failed exchange closes the controller: the link goes, the
    status record is reset and IsReady turns false, which is how a pulled
    cable reaches the rest of the system. */
class ControllerCorvantix : public ControllerCls
{
public:
    /** The kind code of this family. */
    static constexpr int32_t familyDeviceType = 258;
    static constexpr int32_t connectionUsb = 1;
    static constexpr int32_t connectionNetwork = 4097;

    /** serial: the device's serial number (-1 any); ip and port: the network
        address of an Ethernet device (first octet in the lowest byte), both 0
        for USB. */
    ControllerCorvantix (int32_t serial, int32_t ip, int32_t port, const ControllerContext& context);
    ~ControllerCorvantix() override;

    //==============================================================================
    DeviceLinkCls* GetDeviceLink() override { return link.load(); }
    bool Open() override;
    void Close() override;
    int Update (int minIntervalMs) override;
    bool IsReady() override { return link.load() != nullptr; }
    juce::WaitableEvent* GetReplyEvent (uint32_t key) override;
    juce::WaitableEvent* CreateReplyEvent (uint32_t key) override;

    int GetIOGroupCount() override { return GetIOModel().countedGroups; }
    bool GetIOGroup (int groupIndex, IOGroupInfo& info) override;
    int GetIOGroupState (int groupId, int32_t* states, int32_t* values) override;
    bool ReportsSourceIndex() override { return true; }

    int SendSetup() override;
    int SendRawPacket (const uint8_t* packet, uint8_t* reply) override;

    //==============================================================================
    // Buffered commands (ControllerCorvantixCommands.cpp)

    int Synchronize (int32_t index, int32_t line) override;
    int SetEStop (int32_t on) override;
    int Begin (int32_t index, int32_t line, int32_t startParam, const int32_t* startSteps) override;
    int Abort() override;
    int Flush() override;
    int ClearBuffer() override;
    int Move (int32_t index, int32_t line, const int32_t* targetSteps, float velocity, float acceleration,
              const int16_t* backlash, uint8_t flags) override;
    int Backlash (int32_t index, int32_t line, const int16_t* backlash) override;
    int SetPosition (int32_t index, int32_t line, int32_t axisMask, const int32_t* steps) override;
    int Probe (int32_t index, int32_t line, int32_t probeMode) override;
    int Delay (int32_t index, int32_t line, double seconds) override;
    int Spindle (int32_t index, int32_t line, int32_t direction, float speedRpm, uint8_t variant) override;
    int SpindleCmd (int32_t index, int32_t line, int32_t command, float speedRpm, uint8_t variant) override;
    int CoolantMist (int32_t index, int32_t line, int32_t on, uint8_t variant) override;
    int CoolantFlood (int32_t index, int32_t line, int32_t on, uint8_t variant) override;
    int Output (int32_t index, int32_t line, int32_t output, int32_t state, uint8_t variant) override;
    int OutputPWM (int32_t index, int32_t line, int32_t output, double frequencyHz, double dutyPercent,
                   uint8_t variant) override;
    int MotorsEnable (int32_t index, int32_t line, int32_t on, uint8_t variant) override;
    int LimitsHardEnable (int32_t index, int32_t line, int32_t on, uint8_t variant) override;
    int ExtOut (int32_t index, int32_t line, int32_t port, int32_t mode, const uint8_t* data, uint32_t length,
                int32_t replyIndex, int32_t replyLength) override;
    int Serial (int32_t index, int32_t line, int32_t port, const uint8_t* data, uint32_t length,
                int32_t replyIndex, int32_t replyLength) override;
    int I2C (int32_t index, int32_t line, int32_t address, const uint8_t* data, uint32_t length,
             int32_t replyIndex, int32_t replyLength) override;
    int SetOption (int32_t index, int32_t line, int32_t on, double value, uint8_t flag) override;
    int THCTrigger (int32_t arm, int32_t mode) override;
    int ProbeTrigger() override;

    //==============================================================================
    /** 1 USB, 4097 network; 0 while closed. */
    int32_t GetConnectionClass() const noexcept { return connectionClass; }
    /** '1' to '4' by the device's sub-type; 0 while closed. */
    int32_t GetModelCharacter() const noexcept { return modelCharacter; }
    /** Moves waiting in the batch. */
    int GetBatchedMoves() const noexcept { return batch.GetCount(); }
    /** The end of the last move sent, in motor steps. */
    const int32_t* GetLastPosition() const noexcept { return lastPosition; }

protected:
    /** The model's I/O groups. */
    virtual const CorvantixIOTable::Model& GetIOModel() const = 0;

private:
    /** The values of the last torch-height setup record, to send it again
        only after a change. */
    struct ThcSetup
    {
        int32_t axis = -1;
        int32_t pins[3] {};
        double rangeMin = 0.0;
        double rangeMax = 0.0;
        double speed = 0.0;
        double stepsPerUnit = 0.0;
        bool sent = false;

        bool operator== (const ThcSetup& o) const noexcept;
    };

    //==============================================================================
    // Status (ControllerCorvantixStatus.cpp), in the order of its steps
    void processStatus();
    void processEStopBit (uint32_t state);
    void publishStatusA (const uint8_t* s);
    void publishHandwheelVelocity();
    bool processStatusB();
    void processInputStop (uint32_t state, bool probeResult);
    void writeReplyParameters (int32_t id, const uint8_t* data, int length, int elementSize);

    //==============================================================================
    // Set-up (ControllerCorvantixSetup.cpp)
    int sendTimingRecord();
    int sendLimitRecords();
    int sendIORecords();
    int sendThcRecord();
    int sendDriverRecord();
    int sendSpindleOff();
    ThcSetup currentThcSetup() const;

    //==============================================================================
    // Commands
    /** Closes the controller on a failed exchange (0), else processes the status (1). */
    int finish (int linkResult);
    /** Waits, polling, until the device has more than minFree - 1 free slots;
        false when the link closed or an emergency stop ended the wait. */
    bool waitForFreeSlots (int minFree);
    bool waitForBufferSpace() { return waitForFreeSlots (1); }
    /** The common pattern of a buffered command: a link, buffer space, the
        exchange that send makes, then finish. */
    template <typename Send>
    int buffered (Send send);
    int sendMoveAlone (int32_t index, int32_t line, const int32_t* deltas, float velocity, float acceleration,
                       const int32_t* backlash, uint8_t flags, int32_t stepPeriod, int32_t largest);
    void addToBatch (int32_t index, int32_t line, const int32_t* deltas, float velocity, float acceleration,
                     const int32_t* backlash, uint8_t flags, int32_t stepPeriod, int32_t largest);
    int flushBatch();
    double spindleOverrideFactor() const;
    int64_t nowMs() const;
    double nowSeconds() const;

    ControllerContext context;
    const SettingsStruct& settings;
    MachineStatusData& status;

    int64_t lastPollMs = 0;
    std::atomic<DeviceLinkCls*> link { nullptr };
    int32_t requestedSerial = -1;       ///< the serial the controller was made for (-1 any)
    int32_t ipAddress = 0;
    int32_t port = 0;
    int32_t connectionClass = 0;
    int32_t modelCharacter = 0;
    std::map<uint32_t, std::unique_ptr<juce::WaitableEvent>> replyEvents;
    int32_t lastPosition[9] {};
    int32_t lastBacklash[9] {};
    MoveBatch batch;
    ThcSetup thcCache;
    HandwheelVelocity handwheel;
};

#pragma once

#include "controllers/ControllerCls.h"
#include "controllers/ControllerContext.h"
#include "controllers/ControllerEStopRequest.h"
#include "controllers/MachineStatusData.h"
#include "core/Position.h"
#include "core/Vector.h"
#include "engine/MotionMachineCls.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class KinematicsHolder;
class MotionControlBlock;

namespace Interpreter
{
class ModalStateCls;
}

/** The one object through which the rest of the system reads the state of the
    machine and reaches the current controller.

    It has three roles. As the interpreter's machine-state provider it answers
    from the machine status record that the current controller fills, combined
    with the motion engine's control block for the run-state predicates. It keeps
    the derived positions (work position, display-unit positions, the operator
    position and the distance to go) that the state refresh recomputes. And it
    holds the current controller: Init installs a dummy, Connect replaces it
    through the controller factory, and one forwarder per controller command
    takes the controller lock, asks the controller whether it is ready and only
    then calls it, answering 0 otherwise.

    Threads: the getters read the status record without a lock and may be called
    from any thread. The controller lock (re-entrant) serialises every call into
    the controller. The derived positions are written by the state refresh and
    read by anyone under a small lock of their own, so the getters answer copies.
    The software emergency stop (SetEStop) never waits behind the controller
    lock: see SetEStop.

    The engine's control block is linked with SetControlBlock; without one the
    engine counts as idle. One instance exists, a member of the global object;
    tests make their own. */
class MachineStateCls : public MotionMachineCls
{
public:
    /** Creates the controller for a connection kind, model code and identity;
        null when there is none for them. */
    using ControllerFactoryFn = std::function<std::unique_ptr<ControllerCls> (int32_t kind, int32_t model,
                                                                             int32_t serial, int32_t ip, int32_t port)>;
    /** A millisecond counter for the derived positions' timing. */
    using MillisecondClockFn = std::function<uint32_t()>;

    /** Told after every connect attempt, on the connecting thread, while the
        controller lock is held (the main form rebuilds its I/O panels, posting
        itself to the message thread). */
    class ConnectListener
    {
    public:
        virtual ~ConnectListener() = default;
        virtual void ControllerConnected() = 0;
    };

    /** Longest a software emergency stop waits for a busy controller to take it
        over before it answers 0 (the request then stays pending). */
    static constexpr int estopDeliveryTimeoutMs = 1000;

    /** The software version this build reports. */
    static constexpr const char* swVersionYear = "21";
    static constexpr const char* swVersionMonth = "11";
    static constexpr const char* swVersionDay = "15";

    MachineStateCls();
    ~MachineStateCls() override;

    MachineStateCls (const MachineStateCls&) = delete;
    MachineStateCls& operator= (const MachineStateCls&) = delete;

    //==============================================================================
    // Links

    /** The motion engine's control block; null until the engine exists. The
        block must outlive the link. */
    void SetControlBlock (MotionControlBlock* block) noexcept
    {
        controlBlock.store (block);
        if (auto* c = controller.load())
            c->SetControlBlock (block);
    }
    MotionControlBlock* GetControlBlock() const noexcept { return controlBlock.load(); }
    void SetConnectListener (ConnectListener* l) noexcept { connectListener.store (l); }

    //==============================================================================
    // Settings

    /** Takes new settings, the way the engine does at the apply points: a
        copy of record, from which the next Connect makes its controller (a
        controller works from the record in force when it was made, for its
        whole life: a new one comes with every application of the settings),
        and the values read here (the spindle reading shown, the soft limits
        while no engine is linked). Any thread; nothing keeps a reference. */
    void ApplySettings (const SettingsStruct& record);
    /** Copies into record what the controllers found out that the settings
        keep: the firmware version and serial number of the controller that
        opened last ("firmware", "serial"), once one has opened, and the
        simulator's motor position and backlash take-up ("simPosition",
        "simBacklash"), once a simulator has run. The owner of record calls it
        on its own thread (before the settings are written, after a connect):
        no controller thread writes a record the rest of the system reads. */
    void CopyControllerFacts (SettingsStruct& record);
    /** The firmware version and serial number of the controller that opened
        last; false while none has. */
    bool GetLastControllerIdentity (int32_t& firmware, int32_t& serial) const noexcept;
    /** The context the default factory hands the controller it makes now:
        the defaults, with the control block and the settings record of the
        controller to come. A factory of a test calls it inside Connect
        to make its controller the way the default one does. */
    ControllerContext MakeControllerContext();
    /** Replaces the controller factory (tests); set before any Connect. */
    void SetControllerFactory (ControllerFactoryFn factory);
    /** Replaces the clock of UpdatePositions (tests); set before the refresh runs. */
    void SetMillisecondClock (MillisecondClockFn clock);
    /** The machine's kinematics: the controller reports where the motors
        are, and every position this object answers (GetMotorPosition, the
        probe position and the positions derived from them) is the machine
        position those motors put the axes at. Null, or the direct mapping:
        the motors' values as they are. The holder must outlive the link. */
    void SetKinematics (const KinematicsHolder* holder) noexcept { kinematics.store (holder); }
    /** The motors' own positions as the controller reports them (motor units). */
    POSITION GetMotorJointPosition();

    //==============================================================================
    // The provider interface

    bool UpdateModalState (Interpreter::ModalStateCls* state) override;

    bool IsInit() override;
    int GetSerial() override;
    int GetHwVersion() override;
    int GetSwVersion() override;
    bool IsIdle() override;
    bool IsEStop() override;
    bool IsStop() override;
    bool IsPause() override;
    bool IsProgram() override;
    bool IsCommand() override;
    bool IsJog() override;
    bool IsError() override;
    bool IsMotorsEnabled() override;
    bool IsLimitsEnabled() override;

    POSITION GetMotorPosition() override;
    double GetMotorPositionAxis (int axis) override;
    double GetProbePositionAxis (int axis) override;
    bool IsProbeValid() override;
    POSITION GetWorkPosition() override;
    POSITION GetDistance() override;
    VECTOR GetDistanceGroupLengths() override;
    uint32_t GetAxisLock() override;

    double GetSpeed() override;
    double GetAccel() override;
    double GetSpindle() override;
    int GetSpindleDir() override;
    double GetCtrlSpindleIdxRpm() override;
    double GetSpindleEnc() override;
    double GetSpindleUi() override;
    bool GetMist() override;
    bool GetFlood() override;
    double GetThc() override;
    bool IsThcEnabled() override;
    bool IsOverrideSpeedEnabled() override;
    bool IsOverrideSpindleEnabled() override;

    int GetBuffAvail() override;
    bool IsBuffEmpty() override;
    double GetBuffUtil() override;
    int GetSourceIndex() override;

    uint32_t GetOutput() override;
    uint32_t GetInput() override;
    uint32_t GetLimit() override;
    uint32_t GetJog() override;
    uint32_t GetCtrl() override;
    uint32_t GetPwmFreq (int channel) override;
    uint32_t GetPwmDuty (int channel) override;
    uint16_t GetJogPot() override;
    uint16_t GetAux (int channel) override;
    uint32_t GetExtIn (int word) override;
    uint32_t GetExtOut (int word) override;

    int GetCtrlSpindleIdxVal() override;
    double GetCtrlSpindleRpm() override;
    int GetCtrlSpindleDir() override;
    int GetCtrlSpindleVal() override;
    double GetCtrlMpgRpm() override;
    int GetCtrlMpgDir() override;
    int GetCtrlMpgVal() override;
    double GetCtrlMpgVelocity() override;
    double GetCtrlEncRpm() override;
    int GetCtrlEncDir() override;
    int GetCtrlEncVal() override;

    int GetMpgMode() override;
    int GetMpgAxis() override;
    int GetMpgKey() override;
    uint32_t GetMpgValue() override;
    int8_t GetMpgDelta() override;
    int8_t GetMpgAxisNum() override;
    double GetMpgVelocity() override;

    int32_t GetReturnParam() override;
    void SetReturnParam (int32_t value) override;

    void SetOverrideSpeedEnabled (bool enable) override;
    void SetOverrideSpindleEnabled (bool enable) override;
    void SetOverridePauseEnabled (bool enable) override;

    //==============================================================================
    // Further status values

    int64_t GetConnectTime() override;
    bool IsVersionOk() override;
    virtual POSITION GetMotorDelta();
    virtual double GetMotorDeltaAxis (int axis);
    /** Forgets the latched probe position (NaN on every axis, not valid). */
    void ClearProbe() override;
    POSITION GetProbePosition() override;
    /** The same value as GetCtrlSpindleIdxRpm. */
    virtual double GetSpindleIdx();
    virtual int GetReportIdx();
    int GetLastReportIdx() override;
    /** The motion engine clears the last reported line at the end of a run. */
    void SetLastReportIdx (int32_t line) noexcept override { MachineStatus.lastReportIdx = line; }
    /** The motion engine publishes the index of the command it forwards when
        the controller does not report its own. */
    void SetSourceIndex (int32_t index) noexcept override { MachineStatus.srcIdx = index; }
    virtual bool IsOverridePauseEnabled();
    virtual int GetOutputMax() { return 32; }
    virtual int GetOutputCount();
    virtual int GetPwmMax() { return 32; }
    virtual int GetPwmCount();
    virtual uint32_t GetPwmDutyMax();
    virtual int GetInputMax() { return 32; }
    virtual int GetInputCount();
    virtual int GetLimitMax() { return 32; }
    virtual int GetLimitCount();
    virtual int GetJogMax() { return 32; }
    virtual int GetJogCount();
    virtual int GetJogPotMax() { return 20000; }
    virtual int GetCtrlMax() { return 32; }
    virtual int GetCtrlCount();
    virtual int GetAuxMax() { return 8; }
    virtual int GetAuxCount();
    virtual uint16_t GetAuxValueMax();
    virtual int GetExtInMax() { return 2; }
    virtual int GetExtInCount();
    virtual int GetExtOutMax() { return 2; }
    virtual int GetExtOutCount();

    int32_t GetDeviceType();

    //==============================================================================
    // Derived positions (copies; see the class comment)

    POSITION GetMotorUnitsPosition() const;
    POSITION GetWorkUnitsPosition() const;
    POSITION GetOperatorPosition() const;
    POSITION GetOperatorUnitsPosition() const;

    /** The positions of one state refresh, taken together, so that a display
        never shows one row of two different refreshes. */
    struct PositionSnapshot
    {
        POSITION motor;             ///< machine position, mm and degrees
        POSITION motorUnits;        ///< machine position in display units
        POSITION workUnits;         ///< work position in display units
        POSITION operatorUnits;     ///< operator position in display units
        POSITION distance;          ///< distance to go, mm and degrees
    };
    PositionSnapshot GetPositionSnapshot() const;

    /** The end position of the record the controller executes; null leaves it. */
    void SetExecTarget (const POSITION* target);

    /** Recomputes the derived positions from the motor position, with the main
        modal state's conversions, warp correction and operator offset (without
        a modal state the work position is the motor position and the operator
        offset none); the display-unit positions are in inches when inchUnits
        is set (the settings' "units" as the refresh's caller reads them), in
        millimetres otherwise. Called by the state refresh, one thread at a
        time. */
    void UpdatePositions (const Interpreter::ModalStateCls* mainState, bool inchUnits);

    //==============================================================================
    // Handwheel pendant state (written by the pendant, read by anyone)

    void SetMpgState (uint16_t key, uint8_t axis, uint8_t mode, int8_t delta, int32_t value, int8_t axisNum) noexcept;
    void SetMpgVelocity (double velocity) noexcept { mpgVelocity.store (velocity); }

    //==============================================================================
    // The controller holder

    /** Start-up: installs a dummy controller and resets the status record. */
    void Init();
    /** Replaces the controller by the factory's one for these values: the old
        one is closed and deleted, the new one opened; when there is none or it
        does not open, a dummy is installed and the record reset. The new one
        works from the settings applied last (ApplySettings; before any, the
        context's record). On success its firmware version and serial number
        are kept for CopyControllerFacts. The connect listener is told in every
        case. True when a controller opened. */
    bool Connect (int32_t kind, int32_t model, int32_t serial, int32_t ip, int32_t port);
    /** Closes and deletes the controller, installs a dummy, resets the record. */
    void Disconnect();
    /** Shut-down: closes and deletes the controller and leaves none. */
    void ReleaseController();
    /** The current controller's packet link, or null. */
    DeviceLinkCls* GetDeviceLink();
    /** The controller lock, for callers of the unlocked I/O-group forwarders. */
    juce::CriticalSection& GetLock() noexcept { return lock; }

    /** The engine's periodic controller update (10 ms minimum interval), with
        no ready test. */
    int UpdateController() override;
    /** The same without a minimum interval, so that the controller polls now. */
    int UpdateControllerNow() override;
    void WaitForBufferSpace (int timeoutMs) override;
    int GetIdleUpdateMs() override;
    bool ReportsSourceIndex() override;
    /** The event on which the caller waits for a bus reply with this key. */
    juce::WaitableEvent* CreateReplyEvent (uint32_t key);

    /** Without the lock: the caller holds GetLock when the controller must stay. */
    int GetIOGroupCount();
    bool GetIOGroupInfo (int groupIndex, IOGroupInfo& info);
    int GetIOGroupValues (int groupId, int32_t* states, int32_t* fullScale);

    /** Software emergency stop. The engine's control block gets an immediate
        stop request (on) or has it cleared (off) at once. The controller gets
        SetEStop through the holder's mailbox: when the controller lock is free
        the request is delivered here and now; while another thread holds it
        (a command waiting for the device), the holder of the lock delivers it
        within one poll of its wait, and this call waits for that delivery, at
        most estopDeliveryTimeoutMs. Answers the controller's result, 0 when no
        controller is ready or the delivery did not happen in time (the request
        then stays pending and is delivered at the next entry into the
        controller). Never waits for the controller lock itself. */
    int SetEStop (int32_t on);

    // Forwarders: the controller operation of the same name when the controller
    // is ready, else 0.
    int SendSetup();
    int SendRawPacket (const uint8_t* packet, uint8_t* reply);
    /** One forwarder for each of the controller's buffered commands
        (engine/ControllerBufferedCommands.inc), the same way. MotorsEnable and
        LimitsHardEnable answer the interpreter's window too. */
#define CORVANTIX_BUFFERED_COMMAND(name, parameters, arguments) int name parameters override;
#include "engine/ControllerBufferedCommands.inc"
#undef CORVANTIX_BUFFERED_COMMAND

private:
    /** Calls op on the current controller under the lock when it is ready. */
    template <typename Op>
    int forward (Op op);

    /** Under the lock: hands a pending emergency stop to the current controller. */
    void serviceEStopLocked();
    /** Under the lock: closes and deletes the current controller. */
    void deleteControllerLocked();
    /** Under the lock, between two controllers: the settings applied since
        the last Connect become the record the next controller is made with. */
    void adoptSettingsLocked();
    /** Under the lock: makes c the current controller. */
    void installLocked (std::unique_ptr<ControllerCls> c);
    void installDummyLocked();
    int updateController (int minIntervalMs);

    int32_t engineState() const noexcept;
    int32_t controlRequest() const noexcept;
    int32_t contextDepth() const noexcept;

    juce::CriticalSection lock;
    std::atomic<ControllerCls*> controller { nullptr };   ///< owned; swapped only under lock
    ControllerEStopRequest estopRequest;
    ControllerFactoryFn factory;
    /** The settings applied since the last Connect, or null; guarded by lock. */
    std::unique_ptr<SettingsStruct> appliedSettings;
    /** The record the current controller was made with (null until settings
        are applied: the context's record); guarded by lock. The controller
        reads it for its whole life and a simulator writes its position into
        it, under the lock; it is replaced only between two controllers. */
    std::unique_ptr<SettingsStruct> controllerSettings;
    /** A simulator wrote its position into controllerSettings; guarded by lock. */
    bool simPositionKept = false;
    std::atomic<int32_t> spindleUiSource { 0 };     ///< the settings' uiSpindleRPM
    std::atomic<int32_t> softLimitsIgnore { 0 };    ///< the settings' softLimitsIgnore

    /** What CopyControllerFacts hands on, published under the controller lock
        and read under factsLock alone, so that a copy never waits behind a
        controller command. */
    struct ControllerFacts
    {
        bool identityKnown = false;
        int32_t firmware = 0, serial = 0;
        bool simPositionKnown = false;
        double simPosition[9] {}, simBacklash[9] {};
    };
    mutable juce::SpinLock factsLock;
    ControllerFacts facts;                  ///< guarded by factsLock
    /** Under the lock: publishes the simulator's position from controllerSettings. */
    void publishSimPositionLocked();
    std::atomic<MotionControlBlock*> controlBlock { nullptr };
    std::atomic<ConnectListener*> connectListener { nullptr };

    std::atomic<bool> stopLatch { false };
    std::atomic<const KinematicsHolder*> kinematics { nullptr };

    /** Motor values to the machine position through the kinematics; every
        axis undefined when the motors stand where no machine position is. */
    POSITION toMachine (const POSITION& motor) const;
    bool kinematicsActive() const;

    // The derived positions, guarded by positionsLock.
    mutable juce::SpinLock positionsLock;
    POSITION motorPos = POSITION::Undefined();
    POSITION motorUnitsPos = POSITION::Undefined();
    POSITION workPos = POSITION::Undefined();
    POSITION workUnitsPos = POSITION::Undefined();
    POSITION operatorPos;
    POSITION operatorUnitsPos;
    POSITION execTarget;
    POSITION distToGo;

    // Timing of UpdatePositions, touched only by the refresh.
    MillisecondClockFn clock;
    bool warpCached = false;
    uint32_t warpTimeMs = 0;
    double warpValue = 0.0;
    bool stopping = false;
    uint32_t lastClearMs = 0;

    std::atomic<uint16_t> mpgKey { 0 };
    std::atomic<uint8_t> mpgAxis { 0 };
    std::atomic<uint8_t> mpgMode { 0 };
    std::atomic<int8_t> mpgDelta { 0 };
    std::atomic<int32_t> mpgValue { 0 };
    std::atomic<int8_t> mpgAxisNum { -1 };
    std::atomic<double> mpgVelocity { 0.0 };
};

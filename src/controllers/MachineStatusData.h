#pragma once

#include <atomic>
#include <cstdint>

/** The machine status record: what the current controller last reported of
    the machine. The controller writes it when it opens and on every update;
    the machine state and everything behind it read it without a lock.

    Every field is an atomic of its own, so that a reader on any thread sees
    each value whole while the controller writes the record, and readers never
    block the controller's update. There is no snapshot: a reader that takes
    several fields may see them from two different updates. Lengths are
    millimetres on linear axes and degrees on rotary ones; axis arrays are in
    the order X, Y, Z, A, B, C, U, V, W.

    A freshly constructed record holds the values from program start (the I/O
    counts of the smallest model, everything else 0). Reset returns it to the
    disconnected state: it is called whenever a dummy controller is installed
    and by every controller when it closes. */
struct MachineStatusData
{
    static constexpr int numAxes = 9;
    static constexpr int numPwm = 32;
    static constexpr int numAux = 8;
    static constexpr int numExtWords = 2;

    struct PwmChannel
    {
        std::atomic<uint32_t> freq { 0 };   ///< 0: the output is a plain on/off output
        std::atomic<uint32_t> duty { 0 };
    };

    MachineStatusData() = default;
    MachineStatusData (const MachineStatusData&) = delete;
    MachineStatusData& operator= (const MachineStatusData&) = delete;

    /** The disconnected state: connection, positions, I/O states, flags and
        readings cleared, the probe position NaN, srcIdx and reportIdx -1, the
        three override flags on. spindleOn, lastReportIdx and the I/O counts and
        full-scale values keep their values. */
    void Reset() noexcept;

    // Identity and connection
    std::atomic<uint8_t> isInit { 0 };              ///< a controller is connected and initialised
    std::atomic<int64_t> connectTime { 0 };         ///< wall-clock ms when the connection opened; 0 none
    std::atomic<int32_t> deviceType { 0 };          ///< 0 none, 1 the simulator, 258 the maker's family
    std::atomic<uint32_t> serialNo { 0 };
    std::atomic<int32_t> hwVersion { 0 };           ///< firmware version of the controller
    std::atomic<uint8_t> versionOk { 0 };           ///< the firmware version is the required one

    // Positions
    std::atomic<int32_t> stepPos[numAxes] {};       ///< last step counter per axis
    std::atomic<double> motorPos[numAxes] {};       ///< step counter / steps per unit, per axis
    std::atomic<double> motorDelta[numAxes] {};     ///< the signed 16-bit step value after the counters / steps per unit
    std::atomic<double> thc { 0.0 };                ///< torch height control value
    std::atomic<uint8_t> thcEnabled { 0 };
    std::atomic<double> probePos[numAxes] {};       ///< latched by the last probe trigger
    std::atomic<uint8_t> probeValid { 0 };

    // Motion and spindle, in the controller's own units
    std::atomic<double> speed { 0.0 };
    std::atomic<double> accel { 0.0 };
    std::atomic<double> spindle { 0.0 };
    std::atomic<int32_t> spindleDir { 0 };
    std::atomic<uint8_t> spindleOn { 0 };
    std::atomic<uint8_t> mist { 0 };
    std::atomic<uint8_t> flood { 0 };

    // Command buffer and execution
    std::atomic<int32_t> buffAvail { 0 };           ///< free command slots of the controller
    std::atomic<uint8_t> buffEmpty { 0 };
    std::atomic<double> buffUtil { 0.0 };           ///< 0 to 1
    std::atomic<int32_t> srcIdx { 0 };              ///< ring slot of the executing record; -1 none
    std::atomic<int32_t> reportIdx { 0 };           ///< program line of the executing command; -1 none
    std::atomic<int32_t> lastReportIdx { 0 };       ///< last non-negative reportIdx
    std::atomic<uint8_t> ovrdSpeedEnabled { 0 };
    std::atomic<uint8_t> ovrdSpindleEnabled { 0 };
    std::atomic<uint8_t> ovrdPauseEnabled { 0 };

    // Inputs and outputs (bit i = line i+1)
    std::atomic<int32_t> outputCount { 8 };
    std::atomic<uint32_t> outputs { 0 };
    std::atomic<int32_t> pwmCount { 4 };
    std::atomic<uint32_t> pwmDutyMax { 100000 };    ///< full-scale duty value
    PwmChannel pwm[numPwm];
    std::atomic<int32_t> inputCount { 8 };
    std::atomic<uint32_t> inputs { 0 };
    std::atomic<int32_t> limitCount { 8 };
    std::atomic<uint32_t> limits { 0 };
    std::atomic<int32_t> jogCount { 11 };
    std::atomic<uint32_t> jogInputs { 0 };
    std::atomic<uint16_t> jogPot { 0 };
    std::atomic<int32_t> ctrlCount { 14 };
    std::atomic<uint32_t> ctrlInputs { 0 };
    std::atomic<int32_t> auxCount { 4 };
    std::atomic<uint16_t> auxValueMax { 1023 };
    std::atomic<uint16_t> aux[numAux] {};
    std::atomic<int32_t> extInCount { 32 };         ///< bits per extension input word
    std::atomic<uint32_t> extIn[numExtWords] {};
    std::atomic<int32_t> extOutCount { 32 };        ///< bits per extension output word
    std::atomic<uint32_t> extOut[numExtWords] {};

    // Flags
    std::atomic<uint8_t> error { 0 };
    std::atomic<uint8_t> motorsEnabled { 0 };
    std::atomic<uint8_t> limitsEnabled { 0 };
    std::atomic<uint32_t> axisLock { 0 };

    // Counters and encoders
    std::atomic<double> ctrlSpindleIdxRpm { 0.0 };  ///< spindle speed from the index input, rpm
    std::atomic<int32_t> ctrlSpindleIdxVal { 0 };
    std::atomic<double> ctrlSpindleRpm { 0.0 };     ///< spindle speed from the encoder, rpm
    std::atomic<int8_t> ctrlSpindleDir { 0 };
    std::atomic<int32_t> ctrlSpindleVal { 0 };
    std::atomic<double> ctrlMpgRpm { 0.0 };
    std::atomic<int8_t> ctrlMpgDir { 0 };
    std::atomic<int32_t> ctrlMpgVal { 0 };
    std::atomic<double> ctrlMpgVelocity { 0.0 };
    std::atomic<double> ctrlEncRpm { 0.0 };
    std::atomic<int8_t> ctrlEncDir { 0 };
    std::atomic<int32_t> ctrlEncVal { 0 };
    std::atomic<int32_t> returnParam { 0 };         ///< the controller's answer to the last command that returns one
    std::atomic<uint32_t> limitEvents { 0 };
    std::atomic<uint32_t> inputEvents { 0 };
    std::atomic<uint32_t> jogEvents { 0 };
    std::atomic<uint32_t> errorEvents { 0 };        ///< error and emergency-stop events
};

/** The one machine status record of the process. */
extern MachineStatusData MachineStatus;

#pragma once

#include "handlers/MachineFamily.h"

#include <cstdint>

/** The machine's switches from the operator's side: motors enable, soft and
    hard limits, the probe trigger, torch height control, mist and flood
    coolant, the spindle and its direction, the digital outputs and a PWM
    output; and the output, THC, I2C and SPI operations the C API and the
    expression library call. Each change is a record queued to the motion
    engine between moves (or, for coolant and spindle when the settings ask
    for it, an M-code line); once the engine has taken it the new state is
    mirrored into the program's modal state and the command's mark.

    The command handlers run on the message thread; SetOutput, SendTHC,
    SendI2C, SendSPI and SendSPIPin may be called from the C API's threads. */
class MachineIOCommands : public MachineFamily
{
public:
    MachineIOCommands (const HandlerContext& context, MachineAccess& machine);

    bool machine_MotorsEnable (const CommandCall& call);
    bool machine_SoftLimitsEnable (const CommandCall& call);
    bool machine_HardLimitsEnable (const CommandCall& call);
    bool machine_ProbeTrigger (const CommandCall& call);
    bool machine_THCInc (const CommandCall& call);
    bool machine_THCDec (const CommandCall& call);
    bool machine_THCStop (const CommandCall& call);
    bool machine_Mist (const CommandCall& call);
    bool machine_Flood (const CommandCall& call);
    bool machine_Spindle (const CommandCall& call);
    bool machine_SpindleCW (const CommandCall& call);
    bool machine_SpindleCCW (const CommandCall& call);
    bool machine_Output (const CommandCall& call);
    bool machine_OutputToggle (const CommandCall& call);
    bool machine_OutputOn (const CommandCall& call);
    bool machine_OutputOff (const CommandCall& call);
    bool machine_OutputItem (const CommandCall& call);
    bool machine_OutputPWM (const CommandCall& call);

    /** Output index (0-based) on or off; true when queued. */
    bool SetOutput (int index, bool on);
    /** A torch height control step (+1 up, -1 down, 0 stop); false in every case. */
    bool SendTHC (bool on, int step);
    /** Up to 480 bytes to an I2C address; with replyLength above 0 the reply
        is waited for (at most 600 ms) and copied to reply. Any thread but the
        message thread when a reply is wanted. */
    bool SendI2C (int address, const uint8_t* data, int length, uint8_t* reply, int replyLength);
    /** A value to an SPI port (1 or 2) as count bytes, most significant first. */
    bool SendSPI (int port, uint32_t value, int count);
    bool SendSPIPin (int port, int pin, uint32_t value, int count);

    static constexpr int maxBusBytes = 480;
    static constexpr int i2cReplyWaitMs = 600;

protected:
    void registerHandlers() override;

private:
    bool coolant (bool flood, CommandID id);
    enum class Direction { stop, cw, ccw };
    bool applySpindle (Direction direction, bool reversal);
    void setSpindleMarks (Direction direction);
    void setOutputBit (int index, bool on);
    bool outputByNumber (const CommandCall& call, int mode);
    bool spindleGuards();
};

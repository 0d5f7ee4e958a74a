/*
 * Maps the outputs, PWM channels and inputs of one PoKeys model onto the status record and the I/O
 * groups. Commands change fields of the device object inside exchange and send them with one
 * library request; publishModel then translates the same object into output bits and scaled
 * duties. GetIOGroupState reads only the status record for the output group, so it shows what was
 * last published. The groups that are not specific to the model are handed to the simulator's
 * helpers.
 */
#include "controllers/ControllerPoLabs57CNC.h"

#include "controllers/ControllerSim.h"
#include "controllers/MachineStatusData.h"
#include "settings/SettingsStruct.h"

#include <cmath>

namespace
{
constexpr int firstGroupId = 100;
constexpr int pinRelay = 45;
constexpr int firstAnalogPin = 41;
constexpr int analogInputs = 4;
constexpr uint32_t dutyFullScale = 100000;

// Pin functions of the kit.
constexpr uint8_t functionPwmPin = 9;
constexpr uint8_t functionInvertedOutput = 132;
constexpr uint8_t functionDigitalInput = 2;
constexpr uint8_t functionAnalogInput = 8;

bool isSet (int32_t state) noexcept
{
    return state != 0;
}

// Pins are numbered from 1 but stored from 0, so pin 45 is element 44.
int pin (int number) noexcept
{
    return number - 1;
}

uint32_t frequencyOf (uint32_t period) noexcept
{
    // A period of 1250 gives 1000000000 / 50000 = 20000. The product is formed in 64 bits because
    // period * 40 can exceed 32 bits, and a period of 0 would divide by zero.
    return period == 0 ? 0u : (uint32_t) (1000000000ull / ((uint64_t) period * 40ull));
}

uint32_t dutyOf (uint32_t duty, uint32_t period) noexcept
{
    // Scales to dutyFullScale whatever the period is: 625 of 1250 becomes 50000.
    return period == 0 ? 0u : (uint32_t) std::llround ((double) duty * dutyFullScale / period);
}
} // namespace

ControllerPoLabs57CNC::ControllerPoLabs57CNC (int32_t serial, const ControllerContext& c, PoKeysLibrary* library)
    : ControllerPoLabs (serial, c, library)
{
}

int ControllerPoLabs57CNC::PwmChannelOf (int32_t output) noexcept
{
    return output == 10 ? 5 : output == 11 ? 2 : -1;
}

void ControllerPoLabs57CNC::publishCounts()
{
    MachineStatusData& m = status();
    m.outputCount = 11;
    m.pwmCount = 2;
    m.pwmDutyMax = dutyFullScale;
    m.inputCount = m.limitCount = m.jogCount = m.ctrlCount = m.extInCount = m.extOutCount = 0;
    m.auxCount = analogInputs;
    m.auxValueMax = 4095;
}

int ControllerPoLabs57CNC::ReadStatus()
{
    return exchange ([] (PoKeysDevice& d)
    {
        // The chain stops at the first request that does not answer 0, and exchange then closes
        // the controller. publishModel relies on the fields these reads fill.
        return d.PEv2StatusGet() == 0 && d.PEv2Status2Get() == 0 && d.PEv2AdditionalParametersGet() == 0
               && d.PEv2ExternalOutputsGet() == 0 && d.DigitalIOGet() == 0 && d.PWMConfigurationGet() == 0
               && d.AnalogIOGet() == 0;
    });
}

void ControllerPoLabs57CNC::publishModel (const PoKeysDevice& d)
{
    MachineStatusData& m = status();
    const uint32_t duty5 = d.pwm.duty[5], duty2 = d.pwm.duty[2];
    m.pwm[0].freq = frequencyOf (d.pwm.period);
    m.pwm[0].duty = dutyOf (duty5, d.pwm.period);
    m.pwm[1].freq = frequencyOf (d.pwm.period);
    m.pwm[1].duty = dutyOf (duty2, d.pwm.period);
    // Bit n stands for output n + 1. The byte supplies bits 0 to 7, the relay pin bit 8 when it
    // reads 0, and the two PWM channels bits 9 and 10 when their duty is not 0. A byte of 0x05
    // with the relay on and no duty gives 0x105.
    uint32_t bits = d.pulseEngine.externalOutputs[1];
    if (d.pins[pin (pinRelay)].digitalValueGet == 0)
        bits |= 1u << 8;
    if (duty5 != 0)
        bits |= 1u << 9;
    if (duty2 != 0)
        bits |= 1u << 10;
    m.outputs = bits;
    m.limits = d.pulseEngine.limitPlus;
    // The complement also sets the bits above the eighth, so the mask cuts them off: 0x01 is
    // published as 0xFE.
    m.extIn[0] = (uint32_t) (~d.pulseEngine.limitMinus & 0xFFu);
    m.extIn[1] = (uint32_t) (~d.pulseEngine.home & 0xFFu);
    for (int i = 0; i < analogInputs; ++i)
        m.aux[i] = (uint16_t) d.pins[pin (firstAnalogPin + i)].analogValue;
    m.inputs = 0;
    m.jogInputs = 0;
    m.jogPot = 0;
    m.ctrlInputs = 0;
    m.extOut[0] = 0;
    m.extOut[1] = 0;
}

int ControllerPoLabs57CNC::ConfigurePins()
{
    if (device == nullptr)
        return 0;
    PoKeysDevice& d = *device;
    // The current configuration is read first so that pins not named below keep their function
    // when the table is sent back.
    if (d.PinConfigurationGet() != 0 || d.PWMConfigurationGet() != 0)
        return 0;
    d.pins[pin (17)].function = functionPwmPin;
    d.pins[pin (20)].function = functionPwmPin;
    d.pins[pin (pinRelay)].function = functionInvertedOutput;
    d.pins[pin (14)].function = functionDigitalInput;
    for (int i = 0; i < analogInputs; ++i)
        d.pins[pin (firstAnalogPin + i)].function = functionAnalogInput;
    d.PinConfigurationSet();
    d.pwm.period = pwmPeriod;
    for (auto& duty : d.pwm.duty)
        duty = 0;
    if (d.PWMConfigurationSet() != 0)
    {
        // Close frees the object d refers to, so d must not be used after it. SendSetup tests
        // device for null for this reason.
        Close();
        return 0;
    }
    return 1;
}

bool ControllerPoLabs57CNC::GetIOGroup (int groupIndex, IOGroupInfo& info)
{
    switch (groupIndex)
    {
        case 0:
            ControllerSim::BuildIOGroup (firstGroupId, "PoKeys57CNC", 0,
                                         { "ER", "_", "AL", "MT", "|", "LM", "SL", "TH", "_", "ES" }, info);
            return true;
        case 1:
            ControllerSim::BuildIOGroup (firstGroupId + 1, "Output", 0,
                                         { "S2", "R2", "R1", "O1", "|", "O2", "O3", "O4", "S1", "_", "45", "_",
                                           "17*", "20*" },
                                         info);
            return true;
        case 2:
            ControllerSim::BuildIOGroup (firstGroupId + 2, "PWM", 0, {}, info);
            return true;
        case 7:
            ControllerSim::BuildIOGroup (firstGroupId + 7, "Aux", 0, { "41*", "42*", "43*", "44*" }, info);
            return true;
        default:
            // Index 7 has its own case above, so the simulator describes 3 to 6 and 8 to 11.
            return groupIndex >= 3 && groupIndex <= 11 && ControllerSim::DescribeIOGroup (groupIndex, info);
    }
}

int ControllerPoLabs57CNC::GetIOGroupState (int groupId, int32_t* states, int32_t* fullScale)
{
    if (states == nullptr || fullScale == nullptr)
        return 0;
    const MachineStatusData& m = status();
    if (groupId == firstGroupId + 1)
    {
        // All 32 entries are cleared, so both arrays need room for 32 although 11 are reported. A
        // full scale left at 0 sets the on/off outputs apart from the two PWM entries.
        for (int i = 0; i < 32; ++i)
            states[i] = fullScale[i] = 0;
        const uint32_t bits = m.outputs.load();
        for (int i = 0; i < 9; ++i)
            states[i] = (int32_t) ((bits >> i) & 1u);
        for (int i = 0; i < 2; ++i)
        {
            states[9 + i] = (int32_t) m.pwm[i].duty.load();
            fullScale[9 + i] = (int32_t) m.pwmDutyMax.load();
        }
        return 11;
    }
    if (groupId == firstGroupId || (groupId >= firstGroupId + 3 && groupId <= firstGroupId + 11))
        return ControllerSim::FillIOGroupState (groupId, states, fullScale, settings(), GetControlBlock(), m);
    return 0;
}

int ControllerPoLabs57CNC::Spindle (int32_t, int32_t, int32_t, float, uint8_t)
{
    // Nothing is sent to the device; the answer only tells whether it is open.
    return IsReady() ? 1 : 0;
}

int ControllerPoLabs57CNC::SpindleCmd (int32_t, int32_t, int32_t, float, uint8_t)
{
    return IsReady() ? 1 : 0;
}

int ControllerPoLabs57CNC::coolant (int32_t index, int32_t line, int32_t coolantPin, int32_t on)
{
    if (! IsReady())
        return 0;
    // The range matters because Output gives other numbers another meaning: 0 would overwrite the
    // whole output byte and 9 would switch the relay. A coolant pin outside it is accepted without
    // effect.
    if (coolantPin >= 1 && coolantPin <= 8)
        return Output (index, line, coolantPin, on, 0);
    return 1;
}

int ControllerPoLabs57CNC::CoolantMist (int32_t index, int32_t line, int32_t on, uint8_t)
{
    return coolant (index, line, settings().mistPin, on);
}

int ControllerPoLabs57CNC::CoolantFlood (int32_t index, int32_t line, int32_t on, uint8_t)
{
    return coolant (index, line, settings().floodPin, on);
}

int ControllerPoLabs57CNC::Output (int32_t, int32_t, int32_t output, int32_t state, uint8_t)
{
    return exchange ([output, state] (PoKeysDevice& d)
    {
        const int channel = PwmChannelOf (output);
        if (channel >= 0)
        {
            // On is a duty as long as the period, that is 100 percent.
            d.pwm.duty[channel] = isSet (state) ? d.pwm.period : 0;
            return d.PWMUpdate() == 0;
        }
        if (output == 9)
            return d.DigitalIOSetSingle (pin (pinRelay), isSet (state) ? 1 : 0) == 0;
        if (output > 11)
            return true;
        uint8_t& outputs = d.pulseEngine.externalOutputs[1];
        // With output 0 or below, state is the new byte for all eight outputs: 5 turns on 1 and 3
        // and turns off the rest. Otherwise one bit changes and the others keep the value held in
        // the device object; output 3 uses mask 0x04.
        if (output <= 0)
            outputs = (uint8_t) state;
        else if (isSet (state))
            outputs = (uint8_t) (outputs | (1u << (output - 1)));
        else
            outputs = (uint8_t) (outputs & ~(1u << (output - 1)));
        return d.PEv2ExternalOutputsSet() == 0;
    });
}

int ControllerPoLabs57CNC::OutputPWM (int32_t, int32_t, int32_t output, double, double dutyPercent, uint8_t)
{
    return exchange ([output, dutyPercent] (PoKeysDevice& d)
    {
        const int channel = PwmChannelOf (output);
        if (channel < 0)
            return true;
        // The frequency argument is not used, as the channels share one period. At 1250, 40
        // percent stores 500, which is published as 40000.
        d.pwm.duty[channel] = (uint32_t) std::llround (d.pwm.period * dutyPercent / 100.0);
        return d.PWMUpdate() == 0;
    });
}

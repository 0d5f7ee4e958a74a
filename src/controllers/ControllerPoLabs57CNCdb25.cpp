/*
 * Serves the model with four plain digital outputs and no PWM, using the base class for
 * connection, locking and publication. Output translates an output number into a pin and writes it
 * inside exchange, after which publishModel rebuilds the output bits from the pin values in the
 * device object. Only two I/O groups exist: the simulator's helper fills the state of the first,
 * and the second comes straight from the published bits.
 */
#include "controllers/ControllerPoLabs57CNCdb25.h"

#include "controllers/ControllerSim.h"
#include "controllers/MachineStatusData.h"

namespace
{
constexpr int firstGroupId = 100;
constexpr int outputs = 4;

// Pin functions of the kit.
constexpr uint8_t functionInactive = 0;
constexpr uint8_t functionDigitalInput = 2;
constexpr uint8_t functionDigitalOutput = 4;
} // namespace

ControllerPoLabs57CNCdb25::ControllerPoLabs57CNCdb25 (int32_t serial, const ControllerContext& c,
                                                      PoKeysLibrary* library)
    : ControllerPoLabs (serial, c, library)
{
}

void ControllerPoLabs57CNCdb25::publishCounts()
{
    MachineStatusData& m = status();
    m.outputCount = outputs;
    m.pwmCount = 0;
    m.pwmDutyMax = 100000;
    m.inputCount = m.limitCount = m.jogCount = m.ctrlCount = m.extInCount = m.extOutCount = 0;
    m.auxCount = 0;
    m.auxValueMax = 4095;
}

int ControllerPoLabs57CNCdb25::ReadStatus()
{
    return exchange ([] (PoKeysDevice& d) { return d.PEv2StatusGet() == 0 && d.DigitalIOGet() == 0; });
}

void ControllerPoLabs57CNCdb25::publishModel (const PoKeysDevice& d)
{
    MachineStatusData& m = status();
    uint32_t bits = 0;
    // Bit i belongs to output i + 1. outputPins counts from 1 and the pin array from 0, so output
    // 2 on pin 14 is element 13.
    for (int i = 0; i < outputs; ++i)
        if (d.pins[outputPins[i] - 1].digitalValueGet == 0)
            bits |= 1u << i;
    m.outputs = bits;
    m.inputs = 0;
    m.limits = 0;
}

int ControllerPoLabs57CNCdb25::ConfigurePins()
{
    if (device == nullptr)
        return 0;
    PoKeysDevice& d = *device;
    // Reading first lets the pins not listed below keep their function when the whole table is
    // sent back.
    if (d.PinConfigurationGet() != 0)
        return 0;
    for (int p = 2; p <= 9; ++p)
        d.pins[p - 1].function = functionInactive;
    for (int p : outputPins)
        d.pins[p - 1].function = functionDigitalOutput;
    for (int p : { 10, 11, 12, 13, 15 })
        d.pins[p - 1].function = functionDigitalInput;
    d.PinConfigurationSet();
    // Each pin's stored value is cleared before DigitalIOSet, so no value left in the device
    // object is sent along.
    for (auto& p : d.pins)
    {
        p.digitalValueSet = 0;
        p.preventUpdate = 0;
    }
    return d.DigitalIOSet() == 0 ? 1 : 0;
}

bool ControllerPoLabs57CNCdb25::GetIOGroup (int groupIndex, IOGroupInfo& info)
{
    if (groupIndex == 0)
    {
        ControllerSim::BuildIOGroup (firstGroupId, "PoKeys57CNCdb25", 0,
                                     { "ER", "_", "AL", "MT", "|", "LM", "SL", "TH", "_", "ES" }, info);
        return true;
    }
    if (groupIndex == 1)
    {
        ControllerSim::BuildIOGroup (firstGroupId + 1, "Output", 0, { "1", "2", "3", "4" }, info);
        return true;
    }
    return false;
}

int ControllerPoLabs57CNCdb25::GetIOGroupState (int groupId, int32_t* states, int32_t* fullScale)
{
    if (states == nullptr || fullScale == nullptr)
        return 0;
    const MachineStatusData& m = status();
    if (groupId == firstGroupId)
        return ControllerSim::FillIOGroupState (groupId, states, fullScale, settings(), GetControlBlock(), m);
    if (groupId != firstGroupId + 1)
        return 0;
    for (int i = 0; i < 32; ++i)
        states[i] = fullScale[i] = 0;
    // The count comes from the status record, so it is held to the 32 entries the arrays must
    // have. With four outputs and bits 0101 the states are 1, 0, 1, 0 and the answer is 4.
    const int count = juce::jlimit (0, 32, (int) m.outputCount.load());
    const uint32_t bits = m.outputs.load();
    for (int i = 0; i < count; ++i)
        states[i] = (int32_t) ((bits >> i) & 1u);
    return count;
}

int ControllerPoLabs57CNCdb25::Output (int32_t, int32_t, int32_t output, int32_t state, uint8_t)
{
    // Outputs above the four the device has change nothing.
    return exchange ([output, state] (PoKeysDevice& d)
    {
        const int value = state != 0 ? 1 : 0;
        // The range check also guards the table index: output 3 takes entry 2, pin 16, and is sent
        // as 15.
        if (output >= 1 && output <= outputs)
            return d.DigitalIOSetSingle (outputPins[output - 1] - 1, value) == 0;
        // Here state is one value for all four pins, not a bit mask: 5 writes 1 to each. The first
        // failed write ends the loop, and exchange closes the controller, so earlier pins may
        // already have changed.
        if (output <= 0)
            for (int p : outputPins)
                if (d.DigitalIOSetSingle (p - 1, value) != 0)
                    return false;
        return true;
    });
}

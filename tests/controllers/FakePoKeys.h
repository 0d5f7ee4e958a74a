/*
 * Stands in for a PoKeys device by moving values between the device object's fields and a shared
 * state that plays the hardware. A getter copies from the state into the fields the controller
 * reads, and a setter copies the other way. Each request is first logged by name and can be made
 * to fail by that name. The library hands out devices that share one state, so a test can prepare
 * it before connecting and still read it after the controller has dropped the device.
 */
#pragma once

#include "controllers/PoKeysDevice.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace CorvantixTest
{

/** What the fake PoKeys device holds on its side of the wire, and the log of
    the requests it received (shared with the test, which keeps it after the
    controller has dropped the device). */
struct FakePoKeysState
{
    int32_t deviceType = 32;
    int32_t connectionType = PoKeysDevice::connectionUsb;
    // Type, connection, firmware and serial are copied when a device is constructed, so a change
    // made later shows at the next connect. The values below are read at each request.
    uint8_t firmwareMajor = 0x43, firmwareMinor = 21;
    int32_t serial = 31337;
    uint8_t axes = 3;
    uint8_t bufferDepth = 64;
    // The 7s lie beyond the three axes reported, so using a position that belongs to no axis is
    // easy to spot.
    int32_t positions[8] { 100, -200, 300, 7, 7, 7, 7, 7 };
    uint8_t limitMinus = 0x0F, limitPlus = 0x05, home = 0xF0;
    uint8_t externalOutputs[2] {};
    uint8_t inputs[PoKeysDevice::pinCount] {};  ///< digital values the device reads
    uint32_t analog[PoKeysDevice::pinCount] {};
    uint8_t outputs[PoKeysDevice::pinCount] {};  ///< single pins switched
    uint8_t functions[PoKeysDevice::pinCount] {};
    uint32_t pwmPeriod = 0;
    uint32_t pwmDuty[6] {};

    // Names must match the logged ones exactly, with any number they end in: "SetSingle5" fails
    // pin 5 alone.
    std::set<std::string> failing;      ///< requests that fail
    std::vector<std::string> calls;
    int disconnects = 0;

    // Counts exact matches, failed requests included.
    int Count (const std::string& name) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c == name ? 1 : 0;
        return n;
    }
};

class FakePoKeysDevice : public PoKeysDevice
{
public:
    explicit FakePoKeysDevice (std::shared_ptr<FakePoKeysState> s) : state (std::move (s))
    {
        deviceData.deviceType = state->deviceType;
        deviceData.firmwareMajor = state->firmwareMajor;
        deviceData.firmwareMinor = state->firmwareMinor;
        deviceData.serialNumber = state->serial;
        connectionType = state->connectionType;
    }

    // Destroying the device is what counts as a disconnect; the shared state lives on to hold the
    // count.
    ~FakePoKeysDevice() override { ++state->disconnects; }

    int DeviceCommand (int command, int parameter) override
    {
        // Command 2 with parameter 5 is logged as "Command2/5". Nothing else changes in the state.
        return call ("Command" + std::to_string (command) + "/" + std::to_string (parameter));
    }

    int PEv2StatusGet() override
    {
        // A failed request returns before any field is touched, so the controller keeps the values
        // of its last good read. The other getters follow the same rule.
        if (call ("StatusGet") != 0)
            return 1;
        pulseEngine.axes = state->axes;
        pulseEngine.bufferDepth = state->bufferDepth;
        for (int i = 0; i < axisCount; ++i)
            pulseEngine.currentPosition[i] = state->positions[i];
        return 0;
    }

    int PEv2Status2Get() override
    {
        if (call ("Status2Get") != 0)
            return 1;
        pulseEngine.limitMinus = state->limitMinus;
        pulseEngine.limitPlus = state->limitPlus;
        pulseEngine.home = state->home;
        return 0;
    }

    int PEv2AdditionalParametersGet() override { return call ("AdditionalParametersGet"); }

    int PEv2ExternalOutputsGet() override
    {
        if (call ("ExternalOutputsGet") != 0)
            return 1;
        pulseEngine.externalOutputs[0] = state->externalOutputs[0];
        pulseEngine.externalOutputs[1] = state->externalOutputs[1];
        return 0;
    }

    // On failure the state keeps its old outputs while the device object already holds the new
    // ones.
    int PEv2ExternalOutputsSet() override
    {
        if (call ("ExternalOutputsSet") != 0)
            return 1;
        state->externalOutputs[0] = pulseEngine.externalOutputs[0];
        state->externalOutputs[1] = pulseEngine.externalOutputs[1];
        return 0;
    }

    int DigitalIOGet() override
    {
        if (call ("DigitalIOGet") != 0)
            return 1;
        for (int i = 0; i < pinCount; ++i)
            pins[i].digitalValueGet = state->inputs[i];
        return 0;
    }

    int DigitalIOSet() override
    {
        if (call ("DigitalIOSet") != 0)
            return 1;
        // Writes all pins at once from the set values. They go to outputs and not to inputs, so a
        // later DigitalIOGet does not read them back.
        for (int i = 0; i < pinCount; ++i)
            state->outputs[i] = pins[i].digitalValueSet;
        return 0;
    }

    int DigitalIOSetSingle (int pin, int value) override
    {
        if (call ("SetSingle" + std::to_string (pin)) != 0)
            return 1;
        // pin indexes the array directly, so it counts from 0 and must stay below pinCount. The
        // pin's own set value is not changed, so a later DigitalIOSet writes that one over this.
        state->outputs[pin] = (uint8_t) value;
        return 0;
    }

    int AnalogIOGet() override
    {
        if (call ("AnalogIOGet") != 0)
            return 1;
        for (int i = 0; i < pinCount; ++i)
            pins[i].analogValue = state->analog[i];
        return 0;
    }

    int PinConfigurationGet() override
    {
        if (call ("PinConfigurationGet") != 0)
            return 1;
        for (int i = 0; i < pinCount; ++i)
            pins[i].function = state->functions[i];
        return 0;
    }

    int PinConfigurationSet() override
    {
        if (call ("PinConfigurationSet") != 0)
            return 1;
        for (int i = 0; i < pinCount; ++i)
            state->functions[i] = pins[i].function;
        return 0;
    }

    int PWMConfigurationGet() override
    {
        if (call ("PWMConfigurationGet") != 0)
            return 1;
        pwm.period = state->pwmPeriod;
        for (int i = 0; i < pwmChannels; ++i)
            pwm.duty[i] = state->pwmDuty[i];
        return 0;
    }

    int PWMConfigurationSet() override
    {
        if (call ("PWMConfigurationSet") != 0)
            return 1;
        state->pwmPeriod = pwm.period;
        // The duty cycles go along with the period, without a "PWMUpdate" entry in the log that
        // the controller did not cause.
        return PWMUpdateSilently();
    }

    int PWMUpdate() override
    {
        if (call ("PWMUpdate") != 0)
            return 1;
        // Carries the duty cycles alone; a changed period needs PWMConfigurationSet.
        return PWMUpdateSilently();
    }

    int PEv2AxisConfigurationGet() override
    {
        // The axis comes from a field the caller sets first and becomes part of the name: axis 2
        // gives "AxisConfigurationGet2".
        return call ("AxisConfigurationGet" + std::to_string (pulseEngine.axisParameter));
    }

    int PEv2PulseEngineSetup() override { return call ("PulseEngineSetup"); }
    int PEv2PulseEngineReboot() override { return call ("PulseEngineReboot"); }

private:
    // Logs before it looks for a failure, so attempts that fail are in the log too. Returns 0 for
    // success and 1 for failure, as the requests do.
    int call (const std::string& name)
    {
        state->calls.push_back (name);
        return state->failing.count (name) != 0 ? 1 : 0;
    }

    int PWMUpdateSilently()
    {
        for (int i = 0; i < pwmChannels; ++i)
            state->pwmDuty[i] = pwm.duty[i];
        return 0;
    }

    std::shared_ptr<FakePoKeysState> state;
};

/** Connects the fake device when the serial asked for is its own or 0. */
class FakePoKeysLibrary : public PoKeysLibrary
{
public:
    std::shared_ptr<FakePoKeysState> state = std::make_shared<FakePoKeysState>();
    bool present = true;
    std::vector<int> searches;      ///< the network search time of every connect

    // The search time is noted before the checks, so failed connects are recorded as well. With
    // the default state, serials 0 and 31337 connect and any other gives null.
    std::unique_ptr<PoKeysDevice> ConnectToDeviceWSerial (int32_t serial, int networkSearchMs) override
    {
        searches.push_back (networkSearchMs);
        if (! present || (serial != 0 && serial != state->serial))
            return nullptr;
        // A new device object each time on the same state, so the log and outputs carry on over a
        // reconnect.
        return std::make_unique<FakePoKeysDevice> (state);
    }
};

} // namespace CorvantixTest

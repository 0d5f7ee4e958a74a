// The PoKeys device interface over PoLabs' PoKeysLib, compiled only where the
// build found the library and this file compiles against it
// (cmake/CorvantixPoKeys.cmake). The device object's fields are copied to
// the interface's before a request that sends them and back after a request
// that reads them, so the controllers never see the library's own types.

#if CORVANTIX_HAVE_POKEYSLIB

#include "controllers/PoKeysDevice.h"

#include <PoKeysLib.h>

#include <cstring>

namespace
{
// Owns one connected library device and keeps the interface's public fields as a copy of it.
// Requests that send call push first, and each request ends in after, which pulls. A caller's
// change to a pulled field therefore reaches the device only if the next request is one that
// pushes; any other request overwrites the change with the library's value.
class PoKeysLibDevice : public PoKeysDevice
{
public:
    // Takes ownership of d, which must not be null because pull reads through it. Pulling here
    // fills the fields with what the connect has read, before the first request.
    explicit PoKeysLibDevice (sPoKeysDevice* d) : dev (d) { pull(); }
    ~PoKeysLibDevice() override { PK_DisconnectDevice (dev); }

    int DeviceCommand (int command, int parameter) override
    {
        // Builds the request in the library's own buffer, which SendRequest then transmits. The
        // fields are not pushed, so pending changes do not travel with it.
        CreateRequest (dev->request, (unsigned char) command, (unsigned char) parameter, 0, 0, 0);
        return after (SendRequest (dev));
    }
    int PEv2StatusGet() override { return after (PK_PEv2_StatusGet (dev)); }
    int PEv2Status2Get() override { return after (PK_PEv2_Status2Get (dev)); }
    int PEv2AdditionalParametersGet() override { return after (PK_PEv2_AdditionalParametersGet (dev)); }
    int PEv2ExternalOutputsGet() override { return after (PK_PEv2_ExternalOutputsGet (dev)); }
    int PEv2ExternalOutputsSet() override { push(); return after (PK_PEv2_ExternalOutputsSet (dev)); }
    int DigitalIOGet() override { return after (PK_DigitalIOGet (dev)); }
    int DigitalIOSet() override { push(); return after (PK_DigitalIOSet (dev)); }
    int DigitalIOSetSingle (int pin, int value) override
    {
        // Pin and value go straight to the library, so this works without setting digitalValueSet
        // first.
        return after (PK_DigitalIOSetSingle (dev, (uint8_t) pin, (uint8_t) value));
    }
    int AnalogIOGet() override { return after (PK_AnalogIOGet (dev)); }
    int PinConfigurationGet() override { return after (PK_PinConfigurationGet (dev)); }
    int PinConfigurationSet() override { push(); return after (PK_PinConfigurationSet (dev)); }
    int PWMConfigurationGet() override { return after (PK_PWMConfigurationGet (dev)); }
    int PWMConfigurationSet() override { push(); return after (PK_PWMConfigurationSet (dev)); }
    int PWMUpdate() override { push(); return after (PK_PWMUpdate (dev)); }
    // Reads, yet has to push first: axisParameter reaches the library as param1 and selects the
    // axis to read.
    int PEv2AxisConfigurationGet() override { push(); return after (PK_PEv2_AxisConfigurationGet (dev)); }
    int PEv2PulseEngineSetup() override { push(); return after (PK_PEv2_PulseEngineSetup (dev)); }
    int PEv2PulseEngineReboot() override { return after (PK_PEv2_PulseEngineReboot (dev)); }

private:
    // Ends each request. The fields are refreshed even when the request failed, and every result
    // other than PK_OK becomes 1, so the library's particular error code does not reach the
    // controllers.
    int after (int32_t result)
    {
        pull();
        return result == PK_OK ? 0 : 1;
    }

    void pull()
    {
        deviceData.deviceType = (int32_t) dev->DeviceData.DeviceTypeID;
        deviceData.firmwareMajor = dev->DeviceData.FirmwareVersionMajor;
        deviceData.firmwareMinor = dev->DeviceData.FirmwareVersionMinor;
        deviceData.serialNumber = (int32_t) dev->DeviceData.SerialNumber;
        connectionType = dev->connectionType;
        // Bounded by both the array and the device's own pin count; a device reporting 10 pins
        // updates entries 0 to 9 and leaves the rest as they were.
        for (int i = 0; i < pinCount && i < (int) dev->info.iPinCount; ++i)
        {
            pins[i].function = dev->Pins[i].PinFunction;
            pins[i].digitalValueGet = dev->Pins[i].DigitalValueGet;
            pins[i].digitalValueSet = dev->Pins[i].DigitalValueSet;
            pins[i].preventUpdate = dev->Pins[i].preventUpdate;
            pins[i].analogValue = dev->Pins[i].AnalogValue;
        }
        pwm.period = dev->PWM.PWMperiod;
        for (int i = 0; i < pwmChannels; ++i)
            pwm.duty[i] = dev->PWM.PWMduty[i];
        auto& pe = dev->PEv2;
        pulseEngine.axes = pe.info.nrOfAxes;
        pulseEngine.bufferDepth = pe.info.bufferDepth;
        for (int i = 0; i < axisCount; ++i)
            pulseEngine.currentPosition[i] = pe.CurrentPosition[i];
        pulseEngine.limitMinus = pe.LimitStatusN;
        pulseEngine.limitPlus = pe.LimitStatusP;
        pulseEngine.home = pe.HomeStatus;
        pulseEngine.externalOutputs[0] = pe.ExternalRelayOutputs;
        pulseEngine.externalOutputs[1] = pe.ExternalOCOutputs;
    }

    // Copies the fields that a request may send. digitalValueGet, analogValue, positions and
    // switch states are left out, since they only come from the device.
    void push()
    {
        for (int i = 0; i < pinCount && i < (int) dev->info.iPinCount; ++i)
        {
            dev->Pins[i].PinFunction = pins[i].function;
            dev->Pins[i].DigitalValueSet = pins[i].digitalValueSet;
            dev->Pins[i].preventUpdate = pins[i].preventUpdate;
        }
        dev->PWM.PWMperiod = pwm.period;
        for (int i = 0; i < pwmChannels; ++i)
            dev->PWM.PWMduty[i] = pwm.duty[i];
        auto& pe = dev->PEv2;
        pe.ExternalRelayOutputs = pulseEngine.externalOutputs[0];
        pe.ExternalOCOutputs = pulseEngine.externalOutputs[1];
        // From here down the fields travel one way: pull does not read them back, so they keep
        // what the caller last set.
        pe.param1 = pulseEngine.axisParameter;
        pe.ChargePumpEnabled = pulseEngine.chargePumpEnabled;
        pe.PulseGeneratorType = pulseEngine.pulseGeneratorType;
        pe.EmergencySwitchPolarity = pulseEngine.emergencySwitchPolarity;
        pe.AxisEnabledStatesMask = pulseEngine.axisEnabledStatesMask;
        pe.PulseEngineEnabled = pulseEngine.axesEnabled;
    }

    sPoKeysDevice* dev;
};

class PoKeysLibConnector : public PoKeysLibrary
{
public:
    std::unique_ptr<PoKeysDevice> ConnectToDeviceWSerial (int32_t serial, int networkSearchMs) override
    {
        sPoKeysDevice* d = PK_ConnectToDeviceWSerial (serial, networkSearchMs);
        // Checked before wrapping, because the constructor reads through the pointer.
        if (d == nullptr)
            return nullptr;
        return std::make_unique<PoKeysLibDevice> (d);
    }
};
} // namespace

PoKeysLibrary* GetPoKeysLibrary()
{
    // Created on the first call and kept until the program ends, so callers must not delete the
    // returned pointer.
    static PoKeysLibConnector library;
    return &library;
}

#if CORVANTIX_POKEYS_BINDING_CHECK
// Built only for the binding check; using the connector here makes the link step resolve the
// library functions the class calls.
int main()
{
    return GetPoKeysLibrary() != nullptr ? 0 : 1;
}
#endif

#endif

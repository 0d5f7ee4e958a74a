#pragma once

#include <cstdint>
#include <memory>

/** What the PoKeys controllers need of PoLabs' device library: the fields of
    its device object they read and write, and the requests that exchange
    them with the device. Each request answers 0 on success and anything
    else on failure; a request that reads fills the fields, one that writes
    sends them. Destroying the object closes the connection.

    The program binds this to PoKeysLib where the build finds it; the tests
    put a device in software behind it. Pin numbers here count from 0. */
class PoKeysDevice
{
public:
    static constexpr int pinCount = 55;
    static constexpr int pwmChannels = 6;
    static constexpr int axisCount = 8;

    /** The device data: model, firmware and serial number. */
    struct DeviceData
    {
        int32_t deviceType = 0;         ///< 32 PoKeys57CNC, 38 PoKeys57CNCdb25
        uint8_t firmwareMajor = 0;      ///< upper four bits major, lower four minor
        uint8_t firmwareMinor = 0;      ///< build
        int32_t serialNumber = 0;
    };

    struct Pin
    {
        uint8_t function = 0;           ///< the kit's pin function code
        uint8_t digitalValueGet = 0;
        uint8_t digitalValueSet = 0;
        uint8_t preventUpdate = 0;
        uint32_t analogValue = 0;
    };

    struct Pwm
    {
        uint32_t period = 0;            ///< device clock cycles
        uint32_t duty[pwmChannels] {};
    };

    /** The pulse engine's state and setup. */
    struct PulseEngine
    {
        uint8_t axes = 0;               ///< number of axes the engine drives
        uint8_t bufferDepth = 0;
        int32_t currentPosition[axisCount] {};
        uint8_t limitMinus = 0, limitPlus = 0, home = 0;
        uint8_t externalOutputs[2] {};  ///< the second holds S2, R2, R1, O1, O2, O3, O4, S1 in bits 0 to 7
        uint8_t axisParameter = 0;      ///< the axis the axis-configuration request reads
        uint8_t axesEnabled = 0;
        uint8_t chargePumpEnabled = 0;
        uint8_t pulseGeneratorType = 0;
        uint8_t emergencySwitchPolarity = 0;
        uint8_t axisEnabledStatesMask = 0;
    };

    /** Connection types of the kit. */
    enum Connection : int32_t
    {
        connectionUsb = 0,
        connectionNetwork = 1,
        connectionFastUsb = 2
    };

    virtual ~PoKeysDevice() = default;

    DeviceData deviceData;
    int32_t connectionType = connectionUsb;
    Pin pins[pinCount];
    Pwm pwm;
    PulseEngine pulseEngine;

    /** A kit request with one parameter (the controllers send 7 with 1). */
    virtual int DeviceCommand (int command, int parameter) = 0;
    virtual int PEv2StatusGet() = 0;
    virtual int PEv2Status2Get() = 0;
    virtual int PEv2AdditionalParametersGet() = 0;
    virtual int PEv2ExternalOutputsGet() = 0;
    virtual int PEv2ExternalOutputsSet() = 0;
    virtual int DigitalIOGet() = 0;
    virtual int DigitalIOSet() = 0;
    virtual int DigitalIOSetSingle (int pin, int value) = 0;
    virtual int AnalogIOGet() = 0;
    virtual int PinConfigurationGet() = 0;
    virtual int PinConfigurationSet() = 0;
    virtual int PWMConfigurationGet() = 0;
    virtual int PWMConfigurationSet() = 0;
    virtual int PWMUpdate() = 0;
    virtual int PEv2AxisConfigurationGet() = 0;
    virtual int PEv2PulseEngineSetup() = 0;
    virtual int PEv2PulseEngineReboot() = 0;
};

/** The library's connect: a device by serial number over USB or, searching
    for the given time, the network. */
class PoKeysLibrary
{
public:
    virtual ~PoKeysLibrary() = default;
    /** The connected device, or null when none with that serial answered. */
    virtual std::unique_ptr<PoKeysDevice> ConnectToDeviceWSerial (int32_t serial, int networkSearchMs) = 0;
};

/** The library the build found, or null when it has none. */
PoKeysLibrary* GetPoKeysLibrary();

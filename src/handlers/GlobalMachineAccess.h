#pragma once

#include "handlers/GlobalHostInfo.h"
#include "handlers/MachineAccess.h"

#include <memory>

class FirmwareUpdateAppHost;
class MyGlobalsCls;

/** The machine commands acting on the global object's motion engine,
    machine state and loaded program. */
class GlobalMachineAccess final : public MachineAccess
{
public:
    explicit GlobalMachineAccess (MyGlobalsCls& globals);
    ~GlobalMachineAccess() override;

    bool QueueImmediate (const MotionCmd::Data& record) override;
    bool StartCode (Completion done, const juce::String& text) override;
    juce::String GetCodeError() override;
    bool IsEStop() override;
    POSITION GetMotorPosition() override;
    POSITION GetMotorUnitsPosition() override;
    POSITION GetWorkUnitsPosition() override;
    int GetOutputCount() override;
    void SetOverrideEnabled (Override which, bool on) override;
    Interpreter::ModalStateCls& GetModalState() override;
    Corvantix::Poly& GetPointList() override;
    Interpreter::LoadedProgramInfo GetProgramInfo() override;
    std::string GetProgramText (int byteLimit) override;
    std::string GetProgramLine (int row) override;
    juce::File GetProgramFile() override;
    void SetToolNumber (int tool) override;
    void SetMoveTarget (const POSITION& values, const POSITION& flags, double rotation, bool rotationSet) override;
    void PublishLiveSettings() override;
    bool Connect (int kind, int model, int serial, int ip, int port) override;
    void Disconnect() override;
    int SendPacket (int command, int arg1, int arg2, bool waitForAnswer, bool usbWhenNone) override;
    bool WaitForI2CReply (int timeoutMs, uint8_t* reply, int length) override;
    bool HasDeviceLink() override;
    bool StartFirmwareUpdate (FirmwareDone done) override;
    void SetProgress (double value) override;
    void Pause (int milliseconds) override;

    /** The firmware file the update writes: "Firmware.bin" in the profile folder. */
    juce::File GetFirmwareFile() const;
    /** The tool number last handed to the change and select scripts. */
    int GetToolNumber() const noexcept { return hostInfo.GetChangeToolNumber(); }
    /** What the program's modal states read of the commands: installed while this object lives. */
    const GlobalHostInfo& GetHostInfo() const noexcept { return hostInfo; }
    GlobalHostInfo& GetHostInfo() noexcept { return hostInfo; }

private:
    MyGlobalsCls& globals;
    std::unique_ptr<FirmwareUpdateAppHost> firmwareHost;
    GlobalHostInfo hostInfo;
};

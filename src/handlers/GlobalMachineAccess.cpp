/*
 * Carries out the handlers' requests on the real machine by passing them to the globals: motion
 * engine, machine state, loaded program and device link. Most methods only forward. The ones with
 * rules of their own are those that hand over ownership (QueueImmediate, StartFirmwareUpdate) and
 * those that touch the device link, which is looked up under the machine state's lock. The object
 * also owns the host info through which the interpreter sees the tool number and move target set
 * here, and installs it for its own lifetime.
 */
#include "handlers/GlobalMachineAccess.h"

#include "controllers/firmware/FirmwareUpdate.h"
#include "controllers/link/DeviceLinkCls.h"
#include "core/TextEncoding.h"
#include "globals/FirmwareUpdateAppHost.h"
#include "globals/MyGlobalsCls.h"
#include "motioncmd/MotionCmd.h"

namespace
{
constexpr int usbLinkType = 1;
constexpr int anySerial = -1;
constexpr int firmwareThreadWaitMs = 5000;
} // namespace

GlobalMachineAccess::GlobalMachineAccess (MyGlobalsCls& g)
    : globals (g), firmwareHost (std::make_unique<FirmwareUpdateAppHost> (g)), hostInfo (g)
{
    // The modal states now point at a member of this object; the member's destructor takes it off
    // again, so no call is needed in the destructor below.
    hostInfo.Install();
}

GlobalMachineAccess::~GlobalMachineAccess() = default;

bool GlobalMachineAccess::QueueImmediate (const MotionCmd::Data& record)
{
    // The engine takes the record over only when it accepts it. After a refusal the unique_ptr
    // still owns the copy and frees it; after success it must let go, or the record would be freed
    // while queued.
    auto copy = std::make_unique<MotionCmd::Data> (record);
    if (! globals.motionEngine.AddImmediateCmd (copy.get()))
        return false;
    copy.release();     // the engine owns it now
    return true;
}

bool GlobalMachineAccess::StartCode (Completion done, const juce::String& text)
{
    return globals.motionEngine.StartCode (std::move (done), text, false, nullptr);
}

juce::String GlobalMachineAccess::GetCodeError() { return Corvantix::StdToJuceString (globals.ReportGCodeError()); }
bool GlobalMachineAccess::IsEStop() { return globals.machineState.IsEStop(); }
POSITION GlobalMachineAccess::GetMotorPosition() { return globals.machineState.GetMotorPosition(); }
POSITION GlobalMachineAccess::GetMotorUnitsPosition() { return globals.machineState.GetMotorUnitsPosition(); }
POSITION GlobalMachineAccess::GetWorkUnitsPosition() { return globals.machineState.GetWorkUnitsPosition(); }
int GlobalMachineAccess::GetOutputCount() { return globals.machineState.GetOutputCount(); }

void GlobalMachineAccess::SetOverrideEnabled (Override which, bool on)
{
    switch (which)
    {
        case Override::feed:    globals.machineState.SetOverrideSpeedEnabled (on); break;
        case Override::spindle: globals.machineState.SetOverrideSpindleEnabled (on); break;
        case Override::pause:   globals.machineState.SetOverridePauseEnabled (on); break;
    }
}

Interpreter::ModalStateCls& GlobalMachineAccess::GetModalState() { return globals.program.modalState; }
Corvantix::Poly& GlobalMachineAccess::GetPointList() { return globals.motionEngine.GetPointList(); }
Interpreter::LoadedProgramInfo GlobalMachineAccess::GetProgramInfo()
{
    Interpreter::LoadedProgramInfo info;
    globals.program.GetLoadedProgramInfo (info);
    return info;
}

std::string GlobalMachineAccess::GetProgramText (int byteLimit) { return globals.program.lines.GetText (byteLimit); }

std::string GlobalMachineAccess::GetProgramLine (int row)
{
    // A negative row, such as the -1 that stands for no selection, gives an empty line and is not
    // passed on.
    return row < 0 ? std::string() : globals.program.lines.GetLine (row);
}

juce::File GlobalMachineAccess::GetProgramFile()
{
    const auto name = globals.program.lines.GetFileName();
    // No name gives an empty File, which callers can compare with juce::File() to see that there
    // is none.
    return name.empty() ? juce::File() : juce::File (juce::String (name.c_str()));
}

void GlobalMachineAccess::SetToolNumber (int tool) { hostInfo.SetChangeToolNumber (tool); }

void GlobalMachineAccess::SetMoveTarget (const POSITION& values, const POSITION& flags, double rotation, bool rotationSet)
{
    hostInfo.SetMoveTarget (values, flags, rotation, rotationSet);
}

void GlobalMachineAccess::PublishLiveSettings() { globals.PublishLiveSettings(); }

bool GlobalMachineAccess::Connect (int kind, int model, int serial, int ip, int port)
{
    return globals.machineState.Connect (kind, model, serial, ip, port);
}

void GlobalMachineAccess::Disconnect() { globals.machineState.Disconnect(); }

int GlobalMachineAccess::SendPacket (int command, int arg1, int arg2, bool waitForAnswer, bool usbWhenNone)
{
    auto send = [&] (DeviceLinkCls* link) {
        // A packet that cannot be prepared is not sent; the result is -1, the same as when there
        // is no link.
        if (DeviceLinkCls::PreparePacket (link, command, arg1, arg2) != 0)
            return -1;
        return waitForAnswer ? DeviceLinkCls::TransferPacket (link) : DeviceLinkCls::SendPacketNoReply (link);
    };
    {
        // Held over the whole exchange and not just the lookup, so that code taking the same lock
        // cannot replace the link while the packet is under way. A call that waits for an answer
        // keeps the lock for that time.
        const juce::ScopedLock sl (globals.machineState.GetLock());
        // An open link settles the call: if sending on it fails, that result is returned and the
        // USB fallback is not tried.
        if (auto* link = globals.machineState.GetDeviceLink())
            return send (link);
    }
    if (! usbWhenNone)
        return -1;
    // This link belongs to the call alone and is not stored in the machine state, so it needs no
    // lock, but it must be closed here on the way out.
    auto* link = DeviceLinkCls::OpenLink (usbLinkType, anySerial, 0, 0);
    if (link == nullptr)
        return -1;
    const int answer = send (link);
    DeviceLinkCls::CloseLink (link);
    return answer;
}

bool GlobalMachineAccess::WaitForI2CReply (int, uint8_t*, int)
{
    // The controllers do not hand I2C replies back yet: no reply ever comes.
    return false;
}

bool GlobalMachineAccess::HasDeviceLink()
{
    // The answer holds only for the moment of the call; the link may change once the lock is
    // released, so SendPacket looks it up again.
    const juce::ScopedLock sl (globals.machineState.GetLock());
    return globals.machineState.GetDeviceLink() != nullptr;
}

juce::File GlobalMachineAccess::GetFirmwareFile() const { return globals.GetProfileFolder().getChildFile ("Firmware.bin"); }

bool GlobalMachineAccess::StartFirmwareUpdate (FirmwareDone done)
{
    FirmwareUpdate::Setup setup;
    // The host stays owned by this object, which must therefore outlive the update.
    setup.host = firmwareHost.get();
    setup.firmwareFile = GetFirmwareFile();
    auto& g = globals;
    return FirmwareUpdate::Start ([done = std::move (done), &g] (bool success, const juce::String& message, FirmwareUpdate* thread) {
        // The completion owns the updater; it has ended its work and is let
        // go once its thread is gone (never killed).
        if (thread != nullptr)
        {
            // The wait must run on another thread than the updater's, since a thread cannot wait
            // for its own end. The object is deleted only once the thread has ended; after 5000 ms
            // without that it is left alone and logged.
            if (thread->waitForThreadToExit (firmwareThreadWaitMs))
                delete thread;
            else
                g.LogAppend ("|!" + juce::String ("The firmware updater did not end in time."), true);
        }
        // Told in every case and last, so the caller may hear of the result up to five seconds
        // after the updater reported it.
        done (success, message);
    }, false, setup);
}

void GlobalMachineAccess::SetProgress (double value) { globals.SetProgress (value); }
// Blocks the calling thread for the whole time.
void GlobalMachineAccess::Pause (int milliseconds) { juce::Thread::sleep (milliseconds); }

/*
 * Carries the update through on its own thread: run() calls update(), whose steps go one after
 * another, and the first that fails fills in the message and ends the chain. The steps hand the
 * controller on through the member link, which is closed and opened again at the recorded location
 * whenever the device restarts. The static members are shared with the threads that call Start,
 * IsInProgress and RequestStop, so stateLock guards them. After the last step run() closes the
 * link and posts the completion, whose receiver deletes the object.
 */
#include "controllers/firmware/FirmwareUpdate.h"

#include "controllers/MachineStateCls.h"
#include "controllers/link/DeviceLinkCls.h"
#include "core/AppServices.h"
#include "core/StopJuceThread.h"

#include <cstring>

using namespace LinkProtocol;

namespace
{
/** How long the destructor waits for run() to return; it posts its
    completion as its last step, so this is only a guard. */
constexpr int joinTimeoutMs = 5000;

bool isSecondVersion (int subType) noexcept
{
    // The range test relies on the second-version sub-types being consecutive; 0, the start value
    // of the searches here, falls outside.
    return subType >= subTypeLarch9 && subType <= subTypeLarchDrv;
}

juce::String failedMessage (const juce::String& code)
{
    return "Firmware update failed unexpectedly! (" + code + ")\n\nPlease try again.";
}

juce::String failedMessage (int code) { return failedMessage (juce::String (code)); }
} // namespace

juce::CriticalSection FirmwareUpdate::stateLock;
FirmwareUpdate::CompletionCallback FirmwareUpdate::completionCallback;
bool FirmwareUpdate::skipQuestion = false;
FirmwareUpdate* FirmwareUpdate::running = nullptr;

//==============================================================================
bool FirmwareUpdate::Start (CompletionCallback callback, bool skip, const Setup& setup)
{
    // Without a callback nothing would mark the update in progress, and
    // nobody would delete the thread object.
    if (setup.host == nullptr || ! callback)
        return false;
    // Held from the test to the end of startThread(), so two callers cannot both find the callback
    // empty, and RequestStop cannot reach a thread object that has not been started yet.
    const juce::ScopedLock sl (stateLock);
    if (completionCallback)
        return false;
    completionCallback = std::move (callback);
    skipQuestion = skip;
    running = new FirmwareUpdate (setup);
    running->startThread();
    return true;
}

bool FirmwareUpdate::IsInProgress()
{
    const juce::ScopedLock sl (stateLock);
    return static_cast<bool> (completionCallback);
}

void FirmwareUpdate::RequestStop()
{
    // The destructor takes the same lock before it clears running, so the object cannot vanish
    // between the test and the two calls.
    const juce::ScopedLock sl (stateLock);
    if (running != nullptr)
    {
        running->signalThreadShouldExit();
        // Wakes the wait() inside pause(); without it a stop would be noticed only after the full
        // delay, by default up to a second in reopen().
        running->notify();
    }
}

FirmwareUpdate::FirmwareUpdate (const Setup& setup)
    : juce::Thread ("Inst"), host (*setup.host), firmwareFile (setup.firmwareFile), timing (setup.timing)
{
}

FirmwareUpdate::~FirmwareUpdate()
{
    // The thread is joined before the lock is taken, because run() itself takes stateLock in
    // identifyAndAsk and finish; joining with the lock held could block both sides until the
    // time-out.
    Corvantix::StopJuceThread (*this, joinTimeoutMs);
    const juce::ScopedLock sl (stateLock);
    completionCallback = nullptr;
    if (running == this)
        running = nullptr;
}

//==============================================================================
void FirmwareUpdate::run()
{
    juce::String message;
    bool success = update (message);
    // A stop surfaces as a failure of whichever step noticed it, for example "9.99" from the
    // transfer, so that text is replaced here. An update that already succeeded keeps its message
    // even if a stop arrives late.
    if (! success && stopping())
        message = entered ? "Firmware update stopped!\n\nPlease try again." : "Firmware update canceled!";
    closeLink();
    // Must stay the last step: once the completion is posted, the message thread may delete this
    // object.
    finish (success, message);
}

bool FirmwareUpdate::update (juce::String& message)
{
    if (! loadImages (message))
        return false;
    takeOverController();
    if (! openAtLocation (message))
        return false;
    bool firstVersion = false;
    if (! identifyAndAsk (firstVersion, message))
        return false;
    if (firstVersion && ! bringToSecondVersion (message))
        return false;
    if (! isSecondVersion (link->SubType))
    {
        message = failedMessage (3);
        return false;
    }
    // A controller left in its bootloader by an earlier update is there already.
    if (link->bootloader == 0 && ! enterBootloader (message))
        return false;
    const int32_t code = TransferV2 (link);
    if (code != 0)
    {
        message = failedMessage ("9." + juce::String (code));
        return false;
    }
    // The order matters: checkIdentity talks over the link that restartIntoFirmware has just
    // opened.
    return restartIntoFirmware (message) && checkIdentity (message);
}

bool FirmwareUpdate::loadImages (juce::String& message)
{
    const auto problem = FirmwareImageSet::Load (firmwareFile, images);
    if (problem == FirmwareImageSet::Problem::none)
        return true;
    message = FirmwareImageSet::MessageFor (problem);
    return false;
}

void FirmwareUpdate::takeOverController()
{
    MachineStateCls& machine = host.GetMachineState();
    {
        // The link belongs to the controller: read it only while the
        // controller cannot go away.
        const juce::ScopedLock sl (machine.GetLock());
        const DeviceLinkCls* current = machine.GetDeviceLink();
        if (current != nullptr && current->Type == linkUsb)
        {
            location.vendorId = current->vendorId;
            location.productId = current->productId;
            location.bus = current->busNumber;
            std::memcpy (location.portPath, current->portPath, sizeof (location.portPath));
        }
        else
        {
            location.vendorId = usbVendorId;
            location.productId = usbProductId;
        }
    }
    // Called only after the location has been copied and the lock released; current must not be
    // used from here on.
    machine.Disconnect();
    pause (timing.settleMs);
}

bool FirmwareUpdate::openAtLocation (juce::String& message)
{
    int found = 0;
    link = openBootLink (found);
    if (link == nullptr)
    {
        // With no link, the sub-type reported by the search selects the message: a first-version
        // or second-version controller was seen but not opened, or nothing suitable was found.
        if (found == subTypeBoot4)
            message = "Larch (v1) controller version is incorrect!\n\nUpdate controller to latest version first.";
        else if (isSecondVersion (found))
            message = "Larch (v2) controller is unavailable!";
        else
            message = "USB controller not found!";
        return false;
    }
    // Every later opening addresses this very device.
    location.bus = link->busNumber;
    std::memcpy (location.portPath, link->portPath, sizeof (location.portPath));
    return true;
}

bool FirmwareUpdate::identifyAndAsk (bool& firstVersion, juce::String& message)
{
    if (link->Serial == 0)
    {
        message = "Controller with serial 0 is not supported!";
        return false;
    }
    firstVersion = link->SubType == subTypeBoot4;
    if (! firstVersion && ! isSecondVersion (link->SubType))
    {
        message = "USB controller not valid for update!";
        return false;
    }

    bool skip;
    {
        // The flag is copied so that the question is asked without the lock; otherwise
        // IsInProgress and RequestStop would block for as long as the operator thinks.
        const juce::ScopedLock sl (stateLock);
        skip = skipQuestion;
    }
    if (skip)
        return true;
    const juce::String question = "USB Controller " + juce::String (firstVersion ? "v1" : "v2")
                                  + " with serial number " + juce::String (link->Serial)
                                  + " will be updated.\n\nDo not disconnect power or USB cable.";
    // The second stopping() test turns down an OK that arrives together with a stop request.
    if (host.Confirm (Corvantix::Translate ("Firmware"), question, [this] { return stopping(); }) && ! stopping())
        return true;
    message = "Firmware update canceled!";
    return false;
}

bool FirmwareUpdate::bringToSecondVersion (juce::String& message)
{
    // TransferV1 opens links of its own at the recorded location, so this one has to be released
    // first.
    closeLink();
    entered = true;
    const int32_t code = TransferV1 (location.vendorId, location.productId, location.bus, location.portPath);
    if (code != 0)
    {
        message = failedMessage ("1." + juce::String (code));
        return false;
    }
    link = reopen();
    if (link != nullptr)
        return true;
    message = failedMessage (2);
    return false;
}

bool FirmwareUpdate::enterBootloader (juce::String& message)
{
    entered = true;
    // The two guard values make this reset lead into the bootloader; restartIntoFirmware sends the
    // same command with zeros.
    const int r = exchange (link, cmdReset, FirmwareProtocol::bootEntryGuard1, FirmwareProtocol::bootEntryGuard2, false);
    if (r != 0)
    {
        message = failedMessage (r == -1 ? 4 : 5);
        return false;
    }
    closeLink();
    link = reopen();
    int code = 0;
    // The null test comes first because the others read the link. With code 7 or 8 the link stays
    // open and run() closes it.
    if (link == nullptr)
        code = 6;
    else if (! isSecondVersion (link->SubType))
        code = 7;
    else if (link->bootloader == 0)
        code = 8;
    if (code == 0)
        return true;
    message = failedMessage (code);
    return false;
}

bool FirmwareUpdate::restartIntoFirmware (juce::String& message)
{
    const int r = exchange (link, cmdReset, 0, 0, false);
    if (r != 0)
    {
        message = failedMessage (r == -1 ? 10 : 11);
        return false;
    }
    closeLink();
    link = reopen();
    int code = 0;
    if (link == nullptr)
        code = 12;
    else if (! isSecondVersion (link->SubType))
        code = 13;
    else if (link->bootloader != 0)
        code = 14;
    if (code == 0)
        return true;
    message = failedMessage (code);
    return false;
}

bool FirmwareUpdate::checkIdentity (juce::String& message)
{
    const int r = exchange (link, cmdRead, 0, readFullIdentity, false);
    if (r != 0)
    {
        message = failedMessage (r == -1 ? 15 : 16);
        return false;
    }
    message = "Firmware update SUCCESS!";
    return true;
}

//==============================================================================
DeviceLinkCls* FirmwareUpdate::openBootLink (int& subTypeFound)
{
    return DeviceLinkCls::OpenBootLink (location.vendorId, location.productId, location.bus, location.portPath,
                                        subTypeFound, host.GetUsbBackend());
}

DeviceLinkCls* FirmwareUpdate::reopen()
{
    DeviceLinkCls* found = nullptr;
    // Each round waits before it searches. With the defaults, 60 rounds of 1000 ms give the device
    // about a minute, and round 15 shows a progress of 0.25. A stop ends the loop with no link,
    // which callers report as a failure.
    for (int attempt = 1; attempt <= timing.reopenAttempts && found == nullptr; ++attempt)
    {
        host.SetProgress ((double) attempt / (double) timing.reopenAttempts);
        if (! pause (timing.reopenDelayMs))
            break;
        int subType = 0;
        found = openBootLink (subType);
    }
    pause (timing.settleMs);
    return found;
}

void FirmwareUpdate::closeLink()
{
    if (link == nullptr)
        return;
    DeviceLinkCls::CloseLink (link);
    link = nullptr;
    // A plain sleep, not pause(), so the settling time is kept even when a stop has been
    // requested.
    juce::Thread::sleep (timing.settleMs);
}

int FirmwareUpdate::exchange (DeviceLinkCls* l, int command, int arg1, int arg2, bool randomPayload)
{
    if (DeviceLinkCls::PreparePacket (l, command, arg1, arg2) < 0)
        return -1;
    if (randomPayload)
        fillRandom (l->request + FirmwareProtocol::offRandomStart, payloadSize);
    return DeviceLinkCls::TransferPacket (l) < 0 ? -2 : 0;
}

bool FirmwareUpdate::pause (int ms)
{
    // The test for a positive time also keeps a negative one from reaching wait(), which would
    // then wait without limit.
    if (ms > 0 && ! threadShouldExit())
        wait (ms);
    return ! threadShouldExit();
}

void FirmwareUpdate::fillRandom (uint8_t* bytes, int count)
{
    random.fillBitsRandomly (bytes, (size_t) count);
}

void FirmwareUpdate::finish (bool success, const juce::String& message)
{
    CompletionCallback callback;
    {
        const juce::ScopedLock sl (stateLock);
        // The stored callback is copied, not moved: it must stay set so that IsInProgress holds
        // until the destructor clears it. The copy in the posted call also survives that clearing
        // when the callback deletes the thread object.
        callback = completionCallback;
    }
    if (! callback)
        return;
    FirmwareUpdate* self = this;
    host.PostToMessageThread ([callback, success, message, self] { callback (success, message, self); });
}

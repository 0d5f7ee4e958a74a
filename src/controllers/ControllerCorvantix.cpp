/*
 * Carries the life of a controller from construction through Open, polling and Close, and supplies
 * the helpers that the command methods build on. Open obtains a link, has the device identify
 * itself, sends the configuration through SendSetup and only then fills the status record. After
 * that, Update, SendRawPacket, finish and waitForFreeSlots share one pattern: a negative link
 * result leads to Close, and all but SendRawPacket pass a good exchange on to processStatus. The
 * atomic link pointer is the shared state that tells whether the controller is open, so it is
 * loaded afresh after anything that may have closed it.
 */
#include "controllers/ControllerCorvantix.h"

#include "controllers/link/PacketBytes.h"
#include "core/AppServices.h"
#include "core/Clock.h"
#include "motion/MotionControlBlock.h"

#include <cstring>
#include <thread>

using namespace LinkProtocol;

namespace
{
// The I/O sizes that are the same for every model of the family
constexpr int32_t outputCount = 8;
constexpr int32_t pwmCount = 3;
constexpr uint32_t pwmFullScale = 100000;
constexpr int32_t inputCount = 8;
constexpr int32_t limitCount = 9;
constexpr int32_t jogCount = 11;
constexpr int32_t ctrlCount = 14;
constexpr int32_t auxCount = 4;
constexpr uint16_t auxFullScale = 1023;
constexpr int32_t extBits = 32;

// Maps the link's sub-type to a character code, so subTypeLarch4 gives '2' (50), not the number 2.
// The 0 for an unlisted sub-type makes Open refuse the device.
int32_t modelCharacterOf (int subType) noexcept
{
    switch (subType)
    {
        case subTypeLarch9: return '1';
        case subTypeLarch4: return '2';
        case subTypeLarchEco: return '3';
        case subTypeLarchDrv: return '4';
        default: return 0;
    }
}
} // namespace

// Without a status record in the context, the global MachineStatus is used. Constructing resets
// whichever record is chosen, because Close runs here. The serial number is assigned after Close,
// which would otherwise zero it.
ControllerCorvantix::ControllerCorvantix (int32_t serial, int32_t ip, int32_t p, const ControllerContext& c)
    : context (c),
      settings (*c.settings),
      status (c.status != nullptr ? *c.status : MachineStatus),
      requestedSerial (serial),
      ipAddress (ip),
      port (p)
{
    deviceType = familyDeviceType;
    Close();
    serialNumber = serial;
}

ControllerCorvantix::~ControllerCorvantix()
{
    // A requester may still wait for a reply that will now never come.
    for (auto& e : replyEvents)
        e.second->signal();
    replyEvents.clear();
    Close();
}

int64_t ControllerCorvantix::nowMs() const
{
    return context.clockMs ? context.clockMs() : juce::Time::currentTimeMillis();
}

double ControllerCorvantix::nowSeconds() const
{
    return context.clockSeconds ? context.clockSeconds() : Corvantix::GetTimeSeconds();
}

//==============================================================================
bool ControllerCorvantix::Open()
{
    // Close clears the serial number; a reopen asks for the device this
    // controller was made for.
    const int32_t wanted = requestedSerial;
    Close();
    serialNumber = wanted;

    // Both address parts must be nonzero for the network; an address without a port falls back to
    // USB.
    const int type = (ipAddress != 0 && port != 0) ? linkUdp : linkUsb;
    DeviceLinkCls* l = DeviceLinkCls::OpenLink (type, wanted, ipAddress, port, context.usb);
    if (l == nullptr)
        return false;

    // Gives up a link that Open still owns. The shared pointer is cleared before the link is
    // closed, so IsReady and other readers of it no longer get a link that is going away.
    auto fail = [&] (const char* why)
    {
        Corvantix::GetAppServices().LogAddLine (juce::String ("Controller: ") + why, true);
        link.store (nullptr);
        DeviceLinkCls::CloseLink (l);
        connectionClass = modelCharacter = 0;
        return false;
    };

    if (l->Type == linkUsb)
        connectionClass = connectionUsb;
    else if (l->Type == linkUdp || l->Type == linkTcp)
        connectionClass = connectionNetwork;
    else
        return fail ("unknown link type");
    modelCharacter = modelCharacterOf (l->SubType);
    if (modelCharacter == 0)
        return fail ("the device reports an unknown model");

    // The link must be published before SendSetup, whose record senders fetch it from this member
    // and not from a parameter.
    link.store (l);
    if (DeviceLinkCls::ReadFullIdentity (l) != resultOk)
        return fail ("the device did not identify itself");
    if (DeviceLinkCls::ReadSetup (l) != resultOk)
        return fail ("the device's setup could not be read");
    if (SendSetup() != 1)
    {
        // SendSetup answers 0 both with the link still open and after closing it. Only the first
        // case may go through fail, which would otherwise close the same link a second time.
        if (link.load() != nullptr)
            return fail ("the machine configuration could not be sent");
        return false;   // SendSetup closed the controller already
    }

    serialNumber = l->Serial;
    firmwareVersion = l->VersionMain;
    requiredVersion = kRequiredFirmwareVersion;

    status.deviceType = familyDeviceType;
    status.serialNo = (uint32_t) serialNumber;
    status.hwVersion = firmwareVersion;
    // A different firmware version is only reported here; it does not make Open fail.
    status.versionOk = firmwareVersion == requiredVersion ? 1 : 0;
    status.connectTime = nowMs();
    status.isInit = 1;
    status.buffEmpty = 1;
    status.outputCount = outputCount;
    status.pwmCount = pwmCount;
    status.pwmDutyMax = pwmFullScale;
    status.inputCount = inputCount;
    status.limitCount = limitCount;
    status.jogCount = jogCount;
    status.ctrlCount = ctrlCount;
    status.auxCount = auxCount;
    status.auxValueMax = auxFullScale;
    status.extInCount = extBits;
    status.extOutCount = extBits;

    Update (0);     // a failed poll closes the controller; Open still succeeded
    return true;
}

// Can be called repeatedly: the exchange hands the link to one caller, and a second call finds
// null and closes nothing. Reply events are kept, so pointers handed out by CreateReplyEvent
// survive a close. The batch is dropped with the positions, since its deltas are relative to them.
void ControllerCorvantix::Close()
{
    status.Reset();
    if (auto* l = link.exchange (nullptr))
        DeviceLinkCls::CloseLink (l);
    connectionClass = 0;
    modelCharacter = 0;
    serialNumber = 0;
    firmwareVersion = 0;
    std::memset (lastPosition, 0, sizeof (lastPosition));
    std::memset (lastBacklash, 0, sizeof (lastBacklash));
    batch.Clear();
    requiredVersion = kRequiredFirmwareVersion;
}

// Returns 1 only when a poll was made and processed. The interval must be exceeded, not just
// reached: with 20, a call 20 ms after lastPollMs does nothing and one at 21 ms polls. Even with
// 0, a call within the same millisecond is skipped.
int ControllerCorvantix::Update (int minIntervalMs)
{
    if (nowMs() - lastPollMs <= (int64_t) minIntervalMs)
        return 0;
    DeviceLinkCls* l = link.load();
    if (l == nullptr)
        return 0;
    if (DeviceLinkCls::ReadStatus (l) < 0)
    {
        Close();
        return 0;
    }
    processStatus();
    return 1;
}

//==============================================================================
juce::WaitableEvent* ControllerCorvantix::GetReplyEvent (uint32_t key)
{
    const auto it = replyEvents.find (key);
    return it != replyEvents.end() ? it->second.get() : nullptr;
}

// Asking again for a known key reuses its event, so pointers already held stay valid; the reset
// removes a signal left from an earlier answer. New events reset themselves once a waiter is
// released.
juce::WaitableEvent* ControllerCorvantix::CreateReplyEvent (uint32_t key)
{
    auto& slot = replyEvents[key];
    if (slot != nullptr)
        slot->reset();
    else
        slot = std::make_unique<juce::WaitableEvent> (false);
    return slot.get();
}

//==============================================================================
bool ControllerCorvantix::GetIOGroup (int groupIndex, IOGroupInfo& info)
{
    return CorvantixIOTable::Describe (GetIOModel(), groupIndex, info);
}

int ControllerCorvantix::GetIOGroupState (int groupId, int32_t* states, int32_t* values)
{
    CorvantixIOTable::Facts facts;
    if (auto* block = context.controlBlock)
    {
        const int32_t r = block->GetControlRequest();
        facts.estop = r == MotionControlBlock::requestImmediateStop || r == MotionControlBlock::requestStopped;
    }
    // The setting says "ignore", the fact says "active", hence the comparison with 0. The control
    // block's value takes precedence over the stored setting when there is a block.
    facts.softLimits = (context.controlBlock != nullptr ? context.controlBlock->GetSoftLimitsIgnore()
                                                        : settings.softLimitsIgnore) == 0;
    facts.jogPotCenterR0 = settings.jogPotCenterR0;
    facts.jogPotCenterR1 = settings.jogPotCenterR1;
    return CorvantixIOTable::States (GetIOModel(), groupId, status, facts, states, values);
}

//==============================================================================
int ControllerCorvantix::SendRawPacket (const uint8_t* packet, uint8_t* reply)
{
    // The caller's packet must hold outLength bytes, and reply, if given, must have room for
    // inLength. A positive result other than resultOk still returns 1 but leaves reply untouched,
    // and no status processing follows.
    DeviceLinkCls* l = link.load();
    if (l == nullptr || packet == nullptr)
        return 0;
    std::memcpy (l->request, packet, (size_t) l->outLength);
    const int r = DeviceLinkCls::TransferPacket (l);
    if (r < 0)
    {
        Close();
        return 0;
    }
    if (r == resultOk && reply != nullptr)
        std::memcpy (reply, l->reply, (size_t) l->inLength);
    return 1;
}

int ControllerCorvantix::finish (int linkResult)
{
    if (linkResult < 0)
    {
        Close();
        return 0;
    }
    processStatus();
    return 1;
}

bool ControllerCorvantix::waitForFreeSlots (int minFree)
{
    // Bounded by the device: every poll is an exchange with its own time-outs,
    // so a silent device closes the link and ends the wait; a running device
    // frees slots as it executes. A software emergency stop is delivered in
    // every poll and ends the wait.
    for (;;)
    {
        DeviceLinkCls* l = link.load();
        if (l == nullptr)
            return false;
        // With enough room already, this returns without polling and without looking at a pending
        // emergency stop.
        if (l->GetFreeSlots() >= minFree)
            return true;
        if (ServiceEStopRequest())
            return false;
        std::this_thread::yield();
        // Loaded again because the link may have gone during the stop check or the yield; the
        // pointer from the top of the loop could be stale.
        l = link.load();
        if (l == nullptr)
            return false;
        if (DeviceLinkCls::ReadStatus (l) < 0)
        {
            Close();
            return false;
        }
        processStatus();
    }
}

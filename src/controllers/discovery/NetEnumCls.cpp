/*
 * Sends an identity request in cycles from a background thread and turns the answers into
 * controller list entries. The thread binds one socket and, after each pause, starts a cycle with
 * a new sequence number; the cycle sends the request and passes on the datagrams it receives until
 * the line goes quiet. Each one is first checked for its form, then decoded, then compared with
 * its sender, and only then added to the list. The target list is shared under a lock, and the
 * counters and the list pointer are atomic.
 */
#include "controllers/discovery/NetEnumCls.h"

#include "controllers/discovery/ControllerListCls.h"
#include "controllers/discovery/NetAddressText.h"
#include "controllers/discovery/UsbDeviceInfo.h"
#include "controllers/link/LinkProtocol.h"
#include "controllers/link/PacketBytes.h"
#include "core/AppServices.h"
#include "core/StopJuceThread.h"

#include <cstring>

using namespace LinkProtocol;
using namespace PacketBytes;

namespace
{
constexpr const char* broadcastAddress = "255.255.255.255";
constexpr int receiveSize = 2 * NetEnumCls::packetSize;   // room to see that a datagram is too long

// The answer's fields, at their offsets in the datagram.
constexpr int offModel = offPayload + 0;
constexpr int offSerial = offPayload + 4;
constexpr int offVersion = offPayload + 8;
constexpr int offDhcp = offPayload + 12;
constexpr int offMac = offPayload + 13;
constexpr int offIp = offPayload + 20;
constexpr int offMask = offPayload + 24;
constexpr int offPort = offPayload + 28;
constexpr int offIdentity = offPayload + 48;

bool isPowerOfTwo (int n) noexcept
{
    // A power of two has a single bit set, so 8 & 7 is 0 while 6 & 5 is 4. Zero would also pass
    // that test, hence the first condition.
    return n > 0 && (n & (n - 1)) == 0;
}
} // namespace

NetEnumCls::NetEnumCls() : juce::Thread ("NetEnum")
{
    targets.add (broadcastAddress);
}

NetEnumCls::~NetEnumCls()
{
    // The thread uses the members, so it has to end before they are destroyed.
    Stop();
}

void NetEnumCls::SetTargets (const juce::StringArray& addresses)
{
    const juce::ScopedLock g (targetLock);
    targets = addresses;
}

juce::StringArray NetEnumCls::GetTargets() const
{
    const juce::ScopedLock g (targetLock);
    return targets;
}

bool NetEnumCls::Start (int32_t p, int32_t adapter, ControllerListCls* list)
{
    if (isThreadRunning())
        return true;
    // The port and the adapter address are plain fields that run reads without a lock, so they are
    // set before the thread starts.
    port = p;
    adapterAddress = adapter;
    owner.store (list);
    startThread();
    return true;
}

void NetEnumCls::Stop()
{
    Corvantix::StopJuceThread (*this, stopTimeoutMs);
}

bool NetEnumCls::IsRunning() const
{
    return isThreadRunning();
}

void NetEnumCls::BuildRequest (uint8_t* r, uint8_t sequence)
{
    std::memset (r, 0, packetSize);
    r[offMark] = requestMark;
    r[offCommand] = (uint8_t) cmdRead;
    PutU16 (r, offArg1, 0);
    PutU16 (r, offArg2, (uint32_t) readFullIdentity);
    r[offSequence] = sequence;
    // Comes last because it is computed from the header fields set above.
    r[offChecksum] = HeaderChecksum (r);
}

juce::String NetEnumCls::CheckAnswer (const uint8_t* data, int length, uint8_t sequence)
{
    // The length is tested first, so the reads below stay inside the datagram.
    if (length != packetSize)
        return "length " + juce::String (length);
    if (data[offMark] != replyAck)
        return "status " + juce::String::toHexString ((int) data[offMark]);
    if (data[offCommand] != cmdRead)
        return "command " + juce::String ((int) data[offCommand]);
    if (data[offChecksum] != HeaderChecksum (data))
        return "checksum";
    // Tested last, so "late" is returned only for an answer that is otherwise well formed;
    // handleDatagram ignores it without counting a drop.
    if (data[offSequence] != sequence)
        return "late";
    return {};
}

bool NetEnumCls::ReadAnswer (const uint8_t* r, UsbDeviceInfo& entry)
{
    const int32_t model = GetI32 (r, offModel);
    if (model < subTypeLarch9 || model > subTypeLarchDrv)
        return false;
    // Starting from a fresh entry matters: the MAC address below is built by OR and needs a zero
    // to begin with.
    entry = UsbDeviceInfo();
    entry.valid = true;
    entry.kind = UsbDeviceInfo::kindNetwork;
    // The accepted models map to consecutive type codes: the lowest becomes 49, the next one 50.
    entry.type = 49 + (model - subTypeLarch9);
    entry.serialNumber = GetI32 (r, offSerial);
    entry.version = GetI32 (r, offVersion);
    entry.dhcp = r[offDhcp];
    for (int i = 0; i < 6; ++i)
        entry.mac |= (uint64_t) r[offMac + i] << (8 * i);
    entry.ip = GetU32 (r, offIp);
    entry.netmask = GetU32 (r, offMask);
    entry.port = GetU32 (r, offPort);
    std::memcpy (entry.identity, r + offIdentity, sizeof (entry.identity));
    entry.ident = "IP:" + FormatIPv4 (entry.ip) + ":" + juce::String (entry.port) + " MAC:" + FormatMAC (entry.mac);
    return true;
}

void NetEnumCls::drop (const juce::String& reason, const juce::String& sender)
{
    const int n = ++dropped;
    if (isPowerOfTwo (n))
        Corvantix::GetAppServices().LogAddLine ("Network discovery: answer from " + sender + " dropped (" + reason
                                                    + "), " + juce::String (n) + " so far",
                                                true);
}

void NetEnumCls::handleDatagram (const uint8_t* data, int length, uint8_t sequence, const juce::String& sender)
{
    // This comes before CheckAnswer, which would report a request as a fault. An empty datagram
    // has no mark to read and goes on, to be dropped as "length 0".
    if (length > 0 && data[offMark] == requestMark)
        return;     // a request (the own broadcast coming back, or another program's)
    const juce::String fault = CheckAnswer (data, length, sequence);
    if (fault == "late")
        return;     // a controller answering the previous cycle's request
    if (fault.isNotEmpty())
    {
        drop (fault, sender);
        return;
    }
    UsbDeviceInfo entry;
    if (! ReadAnswer (data, entry))
        return;     // a model the list does not offer
    // The list connects to the address the payload names; only the
    // controller itself may name it.
    if (FormatIPv4 (entry.ip) != sender)
    {
        drop ("names address " + FormatIPv4 (entry.ip), sender);
        return;
    }
    // Without a list the checked entry is discarded.
    if (auto* list = owner.load())
        list->Add (entry);
}

bool NetEnumCls::cycle (juce::DatagramSocket& socket, uint8_t sequence)
{
    BuildRequest (request, sequence);
    const int writable = socket.waitUntilReady (false, waitMs);
    if (writable < 0)
        return false;
    // A socket that is not ready in time is no failure: this cycle sends nothing, is not counted,
    // and the thread tries again after the next pause.
    if (writable == 0)
        return true;
    // GetTargets returns a copy, so the lock is not held while sending.
    for (const auto& target : GetTargets())
        if (socket.write (target, port, request, packetSize) < 0)
            return false;
    ++cycles;

    uint8_t reply[receiveSize];
    while (! threadShouldExit())
    {
        const int readable = socket.waitUntilReady (true, waitMs);
        if (readable < 0)
            return false;
        // A wait of waitMs without a datagram ends the cycle normally; each datagram received
        // starts a new wait.
        if (readable == 0)
            return true;
        juce::String sender;
        int senderPort = 0;
        const int n = socket.read (reply, receiveSize, false, sender, senderPort);
        if (n < 0)
            return false;
        handleDatagram (reply, n, sequence, sender);
    }
    return true;
}

void NetEnumCls::run()
{
    juce::DatagramSocket socket (true);
    // The socket is bound to the same port the requests go to, so the own broadcast can arrive
    // here too. If binding fails, the loop is skipped and the thread ends.
    const bool bound = adapterAddress != 0 ? socket.bindToPort (port, FormatIPv4 ((uint32_t) adapterAddress))
                                           : socket.bindToPort (port);
    uint8_t sequence = 0;
    while (bound && ! threadShouldExit())
    {
        wait (pauseMs);
        if (threadShouldExit())
            break;
        // The first request carries 1; after 255 the number wraps to 0.
        ++sequence;
        if (! cycle (socket, sequence))
            break;
    }
    socket.shutdown();
}

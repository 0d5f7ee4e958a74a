/*
 * Opens a link to a motion controller over USB or a network socket and exchanges fixed-size
 * packets with it. PreparePacket fills the link's request buffer, then TransferPacket stamps it
 * with a sequence number and checksum, sends it, resends it when needed and leaves the answer in
 * the reply buffer. Both transports let judge decide whether a received packet answers the current
 * request. OpenLink and OpenBootLink find the device, set packet sizes and timeouts and check its
 * identity before they hand the link to the caller, who ends it with CloseLink. Buffers, sequence
 * number and counters belong to the link, so one exchange runs at a time.
 */
#include "controllers/link/DeviceLinkCls.h"

#include "controllers/link/LibUsbBackend.h"
#include "controllers/link/PacketBytes.h"
#include "core/AppServices.h"

#include <cstdio>
#include <cstring>

using namespace LinkProtocol;

namespace
{
// One USB transfer makes at most 4 writes with up to 12 reads after each, so 48 reads, before it
// gives up.
constexpr int usbMaxWrites = 4;
constexpr int usbMaxReadsPerWrite = 12;
constexpr int netMaxSends = 12;             // the first send and eleven resends
constexpr int netMaxReceivesPerSend = 12;
constexpr int noReplyWrites = 4;
constexpr int serialStringMax = 128;
constexpr int prefixLength = 8;
constexpr int serialCompareLength = 9;
constexpr int configStringMax = 255;
constexpr int bootRejectLength = 12;
constexpr int bootSerialMinBytes = 10;
// Offsets from the start of a full identity reply, as OpenBootLink reads them. The sub-type stands
// at offPayload itself.
constexpr int fullIdentitySerial = offPayload + 4;
constexpr int fullIdentityVersion = offPayload + 8;
constexpr int fullIdentityVersionCopy = offPayload + 64;
constexpr int fullIdentityBoot = offPayload + 68;

void logLink (const juce::String& text)
{
    Corvantix::GetAppServices().LogAddLine ("Controller link: " + text, true);
}

/** The sub-type of a serial-number string's first eight characters for the
    devices a normal open accepts; 0 for any other prefix. */
int subTypeOfPrefix (const char* serial)
{
    struct Prefix
    {
        const char* text;
        int subType;
    };
    static constexpr Prefix prefixes[] = {
        { "0003009.", subTypeLarch9 },
        { "0003004.", subTypeLarch4 },
        { "000300e.", subTypeLarchEco },
        { "000300d.", subTypeLarchDrv },
    };
    // All eight characters have to match, the dot included, so the number behind the prefix plays
    // no part here.
    for (const auto& p : prefixes)
        if (std::strncmp (serial, p.text, prefixLength) == 0)
            return p.subType;
    return 0;
}

/** The bootloader-aware classification: the sub-type and whether the device
    runs its bootloader (a "9003" in place of the leading "0003"). */
int subTypeOfBootPrefix (const char* serial, bool& inBootloader)
{
    inBootloader = false;
    // Tested first, since this device has a prefix of its own outside the "0003" scheme. It is
    // reported with inBootloader false.
    if (std::strncmp (serial, "00000003", prefixLength) == 0)
        return subTypeBoot4;
    char normal[prefixLength + 1] = {};
    std::memcpy (normal, serial, prefixLength);
    // Works on a copy so that the caller's text stays as read. "9003009." sets the flag, becomes
    // "0003009." and then classifies as subTypeLarch9, just like the device outside its
    // bootloader.
    if (std::strncmp (normal, "9003", 4) == 0)
    {
        inBootloader = true;
        std::memcpy (normal, "0003", 4);
    }
    if (std::strncmp (normal, "0003000.", prefixLength) == 0)
        return subTypeNetwork;
    return subTypeOfPrefix (normal);
}

// The serial -1 accepts any device. Otherwise the number is written with at least eight digits and
// compared with the text behind the prefix: 1234 becomes "00001234" and matches
// "0003009.00001234". The ninth character compared is then the terminating zero, so a longer
// number in the device's text does not match. The text must have at least prefixLength characters.
bool serialMatches (int32_t requested, const char* serialText)
{
    if (requested == -1)
        return true;
    char formatted[24];
    std::snprintf (formatted, sizeof (formatted), "%08lu", static_cast<unsigned long> (static_cast<uint32_t> (requested)));
    return std::strncmp (formatted, serialText + prefixLength, serialCompareLength) == 0;
}

// A null path and a path of eight zero bytes both mean that no port was asked for.
bool portPathGiven (const uint8_t* path)
{
    if (path == nullptr)
        return false;
    for (int i = 0; i < 8; ++i)
        if (path[i] != 0)
            return true;
    return false;
}

// Has to run before the handle is moved into the link, because the move leaves the caller's handle
// null.
void copyLocation (DeviceLinkCls& link, const UsbLinkHandle& h)
{
    link.bootloader = h.bootloader;
    link.vendorId = h.vendorId;
    link.productId = h.productId;
    link.busNumber = h.busNumber;
    std::memcpy (link.portPath, h.portPath, sizeof (link.portPath));
}

/** The backend to use: the caller's, or a libusb one the handle then owns. */
UsbBackend* takeBackend (UsbBackend* given, std::unique_ptr<UsbBackend>& owned)
{
    // A backend passed in stays the caller's and owned stays empty, so it has to outlive the link
    // that uses it.
    if (given != nullptr)
        return given;
    owned = std::make_unique<LibUsbBackend>();
    return owned.get();
}

/** Finds the first of the maker's devices with a known prefix (and the serial
    when one is asked for) and claims its interface. */
std::unique_ptr<UsbLinkHandle> findUsbDevice (int32_t serial, UsbBackend* given)
{
    auto handle = std::make_unique<UsbLinkHandle>();
    UsbBackend* backend = takeBackend (given, handle->ownedBackend);
    const auto devices = backend->ListDevices();
    // Open takes an index into this list, so unsuitable entries are skipped in place and the list
    // is not filtered first.
    for (int i = 0; i < (int) devices.size(); ++i)
    {
        const UsbDeviceDescription& d = devices[(size_t) i];
        if (d.vendorId != usbVendorId || d.productId != usbProductId || ! d.vendorInterface)
            continue;
        auto device = backend->Open (i);
        if (device == nullptr)
            continue;
        char text[serialStringMax + 1] = {};
        // The buffer is zeroed and one byte longer than the length asked for, which keeps the text
        // terminated. The minimum length makes sure that serialMatches can start reading behind
        // the prefix.
        if (device->ReadSerialNumber (text, serialStringMax) < prefixLength)
            continue;
        const int subType = subTypeOfPrefix (text);
        if (subType == 0 || ! serialMatches (serial, text))
            continue;
        // A matching device that cannot be claimed ends the search; later devices are not tried.
        if (device->ClaimInterface (0) != UsbResult::ok)
            return nullptr;
        handle->device = std::move (device);
        // This is the serial asked for and may be -1. OpenLink replaces it with the reported one
        // once the identity has been read.
        handle->serial = serial;
        handle->vendorId = d.vendorId;
        handle->productId = d.productId;
        handle->busNumber = d.busNumber;
        std::memcpy (handle->portPath, d.portPath, sizeof (handle->portPath));
        handle->subType = subType;
        return handle;
    }
    return nullptr;
}
} // namespace

//==============================================================================
int32_t DeviceLinkCls::BootSerialOf (const uint8_t* raw) noexcept
{
    // Exclusive-ors of byte pairs under fixed masks, so the same device always
    // gets the same number.
    const uint32_t hi = (raw[3] ^ raw[5] ^ raw[7] ^ raw[9]) & 0xFFu;
    // Bytes 4 and 6 give the high four bits, bytes 6 and 8 the low four. With 0x12, 0x34 and 0x56
    // there, 0x26 leaves 0x20 and 0x62 leaves 0x02, so lo is 0x22. If hi is 0x0F, the serial is
    // 0x0F22, or 3874. It is at most 65535 and never negative. The highest byte read is raw[9], so
    // raw needs ten bytes.
    const uint32_t lo = ((raw[4] ^ raw[6]) & 0xF0u) | ((raw[6] ^ raw[8]) & 0x0Fu);
    return static_cast<int32_t> ((hi << 8) | lo);
}

// The caller's buffer needs room for the whole of statusA. The copy is made under statusLock, so a
// writer that takes the same lock cannot change the block halfway through.
void DeviceLinkCls::CopyStatusA (uint8_t* out) const
{
    const juce::SpinLock::ScopedLockType sl (statusLock);
    std::memcpy (out, statusA, sizeof (statusA));
}

int DeviceLinkCls::GetFreeSlots() const noexcept
{
    return static_cast<int> (PacketBytes::GetU16 (statusA, 0));
}

uint32_t DeviceLinkCls::GetTimerFrequency() const noexcept
{
    return PacketBytes::GetU32 (setup, 0);
}

//==============================================================================
int DeviceLinkCls::PreparePacket (DeviceLinkCls* link, int command, int arg1, int arg2)
{
    if (link == nullptr)
        return errNoLink;
    if (command >= firstInvalidCommand || command < 0)
        return errArgument;
    // Clearing the whole request also wipes the payload, so a payload goes in after this call and
    // before the transfer. The sequence number and checksum are left for stamp. When an argument
    // is refused above, the earlier request stays as it was.
    std::memset (link->request, 0, sizeof (link->request));
    link->request[offMark] = requestMark;
    link->request[offCommand] = static_cast<uint8_t> (command);
    PacketBytes::PutU16 (link->request, offArg1, static_cast<uint32_t> (arg1));
    PacketBytes::PutU16 (link->request, offArg2, static_cast<uint32_t> (arg2));
    return resultOk;
}

// Runs once for each transfer, ahead of the resend loop. The resends carry the same number, so a
// late answer to the first send still counts as the answer to this request. The checksum is
// computed last, once the number is in the packet.
void DeviceLinkCls::stamp() noexcept
{
    ++sequence;     // uint8_t: wraps from 255 to 0
    request[offSequence] = sequence;
    request[offChecksum] = PacketBytes::HeaderChecksum (request);
}

DeviceLinkCls::Verdict DeviceLinkCls::judge (int length)
{
    // Only a whole reply that carries this request's sequence number and a
    // correct header checksum is this request's answer; anything else (a late
    // or repeated answer to an earlier request, a cut or overlong packet,
    // noise) is read past, and the device's real answer may still follow.
    if (length < headerSize || reply[offSequence] != sequence
        || reply[offChecksum] != PacketBytes::HeaderChecksum (reply))
        return Verdict::ignored;

    const uint8_t status = reply[offMark];
    // Counted as malformed just when the header was right, so noise and answers to older requests
    // do not raise MalformedCnt. The length must equal inLength exactly, which is why the open
    // methods set it to suit the device.
    if (length != inLength)
    {
        ++MalformedCnt;
        logLink ("a reply to command " + juce::String (request[offCommand]) + " had " + juce::String (length)
                 + " bytes instead of " + juce::String (inLength) + "; reading on");
        return Verdict::ignored;
    }
    switch (status)
    {
        case replyAck: return Verdict::accepted;
        case replyDuplicate: return Verdict::duplicate;
        case replyRefused:
        case replyRefusedBusy: return Verdict::refused;
        default:
            logLink ("a reply to command " + juce::String (request[offCommand]) + " had the unknown status 0x"
                     + juce::String::toHexString (status));
            return Verdict::ignored;
    }
}

// Books a finished exchange. extraWrites is the index of the send that was answered, so it is 0
// when the first one succeeds. A duplicate counts as a completed exchange too, but the caller
// learns of it from the result and can ask again, as OpenLink does.
int DeviceLinkCls::answered (Verdict v, int extraWrites, int extraReads)
{
    ++CommCnt;
    RetriesSendCnt += extraWrites;
    RetriesReadCnt += extraReads;
    if (v == Verdict::duplicate)
    {
        ++DuplicateCnt;
        return resultDuplicate;
    }
    return resultOk;
}

int DeviceLinkCls::UsbTransfer (DeviceLinkCls* link)
{
    if (link == nullptr)
        return errNullLink;
    if (link->usb == nullptr || link->usb->device == nullptr)
        return errNoTransport;

    UsbLinkHandle& h = *link->usb;
    link->stamp();
    int extraReads = 0;
    for (int write = 0; write < usbMaxWrites; ++write)
    {
        int sent = 0;
        // A failed or partial write uses up one of the four tries and goes straight to the next
        // one, without waiting for an answer.
        if (h.device->BulkTransfer (h.endpointOut, link->request, link->outLength, sent,
                                    (unsigned) link->RequestTimeout) != UsbResult::ok
            || sent != link->outLength)
            continue;

        for (int read = 0; read < usbMaxReadsPerWrite; ++read)
        {
            // The first read after each write is the normal one, so just the further ones count as
            // extra.
            if (read > 0)
                ++extraReads;
            int got = 0;
            // Cleared before each read so that bytes of an earlier packet cannot be taken for part
            // of this one.
            std::memset (link->reply, 0, sizeof (link->reply));
            const UsbResult r = h.device->BulkTransfer (h.endpointIn, link->reply, link->inLength, got,
                                                        (unsigned) link->ResponseTimeout);
            // A timeout keeps waiting for the answer to the same write. Another error, or a
            // refusal below, leaves the read loop and sends the request again. Ignored packets
            // simply use up one read.
            if (r == UsbResult::timeout)
                continue;
            if (r != UsbResult::ok)
                break;
            const Verdict v = link->judge (got);
            if (v == Verdict::accepted || v == Verdict::duplicate)
                return link->answered (v, write, extraReads);
            if (v == Verdict::refused)
                break;
        }
    }
    // No write was answered, so the three beyond the first are booked as resends and the transfer
    // as one error.
    link->RetriesSendCnt += usbMaxWrites - 1;
    link->RetriesReadCnt += extraReads;
    ++link->ErrorTransferCnt;
    return errNoReply;
}

int DeviceLinkCls::NetTransfer (DeviceLinkCls* link)
{
    if (link == nullptr)
        return errNullLink;
    if (link->net == nullptr)
        return errNoTransport;
    // The sub-type decides whether the network protocol applies, so OpenLink sets one before its
    // first exchange, ahead of the device's own report.
    if (link->SubType < subTypeFirstNet || link->SubType > subTypeLast)
        return errArgument;

    NetLinkSocket& s = *link->net;
    link->stamp();

    // Replies still queued from earlier exchanges (answers to resends, repeated
    // datagrams) are dropped before the new request goes out.
    while (s.Receive (link->reply, sizeof (link->reply), 0) > 0)
        ++link->RetriesReadCnt;

    int extraReads = 0;
    for (int send = 0; send < netMaxSends; ++send)
    {
        // A send the socket does not accept ends the transfer at once; the remaining sends are for
        // requests that went out but were not answered.
        if (! s.Send (link->request, link->outLength))
            return errNullLink;
        for (int attempt = 0; attempt < netMaxReceivesPerSend; ++attempt)
        {
            if (attempt > 0)
                ++extraReads;
            std::memset (link->reply, 0, sizeof (link->reply));
            const int n = s.Receive (link->reply, sizeof (link->reply), link->NetReplyTimeout);
            // Nothing within the wait is one attempt used: a slow answer is
            // still taken by a later attempt, so the request goes out again
            // only when all twelve passed. A socket error (the device's port
            // closed) sends it again at once.
            if (n == 0)
                continue;
            if (n < 0)
                break;
            const Verdict v = link->judge (n);
            if (v == Verdict::accepted || v == Verdict::duplicate)
                return link->answered (v, send, extraReads);
            // After a refusal there is nothing more to wait for, so the rest of the twelve
            // receives is skipped and the request goes out again.
            if (v == Verdict::refused)
                break;
        }
    }
    link->RetriesSendCnt += netMaxSends - 1;
    link->RetriesReadCnt += extraReads;
    return errNoReply;
}

// UDP and TCP links share one path, since their difference was settled when the socket was opened.
int DeviceLinkCls::TransferPacket (DeviceLinkCls* link)
{
    if (link == nullptr)
        return errNullLink;
    switch (link->Type)
    {
        case linkUsb: return UsbTransfer (link);
        case linkUdp:
        case linkTcp: return NetTransfer (link);
        default: return errNullLink;
    }
}

// On USB the same stamped packet is written four times and nothing is read back. The result is
// errNoReply however the writes went, so callers must not take it as a sign of failure. Each such
// call also raises ErrorTransferCnt by one. Links of other types make a normal exchange and return
// its result.
int DeviceLinkCls::SendPacketNoReply (DeviceLinkCls* link)
{
    if (link == nullptr)
        return errNullLink;
    if (link->Type != linkUsb)
        return TransferPacket (link);
    if (link->usb == nullptr || link->usb->device == nullptr)
        return errNoTransport;

    link->stamp();
    UsbLinkHandle& h = *link->usb;
    for (int i = 0; i < noReplyWrites; ++i)
    {
        int sent = 0;
        h.device->BulkTransfer (h.endpointOut, link->request, link->outLength, sent, (unsigned) link->RequestTimeout);
    }
    link->RetriesSendCnt += noReplyWrites - 1;
    ++link->ErrorTransferCnt;
    return errNoReply;
}

//==============================================================================
DeviceLinkCls* DeviceLinkCls::OpenLink (int type, int32_t serial, int32_t ip, int32_t port, UsbBackend* usbBackend)
{
    // The unique_ptr deletes the link, and with it the transport, on each failing return below.
    // release() passes ownership to the caller.
    auto link = std::make_unique<DeviceLinkCls>();
    if (type == linkUsb)
    {
        auto handle = findUsbDevice (serial, usbBackend);
        if (handle == nullptr)
            return nullptr;
        link->Type = linkUsb;
        link->SubType = handle->subType;
        link->Serial = handle->serial;
        copyLocation (*link, *handle);
        link->usb = std::move (handle);
        // A sub-type outside this range returns here, before any exchange. Its versions are not
        // read, and its Serial is the number asked for, even when that is -1.
        if (link->SubType < subTypeFirstNet || link->SubType > subTypeLast)
            return link.release();
    }
    else if (type == linkUdp || type == linkTcp)
    {
        link->net = NetLinkSocket::Open (type == linkUdp, ip, port);
        if (link->net == nullptr)
            return nullptr;
        link->Type = type;
        // A provisional value that lets NetTransfer accept the link; the identity replaces it
        // below.
        link->SubType = subTypeNetwork;
        link->Serial = serial;
    }
    else
    {
        return nullptr;
    }

    // stamp increments before it writes, so the first request of a link carries the number 1.
    link->sequence = 0;
    link->outLength = link->inLength = packetSize;
    link->RequestTimeout = link->ResponseTimeout = 10;

    int r = ReadIdentity (link.get());
    // A duplicate answer gets one second try with a new sequence number. If that is a duplicate as
    // well, the open fails, because just resultOk passes the next test.
    if (r == resultDuplicate)
        r = ReadIdentity (link.get());
    if (r != resultOk)
        return nullptr;

    // The identity holds the sub-type at byte 0, the serial at 4 and the main version at 8.
    const int32_t reportedSerial = PacketBytes::GetI32 (link->identity, 4);
    if (serial == -1)
        link->Serial = reportedSerial;
    else if (reportedSerial != serial)
    {
        logLink ("the device answered with serial " + juce::String (reportedSerial) + " instead of "
                 + juce::String (serial));
        return nullptr;
    }
    link->SubType = PacketBytes::GetI32 (link->identity, 0);
    link->VersionMain = PacketBytes::GetI32 (link->identity, 8);
    link->VersionBoot = 0;

    // The result is not looked at: the link opens even when this first status read fails.
    ReadStatus (link.get());
    return link.release();
}

DeviceLinkCls* DeviceLinkCls::OpenBootLink (uint16_t vendor, uint16_t product, uint8_t bus, const uint8_t* portPath,
                                            int& subTypeFound, UsbBackend* usbBackend)
{
    // Zero tells the caller that no known controller was found. After a failed open, another value
    // names the one that was.
    subTypeFound = 0;
    auto handle = std::make_unique<UsbLinkHandle>();
    UsbBackend* backend = takeBackend (usbBackend, handle->ownedBackend);
    // With a port path given, bus and path must both match, which picks out one of several equal
    // devices. Without one, the first suitable device is taken.
    const bool located = portPathGiven (portPath);
    const auto devices = backend->ListDevices();

    uint8_t raw[configStringMax] = {};
    int rawLength = 0;
    char text[serialStringMax + 1] = {};
    // The loop ends as soon as a device has been stored in the handle.
    for (int i = 0; i < (int) devices.size() && handle->device == nullptr; ++i)
    {
        const UsbDeviceDescription& d = devices[(size_t) i];
        if (d.vendorId != vendor || d.productId != product || ! d.vendorInterface)
            continue;
        if (located && (d.busNumber != bus || std::memcmp (d.portPath, portPath, sizeof (d.portPath)) != 0))
            continue;
        auto device = backend->Open (i);
        if (device == nullptr)
            continue;
        rawLength = device->ReadConfigurationString (d.configurationStringIndex, raw, configStringMax);
        if (rawLength < 0)
            continue;
        std::memset (text, 0, sizeof (text));
        if (device->ReadSerialNumber (text, serialStringMax) < prefixLength
            || std::strncmp (text, "000000010001", bootRejectLength) == 0
            || std::strncmp (text, "000000020001", bootRejectLength) == 0)
            continue;
        bool inBootloader = false;
        const int subType = subTypeOfBootPrefix (text, inBootloader);
        if (subType == 0)
            continue;
        // Reported even when the device then fails to open, so the caller can
        // tell which controller it found.
        subTypeFound = subType;
        if (device->ClaimInterface (0) != UsbResult::ok)
            return nullptr;
        // BootSerialOf reads up to raw[9], so a shorter configuration string gives no serial for
        // this sub-type.
        if (subType == subTypeBoot4 && rawLength < bootSerialMinBytes)
            return nullptr;

        handle->device = std::move (device);
        handle->bootloader = inBootloader ? 1 : 0;
        handle->vendorId = d.vendorId;
        handle->productId = d.productId;
        handle->busNumber = d.busNumber;
        std::memcpy (handle->portPath, d.portPath, sizeof (handle->portPath));
        handle->subType = subType;
        // One sub-type gets its serial from the configuration string, the others from the decimal
        // digits behind the prefix: "0003009.00001234" gives 1234.
        handle->serial = subType == subTypeBoot4 ? BootSerialOf (raw)
                                                 : static_cast<int32_t> (std::strtol (text + prefixLength, nullptr, 10));
    }
    if (handle->device == nullptr)
        return nullptr;

    auto link = std::make_unique<DeviceLinkCls>();
    link->Type = linkUsb;
    link->SubType = handle->subType;
    link->Serial = handle->serial;
    copyLocation (*link, *handle);
    link->usb = std::move (handle);
    link->sequence = 0;
    link->outLength = packetSize;
    link->RequestTimeout = 10;

    // This sub-type is returned without an identity exchange and gets its own settings: short
    // replies, which judge checks for their exact length, and a response timeout of 100 where the
    // others have 10.
    if (link->SubType == subTypeBoot4)
    {
        link->inLength = shortReplySize;
        link->ResponseTimeout = 100;
        subTypeFound = subTypeBoot4;
        return link.release();
    }

    link->inLength = packetSize;
    link->ResponseTimeout = 10;
    // Unlike in OpenLink, a duplicate answer fails the open here without a second try.
    if (ReadFullIdentity (link.get()) != resultOk)
        return nullptr;
    // The reply must repeat the serial found in the USB text and carry the same version in both
    // places; otherwise the link is dropped.
    if (PacketBytes::GetI32 (link->reply, fullIdentitySerial) != link->Serial
        || PacketBytes::GetI32 (link->reply, fullIdentityVersionCopy) != PacketBytes::GetI32 (link->reply, fullIdentityVersion))
        return nullptr;
    // These values are taken straight from the reply buffer, so they must be read before the next
    // exchange overwrites it.
    link->SubType = PacketBytes::GetI32 (link->reply, offPayload);
    link->VersionMain = PacketBytes::GetI32 (link->reply, fullIdentityVersion);
    link->VersionBoot = PacketBytes::GetI32 (link->reply, fullIdentityBoot);
    ReadStatus (link.get());
    // The device's own report replaces the sub-type guessed from the prefix.
    subTypeFound = link->SubType;
    return link.release();
}

void DeviceLinkCls::CloseLink (DeviceLinkCls* link)
{
    // Null is allowed, as delete ignores it. The pointer must not be used afterwards.
    delete link;    // the transports close in their destructors
}

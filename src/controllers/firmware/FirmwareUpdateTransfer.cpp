// The two transfers of FirmwareUpdate and the data blocks they send.

#include "controllers/firmware/FirmwareUpdate.h"

#include "controllers/firmware/FirmwareKeyTable.h"
#include "controllers/link/DeviceLinkCls.h"
#include "core/Aes256.h"
#include "core/Crc.h"

#include <algorithm>
#include <cstring>

using namespace FirmwareProtocol;

namespace
{
/** Closes the links a first-version transfer opens, on every way out. */
struct OwnedLink
{
    DeviceLinkCls* link = nullptr;
    // v1Handshakes replaces link through a reference, so this closes whichever link was opened
    // last.
    ~OwnedLink() { DeviceLinkCls::CloseLink (link); }
};

uint32_t blockCrc (const uint8_t* plain)
{
    // Covers all 256 plain bytes, including the random ones after a short piece, so it has to be
    // taken after the block is filled up.
    uint32_t crc = 0;
    Corvantix::Crc32Init (crc);
    for (int i = 0; i < blockSize; ++i)
        Corvantix::Crc32Update (crc, plain[i]);
    Corvantix::Crc32Final (crc);
    return crc;
}

uint32_t roundUpToBlock (size_t size)
{
    // Integer division drops the remainder: 300 gives 555 / 256 = 2 blocks, so 512, while 256
    // stays 256 and 0 stays 0.
    return (uint32_t) ((size + blockSize - 1) / blockSize * blockSize);
}

bool accepted (const DeviceLinkCls& link, int statusOffset)
{
    return (link.reply[statusOffset] & statusAccepted) != 0;
}
} // namespace

//==============================================================================
void FirmwareUpdate::buildBlock (DeviceLinkCls& l, const uint8_t* data, int count, bool last, const uint8_t* key,
                                 int place, uint8_t addressCheck, bool secondVersion)
{
    uint8_t* request = l.request;
    // The random fill comes first and the fields are written over it; done later it would destroy
    // them. Bytes that no field claims go out random.
    fillRandom (request + offRandomStart, LinkProtocol::payloadSize);
    // The low four bits of a random byte move the enciphered block by 0 to 15 bytes, so the place
    // can differ from request to request.
    const int area = request[offAreaSelect] & 0x0F;

    // The bytes after a short image end stay random, so a block never shows
    // where an image ends.
    uint8_t plain[blockSize];
    fillRandom (plain, blockSize);
    // count must not exceed blockSize, the size of plain; both senders limit it before calling.
    std::memcpy (plain, data, (size_t) count);
    const uint32_t crc = blockCrc (plain);
    Corvantix::AesEncrypt (key, plain, blockSize, request + offBlock + area);
    juce::zeromem (plain, sizeof (plain));

    PacketBytes::PutU32 (request, offBlockCrc, crc);
    request[offBlockLength] = static_cast<uint8_t> (count);     // 256 is written as 0
    // The low four bits keep their random value: a random 0xA7 contributes 0x07, to which the last
    // block adds its flag.
    request[offBlockFlags] = static_cast<uint8_t> ((last ? flagLastBlock : 0) | (request[offBlockFlags] & 0x0F));
    if (secondVersion)
    {
        // Only the second version has these two fields; in a first-version request the bytes keep
        // their random fill. Bits outside placeMask stay random as well.
        request[offAddressCheck] = addressCheck;
        request[offImagePlace] = static_cast<uint8_t> ((place & placeMask) | (request[offImagePlace] & ~placeMask));
    }
}

//==============================================================================
int32_t FirmwareUpdate::TransferV2 (DeviceLinkCls* l)
{
    if (l == nullptr)
        return 2;
    l->RequestTimeout = l->ResponseTimeout = timing.v2TimeoutMs;
    if (l->SubType < LinkProtocol::subTypeLarch9 || l->SubType > LinkProtocol::subTypeLarchDrv)
        return 2;
    if (l->bootloader == 0)
        return 3;

    int r = exchange (l, LinkProtocol::cmdRead, 0, LinkProtocol::readFullIdentity, false);
    if (r != 0)
        return r == -1 ? 4 : 5;
    uint8_t identity[identityByteCount];
    // Copied out because the exchanges that follow reuse the reply buffer, and v2Handshake
    // compares against these bytes later.
    std::memcpy (identity, l->reply + offIdentityBytes, sizeof (identity));

    // Operations the bootloader ignores, a varying number of them, so that the
    // handshake never sits at the same place in the exchange.
    const int noise = 5 + random.nextInt (5);
    // nextInt (5) yields 0 to 4, so there are 5 to 9 rounds. A round that draws a real operation
    // is skipped but still counts, so fewer requests may go out.
    for (int i = 0; i < noise; ++i)
    {
        const int op = random.nextInt (256);
        if (IsV2Operation (op))
            continue;
        r = exchange (l, cmdBootV2, 0, op, false);
        if (r != 0)
            return r == -1 ? 6 : 7;
    }

    uint32_t mixWord = 0;
    const int32_t code = v2Handshake (*l, identity, mixWord);
    if (code != 0)
        return code;
    return sendV2Images (*l, mixWord);
}

int32_t FirmwareUpdate::v2Handshake (DeviceLinkCls& l, const uint8_t* identity, uint32_t& mixWord)
{
    const int r = exchange (&l, cmdBootV2, 0, opV2Handshake, false);
    if (r != 0)
        return r == -1 ? 8 : 9;
    const auto h = FirmwareReplyLayout::ReadV2 (l.reply);
    // The checks do not stop at the first mismatch, and a later one overwrites the code: a wrong
    // serial number together with wrong identity bytes reports 19, not 16.
    int32_t code = 0;
    if (! accepted (l, offStatusV2))
        code = 15;
    if (h.serial != l.Serial)
        code = 16;
    if (h.bootVersion != l.VersionBoot)
        code = 17;
    if (h.firmwareVersion != l.VersionMain)
        code = 18;
    if (std::memcmp (h.identity, identity, identityByteCount) != 0)
        code = 19;
    mixWord = FirmwareKeyTable::MixWord (l.Serial, h.words);
    return code;
}

int32_t FirmwareUpdate::sendV2Images (DeviceLinkCls& l, uint32_t mixWord)
{
    uint32_t total = 0;
    // Sizes are rounded up to whole blocks while sent counts real bytes, so the fraction never
    // exceeds 1. The division below runs only when some image has bytes, so total is not 0 there.
    for (int row = 0; row < imageCount; ++row)
        total += roundUpToBlock (images.GetImage (row).size());

    uint8_t key[FirmwareKeyTable::keyBytes];
    uint32_t sent = 0;
    int32_t code = 0;
    for (int place = 0; place < imageCount; ++place)
    {
        // place is the position in the sending order and goes into the request; row is the image's
        // index, which selects its data and base address.
        const int row = transferOrder[place];
        const auto& image = images.GetImage (row);
        const uint32_t size = (uint32_t) image.size();
        // The step is made inside the body, because the header block and a short final block
        // advance by less than blockSize.
        for (uint32_t offset = 0; offset < size;)
        {
            if (stopping())
                return codeStopped;
            host.SetProgress ((double) sent / (double) total);
            // A refused block sets code further down and ends the transfer here on the next pass;
            // after the very last block the final return delivers it.
            if (code != 0)
                return code;

            // The header goes alone in the image's first block. A block is
            // the last when it carries the image's final byte, so an image of
            // up to 256 bytes is never cut short after its header.
            const uint32_t count = offset == 0 ? (uint32_t) imageHeaderSize : std::min<uint32_t> (blockSize, size - offset);
            const bool last = offset + count >= size;
            const uint8_t check = offset == 0 ? 0 : AddressCheck (imageBase[row], offset);

            // The key depends on the reply to the previous exchange, at first the handshake, so it
            // must be made before the next transfer replaces that reply. No request may be slipped
            // in between two blocks without changing the key.
            FirmwareKeyTable::MakeBlockKey (l.reply, mixWord, key);
            if (DeviceLinkCls::PreparePacket (&l, cmdBootV2, 0, opV2Data) < 0)
                return 12;
            buildBlock (l, image.data() + offset, (int) count, last, key, place, check, true);
            juce::zeromem (key, sizeof (key));
            if (DeviceLinkCls::TransferPacket (&l) < 0)
                return 13;
            if (! accepted (l, offStatusV2))
                code = 20;
            sent += count;
            offset += count;
            pause (timing.blockPauseMs);
        }
    }
    return code;
}

//==============================================================================
int32_t FirmwareUpdate::TransferV1 (uint16_t vendorId, uint16_t productId, uint8_t bus, const uint8_t* portPath)
{
    Location at;
    at.vendorId = vendorId;
    at.productId = productId;
    at.bus = bus;
    if (portPath != nullptr)
        std::memcpy (at.portPath, portPath, sizeof (at.portPath));

    OwnedLink owned;
    int found = 0;
    owned.link = DeviceLinkCls::OpenBootLink (at.vendorId, at.productId, at.bus, at.portPath, found, host.GetUsbBackend());
    const int r = exchange (owned.link, cmdBootV1, 0, opV1Start, false);
    if (r != 0)
        return r == -1 ? 2 : 3;

    FirmwareReplyLayout::Handshake first;
    int32_t code = v1Handshakes (owned.link, at, first);
    // Codes 14 and above are failed checks on a controller that did answer; they go on to
    // sendV1Blocks, which then sends noise and returns the code.
    if (code > 0 && code < 14)     // no answer, or another controller: nothing to send
        return code;
    // The serial number comes from the link that v1Handshakes opened last; the link used for the
    // start request is already closed.
    return sendV1Blocks (owned.link, code, FirmwareKeyTable::MixWord (owned.link->Serial, first.words));
}

void FirmwareUpdate::reopenV1 (DeviceLinkCls*& l, const Location& at)
{
    DeviceLinkCls::CloseLink (l);
    // Cleared before the wait and the new opening, so the owner never holds a closed link. As l is
    // a reference, the caller sees the new link too.
    l = nullptr;
    pause (timing.settleMs);
    int found = 0;
    l = DeviceLinkCls::OpenBootLink (at.vendorId, at.productId, at.bus, at.portPath, found, host.GetUsbBackend());
}

int32_t FirmwareUpdate::v1Handshakes (DeviceLinkCls*& l, const Location& at, FirmwareReplyLayout::Handshake& first)
{
    reopenV1 (l, at);
    int r = exchange (l, cmdBootV1, 0, opV1FirstHandshake, false);
    if (r != 0)
        return r == -1 ? 4 : 5;
    first = FirmwareReplyLayout::ReadV1 (l->reply, FirmwareReplyLayout::v1FirstBase);
    if (first.serial != l->Serial)
        return 6;

    reopenV1 (l, at);
    // Unlike the first handshake, this one carries a random payload. Its reply must repeat the
    // serial number and the four words of the first, read from another base.
    r = exchange (l, cmdBootV1, 0, opV1SecondHandshake, true);
    if (r != 0)
        return r == -1 ? 7 : 8;
    const auto second = FirmwareReplyLayout::ReadV1 (l->reply, FirmwareReplyLayout::v1SecondBase);
    int32_t code = 0;
    if (second.serial != l->Serial)
        code = 14;
    // The highest differing word decides: if words 0 and 2 differ, code becomes 15 and then 17. A
    // refused status overrides either with 19.
    for (int i = 0; i < 4; ++i)
        if (second.words[i] != first.words[i])
            code = 15 + i;
    if (! accepted (*l, offStatusV1))
        code = 19;
    return code;
}

int32_t FirmwareUpdate::sendV1Blocks (DeviceLinkCls* l, int32_t code, uint32_t mixWord)
{
    const auto& image = images.GetImage (0);
    const uint32_t size = (uint32_t) image.size();
    uint8_t key[FirmwareKeyTable::keyBytes];
    // An image of 600 bytes goes out at offsets 0, 256 and 512 with 256, 256 and 88 bytes; the
    // third is marked last since 512 + 88 reaches 600.
    for (uint32_t offset = 0; offset < size; offset += blockSize)
    {
        if (stopping())
            return codeStopped;
        host.SetProgress ((double) offset / (double) size);
        if (code != 0)
        {
            // After a failed check the blocks still go out, as noise, so the
            // exchange looks the same whatever went wrong.
            if (exchange (l, cmdBootV1, 0, opV1Data, true) != 0)
                return code;
        }
        else
        {
            const uint32_t count = std::min<uint32_t> (blockSize, size - offset);
            // The first block takes its key from the second handshake's reply and each later one
            // from the reply to the block before, so the key is made before the request is sent.
            FirmwareKeyTable::MakeBlockKey (l->reply, mixWord, key);
            if (DeviceLinkCls::PreparePacket (l, cmdBootV1, 0, opV1Data) < 0)
                return 11;
            buildBlock (*l, image.data() + offset, (int) count, offset + count >= size, key, 0, 0, false);
            juce::zeromem (key, sizeof (key));
            if (DeviceLinkCls::TransferPacket (l) < 0)
                return 12;
            // A refusal does not end the loop: the remaining blocks go out as noise, and code 20
            // is returned at the end or when an exchange fails.
            if (! accepted (*l, offStatusV1))
                code = 20;
            // Completion is looked for after every real block, not just the last, but a refusal in
            // the same reply takes precedence.
            if ((l->reply[offStatusV1] & statusComplete) != 0)
            {
                if (code != 0)
                    return code;
                pause (timing.v1CompleteWaitMs);
                return 0;
            }
        }
        pause (timing.blockPauseMs);
    }
    // Getting here with code 0 means that every block was accepted but the controller never
    // reported the image complete, which counts as failure 13.
    return code != 0 ? code : 13;
}

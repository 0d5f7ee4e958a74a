/*
 * Plays a controller whose firmware can be replaced, without any hardware. Handle takes one
 * request and returns the answer, where an empty one means silence; depending on the mode it goes
 * to a firmware persona, the second-version bootloader or the first-version one. Each bootloader
 * answer carries random fields that shape the key of the next data block, so answers and blocks
 * form a chain that must stay in step. Restarts move the device between modes and can hide it from
 * Present for a while. Settable faults lose, reject or falsify single steps, and the getters hand
 * out what was received. One mutex guards the changing state, and the private helpers rely on
 * Handle holding it.
 */
#include "FakeBootloaderDevice.h"

#include "FakeLarchUsb.h"

#include "controllers/firmware/FirmwareKeyTable.h"
#include "controllers/firmware/FirmwareProtocol.h"
#include "controllers/firmware/FirmwareReplyLayout.h"
#include "controllers/link/DeviceLinkCls.h"
#include "controllers/link/LinkProtocol.h"
#include "controllers/link/PacketBytes.h"
#include "core/Aes256.h"
#include "core/Crc.h"

#include <climits>
#include <cstdio>
#include <cstring>

using namespace LinkProtocol;
using namespace FirmwareProtocol;

namespace FakeController
{
namespace
{
// Limit on the kept request history; Handle drops the oldest request when it is reached.
constexpr int maxKeptRequests = 8192;
constexpr int offFullIdentityVersionCopy = offPayload + 64;
constexpr int offFullIdentityBoot = offPayload + 68;
} // namespace

FakeBootloaderDevice::FakeBootloaderDevice() : FakeBootloaderDevice (Config {}) {}

// The draws from rng happen in a fixed order, and the replies go on drawing from the same
// generator. Adding or moving a draw therefore changes every later value for a given seed. When
// both start flags are set, firstVersion wins over inBootloader.
FakeBootloaderDevice::FakeBootloaderDevice (const Config& c) : config (c), rng (c.seed)
{
    for (auto& b : identityBytes)
        b = (uint8_t) rng();
    for (auto& w : keyWords)
        w = (uint32_t) rng();
    for (auto& w : v1Words)
        w = (uint32_t) rng();
    // A string descriptor of the first-version device: length, type, then
    // bytes from which the link makes its serial number.
    const uint8_t cs[12] = { 12, 3, 'L', 0, 0x31, 0x7A, 0x52, 0x0E, 0x93, 0x44, 0x10, 0 };
    std::memcpy (configString, cs, sizeof (cs));
    mode = c.firstVersion ? Mode::v1 : (c.inBootloader ? Mode::bootloader : Mode::firmware);
    makeFirmwarePersona();
}

FakeBootloaderDevice::~FakeBootloaderDevice() = default;

// Builds a new persona from the configuration, so nothing the previous one had been told survives
// a return to the firmware.
void FakeBootloaderDevice::makeFirmwarePersona()
{
    FakeLarchDevice::Config c;
    c.subType = config.subType;
    c.serial = config.serial;
    c.firmware = config.firmware;
    c.bootVersion = config.bootVersion;
    persona = std::make_unique<FakeLarchDevice> (c);
}

// Clearing the last request keeps an equal packet after the restart from being taken for a repeat.
// Clearing keyReply and handshakeDone means that no data block is accepted before a new handshake.
// Received images and the recorded blocks stay readable.
void FakeBootloaderDevice::restart (Mode next, bool staysAway)
{
    mode = next;
    ++generation;
    ++restarts;
    // INT_MAX is the mark for staying away until ComeBack; any other value is counted down by
    // Present.
    absentLeft = staysAway ? INT_MAX : config.absentLists;
    lastRequest.clear();
    lastReply.clear();
    keyReply.clear();
    handshakeDone = false;
    if (next == Mode::firmware)
        makeFirmwarePersona();
}

//==============================================================================
std::vector<uint8_t> FakeBootloaderDevice::Handle (const uint8_t* request, int length)
{
    const std::lock_guard<std::mutex> g (mutex);
    if ((int) requests.size() >= maxKeptRequests)
        requests.erase (requests.begin());
    requests.emplace_back (request, request + length);

    if (mode == Mode::firmware)
    {
        auto out = persona->Handle (request, length);
        // Only a reset that the persona acknowledged has an effect. The two guard values lead into
        // the bootloader, two zeros restart the firmware, and other arguments change nothing here.
        // The answer is held in out, so it outlives a persona that restart replaces.
        if (length == packetSize && request[offCommand] == cmdReset && ! out.reply.empty()
            && out.reply[offMark] == replyAck)
        {
            const uint32_t a1 = PacketBytes::GetU16 (request, offArg1), a2 = PacketBytes::GetU16 (request, offArg2);
            if (a1 == (uint32_t) bootEntryGuard1 && a2 == (uint32_t) bootEntryGuard2)
            {
                ++bootEntries;
                restart (Mode::bootloader, faults.staysAwayAfterBootEntry.load());
            }
            else if (a1 == 0 && a2 == 0)
            {
                restart (Mode::firmware, false);
            }
        }
        return out.reply;
    }

    // A malformed packet gets no answer at all. The length is tested first, which keeps the reads
    // of the mark and the checksum within the request.
    if (length != packetSize || request[offMark] != requestMark
        || request[offChecksum] != PacketBytes::HeaderChecksum (request))
        return {};

    // The whole packet is compared, sequence number included, so the same command sent under a new
    // number is handled afresh. A repeat returns the stored answer with another mark and a new
    // checksum. Its key fields are unchanged, so both sides still derive the same key for the next
    // block.
    const std::vector<uint8_t> asSent (request, request + packetSize);
    if (asSent == lastRequest && ! lastReply.empty())
    {
        // The link sent the request again: the answer was lost on the way.
        ++duplicates;
        auto r = lastReply;
        r[offMark] = replyDuplicate;
        r[offChecksum] = PacketBytes::HeaderChecksum (r.data());
        return r;
    }

    // Decided before the request is answered, because the last first-version block changes the
    // mode while it is being handled.
    const bool data = isDataBlock (request);
    if (data)
    {
        ++dataBlocks;
        // The count is taken back so that the repeated request gets the same number. With the
        // fault set to 5 and four blocks counted, the fifth raises the count to 5, is dropped and
        // returns it to 4; the repeat then counts as 5 and is handled, since the fault is now 0.
        // Zero never matches, as the count is at least 1 here.
        if (faults.loseRequestAtBlock.load() == dataBlocks)
        {
            faults.loseRequestAtBlock = 0;
            --dataBlocks;
            return {};
        }
    }

    const int command = request[offCommand];
    const uint32_t a1 = PacketBytes::GetU16 (request, offArg1), a2 = PacketBytes::GetU16 (request, offArg2);
    auto r = mode == Mode::v1 ? respondV1 (request) : respondBootloader (request);
    lastRequest = asSent;
    lastReply = r;
    // Kept even when the answer is lost below, because the repeat will deliver the same key
    // fields.
    keyReply = r;

    // Has to follow the storing above, since restart clears the last request, the last reply and
    // the key reply that were just set.
    if (mode == Mode::bootloader && command == cmdReset && a1 == 0 && a2 == 0)
        restart (Mode::firmware, faults.staysAwayAfterRestart.load());
    // The block has already been handled at this point and only its answer is lost. The repeat is
    // then recognised as a duplicate, so the data is not stored twice.
    if (data && faults.loseReplyAtBlock.load() == dataBlocks)
    {
        faults.loseReplyAtBlock = 0;
        return {};
    }
    return r;
}

// The operation is carried in the second argument, and each bootloader version has its own command
// and data operation. The current mode is therefore part of the test.
bool FakeBootloaderDevice::isDataBlock (const uint8_t* request) const
{
    const int op = (int) PacketBytes::GetU16 (request, offArg2);
    return (mode == Mode::bootloader && request[offCommand] == cmdBootV2 && op == opV2Data)
           || (mode == Mode::v1 && request[offCommand] == cmdBootV1 && op == opV1Data);
}

// Starts every bootloader answer: zeroed, with the request's sequence number echoed so that the
// link can match the two. The checksum is taken before the later fields are written, so those must
// lie outside the bytes HeaderChecksum covers.
std::vector<uint8_t> FakeBootloaderDevice::reply (const uint8_t* request, int size, uint8_t status)
{
    std::vector<uint8_t> r ((size_t) size, 0);
    r[offMark] = status;
    r[offSequence] = request[offSequence];
    r[offChecksum] = PacketBytes::HeaderChecksum (r.data());
    // Every answer shapes the key of the block after it.
    r[FirmwareKeyTable::offKeySelect] = (uint8_t) rng();
    for (int i = 0; i < FirmwareKeyTable::keyPatchCount; ++i)
        r[FirmwareKeyTable::offKeyPatch + i] = (uint8_t) rng();
    r[FirmwareReplyLayout::offShift] = (uint8_t) rng();
    return r;
}

//==============================================================================
std::vector<uint8_t> FakeBootloaderDevice::respondBootloader (const uint8_t* request)
{
    const int command = request[offCommand];
    const int op = (int) PacketBytes::GetU16 (request, offArg2);
    if (command == cmdRead && op == readFullIdentity)
        return fullIdentity (request);
    if (command == cmdBootV2 && op == opV2Handshake)
        return handshakeV2 (request);

    auto r = reply (request, packetSize, replyAck);
    if (command == cmdBootV2 && op == opV2Data)
    {
        FakeFirmwareBlock block;
        block.accepted = acceptV2Block (request, block);
        // A refused block is still acknowledged as a packet; the refusal shows only in the status
        // byte, which is then 0. The block is recorded either way.
        r[offStatusV2] = block.accepted ? statusAccepted : 0;
        blocks.push_back (block);
    }
    return r;
}

std::vector<uint8_t> FakeBootloaderDevice::fullIdentity (const uint8_t* request)
{
    auto r = reply (request, packetSize, replyAck);
    PacketBytes::PutI32 (r.data(), offPayload, config.subType);
    PacketBytes::PutI32 (r.data(), offPayload + 4, config.serial);
    PacketBytes::PutI32 (r.data(), offPayload + 8, config.firmware);
    // The firmware version appears twice in this reply, and the boot version follows its second
    // copy.
    PacketBytes::PutI32 (r.data(), offFullIdentityVersionCopy, config.firmware);
    PacketBytes::PutI32 (r.data(), offFullIdentityBoot, config.bootVersion);
    std::memcpy (r.data() + offIdentityBytes, identityBytes, sizeof (identityBytes));
    return r;
}

std::vector<uint8_t> FakeBootloaderDevice::handshakeV2 (const uint8_t* request)
{
    auto r = reply (request, packetSize, replyAck);
    FirmwareReplyLayout::Handshake h;
    // The delta alters only the serial number that is reported. Blocks are still deciphered with
    // config.serial, so a link that uses the reported one gets a different mix word.
    h.serial = config.serial + faults.handshakeSerialDelta.load();
    h.bootVersion = config.bootVersion;
    h.firmwareVersion = config.firmware;
    std::memcpy (h.identity, identityBytes, sizeof (h.identity));
    std::memcpy (h.words, keyWords, sizeof (h.words));
    FirmwareReplyLayout::WriteV2 (r.data(), h);
    r[offStatusV2] = statusAccepted;
    handshakeDone = true;
    // A new handshake starts the whole transfer again, dropping images that were complete or half
    // received.
    place = 0;
    placeOffset = 0;
    for (auto& image : images)
        image.clear();
    return r;
}

// Makes the key from the last answer and the mix word, then deciphers one block. The checksum
// covers all blockSize bytes, including what lies beyond the count in use, so the sender must
// compute it over the padded block.
bool FakeBootloaderDevice::decipher (const uint8_t* request, uint32_t mixWord, uint8_t* plain) const
{
    if (keyReply.empty())
        return false;
    uint8_t key[FirmwareKeyTable::keyBytes];
    FirmwareKeyTable::MakeBlockKey (keyReply.data(), mixWord, key);
    // The low four bits shift the start of the ciphertext within the block area: a select byte of
    // 0x23 gives 3, so it starts at offBlock + 3.
    const int area = request[offAreaSelect] & 0x0F;
    Corvantix::AesDecrypt (key, request + offBlock + area, blockSize, plain);
    return Corvantix::Crc32 (plain, blockSize) == PacketBytes::GetU32 (request, offBlockCrc);
}

bool FakeBootloaderDevice::acceptV2Block (const uint8_t* request, FakeFirmwareBlock& block)
{
    // Filled in before any test, so that the record of a refused block also shows what was sent. A
    // length byte of 0 stands for a full block.
    block.place = request[offImagePlace] & placeMask;
    block.offset = placeOffset;
    block.count = request[offBlockLength] == 0 ? blockSize : request[offBlockLength];
    block.last = (request[offBlockFlags] & flagLastBlock) != 0;
    block.addressCheck = request[offAddressCheck];

    uint8_t plain[blockSize];
    // The test of place must precede the address check below, which uses place as an index into
    // transferOrder.
    if (! handshakeDone || place >= imageCount || ! decipher (request, FirmwareKeyTable::MixWord (config.serial, keyWords), plain))
        return false;
    // An image opens with a block of exactly imageHeaderSize bytes whose address check is 0. From
    // the next block on, the check is computed from the image's base address and the bytes stored
    // so far.
    const uint8_t expectedCheck = placeOffset == 0 ? 0 : AddressCheck (imageBase[transferOrder[place]], placeOffset);
    if ((request[offBlockFlags] & flagZeroBits) != 0 || block.place != place || block.addressCheck != expectedCheck
        || (placeOffset == 0 && block.count != imageHeaderSize))
        return false;
    // Comes after the real checks but before anything is stored, so a refused block leaves place
    // and offset as they were.
    if (faults.rejectBlock.load() == dataBlocks)
        return false;

    images[place].insert (images[place].end(), plain, plain + block.count);
    placeOffset += (uint32_t) block.count;
    // The last block closes this image, and the next must begin with a header block at offset 0.
    // Once place reaches imageCount, further blocks are refused until a new handshake.
    if (block.last)
    {
        ++place;
        placeOffset = 0;
    }
    return true;
}

//==============================================================================
std::vector<uint8_t> FakeBootloaderDevice::respondV1 (const uint8_t* request)
{
    const int command = request[offCommand];
    const int op = (int) PacketBytes::GetU16 (request, offArg2);
    if (command == cmdBootV1 && op == opV1FirstHandshake)
        return handshakeV1 (request, FirmwareReplyLayout::v1FirstBase);
    if (command == cmdBootV1 && op == opV1SecondHandshake)
        return handshakeV1 (request, FirmwareReplyLayout::v1SecondBase);

    auto r = reply (request, shortReplySize, replyAck);
    if (command == cmdBootV1 && op == opV1Start)
        r[offStatusV1] = statusAccepted;
    if (command == cmdBootV1 && op == opV1Data)
    {
        FakeFirmwareBlock block;
        block.accepted = acceptV1Block (request, block);
        r[offStatusV1] = block.accepted ? statusAccepted : 0;
        blocks.push_back (block);
        if (block.accepted && block.last)
        {
            // The image is complete: the device comes back as a
            // second-version controller running its firmware.
            r[offStatusV1] |= statusComplete;
            // The answer is already built, so it still goes out although the restart has put the
            // device into firmware mode.
            config.firstVersion = false;
            restart (Mode::firmware, false);
        }
    }
    return r;
}

std::vector<uint8_t> FakeBootloaderDevice::handshakeV1 (const uint8_t* request, int base)
{
    auto r = reply (request, shortReplySize, replyAck);
    FirmwareReplyLayout::Handshake h;
    h.serial = GetV1Serial() + faults.handshakeSerialDelta.load();
    std::memcpy (h.words, v1Words, sizeof (h.words));
    const int differs = faults.v1WordDifference.load();
    // Flips bit 16 of one word in the second handshake only, so that the two handshakes disagree.
    // Values outside 0 to 3 leave the words alike.
    if (base == FirmwareReplyLayout::v1SecondBase && differs >= 0 && differs < 4)
        h.words[differs] ^= 0x00010000u;
    FirmwareReplyLayout::WriteV1 (r.data(), base, h);
    r[offStatusV1] = statusAccepted;
    // Only the second handshake opens the way for data; repeating the first one closes it again.
    handshakeDone = base == FirmwareReplyLayout::v1SecondBase;
    return r;
}

bool FakeBootloaderDevice::acceptV1Block (const uint8_t* request, FakeFirmwareBlock& block)
{
    // This version sends a single image with no place or address check, so the offset is simply
    // the number of bytes accepted so far.
    block.offset = (uint32_t) v1Image.size();
    block.count = request[offBlockLength] == 0 ? blockSize : request[offBlockLength];
    block.last = (request[offBlockFlags] & flagLastBlock) != 0;
    uint8_t plain[blockSize];
    if (! handshakeDone || ! decipher (request, FirmwareKeyTable::MixWord (GetV1Serial(), v1Words), plain)
        || (request[offBlockFlags] & flagZeroBits) != 0 || faults.rejectBlock.load() == dataBlocks)
        return false;
    v1Image.insert (v1Image.end(), plain, plain + block.count);
    return true;
}

//==============================================================================
bool FakeBootloaderDevice::Present()
{
    const std::lock_guard<std::mutex> g (mutex);
    // Each call while absent uses up one miss: with absentLists at 2, two calls after a restart
    // return false and the third returns true.
    if (absentLeft > 0)
    {
        if (absentLeft != INT_MAX)
            --absentLeft;
        return false;
    }
    return true;
}

void FakeBootloaderDevice::ComeBack()
{
    const std::lock_guard<std::mutex> g (mutex);
    absentLeft = 0;
}

int FakeBootloaderDevice::Generation() const
{
    const std::lock_guard<std::mutex> g (mutex);
    return generation;
}

std::string FakeBootloaderDevice::SerialText() const
{
    const std::lock_guard<std::mutex> g (mutex);
    // A first-version device has one fixed text. In the second-version bootloader the first
    // character becomes 9 and the rest stays that of the firmware.
    if (mode == Mode::v1)
        return "0000000300010000";
    std::string text = FakeLarchUsb::SerialTextFor (config.subType, config.serial);
    if (mode == Mode::bootloader)
        text[0] = '9';
    return text;
}

std::vector<uint8_t> FakeBootloaderDevice::ConfigString() const
{
    const std::lock_guard<std::mutex> g (mutex);
    return std::vector<uint8_t> (configString, configString + sizeof (configString));
}

// The index is the position in the transfer order, not an address; one out of range gives an empty
// image. The copy is made under the lock, so the caller can read it while Handle goes on.
std::vector<uint8_t> FakeBootloaderDevice::GetImage (int p) const
{
    const std::lock_guard<std::mutex> g (mutex);
    return p >= 0 && p < imageCount ? images[p] : std::vector<uint8_t>();
}

std::vector<uint8_t> FakeBootloaderDevice::GetV1Image() const
{
    const std::lock_guard<std::mutex> g (mutex);
    return v1Image;
}

std::vector<FakeFirmwareBlock> FakeBootloaderDevice::GetBlocks() const
{
    const std::lock_guard<std::mutex> g (mutex);
    return blocks;
}

std::vector<std::vector<uint8_t>> FakeBootloaderDevice::GetRequests() const
{
    const std::lock_guard<std::mutex> g (mutex);
    return requests;
}

int FakeBootloaderDevice::GetBootEntries() const
{
    const std::lock_guard<std::mutex> g (mutex);
    return bootEntries;
}

int FakeBootloaderDevice::GetRestarts() const
{
    const std::lock_guard<std::mutex> g (mutex);
    return restarts;
}

int FakeBootloaderDevice::GetDuplicatesAnswered() const
{
    const std::lock_guard<std::mutex> g (mutex);
    return duplicates;
}

bool FakeBootloaderDevice::InBootloader() const
{
    const std::lock_guard<std::mutex> g (mutex);
    // The first-version bootloader is a mode of its own and gives false here.
    return mode == Mode::bootloader;
}

bool FakeBootloaderDevice::IsFirstVersion() const
{
    const std::lock_guard<std::mutex> g (mutex);
    return mode == Mode::v1;
}

// Takes no lock: configString is written only in the constructor, and Handle already holds the
// non-recursive mutex when the first-version code calls this.
int32_t FakeBootloaderDevice::GetV1Serial() const
{
    return DeviceLinkCls::BootSerialOf (configString);
}

} // namespace FakeController

#pragma once

#include "FakeLarchDevice.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace FakeController
{

/** One data block as the fake bootloader judged it. */
struct FakeFirmwareBlock
{
    int place = 0;              ///< place of the image in the transfer (first version: 0)
    uint32_t offset = 0;        ///< where in its image the block starts
    int count = 0;              ///< image bytes in the block
    bool last = false;
    uint8_t addressCheck = 0;
    bool accepted = false;
};

/** A controller of the maker's family with its bootloader, for the firmware
    update: in its firmware it is a FakeLarchDevice; command 239 with the
    guard words restarts it into its bootloader, which speaks the bootloader
    protocol (handshake, enciphered data blocks, restart with 239 and zeros).
    A first-version fake starts as the sub-type 4 device and, once it has
    received its image, restarts as a second-version controller.

    The bootloader deciphers every block with the key made from the reply it
    sent before (FirmwareKeyTable), checks the block's CRC-32, length, flags,
    image place and address check byte, and keeps the bytes of each accepted
    block per image, so a test compares them with the firmware file. A request
    that repeats the last one byte for byte (the link resending after a lost
    reply) is answered "duplicate" with the same reply and executed once.

    A restart drops the device off the bus for a few device lists, and the
    handles opened before it fail from then on. Every public function takes
    the fake's lock. */
class FakeBootloaderDevice
{
public:
    struct Config
    {
        bool firstVersion = false;          ///< starts as the sub-type 4 device
        int32_t subType = 6;                ///< the second-version model
        int32_t serial = 1234;              ///< the second-version serial number
        int32_t firmware = 20211115;
        int32_t bootVersion = 7;
        bool inBootloader = false;          ///< starts in its bootloader (left there by an earlier update)
        int absentLists = 2;                ///< device lists that a restarting device misses
        uint32_t seed = 7;
    };

    /** Faults, each counted in fresh data blocks from 1 (0 switches it off);
        the lost request and the lost reply happen once. */
    struct Faults
    {
        std::atomic<int> loseRequestAtBlock { 0 };
        std::atomic<int> loseReplyAtBlock { 0 };
        std::atomic<int> rejectBlock { 0 };
        std::atomic<int32_t> handshakeSerialDelta { 0 };    ///< added to the serial the handshakes report
        std::atomic<int> v1WordDifference { -1 };           ///< this word of the second v1 handshake differs
        std::atomic<bool> staysAwayAfterBootEntry { false };
        std::atomic<bool> staysAwayAfterRestart { false };
    };

    FakeBootloaderDevice();
    explicit FakeBootloaderDevice (const Config& config);
    ~FakeBootloaderDevice();

    Faults faults;

    /** Handles one request; the reply, or nothing. */
    std::vector<uint8_t> Handle (const uint8_t* request, int length);

    // The bus side
    /** Asked at every device list: false while a restart keeps it away. */
    bool Present();
    /** Ends a restart's absence now (a device that stayed away turns up). */
    void ComeBack();
    /** Grows with every restart; handles of an earlier one are dead. */
    int Generation() const;
    std::string SerialText() const;
    std::vector<uint8_t> ConfigString() const;

    // What it saw
    /** The bytes received for the image at a place of the last second-version
        transfer (a handshake starts a transfer afresh). */
    std::vector<uint8_t> GetImage (int place) const;
    /** The image the first-version bootloader received. */
    std::vector<uint8_t> GetV1Image() const;
    std::vector<FakeFirmwareBlock> GetBlocks() const;
    std::vector<std::vector<uint8_t>> GetRequests() const;
    int GetBootEntries() const;
    int GetRestarts() const;
    int GetDuplicatesAnswered() const;
    bool InBootloader() const;
    bool IsFirstVersion() const;
    /** The serial number the link derives for the first-version device. */
    int32_t GetV1Serial() const;

private:
    enum class Mode
    {
        v1,
        firmware,
        bootloader
    };

    std::vector<uint8_t> respondBootloader (const uint8_t* request);
    std::vector<uint8_t> respondV1 (const uint8_t* request);
    std::vector<uint8_t> reply (const uint8_t* request, int size, uint8_t status);
    std::vector<uint8_t> fullIdentity (const uint8_t* request);
    std::vector<uint8_t> handshakeV2 (const uint8_t* request);
    std::vector<uint8_t> handshakeV1 (const uint8_t* request, int base);
    bool acceptV2Block (const uint8_t* request, FakeFirmwareBlock& block);
    bool acceptV1Block (const uint8_t* request, FakeFirmwareBlock& block);
    bool decipher (const uint8_t* request, uint32_t mixWord, uint8_t* plain) const;
    bool isDataBlock (const uint8_t* request) const;
    void restart (Mode next, bool staysAway);
    void makeFirmwarePersona();

    mutable std::mutex mutex;
    Config config;
    Mode mode = Mode::firmware;
    std::unique_ptr<FakeLarchDevice> persona;
    std::mt19937 rng;
    int generation = 0;
    int absentLeft = 0;
    uint8_t identityBytes[16] {};
    uint8_t configString[12] {};
    uint32_t keyWords[4] {};                ///< the second version's handshake words
    uint32_t v1Words[4] {};
    bool handshakeDone = false;
    std::vector<uint8_t> lastRequest, lastReply;
    std::vector<uint8_t> keyReply;          ///< the last fresh reply: the next block's key comes from it
    int dataBlocks = 0;
    int place = 0;
    uint32_t placeOffset = 0;
    std::vector<uint8_t> images[4];
    std::vector<uint8_t> v1Image;
    std::vector<FakeFirmwareBlock> blocks;
    std::vector<std::vector<uint8_t>> requests;
    int bootEntries = 0;
    int restarts = 0;
    int duplicates = 0;
};

} // namespace FakeController

#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace FakeController
{

/** Switches that make the fake misbehave; each "every Nth" counts the
    requests the fake receives (0 switches the fault off). They may be changed
    while the fake runs. */
struct FakeFaults
{
    std::atomic<int> dropRequestEveryNth { 0 };  ///< the request is lost: not executed, no reply
    std::atomic<int> dropReplyEveryNth { 0 };    ///< executed, but the reply is lost
    std::atomic<bool> duplicateReplies { false }; ///< every reply is sent twice
    std::atomic<int> wrongPortEveryNth { 0 };    ///< executed, the reply comes from another port
    std::atomic<int> stallEveryNth { 0 };        ///< from every Nth request on (unless stalled already) ...
    std::atomic<int> stallLength { 0 };          ///< ... this many requests execute nothing from the buffer
    std::atomic<int> wrongLengthEveryNth { 0 };  ///< the reply has wrongLengthBytes bytes
    std::atomic<int> wrongLengthBytes { 300 };
    std::atomic<int> unknownStatusEveryNth { 0 }; ///< the reply's status code is one the link does not know
    std::atomic<int> lateReplyEveryNth { 0 };    ///< executed, the reply goes out lateReplyMs late
    std::atomic<int> lateReplyMs { 150 };
    std::atomic<int> silentAfter { -1 };         ///< after this many requests nothing is answered (a pulled cable)
};

/** One move as the fake received it. */
struct FakeMove
{
    int32_t index = 0;
    int32_t line = 0;
    uint8_t flags = 0;
    uint8_t recordType = 0;     ///< 0 single move, 1 batched with backlash, 2 batched without
    int32_t deltas[9] {};
    int16_t backlash[9] {};
    bool hasBacklash = false;
};

/** A controller of the maker's family in software, written from the packet
    tables: it answers every request of the protocol the way the link expects
    (sequence number and checksum, acknowledge, refuse when the buffer is full,
    "duplicate" for a request it has executed already) and keeps what it was
    sent: the requests, the moves with their step deltas, the position those
    add up to, the setup records. Its buffer holds 127 queued commands and
    executes a few of them per request received, unless a stall is switched on.

    It is a test aid: the transports (FakeLarchUdpServer over loopback,
    FakeLarchUsb behind the USB seam) hand it the requests. Every public
    function takes the fake's own lock, so a test may read it while a
    transport thread feeds it. */
class FakeLarchDevice
{
public:
    struct Config
    {
        int32_t subType = 6;
        int32_t serial = 1234;
        int32_t firmware = 20211115;
        int32_t bootVersion = 7;
        uint32_t timerFrequency = 200000;   ///< first word of the setup block, Hz
        int32_t bufferSize = 128;
        int drainPerRequest = 8;            ///< queued commands executed per request received
        uint8_t dhcp = 0;
        uint8_t mac[6] { 0x00, 0x1A, 0x0B, 0x05, 0xFF, 0x10 };
        int32_t ip = 0x0100007F;            ///< first octet in the lowest byte
        int32_t mask = 0x00FFFFFF;
        int32_t port = 4357;
        uint8_t uniqueId[16] {};            ///< identity bytes of the full identity (payload 48 to 63)
        uint32_t eventCounts[4] { 0, 0, 0, 0 }; ///< limit, input, jog, error-and-emergency-stop events
    };

    /** What to send back for one request. */
    struct Outcome
    {
        std::vector<uint8_t> reply;         ///< empty: nothing is sent
        int copies = 1;
        bool fromWrongPort = false;
        int delayMs = 0;                    ///< how long the transport holds the reply back
    };

    FakeLarchDevice();
    explicit FakeLarchDevice (const Config& config);

    FakeFaults faults;

    /** Handles one request as it came off the wire. */
    Outcome Handle (const uint8_t* request, int length);

    /** Executes everything queued (as if the device had time). */
    void DrainAll();
    /** Queues a second status block, announced in the next reply. */
    void QueueStatusB (int32_t replyId, int dataLength, int elementSize, const std::vector<uint8_t>& data);
    /** Sets bits of the status word (bit 0 emergency stop, bit 1 stopped by an input). */
    void SetStateBits (uint32_t bits);
    /** Answers every status with these 224 bytes instead of its own (empty: its own). */
    void SetStatusOverride (const std::vector<uint8_t>& status);

    // What the fake saw
    std::vector<FakeMove> GetMoves() const;
    /** The sum of all received step deltas (and backlash changes) per axis. */
    std::vector<int64_t> GetReceivedPosition() const;
    std::vector<int32_t> GetExecutedPosition() const;
    /** Every request packet that reached the fake, in order (at most the last 4096). */
    std::vector<std::vector<uint8_t>> GetRequests() const;
    std::vector<uint8_t> GetLastRequest() const;
    std::vector<uint8_t> GetSetupRecord (int record) const;
    int GetRequestCount() const;
    int GetExecutedCount() const;
    int GetQueued() const;
    int GetDuplicatesAnswered() const;
    Config GetConfig() const;

private:
    struct Queued
    {
        int32_t index;
        int32_t line;
        int32_t deltas[9];
        int16_t backlash[9];
        bool hasBacklash;
        bool isMove;
        bool setsPosition;
        int32_t mask;
    };

    std::vector<uint8_t> respond (const uint8_t* request);
    std::vector<uint8_t> makeReply (const uint8_t* request, uint8_t status) const;
    void fillStatus (uint8_t* payload) const;
    void fillIdentity (uint8_t* payload) const;
    bool isBuffered (int command) const noexcept;
    bool accept (const uint8_t* request);
    void queueMoves (const uint8_t* request);
    void queueCommand (const uint8_t* request);
    void drain (int count);
    bool due (const std::atomic<int>& everyNth) const noexcept;
    int freeSlots() const noexcept;

    mutable std::mutex mutex;
    Config config;
    std::vector<std::vector<uint8_t>> requests;
    std::vector<uint8_t> lastExecuted;      ///< the last request executed, for repeat detection
    std::vector<Queued> queue;
    std::vector<FakeMove> moves;
    std::map<int, std::vector<uint8_t>> setupRecords;
    int64_t receivedPosition[9] {};
    int16_t receivedBacklash[9] {};
    int32_t executedPosition[9] {};
    int16_t executedBacklash[9] {};
    int32_t executingIndex = -1;
    int32_t executingLine = -1;
    uint32_t stateBits = 0;
    int requestCount = 0;
    int executedCount = 0;
    int duplicatesAnswered = 0;
    int stallLeft = 0;
    bool statusBPending = false;
    std::vector<uint8_t> statusOverride;
    uint8_t statusB[224] {};
};

} // namespace FakeController

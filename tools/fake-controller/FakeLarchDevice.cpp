/*
 * Plays a controller in memory: Handle takes one packet and returns the reply together with how it
 * should be delivered. Each request is counted and kept, may be swallowed by a fault, lets the
 * command queue drain a little, is executed by respond, and then has its finished reply altered by
 * further faults. Positions exist twice, as received when moves arrive and as executed when the
 * queue drains. Handle, the setters and the getters take the mutex; helpers such as respond and
 * drain rely on their caller holding it.
 */
#include "FakeLarchDevice.h"

#include "controllers/link/LinkProtocol.h"
#include "controllers/link/PacketBytes.h"

#include <algorithm>
#include <cstring>

using namespace LinkProtocol;
using namespace PacketBytes;

namespace FakeController
{
namespace
{
constexpr int maxKeptRequests = 4096;
constexpr int queueCapacity = deviceSlots - 1;  // "empty" reads as bufferSize - 1 free slots
constexpr uint8_t unknownStatus = 0x55;
constexpr int batchHeader = 20;
// Sizes of one move in a batch. Nine 16-bit deltas fill bytes 4 to 21 of a record; the longer kind
// adds nine 16-bit backlash values in bytes 24 to 41.
constexpr int recordPlain = 24;
constexpr int recordWithBacklash = 44;
} // namespace

FakeLarchDevice::FakeLarchDevice() : FakeLarchDevice (Config {}) {}

FakeLarchDevice::FakeLarchDevice (const Config& c) : config (c) {}

// With 3, requests 3, 6 and 9 are hit. Zero or less switches the fault off and also keeps the
// modulus from dividing by zero. Faults with the same interval strike the same request.
bool FakeLarchDevice::due (const std::atomic<int>& everyNth) const noexcept
{
    const int n = everyNth.load();
    return n > 0 && requestCount % n == 0;
}

int FakeLarchDevice::freeSlots() const noexcept
{
    return std::max (0, queueCapacity - (int) queue.size());
}

// Works by exclusion, so a command number not named here takes a queue slot and can be refused
// when the queue is full.
bool FakeLarchDevice::isBuffered (int command) const noexcept
{
    return command != cmdRead && command != cmdWriteSetup && command != cmdEStop && command != cmdMemoryCheck
           && command != cmdReset && command != cmdRevertFirmware;
}

FakeLarchDevice::Outcome FakeLarchDevice::Handle (const uint8_t* request, int length)
{
    const std::lock_guard<std::mutex> g (mutex);
    // Counted before any check, so malformed packets also advance the fault intervals.
    ++requestCount;
    if (length > 0)
    {
        if ((int) requests.size() >= maxKeptRequests)
            requests.erase (requests.begin());
        requests.emplace_back (request, request + length);
    }

    Outcome out;
    const int silent = faults.silentAfter.load();
    // With 5, the first five requests pass and the sixth gets no answer; 0 silences the device
    // from the start and a negative value switches this off.
    if (silent >= 0 && requestCount > silent)
        return out;
    // The length comes first so that the header is read only from a whole packet. A bad packet
    // gets no reply and does not drain the queue.
    if (length != packetSize || request[offMark] != requestMark || request[offChecksum] != HeaderChecksum (request))
        return out;
    // Lost before respond sees it, so nothing is executed and a resend counts as a new command.
    if (due (faults.dropRequestEveryNth))
        return out;

    // The request that starts a stall is its first stalled one: a length of 3 holds the queue for
    // that request and the next two. Otherwise draining comes before respond, so a slot freed now
    // is open to this very command.
    if (stallLeft == 0 && due (faults.stallEveryNth))
        stallLeft = faults.stallLength.load();
    if (stallLeft > 0)
        --stallLeft;
    else
        drain (config.drainPerRequest);

    out.reply = respond (request);
    // The command has been executed by now, so the same bytes sent again get the duplicate answer,
    // unlike after a dropped request.
    if (due (faults.dropReplyEveryNth))
        out.reply.clear();
    out.fromWrongPort = due (faults.wrongPortEveryNth);
    out.copies = faults.duplicateReplies.load() ? 2 : 1;
    if (due (faults.lateReplyEveryNth))
        out.delayMs = std::max (0, faults.lateReplyMs.load());
    if (! out.reply.empty() && due (faults.unknownStatusEveryNth))
    {
        // The checksum is renewed so that the receiver meets an unknown status in a valid header,
        // not a checksum error.
        out.reply[offMark] = unknownStatus;
        out.reply[offChecksum] = HeaderChecksum (out.reply.data());
    }
    // Cuts the reply or pads it with zeros, but never below the header size. It comes last because
    // the step above writes into the header.
    if (! out.reply.empty() && due (faults.wrongLengthEveryNth))
        out.reply.resize ((size_t) std::max (headerSize, faults.wrongLengthBytes.load()), 0);
    return out;
}

// Starts from zeros, so payload bytes that nobody fills read as 0. The checksum goes in last; code
// that changes the header afterwards must compute it again.
std::vector<uint8_t> FakeLarchDevice::makeReply (const uint8_t* request, uint8_t status) const
{
    std::vector<uint8_t> r ((size_t) packetSize, 0);
    r[offMark] = status;
    r[offCommand] = request[offCommand];    // the command echo, which the network discovery checks
    r[offSecondStatus] = statusBPending ? 1 : 0;
    r[offSequence] = request[offSequence];
    r[offChecksum] = HeaderChecksum (r.data());
    return r;
}

void FakeLarchDevice::fillIdentity (uint8_t* p) const
{
    PutI32 (p, 0, config.subType);
    PutI32 (p, 4, config.serial);
    PutI32 (p, 8, config.firmware);
    PutU8 (p, 12, config.dhcp);
    std::memcpy (p + 13, config.mac, 6);
    PutI32 (p, 20, config.ip);
    PutI32 (p, 24, config.mask);
    PutI32 (p, 28, config.port);
}

void FakeLarchDevice::fillStatus (uint8_t* p) const
{
    // An override replaces the whole block. A shorter one leaves the remaining bytes at zero, a
    // longer one is cut at statusSize.
    if (! statusOverride.empty())
    {
        std::memcpy (p, statusOverride.data(), std::min<size_t> (statusOverride.size(), statusSize));
        return;
    }
    PutU16 (p, 0, (uint32_t) freeSlots());
    PutI32 (p, 4, executingIndex);
    PutU32 (p, 8, stateBits);
    // The 32-bit positions take bytes 12 to 47 and the 16-bit backlash values bytes 48 to 65.
    for (int i = 0; i < 9; ++i)
    {
        PutI32 (p, 12 + 4 * i, executedPosition[i]);
        PutI16 (p, 48 + 2 * i, executedBacklash[i]);
    }
    PutI32 (p, 204, executingLine);
    for (int i = 0; i < 4; ++i)
        PutU32 (p, 208 + 4 * i, config.eventCounts[i]);
}

std::vector<uint8_t> FakeLarchDevice::respond (const uint8_t* request)
{
    const std::vector<uint8_t> asSent (request, request + packetSize);
    // The whole packet is compared, sequence included, and only with the last executed one. A
    // repeat is not queued again, which would move the position twice, and it gets the status
    // block whatever the command was.
    if (asSent == lastExecuted)
    {
        ++duplicatesAnswered;
        auto r = makeReply (request, replyDuplicate);
        fillStatus (r.data() + offPayload);
        return r;
    }

    const int command = request[offCommand];
    const int arg2 = (int) GetU16 (request, offArg2);
    const bool isAbort = command == cmdSequence && arg2 == sequenceAbort;
    // An abort skips the queue check, so it works even when the queue is full.
    if (isBuffered (command) && ! isAbort)
    {
        if (freeSlots() == 0)
            return makeReply (request, replyRefused);
        queueCommand (request);
    }
    // A refused command has returned before this, so sending the same bytes later tries it afresh
    // instead of reporting a duplicate.
    lastExecuted = asSent;

    // Only waiting entries go; the received position and the move list keep the aborted moves.
    if (command == cmdSequence && arg2 == sequenceAbort)
        queue.clear();
    if (command == cmdEStop)
        stateBits = arg2 == estopOn ? (stateBits | 1u) : (stateBits & ~1u);

    auto r = makeReply (request, replyAck);
    uint8_t* p = r.data() + offPayload;
    if (command == cmdRead && arg2 == readIdentity)
    {
        fillIdentity (p);
        PutI32 (p, 32, config.bufferSize);
    }
    else if (command == cmdRead && arg2 == readFullIdentity)
    {
        // The network discovery reads the identity fields of this reply.
        fillIdentity (p);
        std::memcpy (p + 48, config.uniqueId, sizeof (config.uniqueId));
        PutI32 (p, 64, config.firmware);
        PutI32 (p, 68, config.bootVersion);
    }
    else if ((command == cmdRead && arg2 == readSetup) || (command == cmdWriteSetup && arg2 != setupNetParams))
    {
        if (command == cmdWriteSetup)
            setupRecords[arg2] = std::vector<uint8_t> (request + offPayload, request + packetSize);
        PutU32 (p, 0, config.timerFrequency);
    }
    else if (command == cmdRead && arg2 == readStatusB)
    {
        std::memcpy (p, statusB, sizeof (statusB));
        // makeReply wrote the header while the record was still pending, so the flag byte and the
        // checksum are put right here.
        statusBPending = false;
        r[offSecondStatus] = 0;
        r[offChecksum] = HeaderChecksum (r.data());
    }
    else if (command == cmdWriteSetup)
    {
        // Only a setupNetParams write gets this far. The reply echoes the sent bytes, while config
        // keeps its values for later identity reads.
        std::memcpy (p, request + offPayload, identitySize);
    }
    else
    {
        fillStatus (p);
    }
    return r;
}

void FakeLarchDevice::queueCommand (const uint8_t* request)
{
    const int command = request[offCommand];
    if (command == cmdMove)
    {
        queueMoves (request);
        return;
    }
    // Commands other than set position still take a slot and update the executing index and line,
    // but move nothing.
    Queued q {};
    q.index = GetI32 (request, 8);
    q.line = GetI32 (request, 12);
    if (command == cmdSetPosition)
    {
        q.setsPosition = true;
        q.mask = GetI32 (request, 16);
        for (int i = 0; i < 9; ++i)
            q.deltas[i] = GetI32 (request, 20 + 4 * i);
    }
    queue.push_back (q);
}

// Turns a single move or a batch into one queue entry holding the summed deltas, so a batch uses
// one slot and is executed in one step. Each move is still recorded separately.
void FakeLarchDevice::queueMoves (const uint8_t* request)
{
    Queued q {};
    q.isMove = true;
    q.index = GetI32 (request, 8);
    q.line = GetI32 (request, 12);
    const uint8_t flags = request[16];
    const uint8_t type = request[17];

    auto addMove = [&] (const FakeMove& m)
    {
        moves.push_back (m);
        for (int i = 0; i < 9; ++i)
        {
            // A change of backlash adds to the travel: a delta of 100 with backlash going from 5
            // to 8 advances 103, and the next move with 8 adds nothing extra. The stored backlash
            // must therefore be updated after this line.
            const int32_t backlashChange = m.hasBacklash ? m.backlash[i] - receivedBacklash[i] : 0;
            receivedPosition[i] += m.deltas[i] + backlashChange;
            q.deltas[i] += m.deltas[i] + backlashChange;
            if (m.hasBacklash)
                receivedBacklash[i] = m.backlash[i];
        }
        q.hasBacklash = m.hasBacklash;
        std::memcpy (q.backlash, receivedBacklash, sizeof (q.backlash));
    };

    if (type == 0)
    {
        FakeMove m;
        m.index = q.index;
        m.line = q.line;
        m.flags = flags;
        for (int i = 0; i < 9; ++i)
        {
            m.deltas[i] = GetI32 (request, 32 + 4 * i);
            m.backlash[i] = GetI16 (request, 68 + 2 * i);
            // One nonzero value makes all nine count, zeros included; nine zeros leave the earlier
            // backlash as it was.
            m.hasBacklash = m.hasBacklash || m.backlash[i] != 0;
        }
        addMove (m);
    }
    else
    {
        const bool withBacklash = type == 1;
        const int size = withBacklash ? recordWithBacklash : recordPlain;
        // The count byte is limited to the records that fit, which keeps the reads below inside
        // the packet.
        const int count = std::min<int> (request[18], (packetSize - offPayload - batchHeader) / size);
        for (int k = 0; k < count; ++k)
        {
            // The third plain record (k = 2) starts 20 + 2 * 24 = 68 bytes into the payload.
            const int at = offPayload + batchHeader + k * size;
            FakeMove m;
            m.index = q.index;
            m.line = q.line;
            m.flags = flags;
            m.recordType = type;
            m.hasBacklash = withBacklash;
            for (int i = 0; i < 9; ++i)
            {
                m.deltas[i] = GetI16 (request, at + 4 + 2 * i);
                if (withBacklash)
                    m.backlash[i] = GetI16 (request, at + 24 + 2 * i);
            }
            addMove (m);
        }
    }
    queue.push_back (q);
}

// Executes the oldest entries first and stops early on an empty queue; the executing index and
// line then stay at the last entry taken.
void FakeLarchDevice::drain (int count)
{
    for (int n = 0; n < count && ! queue.empty(); ++n)
    {
        const Queued q = queue.front();
        queue.erase (queue.begin());
        ++executedCount;
        executingIndex = q.index;
        executingLine = q.line;
        for (int i = 0; i < 9; ++i)
        {
            if (q.isMove)
            {
                executedPosition[i] += q.deltas[i];
                if (q.hasBacklash)
                    executedBacklash[i] = q.backlash[i];
            }
            else if (q.setsPosition && (q.mask & (1 << i)) != 0)
            {
                // Set position is absolute and masked: a mask of 5 sets values 0 and 2 and leaves
                // the others.
                executedPosition[i] = q.deltas[i];
            }
        }
    }
}

void FakeLarchDevice::DrainAll()
{
    const std::lock_guard<std::mutex> g (mutex);
    // Empties the queue regardless of a running stall, which stays in force for later requests.
    drain ((int) queue.size());
}

// Holds one record, so a new one replaces an unread one. Data beyond the space after the 12 header
// bytes is cut, but dataLength is sent as given. Replies carry the pending flag until the record
// is read.
void FakeLarchDevice::QueueStatusB (int32_t replyId, int dataLength, int elementSize, const std::vector<uint8_t>& data)
{
    const std::lock_guard<std::mutex> g (mutex);
    std::memset (statusB, 0, sizeof (statusB));
    PutI32 (statusB, 4, replyId);
    PutU16 (statusB, 8, (uint32_t) dataLength);
    PutU16 (statusB, 10, (uint32_t) elementSize);
    if (! data.empty())
        std::memcpy (statusB + 12, data.data(), std::min (data.size(), sizeof (statusB) - 12));
    statusBPending = true;
}

void FakeLarchDevice::SetStateBits (uint32_t bits)
{
    const std::lock_guard<std::mutex> g (mutex);
    // Replaces the whole word, including bit 0, which the emergency stop command sets and clears.
    stateBits = bits;
}

void FakeLarchDevice::SetStatusOverride (const std::vector<uint8_t>& s)
{
    const std::lock_guard<std::mutex> g (mutex);
    // An empty vector brings back the computed status.
    statusOverride = s;
}

std::vector<FakeMove> FakeLarchDevice::GetMoves() const
{
    const std::lock_guard<std::mutex> g (mutex);
    return moves;
}

std::vector<int64_t> FakeLarchDevice::GetReceivedPosition() const
{
    const std::lock_guard<std::mutex> g (mutex);
    // Sums moves and backlash changes only; set position commands do not alter it.
    return std::vector<int64_t> (receivedPosition, receivedPosition + 9);
}

std::vector<int32_t> FakeLarchDevice::GetExecutedPosition() const
{
    const std::lock_guard<std::mutex> g (mutex);
    return std::vector<int32_t> (executedPosition, executedPosition + 9);
}

std::vector<std::vector<uint8_t>> FakeLarchDevice::GetRequests() const
{
    const std::lock_guard<std::mutex> g (mutex);
    return requests;
}

std::vector<uint8_t> FakeLarchDevice::GetLastRequest() const
{
    const std::lock_guard<std::mutex> g (mutex);
    return requests.empty() ? std::vector<uint8_t>() : requests.back();
}

std::vector<uint8_t> FakeLarchDevice::GetSetupRecord (int record) const
{
    const std::lock_guard<std::mutex> g (mutex);
    const auto it = setupRecords.find (record);
    // Empty for a record that was never written, otherwise the payload of its latest write.
    return it != setupRecords.end() ? it->second : std::vector<uint8_t>();
}

int FakeLarchDevice::GetRequestCount() const
{
    const std::lock_guard<std::mutex> g (mutex);
    // Can exceed the number of kept requests, since it also counts empty ones and those already
    // discarded.
    return requestCount;
}

int FakeLarchDevice::GetExecutedCount() const
{
    const std::lock_guard<std::mutex> g (mutex);
    // Counts queue entries, so a batch of ten moves adds one.
    return executedCount;
}

int FakeLarchDevice::GetQueued() const
{
    const std::lock_guard<std::mutex> g (mutex);
    return (int) queue.size();
}

int FakeLarchDevice::GetDuplicatesAnswered() const
{
    const std::lock_guard<std::mutex> g (mutex);
    return duplicatesAnswered;
}

FakeLarchDevice::Config FakeLarchDevice::GetConfig() const
{
    const std::lock_guard<std::mutex> g (mutex);
    return config;
}

} // namespace FakeController

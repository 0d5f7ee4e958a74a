#include "controllers/MoveBatch.h"

#include "controllers/link/PacketBytes.h"

#include <algorithm>
#include <cstring>

using namespace PacketBytes;

namespace
{
// Offsets inside the batch (the packet's payload)
constexpr int offIndex = 0;
constexpr int offLine = 4;
constexpr int offFlags = 8;
constexpr int offRecordType = 9;
constexpr int offCount = 10;
constexpr int offCountAgain = 11;
constexpr int offVelocity = 12;
constexpr int offAcceleration = 16;
constexpr int offRecords = 20;
constexpr int plainRecordSize = 24;
constexpr int backlashRecordSize = 44;
constexpr int offRecordDeltas = 4;
constexpr int offRecordLargest = 22;
constexpr int offRecordBacklash = 24;

// The step period constants of the device's timer
constexpr int32_t periodScaleFine = 204;
constexpr int32_t periodScaleCoarse = 20;
constexpr int32_t fineLimit = 1000;
constexpr int32_t coarseLimit = 10000;
} // namespace

void MoveBatch::Clear() noexcept
{
    std::memset (bytes, 0, sizeof (bytes));
    count = 0;
    batchIndex = 0;
    batchFlags = 0;
    batchBacklash = false;
}

bool MoveBatch::NeedsFlushBefore (int32_t index, uint8_t flags, bool withBacklash, int maxPacket) const noexcept
{
    if (count == 0)
        return false;
    if (index != batchIndex || flags != batchFlags || withBacklash != batchBacklash)
        return true;
    const int room = withBacklash ? maxBacklashRecords : maxPlainRecords;
    return count >= std::min (std::max (maxPacket, 1), room);
}

void MoveBatch::Add (int32_t index, int32_t line, uint8_t flags, float velocity, float acceleration,
                     int32_t stepPeriod, const int32_t* deltas, int32_t largest, const int32_t* backlash) noexcept
{
    const bool withBacklash = backlash != nullptr;
    const int size = withBacklash ? backlashRecordSize : plainRecordSize;
    if (count >= (withBacklash ? maxBacklashRecords : maxPlainRecords))
        return;     // the caller flushes first; never write past the payload

    if (count == 0)
    {
        PutI32 (bytes, offIndex, index);
        PutI32 (bytes, offLine, line);
        PutU8 (bytes, offFlags, flags);
        PutU8 (bytes, offRecordType, withBacklash ? recordTypeBacklash : recordTypePlain);
        PutFloat (bytes, offVelocity, velocity);
        PutFloat (bytes, offAcceleration, acceleration);
    }

    uint8_t* r = bytes + offRecords + count * size;
    PutI32 (r, 0, stepPeriod);
    for (int i = 0; i < 9; ++i)
        PutI16 (r, offRecordDeltas + 2 * i, deltas[i]);
    PutI16 (r, offRecordLargest, largest);
    if (withBacklash)
        for (int i = 0; i < 9; ++i)
            PutI16 (r, offRecordBacklash + 2 * i, backlash[i]);

    ++count;
    PutU8 (bytes, offCount, (uint32_t) count);
    PutU8 (bytes, offCountAgain, (uint32_t) count);
    batchIndex = index;
    batchFlags = flags;
    batchBacklash = withBacklash;
}

int32_t MoveBatch::StepPeriod (uint32_t timerFrequency, int32_t largest) noexcept
{
    // q is the length of one device timer tick in units of the 204 MHz step
    // clock; the period scales the move's duration to its step count, with
    // a coarser unit for long moves so the value stays in range.
    const int64_t q = std::max<int64_t> (1, (int64_t) (LinkProtocol::stepClockHz / std::max<uint32_t> (1, timerFrequency)));
    const int64_t m = largest;
    if (m <= 0)
        return (int32_t) (periodScaleFine * (1000000 / q));
    if (m <= fineLimit)
        return (int32_t) (periodScaleFine * (1000000 / (q * m)));
    if (m <= coarseLimit)
        return (int32_t) (periodScaleCoarse * (10000000 / (q * m)));
    return periodScaleCoarse;
}

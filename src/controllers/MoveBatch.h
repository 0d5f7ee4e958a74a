#pragma once

#include "controllers/link/LinkProtocol.h"

#include <cstdint>

/** Short moves of one command collected into the payload of one move packet
    (command 32), so that fine curves are not limited by the device's
    128-slot buffer or by the exchange rate.

    The 504 bytes hold a header (command index, line, motion flags, record
    type, the record count twice, velocity and acceleration of the batch)
    followed by the records: a step period, nine 16-bit step deltas and the
    largest absolute delta (24 bytes), followed with backlash by nine 16-bit
    backlash values and two bytes of padding (44 bytes). A batch takes moves
    of one command index, one flags value and one backlash presence only; the
    controller flushes it before a move that does not fit. */
class MoveBatch
{
public:
    static constexpr int maxPlainRecords = 20;
    static constexpr int maxBacklashRecords = 11;
    static constexpr uint8_t recordTypeBacklash = 1;
    static constexpr uint8_t recordTypePlain = 2;

    MoveBatch() { Clear(); }

    /** Empties the batch: contents and count. */
    void Clear() noexcept;
    bool IsEmpty() const noexcept { return count == 0; }
    int GetCount() const noexcept { return count; }
    const uint8_t* GetBytes() const noexcept { return bytes; }

    /** True when a move with these properties must not join the batch as it is:
        it belongs to another command, has other flags or another backlash
        presence than the moves in it, or the batch holds the most records
        allowed (the smaller of maxPacket and the packet's room). */
    bool NeedsFlushBefore (int32_t index, uint8_t flags, bool withBacklash, int maxPacket) const noexcept;

    /** Appends a move; the header is written with the first. deltas: nine
        values within the 16-bit range; backlash: nine values or null. */
    void Add (int32_t index, int32_t line, uint8_t flags, float velocity, float acceleration, int32_t stepPeriod,
              const int32_t* deltas, int32_t largest, const int32_t* backlash) noexcept;

    /** The step period of a move whose largest delta is m, for the device's
        step-timer frequency F (Hz, above 0): in units of the device's timer,
        finer for short moves. All divisions truncate. */
    static int32_t StepPeriod (uint32_t timerFrequency, int32_t largest) noexcept;

private:
    uint8_t bytes[LinkProtocol::batchSize];
    int count = 0;
    int32_t batchIndex = 0;
    uint8_t batchFlags = 0;
    bool batchBacklash = false;
};

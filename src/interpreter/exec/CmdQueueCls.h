#pragma once

#include "core/SpinRWLock.h"
#include "interpreter/exec/CutterCompCls.h"
#include "motioncmd/MotionCmd.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Interpreter
{

/** The interpreter's command queue, owned by the output stage
    (OutputStageCls): every motion command record that block execution
    produces is copied in here, passes the cutter compensation stage and waits,
    first in first out, until the runner hands it to the command sink or draws
    it into the preview. The queue owns the compensation stage (CutterCompCls),
    the output queue of finished records and the spare records it reuses.

    The interpreter thread emits and hands records out; other threads of the
    motion engine may clear the queue (a reset of the output) at any time, so
    every operation takes the queue's spinning reader/writer lock for its whole
    duration. No pointer into the queue leaves the lock: TakeFront moves the head
    record out to the caller, who owns it while offering it to a consumer, and a
    record that the consumer refused goes back to the head with PutBackFront,
    unless the queue was cleared in between (then the record is dropped with the
    rest). A record is copied once, when it is emitted, or not at all when its
    producer filled it in place (EmitAndTakeSpare); taking it out moves a
    pointer. */
class CmdQueueCls
{
public:
    using RecordPtr = std::unique_ptr<MotionCmd::Data>;

    CmdQueueCls() = default;
    ~CmdQueueCls();

    CmdQueueCls (const CmdQueueCls&) = delete;
    CmdQueueCls& operator= (const CmdQueueCls&) = delete;

    /** Copies the whole record (sub-records too) into the queue; the caller keeps its own. */
    void Emit (const MotionCmd::Data& record);
    /** Takes a record the caller filled in place into the queue (no copy) and
        gives back a spare record for the caller's next one, or null when there
        is none: both under the one lock that queuing takes anyway. The spare
        record is not cleared. */
    RecordPtr EmitAndTakeSpare (RecordPtr record);

    bool IsEmpty() const;
    /** Records in the output queue (not those the compensation stage holds). */
    int GetCount() const;

    /** Moves the head record out of the queue; null when it is empty.
        generation receives the queue's clear count for PutBackFront. */
    RecordPtr TakeFront (uint64_t* generation = nullptr);
    /** Puts a record taken with TakeFront back at the head, unless the queue was
        cleared since that take (the record is then deleted). */
    void PutBackFront (RecordPtr record, uint64_t generation);
    /** Deletes the head record; nothing when the queue is empty. */
    void PopFront();
    /** RecycleAll for the records in batch, then moves every record of the
        output queue into it, in order, under one lock: for a consumer that
        drains the queue again and again. */
    void ExchangeAll (std::vector<RecordPtr>& batch);
    /** Hands a record taken out back for reuse by a later Emit (or deletes it).
        A record handed back has only been read since it was taken out (its
        completion aside): the producer's next in-place record may be this one,
        cleared with MotionCmd::Data::ClearForReuse. The same holds for
        RecycleAll and ExchangeAll. */
    void Recycle (RecordPtr record);
    /** Recycle for every record of records (null entries are skipped), under one
        lock; records is left empty. */
    void RecycleAll (std::vector<RecordPtr>& records);

    /** Deletes every record in the output queue and the compensation stage and
        resets the compensation state. */
    void Clear();

    //==============================================================================
    // Cutter compensation, under the queue's lock.
    int StartCompensation (double x, double y, int side, double diameter, double startAngle, int option);
    /** Moves what compensation holds into the output queue and ends it; answers
        the inserted-record count. */
    int FlushCompensation();
    bool IsCompensationActive() const;
    /** The end of the last move in the output queue, when there is one. */
    bool GetLastEnd (AxisArray& end) const;

private:
    /** Spare records for Emit, so that a steady stream allocates nothing. */
    static constexpr size_t maxSpare = 64;

    /** Hands a record to the compensation stage, or past it while that is off; under the lock. */
    void addToOutput (RecordPtr record);

    mutable Corvantix::SpinRWLock lock;
    CutterCompCls::RecordQueue output;
    std::vector<RecordPtr> spare;
    CutterCompCls compensation;
    uint64_t clearCount = 0;
};

} // namespace Interpreter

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

class InterpreterCmdCls;
class MachineStateProviderCls;
struct RunSettings;

/** The interpreter's output stage, owned by each run (one per LineParseCls,
    built and destroyed with it): every motion command record that block
    execution produces enters here, passes the cutter compensation stage
    (CutterCompCls) and waits, first in first out, in the output queue until the
    runner hands it to the command sink (HandOut) or draws it into the preview.
    The stage also keeps the spare records it reuses, the spare record its
    producer fills in place (NewRecord, EmitRecord), and the two counters the
    run keeps about its output: records taken out, and commands since the last
    pause record.

    The interpreter thread is the only producer and the only one to hand records
    out; other threads of the motion engine may clear the queue (a reset of the
    output) at any time. So every operation on the queue, the compensation stage
    and the spare store takes the stage's spinning reader/writer lock for its
    whole duration, and no lock is held across a call into a sink, the machine
    or the log. The spare record being filled and the two counters belong to the
    interpreter thread alone and are not under the lock.

    No pointer into the queue leaves the lock: TakeFront moves the head record
    out to the caller, who owns it while offering it to a consumer, and a record
    that the consumer refused goes back to the head with PutBackFront, unless
    the queue was cleared in between (then the record is dropped with the
    rest). A record leaving through HandOut or CompleteTaken is completed
    (feeds, path lengths) just before it leaves, so it is completed with the
    machine state of the moment it is offered. A record is copied once, when it
    is emitted, or not at all when its producer filled it in place (EmitRecord);
    taking it out moves a pointer. */
class CmdQueueCls
{
public:
    using RecordPtr = std::unique_ptr<MotionCmd::Data>;

    CmdQueueCls() = default;
    ~CmdQueueCls();

    CmdQueueCls (const CmdQueueCls&) = delete;
    CmdQueueCls& operator= (const CmdQueueCls&) = delete;

    //==============================================================================
    // Producer side (the interpreter thread).
    /** Copies the whole record (sub-records too) into the queue; the caller keeps its own. */
    void Emit (const MotionCmd::Data& record);
    /** A cleared record to fill: the spare the queue gave back at the last EmitRecord, else a new one. */
    RecordPtr NewRecord();
    /** Queues a record filled in place (no copy); keeps the spare the queue gives back for NewRecord. */
    void EmitRecord (RecordPtr&& record);

    /** One more command since the last pause record. */
    void CountCommand() { ++commandCounter; }
    bool HasCommandsSincePause() const { return commandCounter != 0; }
    void ResetCommandCount() { commandCounter = 0; }

    //==============================================================================
    // Consumer side.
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

    /** Offers the head record, completed, to sink; 1 when a record was waiting.
        A record the sink refuses stays at the head for the next offer. No lock
        is held while the sink looks at it. */
    int HandOut (InterpreterCmdCls* sink, MachineStateProviderCls* provider, const RunSettings& settings);
    /** Counts and completes a record taken out with TakeFront (interpreter thread). */
    void CompleteTaken (MotionCmd::Data* record, MachineStateProviderCls* provider, const RunSettings& settings);

    /** Records taken out since the last ResetRecordCount. */
    int64_t GetRecordCount() const { return recordCount; }
    void ResetRecordCount() { recordCount = 0; }

    /** Deletes every record in the output queue and the compensation stage and
        resets the compensation state; from any thread. The counters stay. */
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
    void addToOutput (RecordPtr&& record);
    /** Takes a record filled in place into the queue and gives back a spare
        record (not cleared) for the next one, or null when there is none: both
        under the one lock that queuing takes anyway. */
    RecordPtr emitAndTakeSpare (RecordPtr&& record);

    mutable Corvantix::SpinRWLock lock;
    CutterCompCls::RecordQueue output;
    std::vector<RecordPtr> spare;
    CutterCompCls compensation;
    uint64_t clearCount = 0;

    // The interpreter thread's own, not under the lock.
    RecordPtr nextRecord;  ///< the spare the queue gave back at the last EmitRecord
    int64_t recordCount = 0;
    int commandCounter = 0;
};

} // namespace Interpreter

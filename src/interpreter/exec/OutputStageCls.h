#pragma once

#include "interpreter/exec/CmdQueueCls.h"

#include <cstdint>
#include <memory>

namespace MotionCmd
{
class Data;
}

namespace Interpreter
{

class InterpreterCmdCls;
class MachineStateProviderCls;
struct RunSettings;

/** The interpreter's output stage, the output end of a run: it owns the
    command queue (CmdQueueCls) that block execution emits motion command
    records into, the spare record it fills in place, and the two counters the
    run keeps about its output (records handed out, commands since the last
    pause record).

    The parser owns one and is its only producer; the runner takes records out
    through the parser's hand-off, which completes each record (feeds, path
    lengths) just before it leaves, so a record is completed with the machine
    state of the moment it is offered. */
class OutputStageCls
{
public:
    OutputStageCls() = default;

    OutputStageCls (const OutputStageCls&) = delete;
    OutputStageCls& operator= (const OutputStageCls&) = delete;

    CmdQueueCls& GetQueue() { return queue; }

    //==============================================================================
    // Producer side.
    void Emit (const MotionCmd::Data& record) { queue.Emit (record); }
    /** A cleared record to fill: the spare the queue gave back last time, else a new one. */
    std::unique_ptr<MotionCmd::Data> NewRecord();
    /** Queues a record filled in place; keeps the spare the queue gives back. */
    void EmitRecord (std::unique_ptr<MotionCmd::Data> record);

    /** One more command since the last pause record. */
    void CountCommand() { ++commandCounter; }
    bool HasCommandsSincePause() const { return commandCounter != 0; }
    void ResetCommandCount() { commandCounter = 0; }

    //==============================================================================
    // Consumer side.
    /** The head record, completed, moved out of the queue (null when empty). */
    CmdQueueCls::RecordPtr TakeFront (MachineStateProviderCls* provider, const RunSettings& settings,
                                      uint64_t* generation = nullptr);
    /** Counts and completes a record taken out of the queue. */
    void CompleteTaken (MotionCmd::Data* record, MachineStateProviderCls* provider, const RunSettings& settings);
    /** Offers the head record to sink; 1 when a record was waiting. A record
        the sink refuses stays at the head for the next offer. */
    int HandOut (InterpreterCmdCls* sink, MachineStateProviderCls* provider, const RunSettings& settings);

    /** Records taken out since the last ResetRecordCount. */
    int64_t GetRecordCount() const { return recordCount; }
    void ResetRecordCount() { recordCount = 0; }

    /** Drops the queued records and the command count (a new run). */
    void Clear();

private:
    CmdQueueCls queue;
    CmdQueueCls::RecordPtr nextRecord;  ///< the spare the queue gave back at the last in-place emit
    int64_t recordCount = 0;
    int commandCounter = 0;
};

} // namespace Interpreter

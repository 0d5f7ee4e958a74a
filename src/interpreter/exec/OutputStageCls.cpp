#include "interpreter/exec/OutputStageCls.h"

#include "interpreter/exec/CompleteMotionRecord.h"
#include "interpreter/exec/InterpreterCmdCls.h"
#include "motioncmd/MotionCmd.h"

namespace Interpreter
{

std::unique_ptr<MotionCmd::Data> OutputStageCls::NewRecord()
{
    CmdQueueCls::RecordPtr record = std::move (nextRecord);
    if (record == nullptr)
        return std::make_unique<MotionCmd::Data>();
    // A spare is a record this stage handed out, or one that Emit copied into
    // (which ClearForReuse clears in full). The handlers, the compensation and
    // the completion fill the former, the preview reads it and the command sink
    // copies it: none of them writes a planner field.
    record->ClearForReuse();
    return record;
}

void OutputStageCls::EmitRecord (std::unique_ptr<MotionCmd::Data> record)
{
    if (record != nullptr)
        nextRecord = queue.EmitAndTakeSpare (std::move (record));
}

CmdQueueCls::RecordPtr OutputStageCls::TakeFront (MachineStateProviderCls* provider, const RunSettings& settings,
                                                  uint64_t* generation)
{
    CmdQueueCls::RecordPtr record = queue.TakeFront (generation);
    if (record != nullptr)
        CompleteTaken (record.get(), provider, settings);
    return record;
}

void OutputStageCls::CompleteTaken (MotionCmd::Data* record, MachineStateProviderCls* provider,
                                    const RunSettings& settings)
{
    ++recordCount;
    CompleteMotionRecord (record, provider, settings);
}

int OutputStageCls::HandOut (InterpreterCmdCls* sink, MachineStateProviderCls* provider, const RunSettings& settings)
{
    uint64_t generation = 0;
    CmdQueueCls::RecordPtr record = TakeFront (provider, settings, &generation);
    if (record == nullptr)
        return 0;

    if (sink == nullptr || sink->AddCmd (record.get()) != 0)
    {
        queue.Recycle (std::move (record)); // taken, or nobody to take it
        return 1;
    }

    // The consumer is full: the record waits at the head for the next offer.
    queue.PutBackFront (std::move (record), generation);
    return 1;
}

void OutputStageCls::Clear()
{
    queue.Clear();
    commandCounter = 0;
}

} // namespace Interpreter

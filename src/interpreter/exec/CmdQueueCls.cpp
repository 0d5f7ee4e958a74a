#include "interpreter/exec/CmdQueueCls.h"

#include "core/AppServices.h"
#include "interpreter/exec/CompleteMotionRecord.h"
#include "interpreter/exec/InterpreterCmdCls.h"

#include <string>

#include <vector>

namespace Interpreter
{

CmdQueueCls::~CmdQueueCls()
{
    Clear();
}

namespace
{
    /** A warning for each move that compensation removed: the part will not
        be cut as programmed. Logged outside the queue's lock. */
    void LogRemovedLines (const std::vector<int32_t>& lines)
    {
        for (const int32_t line : lines)
            Corvantix::GetAppServices().LogAppendString (
                "|!Cutter compensation removed "
                    + (line >= 0 ? "line " + std::to_string (line + 1) : std::string ("a move"))
                    + ": it is too short for the tool at an inside corner and is not cut",
                true);
    }
}

void CmdQueueCls::Emit (const MotionCmd::Data& record)
{
    std::vector<int32_t> removed;
    bool queued = false;
    {
        // A spare record is filled under the lock: one copy, no allocation.
        Corvantix::SpinWriteLock guard (lock);
        if (! spare.empty() && record.GetSubRecordCount() == 0)
        {
            RecordPtr copy = std::move (spare.back());
            spare.pop_back();
            *copy = record;
            addToOutput (std::move (copy));
            if (compensation.HasRemovedLines())
                removed = compensation.TakeRemovedLines();
            queued = true;
        }
    }

    if (! queued)
    {
        // Allocated and copied outside the lock: a failure leaves nothing half queued.
        RecordPtr copy = std::make_unique<MotionCmd::Data> (record);
        Corvantix::SpinWriteLock guard (lock);
        addToOutput (std::move (copy));
        if (compensation.HasRemovedLines())
            removed = compensation.TakeRemovedLines();
    }
    if (! removed.empty())
        LogRemovedLines (removed);
}

void CmdQueueCls::addToOutput (RecordPtr&& record)
{
    // Without compensation a record goes straight to the output queue, as the
    // compensation stage would put it there; a null record is the compensation stage's to refuse.
    if (record != nullptr && ! compensation.IsActive())
        output.push_back (std::move (record));
    else
        compensation.AddRecord (std::move (record), output);
}

CmdQueueCls::RecordPtr CmdQueueCls::NewRecord()
{
    RecordPtr record = std::move (nextRecord);
    if (record == nullptr)
        return std::make_unique<MotionCmd::Data>();
    // A spare is a record this stage handed out, or one that Emit copied into
    // (which ClearForReuse clears in full). The handlers, the compensation and
    // the completion fill the former, the preview reads it and the command sink
    // copies it: none of them writes a planner field.
    record->ClearForReuse();
    return record;
}

void CmdQueueCls::EmitRecord (RecordPtr&& record)
{
    if (record != nullptr)
        nextRecord = emitAndTakeSpare (std::move (record));
}

CmdQueueCls::RecordPtr CmdQueueCls::emitAndTakeSpare (RecordPtr&& record)
{
    RecordPtr next;
    std::vector<int32_t> removed;
    {
        Corvantix::SpinWriteLock guard (lock);
        if (! spare.empty())
        {
            next = std::move (spare.back());
            spare.pop_back();
        }
        addToOutput (std::move (record));
        if (compensation.HasRemovedLines())
            removed = compensation.TakeRemovedLines();
    }
    if (! removed.empty())
        LogRemovedLines (removed);
    return next;
}

void CmdQueueCls::ExchangeAll (std::vector<RecordPtr>& batch)
{
    for (RecordPtr& record : batch)
        if (record != nullptr)
            record->ClearSubRecords();

    std::vector<RecordPtr> dropped;
    {
        Corvantix::SpinWriteLock guard (lock);
        for (RecordPtr& record : batch)
        {
            if (record == nullptr)
                continue;
            if (spare.size() < maxSpare)
                spare.push_back (std::move (record));
            else
                dropped.push_back (std::move (record));
        }
        batch.clear();
        // Usually one record or two: popping them one by one is cheaper than
        // the deque's general clear.
        while (! output.empty())
        {
            batch.push_back (std::move (output.front()));
            output.pop_front();
        }
    }
    // What the spare store could not take is deleted outside the lock.
}

void CmdQueueCls::Recycle (RecordPtr record)
{
    if (record == nullptr)
        return;
    // A record with sub-records frees them first; spare records are plain.
    record->ClearSubRecords();
    Corvantix::SpinWriteLock guard (lock);
    if (spare.size() < maxSpare)
        spare.push_back (std::move (record));
}

void CmdQueueCls::RecycleAll (std::vector<RecordPtr>& records)
{
    for (RecordPtr& record : records)
        if (record != nullptr)
            record->ClearSubRecords();
    {
        Corvantix::SpinWriteLock guard (lock);
        for (RecordPtr& record : records)
            if (record != nullptr && spare.size() < maxSpare)
                spare.push_back (std::move (record));
    }
    // What the spare store cannot take is deleted outside the lock.
    records.clear();
}

bool CmdQueueCls::IsEmpty() const
{
    Corvantix::SpinReadLock guard (lock);
    return output.empty();
}

int CmdQueueCls::GetCount() const
{
    Corvantix::SpinReadLock guard (lock);
    return (int) output.size();
}

CmdQueueCls::RecordPtr CmdQueueCls::TakeFront (uint64_t* generation)
{
    Corvantix::SpinWriteLock guard (lock);
    if (generation != nullptr)
        *generation = clearCount;
    if (output.empty())
        return nullptr;

    RecordPtr head = std::move (output.front());
    output.pop_front();
    return head;
}

void CmdQueueCls::PutBackFront (RecordPtr record, uint64_t generation)
{
    if (record == nullptr)
        return;

    Corvantix::SpinWriteLock guard (lock);
    if (generation == clearCount)
        output.push_front (std::move (record));
    // Otherwise the queue was cleared meanwhile and the record goes with the rest.
}

void CmdQueueCls::CompleteTaken (MotionCmd::Data* record, MachineStateProviderCls* provider,
                                 const RunSettings& settings)
{
    ++recordCount;
    CompleteMotionRecord (record, provider, settings);
}

int CmdQueueCls::HandOut (InterpreterCmdCls* sink, MachineStateProviderCls* provider, const RunSettings& settings)
{
    uint64_t generation = 0;
    RecordPtr record = TakeFront (&generation);
    if (record == nullptr)
        return 0;
    CompleteTaken (record.get(), provider, settings);

    if (sink == nullptr || sink->AddCmd (record.get()) != 0)
    {
        Recycle (std::move (record)); // taken, or nobody to take it
        return 1;
    }

    // The consumer is full: the record waits at the head for the next offer.
    PutBackFront (std::move (record), generation);
    return 1;
}

void CmdQueueCls::PopFront()
{
    RecordPtr head;
    {
        Corvantix::SpinWriteLock guard (lock);
        if (output.empty())
            return;
        head = std::move (output.front());
        output.pop_front();
    }
    // Deleted outside the lock.
}

void CmdQueueCls::Clear()
{
    std::vector<RecordPtr> dropped;
    {
        Corvantix::SpinWriteLock guard (lock);
        ++clearCount;
        if (output.empty())
        {
            compensation.Reset();
            return;
        }
        dropped.reserve (output.size());
        for (auto& r : output)
            dropped.push_back (std::move (r));
        output.clear();
        compensation.Reset();
    }
    // The records are deleted outside the lock.
}

int CmdQueueCls::StartCompensation (double x, double y, int side, double diameter, double startAngle, int option)
{
    Corvantix::SpinWriteLock guard (lock);
    return compensation.Start (x, y, side, diameter, startAngle, option);
}

int CmdQueueCls::FlushCompensation()
{
    std::vector<int32_t> removed;
    int inserted = 0;
    {
        Corvantix::SpinWriteLock guard (lock);
        compensation.Stop (output);
        removed = compensation.TakeRemovedLines();
        inserted = compensation.GetInsertedCount();
    }
    LogRemovedLines (removed);
    return inserted;
}

bool CmdQueueCls::IsCompensationActive() const
{
    Corvantix::SpinReadLock guard (lock);
    return compensation.IsActive();
}

bool CmdQueueCls::GetLastEnd (AxisArray& end) const
{
    Corvantix::SpinReadLock guard (lock);
    for (auto it = output.rbegin(); it != output.rend(); ++it)
    {
        if ((*it)->IsMove())
        {
            end = (*it)->GetEnd();
            return true;
        }
    }
    return false;
}

} // namespace Interpreter

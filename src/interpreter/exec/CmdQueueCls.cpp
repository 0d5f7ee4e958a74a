#include "interpreter/exec/CmdQueueCls.h"

namespace Interpreter
{

CmdQueueCls::~CmdQueueCls()
{
    Clear();
}

void CmdQueueCls::Emit (const MotionCmd::Data& record)
{
    // Copy before taking the lock: an allocation failure leaves nothing half queued.
    auto copy = std::make_unique<MotionCmd::Data> (record);
    Corvantix::SpinWriteLock guard (lock);
    compensation.AddRecord (std::move (copy), output);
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
    // Otherwise the stage was cleared meanwhile and the record goes with the rest.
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
    CutterCompCls::RecordQueue dropped;
    {
        Corvantix::SpinWriteLock guard (lock);
        dropped.swap (output);
        compensation.Reset();
        ++clearCount;
    }
}

int CmdQueueCls::StartCompensation (double x, double y, int side, double diameter, double startAngle, int option)
{
    Corvantix::SpinWriteLock guard (lock);
    return compensation.Start (x, y, side, diameter, startAngle, option);
}

int CmdQueueCls::FlushCompensation()
{
    Corvantix::SpinWriteLock guard (lock);
    compensation.Stop (output);
    return compensation.GetInsertedCount();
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

#pragma once

namespace MotionCmd
{
class Data;
}

namespace Interpreter
{

/** The consumer of the interpreter's motion command records: the motion
    engine on a machine run, a recorder in tests and tools.

    AddCmd is offered the record at the head of the interpreter's output queue.
    A non-zero answer means the record was taken: the consumer copies whatever it
    keeps during the call, and the interpreter deletes its record afterwards. 0
    means the consumer is full; the record stays at the head and is offered
    again on the next step. The record is valid only during the call, and the
    consumer only reads it: the interpreter fills it again for a later command. */
class InterpreterCmdCls
{
public:
    virtual ~InterpreterCmdCls() = default;
    virtual int AddCmd (MotionCmd::Data* record) = 0;
};

} // namespace Interpreter

// The hand-off of the output queue's head record and the block word
// operations the executor uses; the move handlers, record completion, preview
// and statistics are the block handlers' (BlockHandlersCls).

#include "interpreter/source/LineParseCls.h"

#include "interpreter/exec/BlockWords.h"
#include "interpreter/exec/CompleteMotionRecord.h"
#include "interpreter/exec/InterpreterCmdCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "motion/MotionCmd.h"

namespace Interpreter
{

//==============================================================================
// Block word operations.

POSITION LineParseCls::GetAxisWords (double d) const { return WordsToPosition (Blk, d); }
VECTOR LineParseCls::GetXYZWords (double d) const { return WordsToXYZ (Blk, d); }
VECTOR LineParseCls::GetUVWWords (double d) const { return WordsToUVW (Blk, d); }
VECTOR LineParseCls::GetIJKWords (double d) const { return WordsToIJK (Blk, d); }
bool LineParseCls::HasAxisWord() const { return AnyAxisWord (Blk); }
std::string LineParseCls::WordLetters() const { return Interpreter::WordLetters (Blk); }

//==============================================================================
// Hand-off.

CmdQueueCls::RecordPtr LineParseCls::TakeFrontRecord (uint64_t* generation)
{
    CmdQueueCls::RecordPtr record = Queue.TakeFront (generation);
    if (record != nullptr)
        CompleteTakenRecord (record.get());
    return record;
}

void LineParseCls::CompleteTakenRecord (MotionCmd::Data* record)
{
    ++RecordCount;
    CompleteMotionRecord (record, State != nullptr ? State->GetMachineStateProvider() : nullptr);
}

int LineParseCls::HandOutRecord()
{
    uint64_t generation = 0;
    CmdQueueCls::RecordPtr record = TakeFrontRecord (&generation);
    if (record == nullptr)
        return 0;

    if (CmdSink == nullptr || CmdSink->AddCmd (record.get()) != 0)
    {
        Queue.Recycle (std::move (record)); // taken, or nobody to take it
        return 1;
    }

    // The consumer is full: the record waits at the head for the next offer.
    Queue.PutBackFront (std::move (record), generation);
    return 1;
}

} // namespace Interpreter

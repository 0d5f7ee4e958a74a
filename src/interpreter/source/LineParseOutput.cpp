// The hand-off of the output queue's head record (OutputStageCls keeps the
// queue and completes what leaves it) and the block word operations of the
// run; the move handlers, preview and statistics are the block handlers'
// (RunHandlersCls), block execution is BlockExecCls.

#include "interpreter/source/LineParseCls.h"

#include "interpreter/exec/BlockWords.h"
#include "interpreter/state/ModalStateCls.h"
#include "motioncmd/MotionCmd.h"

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
    return Output.TakeFront (machineProvider(), Opts.Settings, generation);
}

void LineParseCls::CompleteTakenRecord (MotionCmd::Data* record)
{
    Output.CompleteTaken (record, machineProvider(), Opts.Settings);
}

int LineParseCls::HandOutRecord()
{
    return Output.HandOut (CmdSink, machineProvider(), Opts.Settings);
}

MachineStateProviderCls* LineParseCls::machineProvider() const
{
    return State != nullptr ? State->GetMachineStateProvider() : nullptr;
}

} // namespace Interpreter

// The hand-off of the output queue's head record (the output stage,
// CmdQueueCls, owns the queue and completes what leaves it) and the block word
// operations of the run; the move handlers, preview and statistics are the
// block handlers' (RunHandlersCls), block execution is BlockExecCls.

#include "interpreter/run/LineParseCls.h"

#include "interpreter/run/BlockWords.h"
#include "interpreter/state/ModalStateCls.h"
#include "motioncmd/MotionCmd.h"

namespace Interpreter
{

//==============================================================================
// Block word operations.

POSITION LineParseCls::GetAxisWords (double d) const { return AxisWords (d); }

//==============================================================================
// Hand-off.

void LineParseCls::CompleteTakenRecord (MotionCmd::Data* record)
{
    Output.CompleteTaken (record, MachineProvider(), Opts.Settings);
}

int LineParseCls::HandOutRecord()
{
    return Output.HandOut (CmdSink, MachineProvider(), Opts.Settings);
}

} // namespace Interpreter

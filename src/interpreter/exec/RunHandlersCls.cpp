// The block handlers' links to the run: its working modal state, output
// queue, sinks, current line and call frames, numbered parameters and the
// cutter compensation of the output stage.

#include "interpreter/exec/RunHandlersCls.h"

#include "interpreter/run/BlockErrorSite.h"
#include "interpreter/run/InterpreterPosCls.h"
#include "interpreter/exec/CmdQueueCls.h"
#include "interpreter/run/RunState.h"
#include "interpreter/run/ContextCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "motioncmd/MotionCmd.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

namespace Interpreter
{

// The last three initialisers bind to the run's pointer members themselves, not to the objects
// behind them, so a state or sink that the run exchanges later is seen here without any update.
RunHandlersCls::RunHandlersCls (RunState& runState)
    : run (runState), output (runState.Output), calls (runState.Calls), runSettings (runState.Opts.Settings),
      state (runState.State), cmdSink (runState.CmdSink), posSink (runState.PosSink)
{
}

// Needs a started run, since the pointer may be null between runs; the jassert tests this in debug
// builds only.
ModalStateCls& RunHandlersCls::HandlerState()
{
    jassert (state != nullptr);  // block execution runs only on a started run
    return *state;
}

void RunHandlersCls::HandlerEmit (const MotionCmd::Data& record)
{
    output.Emit (record);
}

std::unique_ptr<MotionCmd::Data> RunHandlersCls::HandlerNewRecord()
{
    return output.NewRecord();
}

// Takes ownership of the record: the caller's pointer is empty afterwards, so values still needed
// must be read before the call.
void RunHandlersCls::HandlerEmitRecord (std::unique_ptr<MotionCmd::Data> record)
{
    output.EmitRecord (std::move (record));
}

bool RunHandlersCls::HandlerCollectStatistics()
{
    return run.Opts.ComputeExtents;
}

int RunHandlersCls::HandlerLine()
{
    return run.RecordLine();
}

// Stays at the line of the first call frame while deeper frames run; without frames it falls back
// to HandlerLine.
int RunHandlersCls::HandlerOutermostLine()
{
    const ContextCls::Data* main = calls.GetFirst();
    return main != nullptr ? main->Line : HandlerLine();
}

BlockErrorSite RunHandlersCls::HandlerErrorSite()
{
    return run.MakeErrorSite();
}

void RunHandlersCls::HandlerAxisFlags (uint8_t flags[9])
{
    run.AxisFlags (flags);
}

int RunHandlersCls::HandlerCallDepth()
{
    return calls.GetCount();
}

bool RunHandlersCls::HandlerSubEntry (int& kind, int& source)
{
    // Both outputs are cleared first, so with no frame or no entry the caller finds 0 in them
    // beside the false result, not old values.
    kind = source = 0;
    const ContextCls::Data* frame = calls.GetCurrent();
    if (frame == nullptr || frame->Entry == nullptr)
        return false;
    // The preview filter's kind is how the entry was called, its source where
    // the entry's text came from.
    kind = frame->Entry->CallMode;
    source = frame->Entry->Kind;
    return true;
}

double RunHandlersCls::HandlerNumberedParameter (int n)
{
    return run.GetNumberedParameterRaw (n);
}

void RunHandlersCls::HandlerStartState()
{
    // Comes before the test because state refers to the run's own pointer: a change made by the
    // switch is then seen by the test.
    run.EnterLivePhase();  // what the run-up left is not needed here
    if (state != nullptr)
        BeginFromMachine();
}

BlockHandlersCls::PreviewOptions RunHandlersCls::HandlerPreviewOptions()
{
    return { run.Opts.PreviewTolerance, run.Opts.NoStartCheckA, run.Opts.NoStartCheckB };
}

bool RunHandlersCls::HandlerSinkPoint (int line, const POSITION& position, int kind, int segment,
                                       const uint8_t* axisFlags, int32_t colour)
{
    // With no position sink the point is dropped and the answer is true; the short circuit also
    // keeps a null pointer from being called.
    return posSink == nullptr || posSink->Point (line, position, kind, segment, axisFlags, colour);
}

bool RunHandlersCls::HandlerSinkPoints (int line, const POSITION* positions, int count, int kind, int segment,
                                        const uint8_t* axisFlags, int32_t colour)
{
    return posSink == nullptr || posSink->Points (line, positions, count, kind, segment, axisFlags, colour);
}

bool RunHandlersCls::HandlerSinkArc (int line, const POSITION& start, const POSITION& end, double sweep,
                                     double radius, double tolerance, const double* centre, const double* axial,
                                     const double* normal, int segment, const uint8_t* axisFlags, int32_t colour,
                                     bool& handled)
{
    // Cleared before the short circuit: without a sink Arc is not called and the result is still
    // true, so only handled tells the caller that the arc was not taken.
    handled = false;
    return posSink == nullptr
        || posSink->Arc (line, start, end, sweep, radius, tolerance, centre, axial, normal, segment, axisFlags,
                         colour, handled);
}

void RunHandlersCls::HandlerCompStart (double x, double y, int side, double diameter)
{
    output.StartCompensation (x, y, side, diameter, std::numeric_limits<double>::quiet_NaN(), 0);
}

// inserted is set on both paths, while lastX and lastY keep the caller's values when the result is
// false.
bool RunHandlersCls::HandlerCompStop (double& lastX, double& lastY, int& inserted)
{
    // Read before the flush, so that the answer tells whether compensation was active when the
    // stop was asked for.
    const bool wasActive = output.IsCompensationActive();
    inserted = output.FlushCompensation();
    AxisArray last;
    if (! wasActive || ! output.GetLastEnd (last))
        return false;
    lastX = last[0];
    lastY = last[1];
    return true;
}

} // namespace Interpreter

// The block handlers' links to the run the line parser drives: its working
// modal state, output queue, sinks, current line and call frames, numbered
// parameters and the cutter compensation of the output stage.

#include "interpreter/source/LineParseCls.h"

#include "interpreter/exec/BlockErrorSite.h"
#include "interpreter/exec/InterpreterPosCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "motioncmd/MotionCmd.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

namespace Interpreter
{

ModalStateCls& LineParseCls::HandlerState()
{
    jassert (State != nullptr);  // block execution runs only on a started run
    return *State;
}

void LineParseCls::HandlerEmit (const MotionCmd::Data& record)
{
    Output.Emit (record);
}

std::unique_ptr<MotionCmd::Data> LineParseCls::HandlerNewRecord()
{
    return Output.NewRecord();
}

void LineParseCls::HandlerEmitRecord (std::unique_ptr<MotionCmd::Data> record)
{
    Output.EmitRecord (std::move (record));
}

int LineParseCls::HandlerOutermostLine()
{
    const ContextCls::Data* main = Calls.GetFirst();
    return main != nullptr ? main->Line : HandlerLine();
}

BlockErrorSite LineParseCls::HandlerErrorSite()
{
    return MakeErrorSite();
}

void LineParseCls::HandlerAxisFlags (uint8_t flags[9])
{
    const Word axes[9] = { wX, wY, wZ, wA, wB, wC, wU, wV, wW };
    for (int i = 0; i < 9; ++i)
        flags[i] = Blk.Has (axes[i]) ? 1 : 0;

    // A polar word moves X and Y.
    if (Blk.Has (wPolarAngle) || Blk.Has (wPolarDist))
        flags[0] = flags[1] = 1;
}

bool LineParseCls::HandlerSubEntry (int& kind, int& source)
{
    kind = source = 0;
    const ContextCls::Data* frame = Calls.GetCurrent();
    if (frame == nullptr || frame->Entry == nullptr)
        return false;
    // The preview filter's kind is how the entry was called, its source where
    // the entry's text came from.
    kind = frame->Entry->CallMode;
    source = frame->Entry->Kind;
    return true;
}

double LineParseCls::HandlerNumberedParameter (int n)
{
    return GetNumberedParameterRaw (n);
}

void LineParseCls::HandlerStartState()
{
    if (! Live)
    {
        bool abort = false;
        StartLivePhase (false, abort);
    }
    if (State != nullptr)
        BeginFromMachine();
}

bool LineParseCls::HandlerSinkPoint (int line, const POSITION& position, int kind, int segment,
                                     const uint8_t* axisFlags, int32_t colour)
{
    return PosSink == nullptr || PosSink->Point (line, position, kind, segment, axisFlags, colour);
}

bool LineParseCls::HandlerSinkArc (int line, const POSITION& start, const POSITION& end, double sweep, double radius,
                                   double tolerance, const double* centre, const double* axial, const double* normal,
                                   int segment, const uint8_t* axisFlags, int32_t colour, bool& handled)
{
    handled = false;
    return PosSink == nullptr
        || PosSink->Arc (line, start, end, sweep, radius, tolerance, centre, axial, normal, segment, axisFlags,
                         colour, handled);
}

void LineParseCls::HandlerCompStart (double x, double y, int side, double diameter)
{
    Output.GetQueue().StartCompensation (x, y, side, diameter, std::numeric_limits<double>::quiet_NaN(), 0);
}

bool LineParseCls::HandlerCompStop (double& lastX, double& lastY, int& inserted)
{
    const bool wasActive = Output.GetQueue().IsCompensationActive();
    inserted = Output.GetQueue().FlushCompensation();
    AxisArray last;
    if (! wasActive || ! Output.GetQueue().GetLastEnd (last))
        return false;
    lastX = last[0];
    lastY = last[1];
    return true;
}

bool LineParseCls::ResyncFromMachine()
{
    return State != nullptr && BeginFromMachine();
}

} // namespace Interpreter

/*  The block command handlers' shared steps and the defaults of their links.
    The handlers themselves live beside this file, one file per family: moves,
    arcs, preview, modal setters, outputs, offsets. */

#include "interpreter/exec/BlockHandlersCls.h"

#include "interpreter/state/ModalStateCls.h"
#include "motioncmd/MotionCmd.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace Interpreter
{

BlockHandlersCls::BlockHandlersCls() = default;
BlockHandlersCls::~BlockHandlersCls() = default;

// Shared failure exit of the handlers. The format may be left out, as when a step called by the
// handler has failed and only the handler's tag is to be added. The result is held in a variable
// because va_end must run before returning.
int BlockHandlersCls::fail (const char* tag, const char* format, ...)
{
    const BlockErrorSite site = HandlerErrorSite();
    va_list args;
    va_start (args, format);
    const int result = site.ReportV (tag, format, args);
    va_end (args);
    return result;
}

// Sets only the type and line, so the record has to be blank beforehand; other fields keep
// whatever they held.
MotionCmd::Data& BlockHandlersCls::newRecord (MotionCmd::Data& record, int type)
{
    record.type = type;
    record.line = HandlerLine();
    return record;
}

std::unique_ptr<MotionCmd::Data> BlockHandlersCls::HandlerNewRecord()
{
    return std::make_unique<MotionCmd::Data>();
}

// Takes ownership: the record is destroyed on return, so HandlerEmit must copy what it keeps. Null
// is ignored.
void BlockHandlersCls::HandlerEmitRecord (std::unique_ptr<MotionCmd::Data> record)
{
    if (record != nullptr)
        HandlerEmit (*record);
}

void BlockHandlersCls::emitIfSink (const MotionCmd::Data& record)
{
    if (HandlerHasCmdSink())
        HandlerEmit (record);
}

// The machine position is the one that holds; the program position is derived from it again, as
// needed after a change to an offset that ToWork applies.
void BlockHandlersCls::recompute()
{
    ModalStateCls& s = HandlerState();
    s.programPos = s.ToWork (s.machinePos);
}

bool BlockHandlersCls::previewExcludesToolOffset()
{
    return HandlerSettings().ui3DToolOff != 0 && HandlerHasPosSink();
}

//==============================================================================
void BlockHandlersCls::HandlerAxisFlags (uint8_t flags[9])
{
    for (int i = 0; i < 9; ++i)
        flags[i] = 0;
}

double BlockHandlersCls::HandlerNumberedParameter (int n)
{
    // Numbers below 1000 are locals of a call frame, and this default has none, so they read as
    // unset.
    if (n < 1000)
        return std::numeric_limits<double>::quiet_NaN();
    char key[16];
    std::snprintf (key, sizeof (key), "%d", n);
    return HandlerState().parameters.GetValueByKey (key, true, true, -1);
}

bool BlockHandlersCls::HandlerSinkPoint (int, const POSITION&, int, int, const uint8_t*, int32_t)
{
    return true;
}

bool BlockHandlersCls::HandlerSinkPoints (int line, const POSITION* positions, int count, int kind, int segment,
                                          const uint8_t* axisFlags, int32_t colour)
{
    // Stops at the first refusal; points before it have already been delivered. A count of 0
    // answers true.
    for (int i = 0; i < count; ++i)
        if (! HandlerSinkPoint (line, positions[i], kind, segment, axisFlags, colour))
            return false;
    return true;
}

bool BlockHandlersCls::HandlerSinkArc (int, const POSITION&, const POSITION&, double, double, double,
                                       const double*, const double*, const double*, int, const uint8_t*,
                                       int32_t, bool& handled)
{
    // Two separate answers: true means the sink did not refuse, handled false that it did not draw
    // the arc itself.
    handled = false;
    return true;
}

void BlockHandlersCls::HandlerCompStart (double, double, int, double) {}

bool BlockHandlersCls::HandlerCompStop (double&, double&, int& inserted)
{
    // lastX and lastY are left untouched, so a caller may read them only when the answer is true.
    inserted = 0;
    return false;
}

} // namespace Interpreter

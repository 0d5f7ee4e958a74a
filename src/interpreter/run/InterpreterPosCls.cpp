#include "interpreter/run/InterpreterPosCls.h"

namespace Interpreter
{

// The defaults are out of line: a caller that holds a sink of any kind then
// calls the sink's own method, with no copy of the default guessed in for the
// common kind.
bool InterpreterPosCls::Points (int line, const POSITION* positions, int count, int kind, int segment,
                                const uint8_t* axisFlags, int32_t colour)
{
    for (int i = 0; i < count; ++i)
        if (! Point (line, positions[i], kind, segment, axisFlags, colour))
            return false;
    return true;
}

bool InterpreterPosCls::Arc (int, const POSITION&, const POSITION&, double, double, double, const double*,
                             const double*, const double*, int, const uint8_t*, int32_t, bool& handled)
{
    handled = false;
    return true;
}

} // namespace Interpreter

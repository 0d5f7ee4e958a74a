#include "interpreter/exec/PositionCollectorCls.h"

namespace Interpreter
{

void PositionCollectorCls::Reset()
{
    ++resetCount;
    points.clear();
}

void PositionCollectorCls::Start (int lineCount, const POSITION* start)
{
    ++startCount;
    startLineCount = lineCount;
    // About one point per line: growing the store in steps would copy it again and again.
    if (lineCount > 0)
        points.reserve (points.size() + (size_t) lineCount);
    startPosition = start != nullptr ? *start : POSITION();
}

void PositionCollectorCls::End (int result)
{
    ++endCount;
    lastResult = result;
}

bool PositionCollectorCls::Point (int line, const POSITION& position, int kind, int, const uint8_t*, int32_t)
{
    struct Point p;
    p.line = line;
    p.kind = kind;
    position.ToAxisArray (p.position);
    points.push_back (p);
    return true;
}

} // namespace Interpreter

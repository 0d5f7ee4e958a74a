#pragma once

#include "core/Position.h"

#include <cstdint>

namespace Interpreter
{

/** The consumer of the positions and preview segments of a run without a
    machine: the 3D view's vertex store, the exporters, a collector in tools and
    tests.

    The runner calls Reset and Start when a run begins and End when it ends;
    block execution calls Point for every point of the toolpath, in order. A
    point carries the program line (zero-based), the position in machine
    coordinates (mm, degrees), its kind (2 rapid, 3 feed, 4 arc, 5 spindle
    synchronised, 6 probe arrow), the record's move counter, the nine axis
    flags of its block and the preview colour (ARGB, 0 the default).

    Arc lets a sink take whole arcs itself; the default leaves handled false, and
    the arc then arrives as points along it. Every call comes from the thread
    that runs the interpreter. */
class InterpreterPosCls
{
public:
    virtual ~InterpreterPosCls() = default;

    virtual void Reset() = 0;
    /** The run begins: the number of program lines and the start position (may be null). */
    virtual void Start (int lineCount, const POSITION* startPosition) = 0;
    /** The run ended with the runner's result code. */
    virtual void End (int result) = 0;
    /** One toolpath point; false refuses it (the drawing then stops). */
    virtual bool Point (int line, const POSITION& position, int kind, int segment,
                        const uint8_t* axisFlags, int32_t colour) = 0;

    /** Several points of one block in their order, which Point would take one
        after the other with the same line, kind, segment, flags and colour (the
        points along an arc). A sink that can take them in one pass overrides
        it; the default hands them to Point. False when one is refused: the
        points after it are not given. */
    virtual bool Points (int line, const POSITION* positions, int count, int kind, int segment,
                         const uint8_t* axisFlags, int32_t colour);

    /** A whole arc (centre, axial vector and normal three values each); set
        handled to keep the arc from being sent as points. False refuses it. */
    virtual bool Arc (int line, const POSITION& start, const POSITION& end, double sweep, double radius,
                      double tolerance, const double* centre, const double* axial, const double* normal,
                      int segment, const uint8_t* axisFlags, int32_t colour, bool& handled);

    /** Point kinds. */
    enum Kind : int
    {
        kindRapid = 2,
        kindFeed = 3,
        kindArc = 4,
        kindSpindleSync = 5,
        kindProbeArrow = 6
    };
};

} // namespace Interpreter

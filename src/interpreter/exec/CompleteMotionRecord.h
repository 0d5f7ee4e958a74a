#pragma once

namespace MotionCmd
{
class Data;
}

namespace Interpreter
{

class MachineStateProviderCls;
struct RunSettings;

/*  The completion of a move record before it goes to the motion engine: the
    handlers fill only what the program says (start, end, arc geometry, the
    programmed feed); completion derives what the planner needs from it.

    delta, the path length of each axis group (helical length for arcs), the
    unit directions at start and end (arc tangents), each axis's share of the
    path, and the final feed in units per second: the traverse rate of the
    rotary axes for a rapid move of A B C alone, an inverse-time feed turned into
    units per minute over the longest group, a feed per revolution taken from
    the spindle speed.

    The output queue completes its front record every time it is offered, so
    completing a record twice gives the same record: the inverse-time and
    per-revolution forms rewrite themselves into plain feeds. */

/** Completes a move record (types 3, 4, 5); any other record, and a null one,
    is left alone. provider is the machine the run is linked to (null in a
    simulation): with it a feed per revolution follows the measured spindle
    speed when the setting spindleSync asks for that. Settings used:
    speedTraverse, speedTraverseABC, spindleSync. Always 0. */
int CompleteMotionRecord (MotionCmd::Data* record, MachineStateProviderCls* provider, const RunSettings& settings);

/** The spindle speed behind a feed per revolution: the programmed speed, or
    with a provider and a non-negative programmed speed the index or encoder
    reading chosen by spindleSync (1 index, 2 encoder, other: programmed). */
double SpindleSpeedForFeed (double programmed, MachineStateProviderCls* provider, int spindleSync);

} // namespace Interpreter

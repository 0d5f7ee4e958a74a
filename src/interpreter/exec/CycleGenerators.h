#pragma once

#include "interpreter/exec/CycleCls.h"
#include "interpreter/exec/CycleProgramWriter.h"

/*  The cycle program generators: each writes an ordinary G-code program for
    one cycle block from the cycle state. Block execution registers the text as
    a subroutine and calls it before the next line, so every move of a cycle is
    parsed, checked, executed, previewed and simulated like a hand-written one.

    Every program begins with M73 (the modal state comes back when it ends),
    metric, absolute and feed-per-minute; moves along the depth axis use the
    axis-by-number words H and E, so one text serves all three planes.

    Result 1, or 0 when the program could not be written: "ERROR" for a pocket
    or facing cycle without its levels, or the writer's line limit reached
    (CycleProgramWriter::Full). */
namespace Interpreter
{

/** The drilling family G73, G74, G81 to G89: holes with their repeats. */
int GenCycleDrillCode (CycleProgramWriter& out, const CycleCls& cycle);

/** G12 and G13: a circular pocket cut as a spiral of half circles, level by
    level, optionally entered on a helical ramp. */
int GenCyclePocketCode (CycleProgramWriter& out, const CycleCls& cycle);

/** G72: a rectangle faced in rows joined by half circles, level by level. */
int GenCycleFaceCode (CycleProgramWriter& out, const CycleCls& cycle);

/** The second line of every generated program: the given modal codes plus
    G8 and G15 when the cycle has to cancel the diameter or the polar mode. */
void WriteCycleModalLine (CycleProgramWriter& out, const char* codes, bool cancelDiameter, bool cancelPolar);

} // namespace Interpreter

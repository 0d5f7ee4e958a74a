#pragma once

#include "core/Position.h"
#include "interpreter/exec/CycleProgramWriter.h"

#include <limits>
#include <vector>

namespace Interpreter
{

/** The values of one G76 block, built on the stack for that block only: the
    threading cycle keeps no state between blocks. Lengths in millimetres,
    the compound angle in radians; start and end are program coordinates, or
    machine coordinates with g53. */
struct ThreadCycleData
{
    bool g53 = false;               ///< the moves carry "G53 "
    bool feedOverride = false;      ///< the feed override is enabled: each pass switches it off around its cut
    POSITION start;                 ///< the drive line is at start X
    POSITION end;
    double pitch = std::numeric_limits<double>::quiet_NaN();           ///< P
    double crestOffset = std::numeric_limits<double>::quiet_NaN();     ///< I; > 0 internal thread (depth grows toward +X)
    double firstDepth = std::numeric_limits<double>::quiet_NaN();      ///< J
    double threadDepth = std::numeric_limits<double>::quiet_NaN();     ///< K
    double degression = 1.0;        ///< R, 1 or more
    double compoundAngle = 0.0;     ///< Q
    bool entryTaper = false;        ///< L bit 0
    bool exitTaper = false;         ///< L bit 1
    double taper = 0.0;             ///< E: taper length along Z
    int springPasses = 0;           ///< H
    /** The program runs in diameter mode: the generated radius values need G8. */
    bool cancelDiameterMode = false;
    /** The program runs in polar mode: the generated Cartesian moves need G15. */
    bool cancelPolarMode = false;
};

/** One cutting pass of a thread: its depth from the drive line and its shift
    along Z by the compound angle. */
struct ThreadPass
{
    double depth;
    double compoundOffset;
};

/** Most passes (depth passes and spring passes together) a thread may take. A
    fine thread with a small first depth and a strong degression needs some
    tens; a zero first depth would never reach the full depth. */
constexpr int maxThreadPasses = 1000;

/** The passes of a thread in cutting order: depth passes growing by the
    degression, then the spring passes at the full depth. False when they would
    be more than maxThreadPasses. */
bool ComputeThreadPasses (const ThreadCycleData& data, std::vector<ThreadPass>& passes);

/** Writes the whole threading program: M73, the modal line, every pass and the
    move to the end point. 1, or 0 when the passes are more than
    maxThreadPasses or the writer is full. */
int GenThreadCycleCode (CycleProgramWriter& out, const ThreadCycleData& data);

/** One pass: approach, entry (straight or along the entry taper), the
    synchronised cut (with the exit taper), the retract. */
void GenThreadPassCode (CycleProgramWriter& out, const ThreadCycleData& data, const ThreadPass& pass);

} // namespace Interpreter

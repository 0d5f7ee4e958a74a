#pragma once

#include "core/Position.h"
#include "core/Vector.h"
#include "interpreter/run/BlockErrorSite.h"
#include "interpreter/state/ModalStateCls.h"

namespace Interpreter
{

/** The geometry of a move, computed before block execution hands it to the
    motion handlers: the end of the move in program and machine coordinates, the
    centre of an arc, the end of a redirected (captured) move, and the last
    corrections of a machine target (transformation, metamorphosis, warp).

    Stateless: everything is read from and written to the modal state passed in.
    Lengths are millimetres (words already converted), angles degrees. Functions
    that can fail answer 0, or 1 after reporting through the error site. */
class MoveGeometryCls
{
public:
    /** The end of a move from the block's axis words (undefined axes: not given).

        machineCoordinates: G53, the words are machine coordinates. incremental:
        false only for callers that compute absolute words themselves. mapAxes:
        apply the axis mapping. Polar angle and distance are NaN when not given.
        givenEnd receives the words after lathe, incremental and polar handling.

        Axes the block does not name keep their place: the program end takes them
        from programPos, and the machine end is built from machinePos so that a
        change of tool or work offset since the last move does not move them. The
        machine end leaves out the transformation, metamorphosis and warp of the
        new move; the Apply functions add them. */
    static int FindEndPos (ModalStateCls& state, const BlockErrorSite& site,
                           bool machineCoordinates, bool incremental, bool mapAxes,
                           double polarAngle, double polarDistance, const POSITION& words,
                           POSITION& programEnd, POSITION& machineEnd, POSITION& givenEnd);

    /** The centre of an arc from I J K or from R. The vectors are of the arc's
        axis group; axisWords holds the block's words of that group (undefined:
        not given), r is NaN when not given, direction is negative for clockwise
        and positive for counter-clockwise (its size the number of turns). */
    static int CalculateArcCenter (const BlockErrorSite& site, int plane, int distanceModeIJK,
                                   const VECTOR& axisWords, double r,
                                   const VECTOR& start, const VECTOR& end, int direction,
                                   const VECTOR& ijk, VECTOR& centre);

    /** Applies the axis words of a redirected block to the capture position, in
        the capture's units and distance modes. Always 0. */
    static int FixRedirectPos (const ModalStateCls& state, const POSITION& words, POSITION& capturePosition);

    /** out := in through the program transformation when it is enabled and
        active and skip is clear; remembers whether it acted. Always 0. */
    static int ApplyTransformation (ModalStateCls& state, bool skip, const POSITION& in, POSITION& out);
    /** The same for the metamorphosis. */
    static int ApplyMeta (ModalStateCls& state, bool skip, const POSITION& in, POSITION& out);
    /** out := in raised by the warp correction at its XY when warp is enabled and
        enough points are measured and skip is clear; sets warpZ and warpValid.
        Always 0. */
    static int ApplyWarp (ModalStateCls& state, bool skip, const POSITION& in, POSITION& out);

    /** The axis group an arc lies in: X Y Z, or U V W in program coordinates
        while the axis mapping copies or swaps U V W into X Y Z. Inline: every
        arc asks for three. */
    static VECTOR ArcAxesVector (const ModalStateCls& state, bool programCoordinates, const POSITION& p)
    {
        const bool uvw = programCoordinates && (state.axisMapMode == axisMapCopyUVWToXYZ || state.axisMapMode == axisMapSwap);
        return uvw ? p.GetUVW() : p.GetXYZ();
    }
    /** The other group. */
    static VECTOR OtherAxesVector (const ModalStateCls& state, bool programCoordinates, const POSITION& p)
    {
        const bool xyz = programCoordinates && (state.axisMapMode == axisMapCopyXYZToUVW || state.axisMapMode == axisMapSwap);
        return xyz ? p.GetXYZ() : p.GetUVW();
    }

    /** Most that R may fall short of half the chord and still give a half circle, mm. */
    static constexpr double radiusShortfallTolerance = 0.005;
};

} // namespace Interpreter

/*
 * Works out where a motion block ends and corrects that target before the move runs. FindEndPos
 * turns the block's words into a program end and a machine end, and the three Apply methods then
 * add transformation, meta and warp to a target. They leave flags and the warp height in the modal
 * state, which the next FindEndPos reads to take the same corrections off the machine position
 * again, so the state must describe the last move when it is called. CalculateArcCenter derives an
 * arc's centre from IJK or R without touching the state, and FixRedirectPos accumulates a capture
 * position. Methods that can fail return non-zero after reporting through the error site.
 */
#include "interpreter/exec/MoveGeometryCls.h"

#include "core/NumberUtils.h"
#include "interpreter/state/ModalStateCls.h"
#include "interpreter/state/PlaneRotation.h"

#include <cmath>
#include <string>

namespace Interpreter
{

namespace
{
    constexpr double pi = 3.141592653589793;

    /** Axis indexes of a plane's first and second axis; -1 for no plane. */
    void PlaneAxes (int plane, int& first, int& second) noexcept
    {
        switch (plane)
        {
            case planeXY: first = 0; second = 1; return;
            case planeYZ: first = 1; second = 2; return;
            // Z comes before X, so a polar angle in this plane is measured from Z towards X.
            // Swapping the two would mirror arcs and polar ends.
            case planeZX: first = 2; second = 0; return;
            default:      first = -1; second = -1; return;
        }
    }

    const char* PlaneName (int plane) noexcept
    {
        switch (plane)
        {
            case planeYZ: return "YZ";
            case planeZX: return "ZX";
            default:      return "XY";
        }
    }

    // Words left out of a block are expected as non-finite numbers, so zero counts as a given
    // value.
    bool Given (double v) noexcept { return std::isfinite (v); }

    // Indexes 0 to 2 and 6 to 8 are linear, 3 to 5 rotary. The two groups follow separate distance
    // modes.
    bool IsLinearAxis (int axis) noexcept { return axis < 3 || axis > 5; }

    /** The polar end on the plane's two axes, from the reference (p, q). */
    int PolarEnd (const ModalStateCls& state, const BlockErrorSite& site, bool incrementalMode,
                  double angle, double distance, double p, double q, double& first, double& second)
    {
        static const char* const tag = "FindEndPos";
        const bool hasAngle = Given (angle), hasDistance = Given (distance);
        const double a = angle * (pi / 180.0);

        if (! incrementalMode)
        {
            if (hasAngle && hasDistance)
            {
                // Both words given: the reference plays no part. Distance 10 at 90 degrees ends at
                // (0, 10).
                first = distance * std::cos (a);
                second = distance * std::sin (a);
            }
            else if (hasAngle)
            {
                // Angle alone keeps the reference's distance from the origin: from (3, 4) the
                // radius is 5, so angle 0 ends at (5, 0).
                const double r = std::sqrt (p * p + q * q);
                first = r * std::cos (a);
                second = r * std::sin (a);
            }
            else
            {
                // Distance alone keeps the reference's direction, which does not exist at the
                // origin. Otherwise, from (3, 4), distance 10 ends at (6, 8).
                if (p == 0.0 && q == 0.0)
                    return site.Report (tag, "Polar angle is required if at origin");
                const double a0 = std::atan2 (q, p);
                first = distance * std::cos (a0);
                second = distance * std::sin (a0);
            }
            return 0;
        }

        // Here angle and distance form a vector added to the reference point, so neither can be
        // derived from the other and both words are required.
        if (state.plane == planeXY || state.polarMode == 1)
        {
            if (! hasDistance)
                return site.Report (tag, "Polar distance is required if at origin");
            if (! hasAngle)
                return site.Report (tag, "Polar angle is required if at origin");
            first = p + distance * std::cos (a);
            second = q + distance * std::sin (a);
            return 0;
        }

        // Incremental in the YZ and ZX planes without G16: the point turns about
        // the origin by the angle and moves outward by the distance.
        const double a0 = std::atan2 (q, p);
        const double r0 = std::sqrt (p * p + q * q);
        // A missing distance means no outward movement. From (3, 0), an angle of 90 with distance
        // 2 gives radius 5 and ends at (0, 5).
        const double d = hasDistance ? distance : 0.0;
        if (hasAngle)
        {
            first = (r0 + d) * std::cos (a + a0);
            second = (r0 + d) * std::sin (a + a0);
        }
        else
        {
            first = (r0 + d) * std::cos (a0);
            second = (r0 + d) * std::sin (a0);
        }
        return 0;
    }
}

//==============================================================================
int MoveGeometryCls::FindEndPos (ModalStateCls& state, const BlockErrorSite& site,
                                 bool machineCoordinates, bool incremental, bool mapAxes,
                                 double polarAngle, double polarDistance, const POSITION& words,
                                 POSITION& programEnd, POSITION& machineEnd, POSITION& givenEnd)
{
    givenEnd = words;
    // Halving comes before the reference is added, so an incremental X word is also read as a
    // diameter: 40 moves X by 20. Machine coordinates are taken as they are.
    if (! machineCoordinates && state.latheMode == latheDiameter)
        givenEnd[0] = givenEnd.Get (0) / 2.0;

    // The caller's flag only permits incremental reading. The modal distance modes decide,
    // separately for linear and rotary axes.
    const bool incrementalXYZ = incremental && state.distanceMode == distanceIncremental;
    const bool incrementalABC = incremental && state.distanceModeABC == distanceIncremental;
    const bool polar = Given (polarAngle) || Given (polarDistance);
    const bool mapping = mapAxes && state.axisMapEnabled && state.axisMapMode != axisMapNone;

    // The reference is needed only for incremental and polar words; an
    // absolute block without them does not build it.
    if (incrementalXYZ || incrementalABC || polar)
    {
        const POSITION reference = machineCoordinates ? state.machinePos
                                                      : (mapping ? state.MapAxes (state.programPos) : state.programPos);

        // Axes without a word must remain undefined after this addition, because the steps below
        // tell given axes from ungiven ones by that.
        for (int axis = 0; axis < 9; ++axis)
            if (IsLinearAxis (axis) ? incrementalXYZ : incrementalABC)
                givenEnd[axis] = givenEnd.Get (axis) + reference.Get (axis);

        if (polar)
        {
            int first, second;
            PlaneAxes (state.plane, first, second);
            // With no plane selected both indexes are -1 and the polar words have no effect on the
            // end.
            if (first >= 0)
            {
                // The results go through locals so that a failed polar calculation returns before
                // programEnd or machineEnd is written.
                double a = 0.0, b = 0.0;
                if (PolarEnd (state, site, incrementalXYZ, polarAngle, polarDistance,
                              reference.Get (first), reference.Get (second), a, b) != 0)
                    return 1;
                // The polar result already includes the reference where needed, so it replaces
                // whatever the axis words put on these two axes.
                givenEnd[first] = a;
                givenEnd[second] = b;
            }
        }
    }

    if (machineCoordinates)
    {
        // Axes not given stay at the current machine position, and the program end is derived from
        // the machine end. Axis mapping, offsets and the undo steps below are bypassed.
        machineEnd = givenEnd;
        machineEnd.FillUndefined (state.machinePos);
        programEnd = state.ToWork (machineEnd);
        return 0;
    }

    if (mapping)
        givenEnd = state.MapAxes (givenEnd);

    // The machine end starts from where the machine is, with the corrections of
    // the last move undone, and takes the coordinate frame off so that the given
    // axes can be put in; the axes not given come back exactly where they were.
    const bool undoMeta = state.metaApplied && state.meta.IsActive();
    // A correction is undone only if the last move really had it and it is still active. The
    // applied flags come from ApplyTransformation and ApplyMeta.
    const bool undoTransformation = state.transformationApplied && state.transformation.IsActive();

    // This shortcut must give the same result as the general path below, so a change to the offset
    // handling in one belongs in the other too.
    if (! undoMeta && ! undoTransformation && state.FrameIsShiftOnly())
    {
        // The frame is the coordinate-system offset alone: the same additions
        // and subtractions as below, in the same order, axis by axis.
        AxisArray start;
        state.machinePos.ToAxisArray (start);
        if (state.warpValid)
            start[2] = start[2] - state.warpZ;

        const double* cs = state.coordSystemOffset.Data();
        const double* local = state.localOffset.Data();
        const double* work = state.workOffset.Data();
        const double* tool = state.toolOffset.Data();
        const double* given = givenEnd.Data();
        const double* program = state.programPos.Data();
        const bool toolOffset = state.toolOffsetActive;
        for (int i = 0; i < POSITION::numAxes; ++i)
        {
            // With offsets cs 100, local 1, work 5 and tool 2, a given 10 becomes 118. An axis not
            // given at machine 118 goes down to 17 and back to 118, without tool or work offset,
            // since its position already contains them.
            const bool isGiven = Corvantix::GeomValue::IsDefined (given[i]);
            programEnd[i] = isGiven ? given[i] : program[i];
            double e = (start[i] - cs[i]) - local[i];
            if (isGiven)
                e = given[i];
            if (toolOffset)
                e = e + (isGiven ? tool[i] : 0.0);
            e = e + (isGiven ? work[i] : 0.0);
            machineEnd[i] = (e + local[i]) + cs[i];
        }
        return 0;
    }

    programEnd = givenEnd;
    programEnd.FillUndefined (state.programPos);

    POSITION e (state.machinePos);

    // Corrections come off in the reverse of the order they go on, which is transformation, meta,
    // warp. Undoing them in another order would not return to the uncorrected point.
    if (state.warpValid)
        e[2] = e.Get (2) - state.warpZ;

    if (undoMeta)
        e = state.meta.Inverse (e);

    if (undoTransformation)
        e = state.transformation.ApplyInverse (e);

    // The same sum serves for removing and applying the frame, so axes not given make a matching
    // round trip.
    const POSITION offsets = state.OffsetSum();
    state.RemoveCoordinateFrame (e, offsets);
    e -= state.localOffset;

    e.SetDefined (givenEnd);

    // Only given axes receive tool and work offsets, because the others still carry those from
    // earlier moves. A changed offset therefore acts on an axis once that axis is programmed.
    if (state.toolOffsetActive)
        e += POSITION::MaskedBy (state.toolOffset, givenEnd);
    e += POSITION::MaskedBy (state.workOffset, givenEnd);
    e += state.localOffset;

    state.ApplyCoordinateFrame (e, offsets);
    machineEnd = e;
    return 0;
}

//==============================================================================
int MoveGeometryCls::CalculateArcCenter (const BlockErrorSite& site, int plane, int distanceModeIJK,
                                         const VECTOR& axisWords, double r,
                                         const VECTOR& start, const VECTOR& end, int direction,
                                         const VECTOR& ijk, VECTOR& centre)
{
    static const char* const tag = "CalculateArcCenter";
    static const char ijkLetters[3] = { 'I', 'J', 'K' };
    static const char axisLetters[3] = { 'X', 'Y', 'Z' };

    int first, second;
    PlaneAxes (plane, first, second);
    // An arc needs a plane, so without one it is computed in XY.
    if (first < 0)
    {
        plane = planeXY;
        PlaneAxes (plane, first, second);
    }
    // The three axis indexes add up to 3, so the remainder is the axis at right angles: for ZX, 3
    // - 2 - 0 = 1, which is Y.
    const int normal = 3 - first - second;

    centre = ijk;
    const bool hasR = Given (r);
    const bool incrementalIJK = distanceModeIJK == distanceIncremental;

    if (Given (ijk.x) || Given (ijk.y) || Given (ijk.z))
    {
        if (hasR)
            return site.Report (tag, "Arc with IJK and R at same time is not valid");

        if (Given (ijk.Get (normal)))
            return site.Report (tag, "Arc with %c word is invalid in %s plane", ijkLetters[normal], PlaneName (plane));

        // At most one in-plane word can be missing here, since at least one of IJK is given and
        // the normal one was just rejected.
        const int missing = ! Given (ijk.Get (first)) ? first : (! Given (ijk.Get (second)) ? second : -1);
        if (missing >= 0)
        {
            if (! incrementalIJK)
                return site.Report (tag, "Arc without %c is not valid in absolute mode", ijkLetters[missing]);
            // An incremental centre word left out means no offset from the start on that axis. In
            // absolute mode zero would be a real coordinate, hence the error above.
            centre[missing] = 0.0;
        }
    }
    else
    {
        if (! hasR)
            return site.Report (tag, "Arc without IJK or R is not valid");

        if (! Given (axisWords.Get (first)) && ! Given (axisWords.Get (second)))
            return site.Report (tag, "Arc with R and without words %c or %c is not valid in %s plane",
                                axisLetters[first], axisLetters[second], PlaneName (plane));
    }

    // In the plane frame: x the plane's first axis, y its second, z its normal.
    VECTOR s = VECTOR::RotatedXYZ (start, plane);
    VECTOR e = VECTOR::RotatedXYZ (end, plane);
    VECTOR c = VECTOR::RotatedXYZ (centre, plane);

    if (hasR)
    {
        // A chord of zero length has no direction, so R cannot fix a centre. With IJK this check
        // is not made, and start and end may coincide.
        if (AreNearlyEqual (s.x, e.x) && AreNearlyEqual (s.y, e.y))
            return site.Report (tag, "Arc with same start and end position is not valid");

        const double radius = std::fabs (r);
        if (radius < nearZeroTolerance)
            return site.Report (tag, "Arc with zero radius is invalid");

        const double mx = (s.x + e.x) * 0.5, my = (s.y + e.y) * 0.5;
        // h is half the chord length, the smallest radius that can join both points.
        const double h = std::sqrt ((e.x - mx) * (e.x - mx) + (e.y - my) * (e.y - my));

        if (h - radius > radiusShortfallTolerance)
        {
            const std::string detail = "\n\n    Radius: " + Corvantix::FormatDouble (radius, 6, true)
                                     + "\n    Half distance: " + Corvantix::FormatDouble (h, 6, true);
            return site.Report (tag, "Arc radius is too small to reach end position %s", detail.c_str());
        }

        // A radius slightly shorter than h passes the tolerance above and gives a ratio over 1,
        // for which asin has no result. Clamping makes it a half circle centred on the chord's
        // midpoint.
        double ratio = h / radius;
        if (ratio > 0.999999999999)
            ratio = 1.0;

        // A positive R gives the arc of at most half a turn: its centre lies left
        // of the chord for counter-clockwise arcs; a negative R the longer arc.
        const bool left = (direction >= 0 && r >= 0.0) || (direction < 0 && r <= 0.0);
        const double chordAngle = std::atan2 (e.y - s.y, e.x - s.x);
        const double sideAngle = chordAngle + (left ? pi / 2.0 : -pi / 2.0);
        // This is the distance from the chord's midpoint to the centre. From (0, 0) to (6, 0)
        // counter-clockwise with R 5, h is 3 and the offset 4, so the centre is (3, 4); R -5 puts
        // it at (3, -4).
        const double offset = radius * std::cos (std::asin (ratio));
        c.x = mx + offset * std::cos (sideAngle);
        c.y = my + offset * std::sin (sideAngle);
    }
    else if (incrementalIJK)
    {
        // Incremental centre words count from the arc's start. Absolute ones are already the
        // centre and need no change.
        c.x += s.x;
        c.y += s.y;
    }

    // The centre takes the end's height along the normal. This also replaces the undefined value
    // that the normal axis still has from ijk.
    c.z = e.z;
    centre = VECTOR::RotatedXYZ (c, -plane);
    return 0;
}

//==============================================================================
int MoveGeometryCls::FixRedirectPos (const ModalStateCls& state, const POSITION& words, POSITION& capturePosition)
{
    // Units are converted before the increments are added, so that words and stored position are
    // summed in the same unit.
    POSITION p = ModalStateCls::PositionToMM (state.captureUnits, words);

    for (int axis = 0; axis < 9; ++axis)
    {
        const bool incremental = IsLinearAxis (axis) ? state.captureDistanceMode == distanceIncremental
                                                     : state.captureDistanceModeABC == distanceIncremental;
        if (incremental)
            p[axis] = p.Get (axis) + capturePosition.Get (axis);
    }

    // capturePosition is both reference and result, so increments build up from call to call: at X
    // 10, an incremental 5 gives 15 and an absolute 5 gives 5. Axes without a word keep their
    // value.
    capturePosition.SetDefined (p);
    return 0;
}

//==============================================================================
int MoveGeometryCls::ApplyTransformation (ModalStateCls& state, bool skip, const POSITION& in, POSITION& out)
{
    out = in;
    // The flag is written on skipped moves too. Otherwise the next FindEndPos would undo a
    // transformation this move never had.
    state.transformationApplied = ! skip && state.transformationEnabled && state.transformation.IsActive();
    if (state.transformationApplied)
        out = state.transformation.Apply (in);
    return 0;
}

int MoveGeometryCls::ApplyMeta (ModalStateCls& state, bool skip, const POSITION& in, POSITION& out)
{
    out = in;
    // Recorded for the next FindEndPos in the same way as the transformation flag.
    state.metaApplied = ! skip && state.metaEnabled && state.meta.IsActive();
    if (state.metaApplied)
        out = state.meta.Forward (in);
    return 0;
}

int MoveGeometryCls::ApplyWarp (ModalStateCls& state, bool skip, const POSITION& in, POSITION& out)
{
    // Every straight move corrects its target in place.
    if (&out != &in)
        out = in;
    if (! skip && state.warpEnabled && state.warpPoints.HasEnoughPoints())
    {
        double z = 0.0;
        // A point for which no height can be interpolated gets no correction, yet the warp still
        // counts as valid with height 0.
        if (! state.warpPoints.InterpolateZ (out.GetXYZ(), z))
            z = 0.0;
        out[2] = out.Get (2) + z;
        // Exactly the height added must be kept, as FindEndPos subtracts it from the machine Z. A
        // target Z of 2 with height 0.15 runs at 2.15 and comes back as 2.
        state.warpZ = z;
        state.warpValid = true;
    }
    else
    {
        // Clearing both values keeps an older move's height from being subtracted after an
        // uncorrected move.
        state.warpZ = 0.0;
        state.warpValid = false;
    }
    return 0;
}

} // namespace Interpreter

/*  Arc moves (G2, G3 and the arcs of splines and cycles).

    An arc travels as one MoveArc record whenever the way from program to
    machine coordinates keeps circles circles: offsets, equal scaling, and a
    rotation about the plane normal, which only turns the start and end angles.
    A program transformation, warp, axis swap, unequal scaling or a rotation
    that tilts the plane would bend it, and then it is cut into straight feed
    moves at the chord tolerance. Angles here are radians, measured in the plane
    frame: the plane's first axis, its second axis and the normal become x, y, z
    (VECTOR::RotateXYZ with the plane number). */

#include "interpreter/exec/BlockHandlersCls.h"

#include "core/ArcStepper.h"
#include "core/NumberUtils.h"
#include "interpreter/state/ModalStateCls.h"
#include "interpreter/state/PlaneRotation.h"
#include "motioncmd/MotionCmd.h"

#include <cmath>
#include <memory>
#include <string>

namespace Interpreter
{

namespace
{
    constexpr double twoPi = 6.283185307179586;

    /** Largest difference of the radii at start and end that is always
        accepted, and the smaller one accepted when it is also small against the
        radius (2√2 and 0.02√2 mm, 0.02√2 relative). */
    constexpr double radiusDifferenceLimit = 2.8284271247461903;
    constexpr double radiusDifferenceSmall = 0.028284271247461905;
    constexpr double zeroRadius = 1e-4;

    /** A chord tolerance of 0 (the view's setting allows it) would cut every arc
        into the stepper's million pieces; the smallest curve tolerance stands in. */
    double ChordTolerance (double tolerance) { return tolerance >= 1e-4 ? tolerance : 1e-4; }

    bool ScaleDiffers (double a, double b)
    {
        a = std::isfinite (a) ? a : 1.0;
        b = std::isfinite (b) ? b : 1.0;
        return a != b && std::fabs (a - b) >= nearZeroTolerance;
    }

    /** Whether a rotation centre (undefined components: 0) lies off the origin. */
    bool IsOffCentre (const VECTOR& centre)
    {
        const VECTOR c = VECTOR::ZeroForUndefined (centre);
        return std::fabs (c.x) > 1e-9 || std::fabs (c.y) > 1e-9 || std::fabs (c.z) > 1e-9;
    }

    /** Whether the arc must be cut into straight pieces (machine coordinates
        never are). */
    bool MustSplit (const ModalStateCls& s, int plane)
    {
        if (s.axisMapEnabled && s.axisMapMode != axisMapNone)
            return true;
        if (s.transformationEnabled && s.transformation.IsActive())
            return true;
        if (s.metaEnabled && s.meta.IsActive())
            return true;
        if (s.warpEnabled && s.warpPoints.HasEnoughPoints())
            return true;

        const VECTOR& f = s.scaleFactor;
        switch (plane)
        {
            case planeXY:
                return (IsRotation (s.rotationAngle) && IsOffCentre (s.rotationCentre)) || ScaleDiffers (f.x, f.y);
            case planeYZ:
                return IsRotation (s.coordSystemRotation) || IsRotation (s.rotationAngle) || ScaleDiffers (f.y, f.z);
            default:
                return IsRotation (s.coordSystemRotation) || IsRotation (s.rotationAngle) || ScaleDiffers (f.z, f.x);
        }
    }

    /** Turns the scaled axial vector and the normal of a converted arc by the
        rotation in the plane and the coordinate-system rotation.

        The usual arc, in the XY plane with neither rotation, has both vectors
        along Z: their X and Y are zeros of either sign (the factors are finite),
        and a turn by an angle of zero (cosine 1, sine the zero angle) followed
        by the addition of the centre 0 makes each of them +0, while Z is left
        alone. Those are the values the turns would give, taken without them. */
    void TurnArcVectors (const ModalStateCls& s, int plane, VECTOR& axial, VECTOR& normal)
    {
        if (plane == planeXY && s.rotationAngle == 0.0 && s.coordSystemRotation == 0.0)
        {
            axial.x = axial.y = 0.0;
            normal.x = normal.y = 0.0;
            return;
        }
        RotateInPlane (plane, axial, VECTOR (0.0, 0.0, 0.0), s.rotationAngle);
        RotateInPlane (plane, normal, VECTOR (0.0, 0.0, 0.0), s.rotationAngle);
        RotateXY (axial.x, axial.y, s.coordSystemRotation);
        RotateXY (normal.x, normal.y, s.coordSystemRotation);
    }

    /** Whether a converted arc's frame keeps it exactly as it is: no angle of
        the plane or coordinate-system rotation, and the factors of X, Y and Z
        all 1. */
    bool IsUnturnedAndUnscaled (const ModalStateCls& s)
    {
        const VECTOR& f = s.scaleFactor;
        return s.rotationAngle == 0.0 && s.coordSystemRotation == 0.0 && f.x == 1.0 && f.y == 1.0 && f.z == 1.0;
    }

    std::string RadiusDetail (const VECTOR& start, double rs, const VECTOR& centre, const VECTOR& end, double re)
    {
        return "\n"
               "\n    Start:    " + VectorToText (start) + " From Start To Center: " + Corvantix::FormatDouble (rs, 6, false)
             + "\n    Center:  " + VectorToText (centre)
             + "\n    End:      " + VectorToText (end) + " From End To Center: " + Corvantix::FormatDouble (re, 6, false);
    }
}

int BlockHandlersCls::Cmd_MotionArc (bool machineCoords, int plane, int turns, const POSITION& start,
                                     const POSITION& end, const VECTOR& centre, const POSITION& programEnd,
                                     const POSITION& machineEnd)
{
    static const char* const tag = "Cmd_MotionArc";
    ModalStateCls& s = HandlerState();
    if (plane < planeXY || plane > planeZX)
        plane = planeXY;

    const bool split = ! machineCoords && MustSplit (s, plane);

    // The arc's axis group, in the plane frame.
    const bool uvw = ! machineCoords && (s.axisMapMode == axisMapCopyUVWToXYZ || s.axisMapMode == axisMapSwap);
    const VECTOR startFrame = VECTOR::RotatedXYZ (uvw ? start.GetUVW() : start.GetXYZ(), plane);
    const VECTOR endFrame = VECTOR::RotatedXYZ (uvw ? end.GetUVW() : end.GetXYZ(), plane);
    const VECTOR centreFrame = VECTOR::RotatedXYZ (centre, plane);

    const double startAngle = AngleOfXY (startFrame.x - centreFrame.x, startFrame.y - centreFrame.y);
    double endAngle = AngleOfXY (endFrame.x - centreFrame.x, endFrame.y - centreFrame.y);
    double extra = 0.0;
    if (turns < 0)
    {
        while (startAngle <= endAngle + 1e-12)
            endAngle -= twoPi;
        if (turns < -1)
            extra = (turns + 1) * twoPi;
    }
    else
    {
        while (startAngle >= endAngle - 1e-12)
            endAngle += twoPi;
        if (turns >= 2)
            extra = (turns - 1) * twoPi;
    }
    const double sweep = endAngle - startAngle + extra;

    const double rs = std::hypot (startFrame.x - centreFrame.x, startFrame.y - centreFrame.y);
    const double re = std::hypot (endFrame.x - centreFrame.x, endFrame.y - centreFrame.y);
    if (! std::isfinite (rs) || ! std::isfinite (re))
        return fail (tag, "Unexpected");

    const double difference = std::fabs (rs - re);
    if (difference > radiusDifferenceLimit
        || (difference > radiusDifferenceSmall && difference / std::fmax (rs, re) > radiusDifferenceSmall))
    {
        const std::string detail = RadiusDetail (startFrame, rs, centre, endFrame, re);
        return fail (tag, "Arc radius to end point and arc radius to start point are different %s", detail.c_str());
    }
    if (rs < zeroRadius || re < zeroRadius)
        return fail (tag, "Arc with zero radius is invalid");

    const double radius = (rs + re) * 0.5;

    // The usual arc: program coordinates in the XY plane, a frame of offsets
    // alone. The general conversion below would scale by factors of 1, turn by
    // angles of 0 and add a turn of +0 to the angles; the record takes the
    // values it would give, the turn of +0 added to the angles included.
    if (! machineCoords && ! split && plane == planeXY && IsUnturnedAndUnscaled (s))
    {
        return emitArcRecord (false, planeXY, sweep, radius, startAngle + 0.0, endAngle + 0.0,
                              s.FrameToMachineXYZ (start.WithXYZ (centre)), VECTOR (0.0, 0.0, endFrame.z - startFrame.z),
                              VECTOR (0.0, 0.0, 1.0), programEnd, machineEnd);
    }

    const VECTOR axial = VECTOR::RotatedXYZ (VECTOR (0.0, 0.0, endFrame.z - startFrame.z), -plane);
    const VECTOR normal = VECTOR::RotatedXYZ (VECTOR (0.0, 0.0, 1.0), -plane);

    if (split)
        return splitArc (machineCoords, start, end, centre, sweep, radius, axial, normal, programEnd, machineEnd);

    if (machineCoords)
        return emitArcRecord (machineCoords, plane, sweep, radius, startAngle, endAngle, centre, axial, normal,
                              programEnd, machineEnd);

    // Converted arc: the frame keeps circles, so only the axial vector, the
    // normal, the centre and the angles need converting. Equal factors scale the
    // radius too (a negative pair turns the arc half round).
    const VECTOR factors = VECTOR::OneForUndefined (s.scaleFactor);
    const double planeFactor = VECTOR::RotatedXYZ (factors, plane).x;
    VECTOR machineAxial (axial.x * factors.x, axial.y * factors.y, axial.z * factors.z);
    VECTOR machineNormal (normal);
    TurnArcVectors (s, plane, machineAxial, machineNormal);

    const VECTOR machineCentre = s.FrameToMachineXYZ (start.WithXYZ (centre));

    double turn = 0.0;
    if (IsRotation (s.coordSystemRotation))
        turn += s.coordSystemRotation * degreesToRadians;
    if (IsRotation (s.rotationAngle))
        turn += s.rotationAngle * degreesToRadians;
    if (planeFactor < 0.0)
        turn += 3.141592653589793;

    return emitArcRecord (machineCoords, plane, sweep, radius * std::fabs (planeFactor), startAngle + turn,
                          endAngle + turn, machineCentre, machineAxial, machineNormal, programEnd, machineEnd);
}

int BlockHandlersCls::emitArcRecord (bool, int plane, double sweep, double radius, double startAngle,
                                     double endAngle, const VECTOR& centre, const VECTOR& axial, const VECTOR& normal,
                                     const POSITION& programEnd, const POSITION& machineEnd)
{
    ModalStateCls& s = HandlerState();

    // The arc goes to the machine as it is: none of the target conversions applies.
    s.transformationApplied = false;
    s.metaApplied = false;
    s.warpValid = false;
    s.warpZ = 0.0;

    // Filled in place, as a straight move's record is: no copy of the whole record.
    std::unique_ptr<MotionCmd::Data> record = HandlerNewRecord();
    newRecord (*record, MotionCmd::typeMoveArc);
    record->move.segment = MoveCounter;   // arcs carry the counter without counting
    if (SetMove (*record, s.machinePos, machineEnd, 1) != 0)
        return fail ("Cmd_MotionArc");

    MotionCmd::MovePayload& mv = record->move;
    mv.arcPlane = -plane;
    mv.arcRadius = radius;
    const auto put = [] (const VECTOR& v, double* field) { field[0] = v.x; field[1] = v.y; field[2] = v.z; };
    put (axial, mv.arcAxial);
    put (centre, mv.arcCenter);
    put (normal, mv.arcNormal);
    mv.arcSweep = sweep;
    mv.arcStartAngle = startAngle;
    mv.arcEndAngle = endAngle;
    HandlerEmitRecord (std::move (record));

    s.programPos = programEnd;
    s.machinePos = machineEnd;
    return 0;
}

int BlockHandlersCls::splitArc (bool machineCoords, const POSITION& start, const POSITION& end, const VECTOR& centre,
                                double sweep, double radius, const VECTOR& axial, const VECTOR& normal,
                                const POSITION& programEnd, const POSITION& machineEnd)
{
    ModalStateCls& s = HandlerState();
    const POSITION mappedStart = s.MapAxes (start);
    const POSITION mappedEnd = s.MapAxes (end);

    // The stepper turns X Y Z about the centre and moves every axis along its
    // travel: the helix rise for X Y Z, the straight change for the others.
    POSITION travel = mappedEnd - mappedStart;
    travel.SetXYZ (axial);

    const double tolerance = ChordTolerance (HandlerHasCmdSink() ? HandlerSettings().curveTolerance : HandlerSettings().ui3DResolution);
    ArcStepper stepper;
    if (stepper.Init (mappedStart, mappedEnd, centre, sweep, radius, tolerance, travel, normal) < 1)
        return Cmd_MotionStraight (machineCoords, false, programEnd, machineEnd) != 0 ? fail ("Cmd_MotionArc") : 0;

    for (;;)
    {
        POSITION point;
        const bool last = stepper.Next (point);
        point = s.MapAxes (point);
        const POSITION machinePoint = s.WorkToMachine (point, false, 0.0, false, false);
        if (Cmd_MotionStraight (machineCoords, false, point, machinePoint) != 0)
            return fail ("Cmd_MotionArc");
        if (last)
            return 0;
    }
}

} // namespace Interpreter

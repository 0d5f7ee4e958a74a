#include "interpreter/exec/CompleteMotionRecord.h"

#include "core/Vector.h"
#include "interpreter/exec/RunSettings.h"
#include "interpreter/state/MachineStateProviderCls.h"
#include "motioncmd/MotionCmd.h"

#include <algorithm>
#include <cmath>

namespace Interpreter
{

namespace
{
    VECTOR Group (const AxisArray& a, int g) { return { a[3 * g], a[3 * g + 1], a[3 * g + 2] }; }

    void SetGroup (AxisArray& a, int g, const VECTOR& v)
    {
        a[3 * g] = v.x;
        a[3 * g + 1] = v.y;
        a[3 * g + 2] = v.z;
    }

    /** v divided by its length l (given, as the caller has it), or zero for a zero length. */
    VECTOR Normalised (const VECTOR& v, double l)
    {
        return l > 0.0 ? v / l : VECTOR (0.0, 0.0, 0.0);
    }

    VECTOR Normalised (const VECTOR& v)
    {
        return Normalised (v, v.Length());
    }

    /** The unit vector of a delta group; its length is the group length already stored. */
    VECTOR GroupDirection (const MotionCmd::MovePayload& mv, int g)
    {
        return Normalised (Group (mv.delta, g), mv.groupLength[g]);
    }

    /** The tangent of an arc at a point, in machine axes: the radius vector
        turned a quarter towards the sense of the sweep, with the helix rise per
        radian as its axial part, normalised. */
    VECTOR ArcTangent (const AxisArray& point, const double* centre, int plane, double sweep, double axial)
    {
        VECTOR r (point[0] - centre[0], point[1] - centre[1], point[2] - centre[2]);
        r.RotateXYZ (plane);
        VECTOR t = sweep >= 0.0 ? VECTOR (-r.y, r.x, 0.0) : VECTOR (r.y, -r.x, 0.0);
        t.z = axial / std::fabs (sweep);
        t.RotateXYZ (-plane);
        return Normalised (t);
    }

    void CompleteArc (MotionCmd::MovePayload& mv)
    {
        const int plane = -mv.arcPlane;
        VECTOR d = Group (mv.delta, 0);
        d.RotateXYZ (plane);
        const double axial = d.z;
        const double sweep = mv.arcSweep;

        SetGroup (mv.direction, 0, ArcTangent (mv.start, mv.arcCenter, plane, sweep, axial));
        SetGroup (mv.endDirection, 0, ArcTangent (mv.end, mv.arcCenter, plane, sweep, axial));
        for (int g = 1; g < 3; ++g)
        {
            const VECTOR u = GroupDirection (mv, g);
            SetGroup (mv.direction, g, u);
            SetGroup (mv.endDirection, g, u);
        }

        mv.groupLength[0] = std::hypot (sweep * mv.arcRadius, axial);

        const double t = std::max (mv.groupLength[0], std::max (mv.groupLength[1], mv.groupLength[2]));
        if (! (t > 0.0))
        {
            for (int i = 0; i < 9; ++i)
                mv.axisRatio[i] = 0.0;
            return;
        }

        // In-plane axes share the arc's length; the axial axis its rise.
        const int first = plane, second = (plane + 1) % 3, normal = (plane + 2) % 3;
        const double inPlane = std::fabs (sweep) * mv.arcRadius / t;
        mv.axisRatio[first] = inPlane;
        mv.axisRatio[second] = inPlane;
        mv.axisRatio[normal] = mv.groupLength[0] * mv.direction[normal] / t;
        for (int i = 3; i < 9; ++i)
            mv.axisRatio[i] = mv.groupLength[i / 3] * mv.direction[i] / t;
    }

    void CompleteStraight (MotionCmd::MovePayload& mv)
    {
        mv.arcPlane = MotionCmd::arcPlaneXY;
        mv.arcRadius = 0.0;
        for (int i = 0; i < 3; ++i)
        {
            mv.arcAxial[i] = 0.0;
            mv.arcCenter[i] = mv.delta[i] * 0.5;
            mv.arcNormal[i] = i == 2 ? 1.0 : 0.0;
        }
        mv.arcSweep = 3.141592653589793;
        mv.arcStartAngle = 0.0;
        mv.arcEndAngle = 0.0;

        for (int g = 0; g < 3; ++g)
        {
            const VECTOR u = GroupDirection (mv, g);
            SetGroup (mv.direction, g, u);
            SetGroup (mv.endDirection, g, u);
        }

        const double t = std::max (mv.groupLength[0], std::max (mv.groupLength[1], mv.groupLength[2]));
        for (int i = 0; i < 9; ++i)
            mv.axisRatio[i] = t > 0.0 ? mv.groupLength[i / 3] * mv.direction[i] / t : 0.0;
    }

    void CompleteFeed (MotionCmd::Data& record, MachineStateProviderCls* provider, const RunSettings& settings)
    {
        MotionCmd::MovePayload& mv = record.move;
        const double t = std::max (mv.groupLength[0], std::max (mv.groupLength[1], mv.groupLength[2]));

        if (record.type == MotionCmd::typeMoveTraverse)
        {
            const AxisArray& d = mv.delta;
            const bool rotaryOnly = d.IsZeroXYZ() && d.IsZeroUVW() && ! d.IsZeroABC();
            mv.feedMode = MotionCmd::feedUnitsPerMinute;
            mv.feedF = rotaryOnly ? settings.speedTraverseABC : settings.speedTraverse;
            mv.feed = mv.feedF / 60.0;
            return;
        }

        switch (mv.feedMode)
        {
            case MotionCmd::feedInverseTime:
                // F moves per minute over the longest group: rewritten as a plain
                // feed so that completing the record again changes nothing.
                mv.feed = t * mv.feedF / 60.0;
                mv.feedMode = MotionCmd::feedUnitsPerMinute;
                mv.feedF = t * mv.feedF;
                break;

            case MotionCmd::feedPerRevolution:
            {
                const double speed = SpindleSpeedForFeed (mv.spindleForFeed, provider, settings.spindleSync);
                mv.feed = std::fabs (speed) * mv.feedF / 60.0;
                if (settings.spindleSync == 0)
                {
                    mv.feedMode = MotionCmd::feedUnitsPerMinute;
                    mv.feedF = std::fabs (speed) * mv.feedF;
                }
                break;
            }

            case MotionCmd::feedUnitsPerMinute:
                mv.feed = mv.feedF / 60.0;
                break;

            default:
                break;  // spindle-synchronised and tapping moves keep their own feed
        }
    }
}

double SpindleSpeedForFeed (double programmed, MachineStateProviderCls* provider, int spindleSync)
{
    if (! (programmed >= 0.0) || provider == nullptr)
        return programmed;
    if (spindleSync == 1)
        return provider->GetCtrlSpindleIdxRpm();
    if (spindleSync == 2)
        return provider->GetSpindleEnc();
    return programmed;
}

int CompleteMotionRecord (MotionCmd::Data* record, MachineStateProviderCls* provider, const RunSettings& settings)
{
    if (record == nullptr || ! record->IsMove())
        return 0;

    MotionCmd::MovePayload& mv = record->move;
    for (int i = 0; i < 9; ++i)
        mv.delta[i] = mv.end[i] - mv.start[i];
    for (int g = 0; g < 3; ++g)
    {
        mv.groupLength[g] = Group (mv.delta, g).Length();
        mv.cornerAngle[g] = 0.0;
    }

    if (record->IsArc())
        CompleteArc (mv);
    else
        CompleteStraight (mv);

    CompleteFeed (*record, provider, settings);
    return 0;
}

} // namespace Interpreter

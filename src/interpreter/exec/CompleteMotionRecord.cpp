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

    /** The unit vector of a delta group; its length is the group length already stored. */
    VECTOR GroupDirection (const MotionCmd::MovePayload& mv, int g)
    {
        return Normalised (Group (mv.delta, g), mv.groupLength[g]);
    }

    /** True when the A B C and U V W parts of the delta are exactly 0 (of
        either sign), as in nearly every move: the geometry is then completed
        with moving = 1, else with 3. The template parameter moving counts the
        axis groups, from X Y Z on, that need the arithmetic; a group past it
        gets what the arithmetic would give it, a length of +0, a zero
        direction and zero shares, without the work. */
    bool MovesXYZOnly (const AxisArray& d)
    {
        return (d[3] == 0.0) & (d[4] == 0.0) & (d[5] == 0.0) & (d[6] == 0.0) & (d[7] == 0.0) & (d[8] == 0.0);
    }

    /** Sets the directions at start and end of the groups from first on to
        those of their deltas. */
    template <int moving>
    void SetGroupDirections (MotionCmd::MovePayload& mv, int first)
    {
        for (int g = first; g < 3; ++g)
        {
            const VECTOR u = g < moving ? GroupDirection (mv, g) : VECTOR (0.0, 0.0, 0.0);
            SetGroup (mv.direction, g, u);
            SetGroup (mv.endDirection, g, u);
        }
    }

    template <int moving>
    void CompleteArc (MotionCmd::MovePayload& mv)
    {
        const int plane = -mv.arcPlane;
        const int first = plane, second = (plane + 1) % 3, normal = (plane + 2) % 3;
        const double axial = mv.delta[normal];
        const double sweep = mv.arcSweep;
        const double risePerRadian = axial / std::fabs (sweep);

        // The tangent at a point, in machine axes: the radius vector turned a
        // quarter towards the sense of the sweep, with the helix rise per radian
        // as its normal part, normalised. The turns into and out of the plane
        // frame only pick components, so they are taken by index.
        const bool counterClockwise = sweep >= 0.0;
        const auto setTangent = [&] (AxisArray& out, const AxisArray& point)
        {
            const double rx = point[first] - mv.arcCenter[first];
            const double ry = point[second] - mv.arcCenter[second];
            const double tx = counterClockwise ? -ry : ry;
            const double ty = counterClockwise ? rx : -rx;
            const double l = std::sqrt (tx * tx + ty * ty + risePerRadian * risePerRadian);
            if (l > 0.0)
            {
                out[first] = tx / l;
                out[second] = ty / l;
                out[normal] = risePerRadian / l;
            }
            else
                out[first] = out[second] = out[normal] = 0.0;
        };
        setTangent (mv.direction, mv.start);
        setTangent (mv.endDirection, mv.end);
        SetGroupDirections<moving> (mv, 1);

        // hypot (x, ±0) is |x| exactly (x not NaN): a flat arc's length needs no hypot.
        const double inPlaneLength = sweep * mv.arcRadius;
        mv.groupLength[0] = axial == 0.0 && ! std::isnan (inPlaneLength) ? std::fabs (inPlaneLength)
                                                                         : std::hypot (inPlaneLength, axial);

        const double t = std::max (mv.groupLength[0], std::max (mv.groupLength[1], mv.groupLength[2]));
        if (! (t > 0.0))
        {
            for (int i = 0; i < 9; ++i)
                mv.axisRatio[i] = 0.0;
            return;
        }

        // In-plane axes share the arc's length; the axial axis its rise.
        const double inPlane = std::fabs (sweep) * mv.arcRadius / t;
        mv.axisRatio[first] = inPlane;
        mv.axisRatio[second] = inPlane;
        mv.axisRatio[normal] = mv.groupLength[0] * mv.direction[normal] / t;
        for (int i = 3; i < 9; ++i)
            mv.axisRatio[i] = i / 3 < moving ? mv.groupLength[i / 3] * mv.direction[i] / t : 0.0;
    }

    template <int moving>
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

        SetGroupDirections<moving> (mv, 0);

        const double t = std::max (mv.groupLength[0], std::max (mv.groupLength[1], mv.groupLength[2]));
        for (int i = 0; i < 9; ++i)
            mv.axisRatio[i] = t > 0.0 && i / 3 < moving ? mv.groupLength[i / 3] * mv.direction[i] / t : 0.0;
    }

    /** Lengths, directions and shares from the delta. */
    template <int moving>
    void CompleteGeometry (MotionCmd::Data& record)
    {
        MotionCmd::MovePayload& mv = record.move;
        for (int g = 0; g < 3; ++g)
            mv.cornerAngle[g] = 0.0;

        for (int g = 1; g < 3; ++g)
            mv.groupLength[g] = g < moving ? Group (mv.delta, g).Length() : 0.0;

        // An arc's X Y Z length is its helix, which CompleteArc sets.
        if (record.IsArc())
            CompleteArc<moving> (mv);
        else
        {
            mv.groupLength[0] = Group (mv.delta, 0).Length();
            CompleteStraight<moving> (mv);
        }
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
    if (MovesXYZOnly (mv.delta))
        CompleteGeometry<1> (*record);
    else
        CompleteGeometry<3> (*record);

    CompleteFeed (*record, provider, settings);
    return 0;
}

} // namespace Interpreter

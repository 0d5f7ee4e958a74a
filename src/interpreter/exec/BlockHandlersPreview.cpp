/*  Preview calls and statistics of a whole-program simulation: each completed
    move record becomes points for the position sink (the 3D view's vertex
    store, an exporter), tagged with a kind that selects colour and style, and
    feeds the run statistics. */

#include "interpreter/exec/BlockHandlersCls.h"

#include "core/ArcStepper.h"
#include "interpreter/state/ModalStateCls.h"
#include "motioncmd/MotionCmd.h"

#include <algorithm>
#include <cmath>

namespace Interpreter
{

namespace
{
    constexpr int kindRapid = 2;
    constexpr int kindFeed = 3;
    constexpr int kindArc = 4;
    constexpr int kindSpindleSync = 5;
    constexpr int kindProbeArrow = 6;

    /** A probing move may be 100000 mm long; its arrow is drawn at most this long per axis. */
    constexpr double probeArrowReach = 15.0;

    /** Subroutine entry kinds and sources the preview filter knows. */
    constexpr int entryKindHidden = 5;
    constexpr int entrySourceExternal = 5;
    constexpr int entryKindMCode = 4;
}

inline bool BlockHandlersCls::PreviewHidden()
{
    const RunSettings& settings = HandlerSettings();
    if (settings.ui3DHideSubLevel > 0 && HandlerCallDepth() > settings.ui3DHideSubLevel)
        return true;

    if (settings.ui3DHideExternalSubs != 0 || settings.ui3DHideExternalMCode != 0)
    {
        int entryKind = 0, source = 0;
        if (HandlerSubEntry (entryKind, source))
        {
            if (entryKind == entryKindHidden)
                return true;
            if (settings.ui3DHideExternalSubs != 0 && source == entrySourceExternal
                && entryKind >= 1 && entryKind <= 3)
                return true;
            if (settings.ui3DHideExternalMCode != 0 && source == entrySourceExternal && entryKind == entryKindMCode)
                return true;
        }
    }
    return false;
}

int BlockHandlersCls::DrawPoint (int line, const POSITION& position, int kind, int segment, const uint8_t* axisFlags)
{
    if (! HandlerHasPosSink() || PreviewHidden())
        return 0;
    return HandlerSinkPoint (line, position, kind, segment, axisFlags, PreviewColour) ? 0 : 2;
}

int BlockHandlersCls::DrawArc (int line, const POSITION& start, const POSITION& end, double sweep, double radius,
                               double tolerance, const double* centre, const double* axial, const double* normal,
                               int segment, const uint8_t* axisFlags)
{
    if (! HandlerHasPosSink())
        return 0;

    bool handled = false;
    if (! HandlerSinkArc (line, start, end, sweep, radius, tolerance, centre, axial, normal, segment, axisFlags,
                          PreviewColour, handled))
        return 2;
    // The filters see the same block for every point of the arc: asked once.
    if (handled || PreviewHidden())
        return 0;

    POSITION travel = end - start;
    travel.SetXYZ (VECTOR (axial[0], axial[1], axial[2]));
    ArcStepper stepper (&previewRotations);
    if (stepper.Init (start, end, VECTOR (centre[0], centre[1], centre[2]), sweep, radius,
                      tolerance >= 1e-4 ? tolerance : 1e-4, travel, VECTOR (normal[0], normal[1], normal[2])) < 1)
        return DrawPoint (line, end, kindArc, segment, axisFlags);

    // The sink takes the points in batches, which spares it the work that is the
    // same for every point of one block.
    do
    {
        const int n = stepper.Next (arcPoints, arcPointBatch);
        if (! HandlerSinkPoints (line, arcPoints, n, kindArc, segment, axisFlags, PreviewColour))
            return 2;
    } while (! stepper.Done());
    return 0;
}

int BlockHandlersCls::DrawArrow (int line, const POSITION& start, const POSITION& direction, int kind, int segment,
                                 const uint8_t* axisFlags)
{
    POSITION base (start), barb1 (start), barb2 (start);

    for (int g = 0; g < 3; ++g)
    {
        const VECTOR v = direction.GetGroup (g);
        double length = v.Length() / 4.0;
        if (length < 1e-6)
            continue;

        // Barbs at 30° to the shaft, a quarter of the shaft long, at most 3.5.
        double halfWidth;
        if (length > 3.5)
        {
            length = 3.0310889132455356;
            halfWidth = 1.7499999999999998;
        }
        else
        {
            halfWidth = length * 0.49999999999999994;
            length = length * 0.8660254037844387;
        }

        VECTOR across (0.0, 0.0, 0.0);
        if (std::fabs (v.x) < 1e-6)
        {
            if (std::fabs (v.y) >= 1e-6 || std::fabs (v.z) >= 1e-6)
                across = VECTOR (1.0, 0.0, 0.0);
        }
        else if (std::fabs (v.y) < 1e-6)
        {
            across = VECTOR (0.0, 1.0, 0.0);
        }
        else
        {
            across = VECTOR::WithLength (VECTOR (1.0, -v.x / v.y, 0.0), 1.0);
        }

        const VECTOR groupStart = start.GetGroup (g);
        const VECTOR b = groupStart + v - VECTOR::WithLength (v, 1.0) * length;
        base.SetGroup (g, b);
        barb1.SetGroup (g, b + across * halfWidth);
        barb2.SetGroup (g, b - across * halfWidth);
    }

    const POSITION tip = start + direction;
    const POSITION* const sequence[] = { &base, &barb1, &tip, &barb2, &base, &start };
    for (const POSITION* p : sequence)
    {
        const int result = DrawPoint (line, *p, kind, segment, axisFlags);
        if (result != 0)
            return result;
    }
    return 0;
}

int BlockHandlersCls::DrawCmd (const MotionCmd::Data* record)
{
    if (record == nullptr || ! record->IsMove())
        return 0;

    // The points of a straight record belong to one block: the filters are
    // asked once for all of them. An arc asks the sink first (DrawArc).
    const MotionCmd::MovePayload& mv = record->move;
    const bool straight = record->type == MotionCmd::typeMoveTraverse || record->type == MotionCmd::typeMoveLine;
    if (! straight)
        return DrawArc (record->line, POSITION (mv.start), POSITION (mv.end), mv.arcSweep, mv.arcRadius,
                        HandlerPreviewOptions().arcTolerance, mv.arcCenter, mv.arcAxial, mv.arcNormal, mv.segment,
                        mv.axisFlags);
    if (! HandlerHasPosSink() || PreviewHidden())
        return 0;

    // Nearly all records are one point at their end, which needs neither the
    // start nor the options: they take this short way, the others drawMoveCmd.
    int kind = kindRapid;
    if (record->type == MotionCmd::typeMoveLine)
    {
        if (mv.probeKind != 0 || mv.feedMode == MotionCmd::feedRigidTap)
            return drawMoveCmd (record);
        kind = mv.feedMode == MotionCmd::feedSpindleSync ? kindSpindleSync : kindFeed;
    }
    return HandlerSinkPoint (record->line, POSITION (mv.end), kind, mv.segment, mv.axisFlags, PreviewColour) ? 0 : 2;
}

int BlockHandlersCls::drawMoveCmd (const MotionCmd::Data* record)
{
    const MotionCmd::MovePayload& mv = record->move;
    const POSITION end (mv.end);
    const int line = record->line;
    auto point = [&] (const POSITION& position, int kind)
    {
        return HandlerSinkPoint (line, position, kind, mv.segment, mv.axisFlags, PreviewColour) ? 0 : 2;
    };

    if (mv.probeKind == 0)
    {
        // A rigid tap: down to the depth and back up.
        const int result = point (end, kindSpindleSync);
        return result != 0 ? result : point (POSITION (mv.start), kindSpindleSync);
    }

    const POSITION start (mv.start);
    const PreviewOptions options = HandlerPreviewOptions();
    POSITION d = end - start;
    for (int i = 0; i < POSITION::numAxes; ++i)
        d[i] = std::copysign (std::min (std::fabs (d[i]), probeArrowReach), d[i]);

    if (options.probeArrows)
        return DrawArrow (line, start, d, kindProbeArrow, mv.segment, mv.axisFlags);
    if (options.probeLines)
    {
        const int result = point (start + d, kindFeed);
        return result != 0 ? result : point (start, kindFeed);
    }
    return 0;
}

void BlockHandlersCls::CollectProgramStatistics (const MotionCmd::Data* record)
{
    if (record == nullptr || ! (HandlerHasPosSink() || HandlerCollectStatistics()))
        return;

    // The statistics take only moves; the settings and the modal state are
    // looked up for those alone.
    if (! record->IsMove() || record->move.probeKind > 0)
        return;

    // The limits are read where the settings keep them, not copied for every record.
    const RunSettings& settings = HandlerSettings();
    const ModalStateCls& s = HandlerState();
    Stats.Add (*record, settings, s.blendMode == blendExactPath, s.blendTolerance);
}

} // namespace Interpreter

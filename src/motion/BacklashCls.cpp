/*
 * Reads motion records one at a time and rewrites their geometry so that reversals and corners are
 * ready for velocity planning. Analyze takes the corner angle, then either blends directly or
 * follows one of two backlash paths, in which CalcBacklashArray updates takeUp, DeltaBacklash
 * turns the change into takeUpStep and the corner methods place that step. State carries over
 * between moves in lastSlot, angleSlot, lastEnd and the take-up arrays, so records must arrive in
 * ring order after Bind and Init. A later move can still change the one before, so analyzeSlot
 * usually trails by one slot.
 */
#include "motion/BacklashCls.h"

#include "settings/SettingsStruct.h"
#include "motion/InterpolatorHost.h"
#include "motion/PlannerMath.h"
#include "motion/MotionCmdRing.h"

#include <cmath>
#include <initializer_list>
#include <cstring>

using MotionCmd::Data;
using namespace PlannerMath;

namespace
{
constexpr double tol = geomTolerance;

/** Squared length of the three components of v starting at index 3g. */
double GroupSquare (const double* v, int g) noexcept
{
    // The nine axes lie in three groups of three, so g = 1 reads indices 3, 4 and 5. The root is
    // left to callers, which compare the square itself with the tolerance.
    return v[3 * g] * v[3 * g] + v[3 * g + 1] * v[3 * g + 1] + v[3 * g + 2] * v[3 * g + 2];
}

// Removes the exit blend of one group. FindIntersection needs this after it has moved the end of a
// line, because a blend computed for the old corner would no longer touch the path.
void ClearExitBlend (Data* record, int g) noexcept
{
    auto& m = record->move;
    m.exitLength[g] = m.exitRadius[g] = 0.0;
    m.exitSweep[g] = m.exitStartAngle[g] = m.exitEndAngle[g] = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        m.exitCenter[3 * g + i] = 0.0;
        m.exitNormal[3 * g + i] = 0.0;
        m.exitEnd[3 * g + i] = 0.0;
    }
}

/** Solves s·d1 + t·d2 = rhs over three equations by Gaussian elimination with a
    row exchange whenever a pivot is within the tolerance of zero; true when a
    solution exists that satisfies all three equations within the tolerance. */
bool SolveTwoDirections (const double* d1, const double* d2, const double* rhs, double& s, double& t) noexcept
{
    // Each row is one axis equation, with the coefficients of s and t in front and the right-hand
    // side last.
    double m[3][3];
    for (int i = 0; i < 3; ++i)
    {
        m[i][0] = d1[i];
        m[i][1] = d2[i];
        m[i][2] = rhs[i];
    }

    auto swapRows = [&m] (int a, int b) {
        for (int j = 0; j < 3; ++j)
        {
            const double x = m[a][j];
            m[a][j] = m[b][j];
            m[b][j] = x;
        }
    };

    // Column 0: the largest pivot of the three rows.
    int p = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs (m[i][0]) > std::fabs (m[p][0]))
            p = i;
    // A first direction without length leaves no pivot and so no solution; returning here also
    // keeps the divisions by m[0][0] below valid.
    if (std::fabs (m[p][0]) <= tol)
        return false;
    swapRows (0, p);
    for (int i = 1; i < 3; ++i)
    {
        const double f = m[i][0] / m[0][0];
        for (int j = 0; j < 3; ++j)
            m[i][j] -= f * m[0][j];
    }

    // Column 1 among the other two rows.
    if (std::fabs (m[2][1]) > std::fabs (m[1][1]))
        swapRows (1, 2);
    // Parallel or opposite directions cancel in the second column, so a straight continuation or
    // an exact reversal ends here without an intersection.
    if (std::fabs (m[1][1]) <= tol)
        return false;
    t = m[1][2] / m[1][1];
    s = (m[0][2] - m[0][1] * t) / m[0][0];

    // Two unknowns use up two equations, so the third must be checked. With d1 = (1,0,0), d2 =
    // (0,1,0) and rhs = (0,0,1) the elimination gives s = t = 0, but the third axis is off by 1
    // and the answer is false.
    for (int i = 0; i < 3; ++i)
        if (std::fabs (s * d1[i] + t * d2[i] - rhs[i]) > tol)
            return false;
    return true;
}
}

//==============================================================================
BacklashCls::BacklashCls() noexcept
{
    // Slot -1 means that there is no move to join to or to measure an angle from.
    lastSlot = angleSlot = -1;
    analyzeSlot = 0;
    std::memset (lastEnd, 0, sizeof (lastEnd));
    std::memset (takeUp, 0, sizeof (takeUp));
    std::memset (previousTakeUp, 0, sizeof (previousTakeUp));
    std::memset (takeUpStep, 0, sizeof (takeUpStep));
    std::memset (groupHasStep, 0, sizeof (groupHasStep));
    std::memset (intersectionFound, 0, sizeof (intersectionFound));
    arcSplitCount = 0;
    limitReached = 0;
    limitSlot = 0;
    std::memset (motionNegLatch, 0, sizeof (motionNegLatch));
    std::memset (motionPosLatch, 0, sizeof (motionPosLatch));
    std::memset (motorNegLatch, 0, sizeof (motorNegLatch));
    std::memset (motorPosLatch, 0, sizeof (motorPosLatch));
    active = false;
}

void BacklashCls::Bind (const SettingsStruct* settingsToUse, InterpolatorHost* hostToUse, MotionCmdRing* ringToUse) noexcept
{
    settings = settingsToUse;
    host = hostToUse;
    ring = ringToUse;
    blender.Bind (settingsToUse, hostToUse);
}

void BacklashCls::SetLiveValues (const InterpolatorHost::LiveValues* values) noexcept
{
    live = values;
    blender.SetLiveValues (values);
}

bool BacklashCls::optionalPauseStops() const noexcept
{
    return live != nullptr ? live->pauseOptional : settings->pauseOptionalEnabled != 0;
}

// Without a host the defaults stand: blending on and no path tolerance, so the settings'
// tolerances apply. The take-up arrays and lastEnd keep their values here.
void BacklashCls::Init()
{
    bool exactStop = false;
    double pathTolerance = 0.0;
    if (host != nullptr)
        host->GetRunPathMode (exactStop, pathTolerance);
    setBlendTolerances (! exactStop, pathTolerance);

    blender.Init();
    lastSlot = angleSlot = -1;
    analyzeSlot = 0;
    active = true;
}

void BacklashCls::InitPause() noexcept
{
    blender.Init();
}

/*  The group tolerances: none in exact-stop mode; otherwise a programmed path
    tolerance P (when positive and finite) replaces the setting, but may not exceed
    it where the setting is enforced. */
void BacklashCls::setBlendTolerances (bool blend, double pathTolerance) noexcept
{
    double t[3] = { 0.0, 0.0, 0.0 };
    if (blend && settings != nullptr)
    {
        // With a setting of 0.05 and a programmed 0.1, an enforced group gets 0.05 and a group
        // that is not enforced gets 0.1. Zero, negative or non-finite values fall back to the
        // setting.
        const bool usePath = pathTolerance > 0.0 && std::isfinite (pathTolerance);
        for (int g = 0; g < 3; ++g)
        {
            if (! usePath)
                t[g] = settings->motionBlendTolerance[g];
            else if (settings->motionBlendToleranceEnforce[g] != 0)
                t[g] = std::fmin (pathTolerance, settings->motionBlendTolerance[g]);
            else
                t[g] = pathTolerance;
        }
    }
    blender.SetTolerance (t);
}

//==============================================================================
int BacklashCls::slotBefore (int slot) const noexcept
{
    return ring != nullptr ? ring->Wrap (slot - 1) : slot - 1;
}

// Tells whether a record ends the run of joinable moves. The callers then clear lastSlot, so the
// following move finds no predecessor and is neither blended nor given a sub-record on this one.
bool BacklashCls::breaksChain (const Data* record) const noexcept
{
    return record->type == MotionCmd::typeMoveTraverse
        || record->IsStopPoint (optionalPauseStops())
        || (record->IsMove() && record->move.feedMode == MotionCmd::feedRigidTap);
}

bool BacklashCls::anyStep() const noexcept
{
    return groupHasStep[0] != 0 || groupHasStep[1] != 0 || groupHasStep[2] != 0;
}

Data* BacklashCls::GetPreviousMove() const noexcept
{
    return lastSlot < 0 ? nullptr : lastMoveIn (lastSlot);
}

// A record that has been extended ends where its last sub-record ends, so joins and angles must
// use that one and not the record in the slot.
Data* BacklashCls::lastMoveIn (int32_t slot) const noexcept
{
    if (slot < 0 || ring == nullptr)
        return nullptr;
    Data* r = ring->GetItem (slot);
    if (r == nullptr)
        return nullptr;
    const int n = r->GetSubRecordCount();
    return n > 0 ? r->GetSubRecord (n - 1) : r;
}

int BacklashCls::Analyze (Data* record)
{
    if (record == nullptr || settings == nullptr)
        return analyzeSlot;

    // A previous move that has gone from the ring cannot be joined to.
    if (lastSlot >= 0 && GetPreviousMove() == nullptr)
        lastSlot = -1;
    // The slot number outlives the record it points to, so it is checked again for each record
    // before CalcAngleToNext uses it.
    if (angleSlot >= 0 && lastMoveIn (angleSlot) == nullptr)
        angleSlot = -1;

    if (record->IsMove())
    {
        // Must run before angleSlot is moved on below, since it writes the angle into the move
        // that angleSlot still names.
        CalcAngleToNext (record);

        if (active && settings->motorBacklashType != 0 && AnyBacklash (*settings))
        {
            if (settings->motorBacklashType == 2)
                AnalyzeCornerBacklash (record);
            else
                AnalyzeCornerBacklashExternal (record);
            AnalyzeArcBacklash (record);
        }
        else
        {
            if (active)
                CheckMotionLimits (record, 1);
            AnalyzeBlend (record);
        }

        // The path's real end is that of the last sub-record when there are any. The next take-up
        // segment or entry segment starts from lastEnd, so a wrong point here would leave a gap in
        // the path.
        const int n = record->GetSubRecordCount();
        const Data* last = n > 0 ? record->GetSubRecord (n - 1) : record;
        std::memcpy (lastEnd, last->move.end.values, sizeof (lastEnd));
        // After a stop point the next move starts from rest, so it gets no angle to this one.
        angleSlot = record->IsStopPoint (optionalPauseStops()) ? -1 : record->slot;
        return analyzeSlot;
    }

    // The new tolerances apply to corners analysed from here on; corners already blended keep
    // theirs.
    if (record->type == MotionCmd::typeMotionMode)
        setBlendTolerances (record->motionMode.blend != 0, record->motionMode.tolerance);

    // Nothing after a stop is joined to what lies before it, so the records up to and including
    // this one are released at once. Other records that are not moves leave both the chain and the
    // released slot as they were.
    if (record->IsStopPoint (optionalPauseStops()))
    {
        lastSlot = angleSlot = -1;
        analyzeSlot = record->slot;
    }
    return analyzeSlot;
}

// Stores in the previous move, per group, the angle in radians between its end direction and the
// start direction of this move: 0 is straight on, pi a full reversal. X+ followed by Y+ has dot
// product 0 and gives pi/2. A group at rest in either move gets 0, which also avoids a division by
// zero.
void BacklashCls::CalcAngleToNext (Data* record) noexcept
{
    Data* prev = lastMoveIn (angleSlot);
    if (prev == nullptr || ! prev->IsMove())
        return;
    for (int g = 0; g < 3; ++g)
    {
        const double* a = prev->move.endDirection.values + 3 * g;
        const double* b = record->move.direction.values + 3 * g;
        const double ab = Norm3 (a) * Norm3 (b);
        prev->move.cornerAngle[g] = ab > tol ? SafeAcos (Dot3 (a, b) / ab) : 0.0;
    }
}

void BacklashCls::blendIfPlanar (Data* first, Data* second)
{
    if (AnalyzePlane (first, second))
        blender.AnalyzePoints (first, second);
}

// The path without a take-up step. The chain is tested first, so a traverse, stop or rigid tap is
// released at once and the next move does not join to it; otherwise this move is held back,
// because its own end may still be blended with its successor.
void BacklashCls::AnalyzeBlend (Data* record)
{
    if (breaksChain (record))
    {
        lastSlot = -1;
        analyzeSlot = record->slot;
        return;
    }
    analyzeSlot = slotBefore (record->slot);
    if (Data* prev = GetPreviousMove())
        blendIfPlanar (prev, record);
    lastSlot = record->slot;
}

// Decides whether a pair may go to the blender. Two lines pass. Two arcs must share their plane,
// while a line and an arc need an XY arc and directions at the corner that span the XY plane.
bool BacklashCls::AnalyzePlane (const Data* first, const Data* second) const noexcept
{
    const bool arc1 = first->IsArc(), arc2 = second->IsArc();
    if (arc1 && arc2 && first->move.arcPlane != second->move.arcPlane)
        return false;

    if (arc1 != arc2)
    {
        const Data* arc = arc1 ? first : second;
        if (arc->move.arcPlane != MotionCmd::arcPlaneXY)
            return false;
        const double* a = first->move.endDirection.values;
        const double* b = second->move.direction.values;
        double n[3] = { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
        const double len = Norm3 (n);
        // A tangential or reversing corner has a cross product of zero; it is not normalised and
        // then fails the test against the Z axis, so such a line and arc are not blended.
        if (len > 0.0)
            for (int i = 0; i < 3; ++i)
                n[i] /= len;
        // The turn may go either way: X+ into Y- gives (0,0,-1), which is flipped to (0,0,1) and
        // accepted like X+ into Y+.
        if (n[2] < 0.0)
            for (int i = 0; i < 3; ++i)
                n[i] = -n[i];
        if (std::fabs (n[0]) > tol || std::fabs (n[1]) > tol || std::fabs (n[2] - 1.0) > tol)
            return false;
    }

    // A helix is never blended.
    for (const Data* r : { first, second })
        if (r->IsArc() && std::fabs (r->move.axisRatio[PlaneNormal (r->move.arcPlane)]) > tol)
            return false;
    return true;
}

//==============================================================================
void BacklashCls::CalcBacklashArray (Data* record) noexcept
{
    // A working copy, because the rotation below serves the decision alone and must not change the
    // record's start direction.
    double d[9];
    std::memcpy (d, record->move.direction.values, sizeof (d));

    if (record->IsArc())
    {
        // An arc that starts exactly where an axis turns decides by the direction a
        // little further along the arc.
        const int i1 = PlaneFirst (record->move.arcPlane), i2 = PlaneSecond (record->move.arcPlane);
        if (std::fabs (d[i1]) <= tol || std::fabs (d[i2]) <= tol)
        {
            // Turns the direction by 18 degrees in the sense of the sweep. A positive sweep
            // starting along (0,1) becomes about (-0.309, 0.951), so the first axis counts as
            // travelling in the negative direction although its speed at the start is zero.
            const double a = Sign (record->move.arcSweep) * 0.3141592653589793;
            const double c = std::cos (a), s = std::sin (a);
            const double f = d[i1], g = d[i2];
            d[i1] = c * f - s * g;
            d[i2] = s * f + c * g;
        }
    }

    // An axis that does not move keeps its state. With a backlash of 0.02, Y+ sets takeUp to 0, a
    // following Y- sets it to 0.02, and a pure X move after that leaves Y at 0.02.
    for (int k = 0; k < 9; ++k)
    {
        if (record->move.groupLength[k / 3] <= tol)
            continue;
        if (d[k] > tol && takeUp[k] > 0.0)
            takeUp[k] = 0.0;
        else if (d[k] < -tol && takeUp[k] < tol)
            takeUp[k] = RoundedBacklash (*settings, k);
    }
    // The move carries the state it runs with, as the take-up segment does in buildTakeUpSegment.
    std::memcpy (record->move.backlashState.values, takeUp, sizeof (takeUp));
}

void BacklashCls::DeltaBacklash (Data*) noexcept
{
    for (int k = 0; k < 9; ++k)
    {
        // Old minus new, because MovePoint subtracts the offset from the target: a turn from plus
        // to minus with a backlash of 0.02 gives 0 - 0.02 = -0.02, and the turn back gives +0.02.
        // Storing the new state means that a second call without a change yields zero steps, so
        // call this once after each update of takeUp.
        takeUpStep[k] = previousTakeUp[k] - takeUp[k];
        previousTakeUp[k] = takeUp[k];
    }
}

// Shifts the target by the offset in effect. The centre of an arc moves along with its end, or the
// end would leave the circle.
void BacklashCls::MovePoint (Data* record) noexcept
{
    for (int k = 0; k < 9; ++k)
        record->move.end[k] -= takeUp[k];
    if (record->IsArc())
        for (int k = 0; k < 3; ++k)
            record->move.arcCenter[k] -= takeUp[k];
}

/*  The take-up segment: a straight move from the end of the last analysed move by
    the take-up step. Groups without a step keep zero length. */
void BacklashCls::buildTakeUpSegment (const Data* owner, Data* segment) const noexcept
{
    // The segment takes slot, line and feed from its owner, since it has no place of its own in
    // the ring.
    segment->Clear();
    segment->type = MotionCmd::typeMoveLine;
    segment->slot = owner->slot;
    segment->line = owner->line;
    auto& m = segment->move;
    m.feed = owner->move.feed;

    double length[3] = { 0.0, 0.0, 0.0 };
    double longest = 0.0;
    for (int g = 0; g < 3; ++g)
    {
        // The square is compared with the tolerance, so a step counts here from a length of about
        // 1e-5 (the root of 1e-10) upwards.
        const double sq = GroupSquare (takeUpStep, g);
        if (sq > tol)
            length[g] = std::sqrt (sq);
        longest = std::fmax (longest, length[g]);
    }

    for (int k = 0; k < 9; ++k)
    {
        const int g = k / 3;
        m.start[k] = lastEnd[k];
        m.end[k] = lastEnd[k] + (length[g] > 0.0 ? takeUpStep[k] : 0.0);
        m.delta[k] = m.end[k] - m.start[k];
        m.backlashState[k] = takeUp[k];
        // Directions are unit vectors within their group, while the ratios refer to the longest
        // group. An X step of 0.03 with a step of 0.04 in the second group gives directions of 1
        // for both, but ratios of 0.75 and 1. A positive group length also guarantees that longest
        // is not zero.
        if (length[g] > 0.0)
        {
            m.direction[k] = m.endDirection[k] = takeUpStep[k] / length[g];
            m.axisRatio[k] = takeUpStep[k] / longest;
        }
    }
    for (int g = 0; g < 3; ++g)
        m.groupLength[g] = length[g];
    m.arcNormal[2] = 1.0;
}

// Tests the take-up before the move, in the order in which they run. A limited take-up is reported
// to the caller and the move itself is not tested; a clipped move still answers 0, so that its
// corner is analysed with the clipped end.
int BacklashCls::CheckLimits (Data* record) noexcept
{
    bool hasStep = false;
    for (int k = 0; k < 9; ++k)
        hasStep = hasStep || takeUpStep[k] != 0.0;

    if (hasStep)
    {
        // A scratch record used for the test; what the check changes in it is dropped.
        Data segment;
        buildTakeUpSegment (record, &segment);
        const int r = CheckMotionLimits (&segment, 1);
        if (r != 0)
        {
            // The take-up runs before this move, so the limit is charged to the slot before it.
            limitSlot = slotBefore (record->slot);
            return r;
        }
    }
    CheckMotionLimits (record, 1);
    return 0;
}

int BacklashCls::CheckLimitsExternal (Data* record) noexcept
{
    // The limits are tested at the shifted position, although the record itself must keep its
    // programmed target in this mode. The shift is therefore undone at the end.
    MovePoint (record);

    int result = 0;
    bool hasStep = false;
    for (int k = 0; k < 9; ++k)
        hasStep = hasStep || takeUpStep[k] != 0.0;
    if (hasStep)
    {
        Data segment;
        buildTakeUpSegment (record, &segment);
        segment.move.feedMode = record->move.feedMode;
        segment.move.spindleForFeed = record->move.spindleForFeed;
        result = CheckMotionLimits (&segment, 1);
        if (result != 0)
            limitSlot = slotBefore (record->slot);
    }
    if (result == 0)
        CheckMotionLimits (record, 1);

    // Adds back exactly what MovePoint subtracted, also when the check has clipped the end. takeUp
    // must not change between the two steps.
    for (int k = 0; k < 9; ++k)
        record->move.end[k] += takeUp[k];
    if (record->IsArc())
        for (int k = 0; k < 3; ++k)
            record->move.arcCenter[k] += takeUp[k];
    return result;
}

// Places the step inside the move itself as a straight entry from lastEnd, which leaves the
// previous move untouched. Radius 0 marks no curvature; groups whose step is too short get an end
// point but no length or direction.
void BacklashCls::AddCornerBacklash (Data* record) noexcept
{
    auto& m = record->move;
    for (int k = 0; k < 9; ++k)
        m.entryEnd[k] = lastEnd[k] + takeUpStep[k];
    for (int g = 0; g < 3; ++g)
    {
        const double sq = GroupSquare (takeUpStep, g);
        if (sq <= tol)
            continue;
        const double len = std::sqrt (sq);
        m.entryLength[g] = len;
        m.entryRadius[g] = 0.0;
        for (int i = 0; i < 3; ++i)
            m.entryDirection[3 * g + i] = takeUpStep[3 * g + i] / len;
    }
}

Data* BacklashCls::AppendCornerBacklash (Data* previous, Data* record)
{
    // Fetched before the sub-record is added: afterwards GetPreviousMove would answer the new
    // segment instead of the move that leads into it.
    Data* prevMove = GetPreviousMove();
    Data* segment = previous->AddSubRecord();
    buildTakeUpSegment (previous, segment);

    for (int g = 0; g < 3; ++g)
    {
        if (GroupSquare (takeUpStep, g) <= tol)
            continue;
        if (prevMove != nullptr)
            prevMove->move.cornerAngle[g] = SafeAcos (Dot3 (prevMove->move.endDirection.values, segment->move.direction.values));
        segment->move.cornerAngle[g] = SafeAcos (Dot3 (segment->move.endDirection.values, record->move.direction.values));
    }
    return segment;
}

/*  Absorbs the take-up into the corner of two lines: the point P on the previous
    line (previous end + s·d1) from which the shifted record's line (through the
    previous end + step, direction d2) is reached; used when both offsets from the
    corner lie within the blend tolerance and within the legs. */
void BacklashCls::FindIntersection (Data* previous, Data* record) noexcept
{
    for (int g = 0; g < 3; ++g)
    {
        intersectionFound[g] = 0;
        // A group without a step, or one that does not move in this record, has no corner to
        // shift. Its flag stays 0, and the caller objects to that just for groups with a step.
        if (groupHasStep[g] == 0 || record->move.groupLength[g] <= tol)
            continue;

        const double* d1 = previous->move.endDirection.values + 3 * g;
        const double* d2 = record->move.direction.values + 3 * g;
        const double* step = takeUpStep + 3 * g;
        double s = 0.0, t = 0.0;
        // For X+ followed by direction (-0.6, 0.8) and a step of -0.1 in X, the solution is s =
        // -0.1, t = 0: the first line ends 0.1 earlier, and the second starts there.
        if (! SolveTwoDirections (d1, d2, step, s, t))
            continue;

        double* pe = previous->move.end.values + 3 * g;
        double P[3], shifted[3];
        for (int i = 0; i < 3; ++i)
        {
            P[i] = pe[i] + s * d1[i];
            shifted[i] = pe[i] + step[i];
        }
        // G is how far the end of the previous line moves, H how far the shifted start of the next
        // line lies from the new corner. Both must stay below the blend tolerance and below the
        // length of their own line, so that neither line is used up.
        const double G = BlendCls::PointDistance (P, pe);
        const double H = BlendCls::PointDistance (shifted, P);
        const double bt = blender.GetTolerance (g);
        if (! (G < bt && H < bt && G < previous->move.groupLength[g] && H < record->move.groupLength[g]))
            continue;

        intersectionFound[g] = 1;
        // A positive s lengthens the previous line past its old end, a negative one shortens it;
        // d1 is a unit vector, so G equals the size of s.
        previous->move.groupLength[g] += s > 0.0 ? G : -G;
        for (int i = 0; i < 3; ++i)
            pe[i] = P[i];
        record->move.groupLength[g] = BlendCls::PointDistance (P, record->move.end.values + 3 * g);
        ClearExitBlend (previous, g);
    }
}

//==============================================================================
void BacklashCls::AnalyzeCornerBacklash (Data* record)
{
    // The order matters: the step is the difference between the old and new state, the shift uses
    // the new state, and the limits must see the shifted target.
    CalcBacklashArray (record);
    DeltaBacklash (record);
    MovePoint (record);

    // When the take-up itself meets a limit, no corner is built and lastSlot and analyzeSlot stay
    // as they are.
    if (CheckLimits (record) != 0)
        return;

    for (int g = 0; g < 3; ++g)
        groupHasStep[g] = (std::fabs (takeUpStep[3 * g]) > tol || std::fabs (takeUpStep[3 * g + 1]) > tol
                           || std::fabs (takeUpStep[3 * g + 2]) > tol) ? 1 : 0;

    // There is nothing to join to, so a step goes in as an entry segment of this move and the
    // record is released at once.
    if (breaksChain (record))
    {
        lastSlot = -1;
        analyzeSlot = record->slot;
        if (anyStep())
            AddCornerBacklash (record);
        return;
    }

    analyzeSlot = slotBefore (record->slot);
    Data* prev = GetPreviousMove();
    if (prev == nullptr)
    {
        if (anyStep())
            AddCornerBacklash (record);
    }
    else if (! anyStep())
    {
        blendIfPlanar (prev, record);
    }
    else if (settings->motionBlendBacklash == 0)
    {
        // With this setting at 0 the corner stays sharp: the take-up is an entry segment and the
        // blender is not called.
        AddCornerBacklash (record);
    }
    else
    {
        bool absorbed = false;
        if (settings->motionBlendBacklash == 2 && prev->type == MotionCmd::typeMoveLine && record->type == MotionCmd::typeMoveLine)
        {
            // Groups that found their intersection change both moves; when another
            // group did not, the take-up segment runs from the old corner, so the
            // changes are undone rather than leaving a gap before the segment.
            const MotionCmd::Fields prevBefore = *prev, recordBefore = *record;
            FindIntersection (prev, record);
            absorbed = true;
            for (int g = 0; g < 3; ++g)
                if (groupHasStep[g] != 0 && intersectionFound[g] == 0)
                    absorbed = false;
            if (absorbed)
            {
                // The plane test is not needed, since AnalyzePlane accepts two lines in any case.
                blender.AnalyzePoints (prev, record);
            }
            else
            {
                // Restores the Fields part of both records, which is the part that was saved
                // above.
                static_cast<MotionCmd::Fields&> (*prev) = prevBefore;
                static_cast<MotionCmd::Fields&> (*record) = recordBefore;
            }
        }
        if (! absorbed)
        {
            // The segment is attached to the record in the ring, not to prev, which may itself be
            // a sub-record. The one corner then becomes two, before and after the segment, and
            // each is offered to the blender.
            Data* segment = AppendCornerBacklash (ring->GetItem (lastSlot), record);
            blendIfPlanar (prev, segment);
            blendIfPlanar (segment, record);
        }
    }
    lastSlot = record->slot;
}

void BacklashCls::AnalyzeCornerBacklashExternal (Data* record)
{
    CalcBacklashArray (record);
    DeltaBacklash (record);
    // The answer is not needed here, because the controller makes the take-up motion and the
    // corner is handled the same way either way.
    CheckLimitsExternal (record);

    bool step = false;
    for (int g = 0; g < 3; ++g)
    {
        groupHasStep[g] = (std::fabs (takeUpStep[3 * g]) > tol || std::fabs (takeUpStep[3 * g + 1]) > tol
                           || std::fabs (takeUpStep[3 * g + 2]) > tol) ? 1 : 0;
        step = step || groupHasStep[g] != 0;
    }

    if (! step)
    {
        // AnalyzeBlend sets lastSlot and analyzeSlot itself, hence the return right after it.
        AnalyzeBlend (record);
        return;
    }

    // The motion rests at the reversal while the controller takes up the play.
    if (Data* prev = GetPreviousMove())
        prev->stopHere = 1;

    // Reached only with a reversal, so the pair is not blended: rounding the corner would
    // contradict the rest that was just requested. The slots are kept as in AnalyzeBlend, so that
    // the following move can still join to this one.
    if (breaksChain (record))
    {
        lastSlot = -1;
        analyzeSlot = record->slot;
    }
    else
    {
        analyzeSlot = slotBefore (record->slot);
        lastSlot = record->slot;
    }
}

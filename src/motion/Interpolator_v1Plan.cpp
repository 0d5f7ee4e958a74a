// Interpolator_v1: look-ahead and backward planning.
#include "motion/Interpolator_v1.h"

#include "settings/SettingsStruct.h"
#include "motion/InterpolatorHost.h"
#include "motion/MotionReachCheck.h"
#include "motion/PlannerMath.h"
#include "motion/PlannerRing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using MotionCmd::Data;
using namespace PlannerMath;

namespace
{
constexpr double tol = planTolerance;
constexpr double cornerMargin = 0.001;

double RegionLength (const Data* r, int k, double lengthMax) noexcept
{
    const double start = k == 0 ? 0.0 : r->move.regionEnd[k - 1];
    return (r->move.regionEnd[k] - start) * lengthMax;
}

bool RegionHasLength (const Data* r, int k) noexcept
{
    const double start = k == 0 ? 0.0 : r->move.regionEnd[k - 1];
    return r->move.regionEnd[k] - start > tol;
}

/** A straight entry segment (a backlash take-up) in any group. */
bool HasStraightEntry (const Data* r) noexcept
{
    for (int g = 0; g < 3; ++g)
        if (r->move.entryLength[g] > tol && r->move.entryRadius[g] <= tol)
            return true;
    return false;
}
}

//==============================================================================
/*  The end speed of R at its junction with N, the next move in time: the speed
    from which N's first region can still slow down to its planned end speed,
    v² = vN0² + 2·dN0·xN0 (N's own deceleration and region length: the following
    move is the one that has to shed the speed). Each enabled axis group that
    moves on either side then limits the junction so that its own share of the
    speed stays continuous; a disabled group that starts or stops at the junction
    limits it to what that group can change within one sample. Finally both
    moves' speed limits at the junction apply. */
double Interpolator_v1::junctionSpeed (Data* r, Data* n)
{
    const auto& rm = r->move;
    const auto& nm = n->move;
    const double lenR = GetLengthMax (r), lenN = GetLengthMax (n);
    double totalR[3], totalN[3];
    CalcTotalDistance (r, totalR);
    CalcTotalDistance (n, totalN);

    if (nm.regionMaxDecel[0] <= tol)
        return std::min (nm.regionMaxSpeed[0], rm.regionMaxSpeed[6]);

    const double shed = 2.0 * nm.regionMaxDecel[0] * nm.regionEnd[0] * lenN;
    const double endN = nm.regionEndSpeed[0];
    double v = SafeSqrt (endN * endN + shed);

    for (int g = 0; g < 3; ++g)
    {
        const bool movesR = totalR[g] > tol, movesN = totalN[g] > tol;
        if (! movesR && ! movesN)
            continue;
        const double kR = lenR > tol ? totalR[g] / lenR : 0.0;
        const double kN = lenN > tol ? totalN[g] / lenN : 0.0;

        if (groupEnabled[g])
        {
            const double candidate = kR > tol ? SafeSqrt (kN * kN * endN * endN + shed) / kR : 0.0;
            v = std::min (v, candidate);
            continue;
        }

        if (movesN && ! movesR && kN > tol)
        {
            double stepsPerUnit = 1.0;
            for (int i = 0; i < 3; ++i)
                if (std::fabs (nm.direction[3 * g + i]) > tol)
                    stepsPerUnit = std::max (stepsPerUnit, settings->motorStepsPerUnit[3 * g + i]);
            double dec[9];
            CalcMaxDeceleration (n, dec);
            const double D = dec[3 * g + 2];
            const double rate = kN * stepsPerUnit * v;
            const double T = std::max (settings->cycleTime, rate > 0.0 ? 1.0 / rate : settings->cycleTime);
            if (D > tol && D < kN * v / T)
                v = T * D / kN;
        }
        else if (movesR && ! movesN && kR > tol)
        {
            double dec[9];
            CalcMaxDeceleration (r, dec);
            const double D = dec[3 * g + 2];
            if (D > tol && settings->cycleTime > 0.0 && D < kR * v / settings->cycleTime)
                v = settings->cycleTime * D / kR;
        }
    }

    return std::min (v, std::min (nm.regionMaxSpeed[0], rm.regionMaxSpeed[6]));
}

/*  Backward pass: from the end of the stretch towards its start, each move's
    regions and limits are recomputed and the end speed of every region limited to
    what the following region can shed (v² = u² + 2·d·x), to both regions' speed
    limits, and to the junction speed into the next move. The forward limit
    (acceleration from the actual speed) is applied while running.

    The stretch always ends at rest, also when it is planned to the second
    look-ahead horizon and only run to the first: the length between them is
    measured with a stopping estimate that a curve, which gives part of the
    deceleration to the centripetal acceleration, can exceed, and ending the plan
    at rest there keeps every speed reached at the first horizon one the machine
    can still stop from within what has been read. */
void Interpolator_v1::CalcSpeed (RecordPos from, RecordPos to)
{
    RecordPos pos = to;
    Data* following = nullptr;
    int guard = ring->GetCapacity() * 64 + 64;

    while (pos != from)
    {
        if (--guard < 0)
        {
            SetState (stateCallbackFailed);
            return;
        }
        Data* r = RecordAt (pos);
        if (r == nullptr)
        {
            SetState (stateCallbackFailed);
            return;
        }

        if (r->IsMove())
        {
            auto& m = r->move;
            CalcRegionLimits (r);
            const double lengthMax = GetLengthMax (r);

            bool corner = false;
            for (int g = 0; g < 3; ++g)
                corner = corner || m.cornerAngle[g] > settings->motionJoinAngle[g] + cornerMargin;

            double endSpeed;
            if (IsStop (r) || corner)
                endSpeed = 0.0;
            else if (following == nullptr)
                endSpeed = 0.0;
            else if (HasStraightEntry (following))
                endSpeed = 0.0;     // a take-up segment runs from rest to rest
            else
                endSpeed = junctionSpeed (r, following);
            m.regionEndSpeed[6] = std::min (endSpeed, m.regionMaxSpeed[6]);

            for (int k = 5; k >= 0; --k)
            {
                if (RegionHasLength (r, k + 1))
                {
                    const double after = m.regionEndSpeed[k + 1];
                    double v = std::min (m.regionMaxSpeed[k + 1], m.regionMaxSpeed[k]);
                    if (m.regionMaxDecel[k + 1] > tol)
                        v = std::min (v, SafeSqrt (after * after + 2.0 * m.regionMaxDecel[k + 1] * RegionLength (r, k + 1, lengthMax)));
                    m.regionEndSpeed[k] = v;
                }
                else
                {
                    m.regionEndSpeed[k] = std::min (m.regionEndSpeed[k + 1], m.regionMaxSpeed[k]);
                }
            }

            if (HasStraightEntry (r))
                m.regionEndSpeed[0] = m.regionEndSpeed[1] = m.regionEndSpeed[2] = 0.0;

            following = r;
        }

        pos = PreviousPos (pos);
    }

    SetState (stateRunning);
    savedPlanMode = planMode;
    region = 7;
    needNext = true;
    if (planMode != planLimit && planMode != planZeroSpeed && planMode != planSpindleSync && planMode != planSyncTooFast)
        planMode = planReadAhead;
    current = from;
    currentRecord = RecordAt (from);
    currentSubCount = SubCountAt (from.slot);
}

void Interpolator_v1::planStretch (RecordPos from, RecordPos to)
{
    std::memset (groupDistance, 0, sizeof (groupDistance));
    CalcSpeed (from, to);
}

//==============================================================================
/*  A move that follows the spindle cannot slow down when an axis cannot keep up:
    it needs its feed within the path limit and every axis's share of it within
    that axis's speed limit (the share of the move's own direction). */
bool Interpolator_v1::syncTooFast (const Data* r) const noexcept
{
    const double feed = r->move.feed;
    if (settings->motionMaxSpeed > tol && feed > settings->motionMaxSpeed)
        return true;
    double total[3];
    CalcTotalDistance (r, total);
    const double lengthMax = GetLengthMax (r);
    for (int k = 0; k < 9 && lengthMax > tol; ++k)
    {
        const double share = total[k / 3] / lengthMax * std::fabs (r->move.direction[k]);
        if (settings->motorMaxSpeed[k] > tol && feed * share > settings->motorMaxSpeed[k] + tol)
            return true;
    }
    return false;
}

/*  A move that cannot be run (no speed, or a synchronised speed above the path
    limit) ends the stretch at the record before it, before it is analysed, so
    that nothing before it is lost and no corner is blended into it. */
void Interpolator_v1::endBefore (const Data* r, int32_t mode, StateEnum failState)
{
    const int slot = ring->Wrap (r->slot - 1);
    planEnd = { slot, SubCountAt (slot) };
    planMode = mode;
    if (planStart == planEnd)
        SetState (failState);
    else
        planStretch (planStart, planEnd);
}

/*  A move whose path the machine kinematics cannot follow ends the run at the
    record before it, like a move that leaves the soft limits, so that the
    machine stops where it can still go and never receives a position it cannot
    reach. */
bool Interpolator_v1::isMoveReachable (const Data* r)
{
    return reach == nullptr || ! reach->IsActive() || reach->IsMoveReachable (*r);
}

void Interpolator_v1::ProcessNewPoint()
{
    Data* r = next;
    if (r->IsMove())
    {
        if (! isMoveReachable (r))
        {
            endBefore (r, planLimit, stateLimit);
            return;
        }
        CheckSpeedMode (r);
        if (r->move.feedMode == MotionCmd::feedRigidTap)
        {
            AnalyzeSpeedMode4();
            return;
        }
        if (GetLengthMax (r) > tol && r->move.feed < tol && r->move.feedMode == MotionCmd::feedUnitsPerMinute)
        {
            endBefore (r, planZeroSpeed, stateZeroSpeed);
            return;
        }
        if (r->move.feedMode == MotionCmd::feedSpindleSync && syncTooFast (r))
        {
            endBefore (r, planSyncTooFast, stateSyncFailed);
            return;
        }
    }

    backlash.limitReached = 0;
    backlash.limitSlot = r->slot;
    {
        const PlannerRing::ScopedRecordLock recordLock (*ring);
        backlash.CheckMotionLimits (r, 0);
        analyzedSlot = backlash.Analyze (r);
    }

    if (! r->IsMove())
    {
        CheckEndPoint (r);
        return;
    }

    if (backlash.limitReached != 0)
    {
        // The clipped record (or the one before a take-up that would leave the
        // limits) is the last to run.
        const int slot = backlash.limitSlot;
        RecordPos last { slot, SubCountAt (slot) };
        if (Data* lr = RecordAt (last))
            lr->stopHere = 1;
        planMode = planLimit;
        planEnd = last;
        if (planStart == planEnd)
            SetState (stateLimit);
        else
            planStretch (planStart, planEnd);
        return;
    }

    // A move that follows the spindle without speed yet is classified like a stop
    // point; it is re-planned once the spindle turns.
    if (GetLengthMax (r) > tol && r->move.feed < tol)
        CheckEndPoint (r);
}

void Interpolator_v1::CheckEndPoint (Data* r)
{
    if (r->type == MotionCmd::typeEnd || r->type == MotionCmd::typeJog || IsStop (r))
    {
        readPos = { r->slot, 0 };
        readSubCount = r->GetSubRecordCount();
        analyzedSlot = r->slot;
        next = r;
        Analyze();
    }
}

bool Interpolator_v1::AnalyzeNextPoint()
{
    const int remaining = readSubCount - readPos.sub;
    if (readPos.slot == analyzedSlot && remaining <= 0)
        return true;

    Data* owner = ring->GetItem (readPos.slot);
    if (remaining > 0 && owner != nullptr && owner->GetSubRecordCount() > readPos.sub)
    {
        next = owner->GetSubRecord (readPos.sub);
        ++readPos.sub;
    }
    else
    {
        const int slot = ring->Wrap (readPos.slot + 1);
        if (slot == ring->GetReadIndex())
            return true;    // nothing read beyond: take a record from the ring
        readPos = { slot, 0 };
        next = ring->GetItem (slot);
        if (next == nullptr)
        {
            SetState (stateCallbackFailed);
            return false;
        }
        currentSubCount = readSubCount = next->GetSubRecordCount();
    }
    Analyze();
    return false;
}

void Interpolator_v1::Analyze()
{
    SetState (statePlanning);
    Data* r = next;

    switch (r->type)
    {
        case MotionCmd::typeEnd:
            planMode = planProgramEnd;
            break;

        case MotionCmd::typeMoveTraverse:
            planMode = planStopPoint;
            break;

        case MotionCmd::typeMoveLine:
        case MotionCmd::typeMoveArc:
            if (r->move.feedMode == MotionCmd::feedRigidTap)
            {
                planMode = planSpindleSync;
                if (syncTooFast (r))
                {
                    planMode = planSyncTooFast;
                    SetState (stateSyncFailed);
                }
                for (int k = 0; k < 9; ++k)
                    turnStart[k] = position[k] + backlashDirection[k];
                spindleAngle = 0.0;
            }
            else if (! IsStop (r))
            {
                bool corner = false;
                for (int g = 0; g < 3; ++g)
                    corner = corner || r->move.cornerAngle[g] > settings->motionJoinAngle[g] + cornerMargin;
                if (GetLengthMax (r) > tol && corner)
                    planMode = planStopPoint;
                double total[3];
                CalcTotalDistance (r, total);
                for (int g = 0; g < 3; ++g)
                    groupDistance[g] += total[g];
            }
            break;

        case MotionCmd::typeJog:
            startJog();
            break;

        default:
            if (IsStop (r))
                planMode = planStopPoint;
            break;
    }

    if (GetState() != statePlanning)
        return;

    // Never more than half the ring ahead of the start of the stretch.
    if (r->slot == ring->Wrap (planStart.slot + ring->GetCapacity() / 2))
    {
        planMode = planStopPoint;
        planEnd = readPos;
        planStretch (planStart, planEnd);
        return;
    }

    // The first horizon fixes planEnd once the length read could stop the read
    // record. The second must let the machine stop after planEnd from any speed it
    // may have there: it is measured against the largest stopping length of the
    // records from planEnd on, not only of the last one read (a slow record read
    // last would otherwise end the horizon while a fast one before it still needs
    // the length).
    auto enoughLength = [this, r] (bool secondHorizon) {
        if (GetLengthMax (r) <= tol)
            return false;
        double need[3];
        CalcMinDistance (r, need);
        bool enough = true;
        for (int g = 0; g < 3; ++g)
        {
            if (secondHorizon)
                horizonNeed[g] = need[g] = std::max (horizonNeed[g], need[g]);
            if (groupDistance[g] < need[g])
                enough = false;
        }
        return enough;
    };

    auto readAheadLimit = [this] {
        const int limit = std::max (2, settings->readAhead);
        if (ring->Wrap (readPos.slot - planStart.slot) < limit - 1)
            return;
        planEnd = { ring->Wrap (planStart.slot + limit / 2), 0 };
        planMode = planReadAheadLimit;
        planStretch (planStart, readPos);
    };

    switch (planMode)
    {
        case planReadAhead:
            if (enoughLength (false))
            {
                planEnd = readPos;
                planMode = planEndFixed;
                std::memset (groupDistance, 0, sizeof (groupDistance));
                CalcMinDistance (r, horizonNeed);
            }
            readAheadLimit();
            break;

        case planEndFixed:
            if (enoughLength (true))
            {
                planMode = planSecondHorizon;
                planStretch (planStart, readPos);
            }
            else
            {
                readAheadLimit();
            }
            break;

        case planStopPoint:
        case planProgramEnd:
            planEnd = readPos;
            planStretch (planStart, planEnd);
            break;

        case planJog:
            planEnd = readPos;
            SetState (stateRunning);
            break;

        case planSpindleSync:
            planEnd = readPos;
            r->move.feed = settings->speedTraverse / 60.0;
            planStretch (planStart, planEnd);
            break;

        default:
            break;
    }
}

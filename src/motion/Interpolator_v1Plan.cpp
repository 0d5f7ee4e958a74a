// Interpolator_v1: look-ahead and backward planning.
#include "motion/Interpolator_v1.h"

#include "settings/SettingsStruct.h"
#include "motion/InterpolatorHost.h"
#include "motion/MotionReachCheck.h"
#include "motion/PlannerMath.h"
#include "motion/MotionCmdRing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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
/*  A corner at or below the join angle is run through without a blend: the
    direction, and with it each axis's velocity, turns within one sample period.
    At path speed v axis k's velocity steps by v·|Δk| (Δ the change of the
    axis's share of the path speed), which the machine sees as v·|Δk|/T on top
    of the path's own acceleration in that period (T the sample period). As on a
    curve (PlannerMath), the turn takes at most its share of each axis's limit
    and of the path limit, which caps the speed at the corner, and the parts of
    the two moves that meet there keep for speeding up and slowing down only
    what the turn leaves of each limit. jump gets |Δk|/T per unit of speed; the
    answer is the speed cap, infinity where nothing turns. */
double Interpolator_v1::turnWithinSample (const Data* r, const Data* n, double jump[9]) const noexcept
{
    constexpr double none = std::numeric_limits<double>::infinity();
    std::fill (jump, jump + 9, 0.0);
    const double dt = settings->cycleTime;
    if (r == nullptr || n == nullptr || ! r->IsMove() || ! n->IsMove() || dt <= 0.0)
        return none;
    const auto& rm = r->move;
    const auto& nm = n->move;
    // A corner the machine stops at, or a take-up segment after it, is passed at rest.
    if (IsStop (r) || HasStraightEntry (n))
        return none;
    for (int g = 0; g < 3; ++g)
        if (rm.cornerAngle[g] > settings->motionJoinAngle[g] + cornerMargin)
            return none;
    const double lenR = GetLengthMax (r), lenN = GetLengthMax (n);
    if (lenR <= tol || lenN <= tol)
        return none;
    double totalR[3], totalN[3];
    CalcTotalDistance (r, totalR);
    CalcTotalDistance (n, totalN);

    const SettingsStruct& s = *settings;
    double cap = none;
    for (int g = 0; g < 3; ++g)
    {
        // A blended corner turns on its arc, a take-up segment starts from rest.
        if (rm.exitLength[g] > tol || nm.entryLength[g] > tol)
            continue;
        const double kR = totalR[g] / lenR, kN = totalN[g] / lenN;
        double step[3];
        for (int i = 0; i < 3; ++i)
        {
            const int k = 3 * g + i;
            step[i] = kN * nm.direction[k] - kR * rm.endDirection[k];
            jump[k] = std::fabs (step[i]) / dt;
            const double limit = std::min (s.motorMaxAcceleration[k], MotorDecel (s, k));
            if (jump[k] > tol && limit > tol)
                cap = std::min (cap, turnNormalShare * limit / jump[k]);
        }
        const double pathLimit = std::min (s.motionMaxAcceleration, MotionDecel (s));
        const double pathJump = Norm3 (step) / dt;
        if (groupEnabled[g] && pathJump > tol && pathLimit > tol)
            cap = std::min (cap, turnNormalShare * pathLimit / pathJump);
    }
    return cap;
}

/*  Keeps what a turn leaves of region k's limits as functions of the junction
    speed, for the planner to raise the limits of a region that runs slower
    than the turn was taken at (regionRates), each level above that speed (no
    junction runs faster). An axis's limit less the turn falls along a straight
    line with the speed: of those the region keeps the line from what they
    leave at rest to what they leave at that speed, which their least, concave,
    never comes below. The path limit with the turn across it is kept as it
    is, sqrt(C² − D·v²). A second turn on the same region (a move with a single
    region between its two junctions) gives both the higher of the two speeds:
    the lines run on to it, and the region keeps a line under both and, of the
    path, the lower budget with the faster growing turn. */
void Interpolator_v1::keepTurn (MotionCmd::MovePayload& m, int k, const TurnLeft& turn) noexcept
{
    constexpr double none = std::numeric_limits<double>::infinity();
    const double before = m.regionTurnSpeed[k];
    const bool had = before > tol;
    const double speed = had ? std::max (before, turn.speed) : turn.speed;
    auto keepLine = [&] (double& atSpeed, double& atRest, double left, double rest) {
        const bool kept = had && atRest > 0.0;
        if (kept)
            atSpeed = atRest - (atRest - atSpeed) * speed / before;
        if (! (left < none))
            return;
        const double leftAtRest = std::max (left, rest);
        const double leftThere = leftAtRest - (leftAtRest - left) * speed / turn.speed;
        atSpeed = kept ? std::min (atSpeed, leftThere) : leftThere;
        atRest = kept ? std::min (atRest, leftAtRest) : leftAtRest;
    };
    keepLine (m.regionTurnAccel[k], m.regionTurnAccelAtRest[k], turn.axisAccel, turn.axisAccelAtRest);
    keepLine (m.regionTurnDecel[k], m.regionTurnDecelAtRest[k], turn.axisDecel, turn.axisDecelAtRest);
    auto keepBudget = [&] (double& budget, double candidate) {
        if (candidate < none)
            budget = had && budget > 0.0 ? std::min (budget, candidate) : candidate;
    };
    keepBudget (m.regionTurnAcrossAccel[k], turn.pathAccel);
    keepBudget (m.regionTurnAcrossDecel[k], turn.pathDecel);
    if (turn.pathRate > 0.0)
        m.regionTurnAcrossRate[k] = had ? std::max (m.regionTurnAcrossRate[k], turn.pathRate) : turn.pathRate;
    m.regionTurnSpeed[k] = speed;
}

/*  Caps the junction of R and N for the turn within one sample and lowers the
    acceleration limits of the part next to it, of N's first part when
    lowerFirst is set, else of R's last part (each has been given its limits
    just before). The turn is taken at the highest speed the junction may have.
    Answers the speed cap. */
double Interpolator_v1::limitTurn (Data* r, Data* n, bool lowerFirst) const noexcept
{
    double jump[9];
    const double cap = turnWithinSample (r, n, jump);
    if (! std::isfinite (cap))
        return cap;
    // The side not yet planned in this pass has no limits of its own yet.
    const double speed = std::min (cap, lowerFirst ? n->move.regionMaxSpeed[0]
                                                   : std::min (r->move.regionMaxSpeed[6], n->move.regionMaxSpeed[0]));
    if (! (speed > tol))
        return cap;

    Data* part = lowerFirst ? n : r;
    auto& m = part->move;
    int region = -1;
    for (int k = 0; k < 7; ++k)
    {
        const int candidate = lowerFirst ? k : 6 - k;
        if (RegionHasLength (part, candidate))
        {
            region = candidate;
            break;
        }
    }
    if (region < 0)
        return cap;

    const SettingsStruct& s = *settings;
    const double* dir = lowerFirst ? m.direction.values : m.endDirection.values;
    double total[3];
    CalcTotalDistance (part, total);
    const double lengthMax = GetLengthMax (part);
    constexpr double none = std::numeric_limits<double>::infinity();
    // What the turn leaves of the axes' limits at that speed and at rest, and
    // the path's budgets with the turn across the path per squared speed.
    TurnLeft left { speed, none, none, none, none, none, none, 0.0 };
    for (int g = 0; g < 3; ++g)
    {
        double turn[3];
        for (int i = 0; i < 3; ++i)
        {
            const int k = 3 * g + i;
            turn[i] = speed * jump[k];
            const double share = lengthMax > tol ? total[g] / lengthMax * std::fabs (dir[k]) : 0.0;
            if (share <= tol || turn[i] <= tol)
                continue;
            if (s.motorMaxAcceleration[k] > tol)
            {
                left.axisAccel = std::min (left.axisAccel, std::max (0.0, s.motorMaxAcceleration[k] - turn[i]) / share);
                left.axisAccelAtRest = std::min (left.axisAccelAtRest, s.motorMaxAcceleration[k] / share);
            }
            if (MotorDecel (s, k) > tol)
            {
                left.axisDecel = std::min (left.axisDecel, std::max (0.0, MotorDecel (s, k) - turn[i]) / share);
                left.axisDecelAtRest = std::min (left.axisDecelAtRest, MotorDecel (s, k) / share);
            }
        }
        // The path limits bound the whole acceleration vector, the turn's part
        // standing across the direction of travel.
        const double pathTurn = Norm3 (turn);
        const double kPart = lengthMax > tol ? total[g] / lengthMax : 0.0;
        if (! groupEnabled[g] || pathTurn <= tol || kPart <= tol)
            continue;
        const double rate = pathTurn * pathTurn / (speed * speed * kPart * kPart);
        if (s.motionMaxAcceleration > tol)
        {
            left.pathAccel = std::min (left.pathAccel, s.motionMaxAcceleration / kPart);
            left.pathRate = std::max (left.pathRate, rate);
        }
        if (MotionDecel (s) > tol)
        {
            left.pathDecel = std::min (left.pathDecel, MotionDecel (s) / kPart);
            left.pathRate = std::max (left.pathRate, rate);
        }
    }
    auto across = [&] (double budget) { return budget < none ? SafeSqrt (budget * budget - left.pathRate * speed * speed) : none; };
    const double leftAccel = std::min (left.axisAccel, across (left.pathAccel));
    const double leftDecel = std::min (left.axisDecel, across (left.pathDecel));
    if (leftAccel < none)
        m.regionMaxAccel[region] = std::min (m.regionMaxAccel[region], leftAccel);
    if (leftDecel < none)
        m.regionMaxDecel[region] = std::min (m.regionMaxDecel[region], leftDecel);
    if (leftAccel < none || leftDecel < none)
        keepTurn (m, region, left);
    return cap;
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
    double turnCap = std::numeric_limits<double>::infinity();
    int guard = ring->GetCapacity() * 64 + 64;
    MoveRates rates;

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
            calcRegionLimits (r, &rates);
            const double lengthMax = GetLengthMax (r);
            // The turns at both ends of R within one sample (the end's cap
            // applies below); the move before R is planned after it.
            if (following != nullptr)
                turnCap = limitTurn (r, following, false);
            else
                turnCap = std::numeric_limits<double>::infinity();
            const RecordPos before = PreviousPos (pos);
            if (Data* b = RecordAt (before); b != nullptr && b != r)
                limitTurn (b, r, true);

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
                endSpeed = std::min (junctionSpeed (r, following), turnCap);
            m.regionEndSpeed[6] = std::min (endSpeed, m.regionMaxSpeed[6]);

            // On a curve the centripetal acceleration, and at a junction the
            // turn, leave more of each limit the slower the move runs: a region
            // that has to slow down gets its speed limit at the speed from which
            // it can shed its end speed, and the limits that speed leaves.
            // Only a region that its deceleration keeps below its speed limit
            // gains.
            const bool speedDependent = DependsOnSpeed (r);
            auto raise = [&] (int k) {
                const double after = m.regionEndSpeed[k];
                const double length = RegionLength (r, k, lengthMax);
                if (! speedDependent || m.regionMaxDecel[k] <= tol
                    || ! (after * after + 2.0 * m.regionMaxDecel[k] * length < m.regionMaxSpeed[k] * m.regionMaxSpeed[k]))
                    return;
                raiseToReach (r, rates, k, after, length, false);
            };

            for (int k = 5; k >= 0; --k)
            {
                if (RegionHasLength (r, k + 1))
                {
                    raise (k + 1);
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
            // The first region sheds its speed into its end: the junction with
            // the move before takes its limits from it.
            if (RegionHasLength (r, 0))
                raise (0);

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
        const juce::ScopedLock recordLock (ring->GetLock());
        backlash.CheckMotionLimits (r, 0);
        analyzedSlot = backlash.Analyze (r);
    }

    if (! r->IsMove())
    {
        CheckEndPoint (r);
        return;
    }

    // A probing move clipped to the limits is only shorter: it runs to the
    // limit, where it ends as a probe that did not trip.
    if (backlash.limitReached != 0 && backlash.limitSlot == r->slot && BacklashCls::IsLimitedProbe (*r))
        backlash.limitReached = 0;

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

bool Interpolator_v1::PlanWhatIsRead()
{
    if (ring == nullptr || settings == nullptr || GetState() != statePlanning
        || (planMode != planReadAhead && planMode != planEndFixed))
        return false;
    // The read-ahead limit's rule on a shorter window: end speed 0 at the last
    // record read, and a full half of the window left to slow down in after
    // the stretch's end. The speed the machine has now was planned to stop
    // within the previous window, which this one contains, so the plan can
    // always be met.
    const int read = ring->Wrap (readPos.slot - planStart.slot);
    if (read < 2)
        return false;
    planEnd = { ring->Wrap (planStart.slot + read / 2), 0 };
    planMode = planReadAheadLimit;
    planStretch (planStart, readPos);
    return GetState() == stateRunning;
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

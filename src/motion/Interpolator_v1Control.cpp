// Interpolator_v1: pause, stop, override and abort.
#include "motion/Interpolator_v1.h"

#include "settings/SettingsStruct.h"
#include "motion/InterpolatorHost.h"
#include "motion/PlannerMath.h"
#include "motion/MotionCmdRing.h"

#include <cmath>
#include <cstring>

using MotionCmd::Data;
using namespace PlannerMath;

namespace
{
// One threshold for lengths, angles, speeds, region fractions and override changes: whatever is
// not above it counts as spent, at rest or unchanged.
constexpr double tol = planTolerance;

// Straight-line distance between a and b over the three axes of group g alone; g = 1 compares
// elements 3 to 5 of both nine-axis arrays.
double GroupDistance (const double* a, const double* b, int g) noexcept
{
    const double d[3] = { a[3 * g] - b[3 * g], a[3 * g + 1] - b[3 * g + 1], a[3 * g + 2] - b[3 * g + 2] };
    return Norm3 (d);
}
}

//==============================================================================
bool Interpolator_v1::CheckCtrl()
{
    // The state on entry is kept because the handlers below may change it. Only a call that leaves
    // it as it was, with no abort ending the step, returns true and lets the caller go on.
    const StateEnum before = GetState();
    const int request = host != nullptr ? host->GetControlRequest() : 0;

    auto immediateStop = [this] {
        host->AcknowledgeImmediateStop();
        SetState (stateImmediateStopped);
    };
    // CalcSpeedPause plans from planStart, so a caller in the middle of a move has to run
    // AnalyzePause first. Without canDecelerate the speed is dropped to 0 at once and no
    // deceleration is planned.
    auto stopOrRest = [this] {
        if (canDecelerate)
        {
            // Both modes are set together because AnalyzeSpeedOverride restores planMode from
            // savedPlanMode; setting one alone would bring the mode being left back.
            planMode = savedPlanMode = planStopping;
            CalcSpeedPause();
        }
        else
        {
            pathSpeed = 0.0;
            SetState (stateStopped);
        }
    };

    switch (before)
    {
        case statePlanning:
            if (request == InterpolatorHost::requestPause)
            {
                // The planner acts only once the host confirms the request. A refused
                // acknowledgement leaves plan and state untouched.
                if (host->AcknowledgePause())
                    startPausing();
            }
            else if (request == InterpolatorHost::requestStop)
            {
                if (host->AcknowledgeStop())
                    stopOrRest();
            }
            else if (request == InterpolatorHost::requestImmediateStop || request == InterpolatorHost::requestStopped)
            {
                immediateStop();
            }
            else
            {
                // The new values are compared with those in use, and a change within tol keeps the
                // old value. A slow drift is therefore not lost: it takes effect once its sum
                // exceeds tol. No replanning is needed here, as no planned stretch is running.
                const double oldFeed = feedOverride, oldRapid = rapidOverride;
                loadOverrides();
                if (std::fabs (oldFeed - feedOverride) <= tol)
                    feedOverride = oldFeed;
                if (std::fabs (oldRapid - rapidOverride) <= tol)
                    rapidOverride = oldRapid;
            }
            break;

        case stateRunning:
            if (planMode == planJog && (request == InterpolatorHost::requestPause || request == InterpolatorHost::requestStop))
            {
                // A jog comes to rest axis by axis with each axis's deceleration.
                const bool acknowledged = request == InterpolatorHost::requestPause ? host->AcknowledgePause() : host->AcknowledgeStop();
                // Only the final state is noted. The state stays stateRunning and the mode
                // planJog, so the jog goes on being stepped while it slows down.
                if (acknowledged)
                    jogStopState = request == InterpolatorHost::requestPause ? statePaused : stateStopped;
            }
            else if (request == InterpolatorHost::requestPause)
            {
                if (host->AcknowledgePause())
                {
                    // A synchronised move is neither trimmed nor replanned: the spindle is told to
                    // stop, and spindleTurnState records why, 4 for a pause and 5 for a stop. The
                    // turn state it replaces is saved first.
                    if (planMode == planSpindleSync)
                    {
                        previousSpindleTurnState = spindleTurnState;
                        spindleTurnState = 4;
                        _SpindleStop();
                    }
                    else
                    {
                        // The order matters: AnalyzePause cuts the move down to its remainder and
                        // sets planStart just before it, which is where the deceleration planned
                        // by startPausing begins.
                        AnalyzePause();
                        startPausing();
                    }
                }
            }
            else if (request == InterpolatorHost::requestStop)
            {
                if (host->AcknowledgeStop())
                {
                    if (planMode == planSpindleSync)
                    {
                        previousSpindleTurnState = spindleTurnState;
                        spindleTurnState = 5;
                        _SpindleStop();
                    }
                    else
                    {
                        AnalyzePause();
                        stopOrRest();
                    }
                }
            }
            else if (request == InterpolatorHost::requestImmediateStop || request == InterpolatorHost::requestStopped)
            {
                immediateStop();
            }
            else
            {
                const int feedChanged = currentRecord != nullptr && currentRecord->IsMove() ? CheckSpeedMode (currentRecord) : 0;
                const double oldFeed = feedOverride, oldRapid = rapidOverride;
                loadOverrides();
                // Unlike in planning, one override beyond tol is enough to take over both new
                // values; the old pair is put back only when neither has changed.
                const bool overrideChanged = std::fabs (oldFeed - feedOverride) > tol || std::fabs (oldRapid - rapidOverride) > tol;
                if (! overrideChanged)
                {
                    feedOverride = oldFeed;
                    rapidOverride = oldRapid;
                }

                // A deceleration to rest, a jog and the synchronised part of a
                // spindle-synchronised move keep their plan; new overrides apply to
                // the next plan.
                const bool replannable = planMode != planJog && planMode != planPausing && planMode != planStopping
                                      && planMode != planAborting && planMode != planSpindleSync;
                bool replan = false;
                if (overrideChanged)
                    replan = replannable;
                else if (feedChanged != 0 && replannable)
                {
                    // A feed change that comes before the region has reached decelEnd restarts
                    // with a whole sample. Past that point the step is left as it stands.
                    if (regionClock < decelEnd)
                        step = settings->cycleTime;
                    replan = true;
                }

                if (replan)
                {
                    // The replanned motion is interpolated right here, provided planning left the
                    // state at running. Returning false then keeps the caller from running a
                    // second interpolation in the same step.
                    AnalyzeSpeedOverride();
                    if (GetState() == stateRunning)
                        Interpolate();
                    return false;
                }
            }
            break;

        case statePausedAtRecord:
        case statePaused:
            if (request == InterpolatorHost::requestResume)
            {
                // InitPause reads the paused state to decide where to read on from, so the state
                // must not be changed before this call.
                if (host->AcceptResume())
                    InitPause();
            }
            else if (request == InterpolatorHost::requestStop)
            {
                if (host->AcknowledgeStop())
                    SetState (stateStopped);
            }
            else if (request == InterpolatorHost::requestImmediateStop || request == InterpolatorHost::requestStopped)
            {
                immediateStop();
            }
            break;

        default:
            break;
    }

    const bool goOn = CheckCtrlAbort();
    // A request that changed the state (a deceleration planned, a pause at rest, a
    // resume) ends the step: what followed in it belonged to the old state.
    return goOn && GetState() == before;
}

// Pauses along the path when canDecelerate allows it, otherwise sets the speed to 0 and the state
// to paused at once. planStart must already lie just before the motion that is to be slowed down.
void Interpolator_v1::startPausing()
{
    if (canDecelerate)
    {
        planMode = savedPlanMode = planPausing;
        CalcSpeedPause();
    }
    else
    {
        pathSpeed = 0.0;
        SetState (statePaused);
    }
}

// The sign of the host's code picks the way to end. A negative code slows down along the path: -1
// while running trims the move and plans a deceleration, and finishDeceleration sets the final
// state later. A positive code ends at once and drops the records after the present slot. True
// means that the step may go on.
bool Interpolator_v1::CheckCtrlAbort()
{
    const StateEnum st = GetState();
    const int code = host != nullptr ? host->GetCtrlAbortCode() : 0;
    // Without a code the step goes on in planning, running and the states at rest. The range test
    // relies on the enum keeping statePausedAtRecord to stateImmediateStopped together in order.
    if (code == 0)
        return st == statePlanning || st == stateRunning || (st >= statePausedAtRecord && st <= stateImmediateStopped);

    lastNoBlend = 0;
    // The record's noBlend flag decides between the two end states; a missing record counts as an
    // ordinary abort.
    auto endState = [] (const Data* r) { return r != nullptr && r->noBlend != 0 ? stateProbeEnded : stateAborted; };
    auto decelerate = [this] {
        planMode = savedPlanMode = planAborting;
        CalcSpeedPause();
    };

    switch (st)
    {
        // While planning, the end state is taken from next instead of currentRecord, and the ring
        // is cut after planStart, where the stretch to be planned begins.
        case statePlanning:
            if (code >= 0)
            {
                dropAfter (planStart.slot);
                SetState (endState (next));
                return false;
            }
            if (canDecelerate)
                decelerate();
            else
                SetState (endState (next));
            // CalcSpeedPause can end in stateCallbackFailed, so having planned a deceleration does
            // not by itself mean that the planner is running.
            return GetState() == stateRunning;

        case statePausedAtRecord:
        case statePaused:
        case stateStopped:
        case stateImmediateStopped:
            // At rest there is nothing to slow down, so either sign ends here, whatever noBlend
            // says.
            SetState (stateProbeEnded);
            return false;

        case stateRunning:
            // A negative code may still be present in later steps. The deceleration already
            // planned must run on; otherwise each step would trim the move and plan again. A
            // positive code still cuts it short.
            if (code < 0 && planMode == planAborting)
                return true;
            if (code < 0)
            {
                AnalyzePause();
                if (canDecelerate)
                    decelerate();
                else
                    SetState (endState (currentRecord));
                return GetState() == stateRunning;
            }
            dropAfter (current.slot);
            SetState (endState (currentRecord));
            return false;

        default:
            return false;
    }
}

// Turns a completed deceleration into the state that planMode asks for: paused, stopped or
// aborted. Only the pause trims the move again, so that a resume can run exactly what is left.
void Interpolator_v1::finishDeceleration()
{
    if (planMode == planPausing)
    {
        AnalyzePause();
        // Finished means that nothing of the record remains to be resumed: it is no move, or it is
        // the last sub-record and its trimmed length is within tol.
        const bool finished = currentRecord == nullptr || ! currentRecord->IsMove()
                           || (current.sub == currentSubCount && GetLengthMax (currentRecord) <= tol);
        const int nextSlot = ring->Wrap (current.slot + 1);
        SetState (statePaused);
        if (finished && current.sub == currentSubCount && isSlotRead (nextSlot))
        {
            // Paused right at the end of the stretch: an End or a program pause
            // that follows is reached at once.
            Data* following = ring->GetItem (nextSlot);
            if (following != nullptr && (following->type == MotionCmd::typeEnd
                                         || (following->type == MotionCmd::typePause && IsStop (following))))
            {
                // The position moves on to the End or pause record itself, so that the report
                // below and a later resume refer to that record and not to the move before it.
                currentRecord = following;
                current = { nextSlot, 0 };
                currentSubCount = following->GetSubRecordCount();
                SetState (following->type == MotionCmd::typeEnd ? stateEnd : statePausedAtRecord);
            }
        }
        report (current.slot, currentRecord, 0);
        return;
    }

    if (planMode == planStopping)
    {
        // Here the state changes only if the report succeeds, while a pause sets its state before
        // reporting and ignores the result.
        if (report (current.slot, currentRecord, 0))
            SetState (stateStopped);
        return;
    }

    // Aborting.
    if (! report (current.slot, currentRecord, 0))
        return;
    // The records behind the current one are dropped only after the report has gone out.
    dropAfter (current.slot);
    SetState (currentRecord != nullptr && currentRecord->noBlend != 0 ? stateProbeEnded : stateAborted);
}

//==============================================================================
/*  The current move, partly run, rewritten so that its remainder starts at the
    present position: parts already run lose their length, the part being run
    keeps what is left of it (by angle on arcs), parts not reached stay whole. */
void Interpolator_v1::trimCurrentMove() noexcept
{
    Data* r = currentRecord;
    if (r == nullptr || ! r->IsMove())
        return;
    auto& m = r->move;
    double total[3];
    // The totals are taken before anything is rewritten, since the region ends are fractions of
    // these original lengths.
    CalcTotalDistance (r, total);
    // The fraction of the move at which the region in hand ends; region 7 means that all have run.
    // Take a straight group with L = 10, entry 2 and exit 3. At e = 0.2 it is still in the entry
    // and the main part stays whole; at 0.7 the main part becomes the distance from the position
    // to its end; at 1.0 the main part is spent and becomes 0.
    const double e = region < 7 ? m.regionEnd[region] : 1.0;

    for (int g = 0; g < 3; ++g)
    {
        const double L = total[g];
        if (L <= tol)
            continue;

        // Main part.
        if (r->IsArc() && g == 0)
        {
            const int in = PlaneNormal (m.arcPlane);
            if (std::fabs (arcAngle - m.arcEndAngle) > tol)
            {
                // The sweep has to be reduced before the start angle is overwritten. With start 0,
                // sweep 1.5, radius 10 and arcAngle 0.5, the sweep becomes 1.0 and the start 0.5;
                // with 3 left along the normal axis the length is sqrt(100 + 9), about 10.44.
                m.arcSweep -= arcAngle - m.arcStartAngle;
                m.arcStartAngle = arcAngle;
                const double planar = m.arcSweep * m.arcRadius;
                const double axial = m.end[in] - position[in];
                m.groupLength[0] = std::sqrt (planar * planar + axial * axial);
            }
            else
            {
                m.groupLength[0] = 0.0;
                m.arcSweep = 0.0;
                m.arcStartAngle = arcAngle;
            }
        }
        else if ((L - m.exitLength[g]) / L <= e - tol)
            m.groupLength[g] = 0.0;
        else if (m.entryLength[g] / L >= e - tol)
        {
            // still in the entry part: the main part is whole
        }
        else
            m.groupLength[g] = GroupDistance (position, m.end.values, g);

        // Entry part.
        if (m.entryRadius[g] > tol)
        {
            // An entry arc is measured by its angle. The sweep is signed, so its magnitude is used
            // for the length.
            if (std::fabs (entryAngle[g] - m.entryEndAngle[g]) > tol)
            {
                m.entrySweep[g] -= entryAngle[g] - m.entryStartAngle[g];
                m.entryStartAngle[g] = entryAngle[g];
                m.entryLength[g] = std::fabs (m.entrySweep[g]) * m.entryRadius[g];
            }
            else
                m.entryLength[g] = 0.0;
        }
        else if (m.entryLength[g] > tol)
        {
            // An entry without a radius is a straight segment. It has a remainder only in regions
            // 0 to 2, and only if this group's entry reaches at least to the end of the region in
            // hand; shorter ones have already run out.
            const bool inSegment = region < 3 && m.entryLength[g] / L >= e - tol;
            m.entryLength[g] = inSegment ? GroupDistance (position, m.entryEnd, g) : 0.0;
        }
        // A spent entry loses its radius, angles and geometry as well as its length, because the
        // radius alone would still mark it as an arc.
        if (m.entryLength[g] < tol)
        {
            m.entryLength[g] = m.entryRadius[g] = m.entrySweep[g] = 0.0;
            m.entryStartAngle[g] = m.entryEndAngle[g] = 0.0;
            for (int i = 0; i < 3; ++i)
                m.entryEnd[3 * g + i] = m.entryNormal[3 * g + i] = m.entryCenter[3 * g + i] = m.entryDirection[3 * g + i] = 0.0;
        }

        // Exit part: an arc the run has not reached still has its start angle.
        if (m.exitRadius[g] > tol && m.exitLength[g] > tol)
        {
            // The exit arc is cut by angle like the entry arc. One not yet reached loses nothing,
            // as the difference from its start angle is 0.
            if (std::fabs (exitAngle[g] - m.exitEndAngle[g]) > tol)
            {
                m.exitSweep[g] -= exitAngle[g] - m.exitStartAngle[g];
                m.exitStartAngle[g] = exitAngle[g];
                m.exitLength[g] = std::fabs (m.exitSweep[g]) * m.exitRadius[g];
            }
            else
                m.exitLength[g] = 0.0;
        }
        if (m.exitLength[g] < tol)
        {
            m.exitLength[g] = m.exitRadius[g] = m.exitSweep[g] = 0.0;
            m.exitStartAngle[g] = m.exitEndAngle[g] = 0.0;
            for (int i = 0; i < 3; ++i)
                m.exitEnd[3 * g + i] = m.exitNormal[3 * g + i] = m.exitCenter[3 * g + i] = 0.0;
        }
    }
}

// Planning starts with the position after planStart, so planStart must be one position before the
// current record for its remainder to be planned. {5, 2} gives {5, 1}; {5, 0} gives the last
// sub-record of slot 4, or sub 0 if slot 4 is the release index. The result depends on current
// alone, so a repeated call does not step back further.
void Interpolator_v1::movePlanStartBeforeCurrent() noexcept
{
    if (planStart == current)
        return;
    if (current.sub > 0)
        planStart = { current.slot, current.sub - 1 };
    else
    {
        const int slot = ring->Wrap (current.slot - 1);
        planStart = { slot, slot == ring->GetReleaseIndex() ? 0 : SubCountAt (slot) };
    }
}

// The move is trimmed first because the length test must see only what is left. A remainder above
// tol marks the record as resumed; planStart is moved back in either case.
void Interpolator_v1::AnalyzePause() noexcept
{
    trimCurrentMove();
    if (currentRecord != nullptr && currentRecord->IsMove() && GetLengthMax (currentRecord) > tol)
        resumedRecord = true;
    movePlanStartBeforeCurrent();
}

/*  A deceleration to rest from the present speed along the path ahead: each region
    from the current record on gets its speed limit at the speed it is entered with
    and its end speed at what full deceleration leaves over its length, until the
    speed is 0. A junction turned within one sample leaves the regions on either
    side of it what the turn does not take (limitTurn), as in the plan being left. */
void Interpolator_v1::CalcSpeedPause()
{
    double v = pathSpeed;
    current = planStart;
    RecordPos pos = planStart;
    int subCount = SubCountAt (pos.slot);
    // The end of what has been read bounds both the deceleration and the search for the next move.
    const RecordPos lastPlanned = readPos;
    // Keeps the loops finite should lastPlanned never be met: 64 positions per slot and 64 more,
    // so 6464 for a ring of 100.
    int guard = ring->GetCapacity() * 64 + 64;
    MoveRates rates;
    Data* previous = nullptr;
    // The next move after pos within what has been read, for the turn at the
    // end of the move at pos.
    auto nextMove = [&] {
        // Working on copies lets the search look ahead without moving the main loop's position.
        RecordPos at = pos;
        int count = subCount;
        for (int left = guard; left > 0 && at != lastPlanned; --left)
        {
            Data* n = nullptr;
            ReadNextPoint (n, at, count);
            if (n == nullptr || n->type == MotionCmd::typeEnd)
                return static_cast<Data*> (nullptr);
            if (n->IsMove())
                return n;
        }
        return static_cast<Data*> (nullptr);
    };

    while (v > tol)
    {
        if (--guard < 0 || pos == lastPlanned)
            break;
        Data* r = nullptr;
        ReadNextPoint (r, pos, subCount);
        if (r == nullptr)
        {
            SetState (stateCallbackFailed);
            return;
        }
        if (r->type == MotionCmd::typeEnd)
            break;
        if (! r->IsMove())
            continue;

        auto& m = r->move;
        calcRegionLimits (r, &rates);
        const double lengthMax = GetLengthMax (r);
        // calcRegionLimits has just rebuilt this move's limits, so the turns at its two junctions
        // are applied again afterwards. The first move has no previous one here, its start already
        // lying behind the machine.
        if (previous != nullptr)
            limitTurn (previous, r, true);
        if (Data* n = nextMove(); n != nullptr)
            limitTurn (r, n, false);
        previous = r;

        bool allDecelerate = true;
        // A region with practically no deceleration cannot shed speed over its length. Its end
        // speed becomes 0 and the plan ends with this move.
        for (int k = 0; k < 7; ++k)
            if (m.regionMaxDecel[k] < tol)
            {
                m.regionEndSpeed[k] = 0.0;
                allDecelerate = false;
            }
        if (! allDecelerate)
        {
            v = 0.0;
            break;
        }

        // On a curve or next to a turn below its speed limit the centripetal
        // acceleration or the turn leaves more to slow down with, as the plan
        // being left counted on.
        const bool speedDependent = DependsOnSpeed (r);
        for (int k = 0; k < 7; ++k)
        {
            PlannerMath::SpeedRate acc, dec;
            // This has to come before regionMaxSpeed is overwritten with v below, since the old
            // limit shows whether there is anything to gain.
            if (speedDependent && v < m.regionMaxSpeed[k] && regionRates (r, rates, k, acc, dec))
                raiseRegionRates (r, k, v, acc, dec);
            m.regionMaxSpeed[k] = v;
            const double x = (m.regionEnd[k] - (k == 0 ? 0.0 : m.regionEnd[k - 1])) * lengthMax;
            // From v² - 2ax: at v = 10 and a deceleration of 50, a region 0.5 long ends at
            // sqrt(100 - 50), about 7.07, and a second one of 0.5 ends at 0. A region without
            // length passes v on unchanged.
            double u = SafeSqrt (v * v - 2.0 * m.regionMaxDecel[k] * x);
            // A lower end speed already set for the region wins, but only if the region has length
            // to slow down in.
            if (x > tol && m.regionEndSpeed[k] < u)
                u = m.regionEndSpeed[k];
            m.regionEndSpeed[k] = u;
            v = u;
        }
    }

    // planEnd is the last position the deceleration reached. Going back to planStart with needNext
    // set and region at 7, one past the last, makes the run fetch the first planned record next.
    planEnd = pos;
    current = planStart;
    SetState (stateRunning);
    needNext = true;
    region = 7;
    currentRecord = RecordAt (planStart);
    currentSubCount = SubCountAt (planStart.slot);
}

// Replans from the present position with the new overrides or feed. If the current move has length
// left, planStart goes one position back so that the remainder is planned again; otherwise it is
// the current position itself and planning begins with the record after it.
void Interpolator_v1::AnalyzeSpeedOverride()
{
    trimCurrentMove();
    if (currentRecord != nullptr && currentRecord->IsMove() && GetLengthMax (currentRecord) > tol)
    {
        resumedRecord = true;
        movePlanStartBeforeCurrent();
    }
    else
        planStart = current;

    planMode = savedPlanMode;
    switch (savedPlanMode)
    {
        // These two modes plan through to the last record read, while the others stop at the fixed
        // planEnd.
        case planSecondHorizon:
        case planReadAheadLimit:
            CalcSpeed (planStart, readPos);
            break;
        default:
            CalcSpeed (planStart, planEnd);
            break;
    }
}

// Resumes from either paused state. Normally it sets the read position back and returns to
// planning, so that the remainder is read and planned afresh from rest.
void Interpolator_v1::InitPause()
{
    backlash.InitPause();
    const StateEnum from = GetState();
    const bool syncMove = next != nullptr && next->IsMove() && next->move.feedMode == MotionCmd::feedRigidTap;
    // A rigid tapping move paused in its main part, region 3, is the exception: it keeps its read
    // position and goes straight back to running in the same region, without fetching a record.
    const bool syncInRegion3 = syncMove && region == 3;

    if (from == statePaused && ! syncInRegion3)
        readPos = planStart;
    if (from == statePausedAtRecord)
        readPos = current;

    std::memset (groupDistance, 0, sizeof (groupDistance));
    pathSpeed = pathAccel = previousStep = 0.0;
    std::memset (axisVelocity, 0, sizeof (axisVelocity));
    std::memset (axisAcceleration, 0, sizeof (axisAcceleration));
    std::memset (sampleVelocity, 0, sizeof (sampleVelocity));
    // The paused states do not follow the overrides in CheckCtrl, so the present values must be
    // taken before planning.
    loadOverrides();
    needNext = true;

    // With nothing left of the current move, reading goes on after it. This replaces the step back
    // to planStart made above.
    if (currentRecord == nullptr || ! currentRecord->IsMove() || GetLengthMax (currentRecord) <= tol)
        planStart = readPos = current;

    if (from == statePausedAtRecord)
    {
        // The ring's read index must agree with the new read position: paused at slot 7, the next
        // record taken is slot 8, wrapped at the end of the ring.
        analyzedSlot = readPos.slot;
        ring->SetReadIndex (ring->Wrap (current.slot + 1));
    }
    // Taken only now, because the branches above may each have moved readPos.
    readSubCount = SubCountAt (readPos.slot);

    // When the next record is the End, the read position is put on it directly and analysed in
    // this same call, with the state already at planning.
    if (from == statePaused && next != nullptr && next->type == MotionCmd::typeEnd)
    {
        readPos = { next->slot, 0 };
        planMode = planReadAhead;
        SetState (statePlanning);
        Analyze();
    }
    else if (! syncInRegion3)
    {
        SetState (statePlanning);
        planMode = planReadAhead;
    }
    else
    {
        SetState (stateRunning);
        needNext = false;
    }
}

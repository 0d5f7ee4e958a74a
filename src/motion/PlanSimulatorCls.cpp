/*
 * Drives the trajectory planner in a plain loop on the caller's thread: each pass tops up the ring
 * from the record source, steps the planner once and frees the slots behind the stretch in hand.
 * The planner reports back through the InterpolatorHost methods, which count samples, move the
 * simulated spindle and pass the results to the listener. The listener is set only while Run is
 * active. Sample and record counts carry on from one Run to the next until Reset, while the step
 * count starts afresh.
 */
#include "motion/PlanSimulatorCls.h"

#include <cmath>
#include <cstring>

PlanSimulatorCls::PlanSimulatorCls (const SettingsStruct& s, int ringCapacity)
    : settings (std::make_unique<SettingsStruct> (s)),
      capacity (ringCapacity)
{
    ring.Init (capacity);
    planner.Bind (&ring, this, *settings);
}

PlanSimulatorCls::~PlanSimulatorCls() = default;

// Machine readings that a test has set (override switch, path mode, jog values) and the settings
// copy keep their values; only the spindle goes back to standing.
void PlanSimulatorCls::Reset() noexcept
{
    ring.Init (capacity);
    planner.SetState (MotionInterp::stateIdle);
    control.SetControlRequest (requestNone);
    control.SetCtrlAbortCode (0);
    sampleCount = recordCount = 0;
    hasPending = false;
    spindleCommands.clear();
    spindleRpm = lastSpindleRpm = spindleSpeed = 0.0;
}

bool PlanSimulatorCls::IsRunOver (MotionInterp::StateEnum s) noexcept
{
    switch (s)
    {
        case MotionInterp::statePlanning:
        case MotionInterp::stateRunning:
        case MotionInterp::statePausedAtRecord:
        case MotionInterp::statePaused:
            return false;
        default:
            return true;
    }
}

void PlanSimulatorCls::fillRing (const RecordSource& source, bool& sourceDone)
{
    // The engine refuses a record while three or fewer slots are free.
    while (! sourceDone && ring.GetFreeCount() > 3)
    {
        // A record the ring refused stays in pending and is offered again on the next call, so the
        // source is asked for a new one only after the last went in.
        if (! hasPending)
        {
            pending.Clear();
            if (! source (pending))
            {
                sourceDone = true;
                return;
            }
            hasPending = true;
        }
        if (! ring.TryPush (pending))
            return;
        hasPending = false;
        ++recordCount;
        // The write index already points past the new record, so its slot is one back in ring
        // order: with the write index at 0 that is the last slot.
        if (listener != nullptr)
            listener->PlanRecordPushed (*this, *ring.GetItem (ring.Wrap (ring.GetWriteIndex() - 1)));
    }
}

PlanSimulatorCls::Result PlanSimulatorCls::Run (const RecordSource& source, Listener* l, int64_t maxSteps)
{
    listener = l;
    bool sourceDone = false;
    // A record left pending by an earlier run belongs to that run's source and is dropped.
    hasPending = false;
    int64_t steps = 0;
    int64_t idleSteps = 0;
    bool started = false;

    while (steps < maxSteps)
    {
        fillRing (source, sourceDone);
        if (listener != nullptr)
            listener->PlanStep (*this);

        const auto before = planner.GetState();
        const int64_t samplesBefore = sampleCount;
        planner.SwitchState();
        ++steps;
        const auto after = planner.GetState();

        if (after != MotionInterp::stateIdle)
            started = true;
        // Idle counts as over too, so the run can end here only once the planner has left idle.
        if (started && IsRunOver (after))
            break;

        if (after == MotionInterp::statePausedAtRecord && autoResumeProgramPause && control.GetControlRequest() == requestPaused)
            RequestResume();

        // Release what has been executed: everything before the start of the
        // stretch in hand, which the planner still needs.
        if (after == MotionInterp::statePlanning || after == MotionInterp::stateRunning)
            ring.ReleaseUpTo (planner.planStart.slot);

        // A run that waits for records that will never come is over.
        if (sampleCount == samplesBefore && before == after && sourceDone && ring.GetUnreadCount() == 0
            && after == MotionInterp::statePlanning)
        {
            // Planning may need several steps without a sample, so the wait is bounded generously:
            // a capacity of 2048 allows 8208 idle steps in a row and the next one ends the run.
            // Any step with progress starts the count again.
            if (++idleSteps > 4 * ring.GetCapacity() + 16)
                break;
        }
        else
            idleSteps = 0;

        // Covers a source whose records never bring the planner out of idle, an empty one
        // included.
        if (! started && sourceDone && ring.GetUnreadCount() == 0)
            break;
    }

    listener = nullptr;
    return { planner.GetState(), sampleCount, recordCount, steps, planner.endSpeedCorrections };
}

PlanSimulatorCls::Result PlanSimulatorCls::Run (const std::vector<MotionCmd::Data>& records, Listener* l, int64_t maxSteps)
{
    size_t at = 0;
    return Run ([&records, &at] (MotionCmd::Data& r) {
                    if (at >= records.size())
                        return false;
                    r = records[at++];
                    return true;
                },
                l, maxSteps);
}

//==============================================================================
int PlanSimulatorCls::ExecuteRecord (int slot, MotionCmd::Data* record, const double* position, int kind)
{
    // Only kind 0 is the record itself; acting on a backlash report as well would apply a reversal
    // twice.
    if (record != nullptr && kind == 0)
        followSpindleRecord (*record);
    if (listener != nullptr && record != nullptr)
        listener->PlanRecordPassed (*this, slot, *record, position, kind);
    return 1;
}

int PlanSimulatorCls::ExecuteSample (int slot, MotionCmd::Data* record, const double* position)
{
    PlanSample s;
    s.index = sampleCount;
    // Multiplied out from the count rather than summed, so rounding does not build up over long
    // runs.
    s.time = double (sampleCount + 1) * settings->cycleTime;
    std::memcpy (s.position, position, sizeof (s.position));
    std::memcpy (s.velocity, planner.axisVelocity, sizeof (s.velocity));
    s.slot = slot;
    s.line = record != nullptr ? record->line : -1;
    ++sampleCount;
    if (listener != nullptr)
        listener->PlanSampleDone (*this, s);
    return 1;
}

/*  The program's spindle records act on the simulated spindle the way the
    simulator controller executes them: a spindle record sets direction and speed,
    a spindle command stops, reverses, sets the speed or restarts with the speed
    and direction last turned (4) or the other way (5). The spindle turns at its
    set speed at once. */
void PlanSimulatorCls::followSpindleRecord (const MotionCmd::Data& r) noexcept
{
    auto sign = [] (double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); };
    int direction = sign (spindleRpm);
    double speed = spindleSpeed;

    if (r.type == MotionCmd::typeSpindle)
    {
        direction = sign (r.spindle.direction);
        speed = std::fabs (r.spindle.speed);
    }
    else if (r.type == MotionCmd::typeSpindleCmd)
    {
        switch (r.spindleCmd.command)
        {
            case 1: direction = 0; speed = 0.0; break;
            case 2: direction = -direction; break;
            // Direction stays as it was, so a standing spindle takes the new speed but does not
            // start.
            case 3: speed = std::fabs (r.spindleCmd.speed); break;
            case 4:
            case 5:
                if (lastSpindleRpm == 0.0)
                    return;
                // After turning at 1000, command 4 gives 1000 and command 5 gives -1000.
                direction = sign (lastSpindleRpm) * (r.spindleCmd.command == 4 ? 1 : -1);
                speed = std::fabs (lastSpindleRpm);
                break;
            default: return;
        }
    }
    else
    {
        return;
    }

    spindleSpeed = speed;
    spindleRpm = direction * speed;
    // A restart leaves lastSpindleRpm alone, so repeating command 5 gives the same direction each
    // time instead of alternating.
    const bool restarted = r.type == MotionCmd::typeSpindleCmd && r.spindleCmd.command >= 4;
    if (direction != 0 && ! restarted)
        lastSpindleRpm = spindleRpm;
}

//==============================================================================
bool PlanSimulatorCls::AddImmediateCmd (MotionCmd::Data* record)
{
    // On true the record has been deleted here, so it must come from new and the caller must not
    // touch it again; a null record is refused.
    if (record == nullptr)
        return false;
    if (record->type == MotionCmd::typeSpindleCmd)
    {
        const int command = record->spindleCmd.command;
        spindleCommands.push_back (command);
        // The simulated spindle stops at once, or turns the other way at the speed
        // it last had.
        if (command == 1)
        {
            // A second stop must not overwrite the remembered speed with 0.
            if (std::fabs (spindleRpm) > 0.0)
                lastSpindleRpm = spindleRpm;
            spindleRpm = 0.0;
        }
        else if (command == 5)
        {
            // Unlike the program's command 5, this turns the remembered value itself: after 1000,
            // a first call gives -1000 and a second 1000.
            lastSpindleRpm = -lastSpindleRpm;
            spindleRpm = lastSpindleRpm;
        }
    }
    delete record;
    return true;
}

void PlanSimulatorCls::GetRunPathMode (bool& exactStop, double& tolerance)
{
    exactStop = runExactStop;
    tolerance = runTolerance;
}

void PlanSimulatorCls::SetJog (double speed, double roundStep, const double* direction) noexcept
{
    jogSpeed = speed;
    jogRound = roundStep;
    for (int k = 0; k < 9; ++k)
        jogDirection[k] = direction != nullptr ? direction[k] : 0.0;
}

// limitHit is read here, not filled: the planner's flags are kept for GetJogLimitHit.
void PlanSimulatorCls::PollJog (double& speed, double& roundStep, double direction[9], uint8_t limitHit[9])
{
    speed = jogSpeed;
    roundStep = jogRound;
    for (int k = 0; k < 9; ++k)
    {
        direction[k] = jogDirection[k];
        jogLimitHitSeen[k] = limitHit[k];
    }
}

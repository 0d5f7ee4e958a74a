#pragma once

#include "motion/MotionReachCheck.h"
#include "motion/kinematics/KinematicsBase.h"

#include <cstdint>
#include <memory>

class KinematicsHolder;

/** The kinematics of one motion run, as the planner and the engine use them.

    At the start of every run (StartRun, called by the planner) it takes a
    snapshot of the machine's current kinematics, so that settings applied
    meanwhile never change the conversion of a run already planned. The planner
    asks it whether moves and jog positions can be reached; the engine converts
    the run's positions to motor steps with the same snapshot (GetRunKinematics,
    WorkToSteps). A refused move is logged with its position and program line.

    Engine thread only, like the planner; the holder may be changed from other
    threads at any time. */
class KinematicsRunCheck : public MotionReachCheck
{
public:
    /** holder must outlive this object. */
    explicit KinematicsRunCheck (const KinematicsHolder& holder);

    void StartRun() override;
    bool IsMoveReachable (const MotionCmd::Data& move) override;
    bool IsPointReachable (const double position[9]) override;
    bool IsActive() const override;

    /** The kinematics of the run in hand (the current ones before the first run). */
    const KinematicsBase& GetRunKinematics() const noexcept { return *run; }

    /** A run position as motor steps with the run's kinematics; see KinematicsBase::WorkToSteps. */
    bool WorkToSteps (const double work[9], const double* motorOffset, const double stepsPerUnit[9],
                      int32_t steps[9]) const
    {
        return run->WorkToSteps (work, motorOffset, stepsPerUnit, steps);
    }

    /** Number of moves refused since construction. */
    int64_t GetRefusedCount() const noexcept { return refused; }

private:
    const KinematicsHolder& holder;
    std::shared_ptr<const KinematicsBase> run;
    int64_t refused = 0;
};

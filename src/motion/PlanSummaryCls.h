#pragma once

#include "motion/PlanSimulatorCls.h"

#include <cstdint>
#include <vector>

/** Watches an offline planner run and sums it up for anyone tuning a machine:
    the planned time and number of samples, the largest per-axis speed and
    acceleration of the sample stream as a fraction of the axis's limit (speed
    against motorMaxSpeed; acceleration against motorMaxAcceleration while the
    axis speeds up and motorMaxDeceleration while it slows down, the larger of
    the two in a sample within which the axis turns round), and the largest
    distance of a sample from the programmed path in X/Y/Z.

    Speeds and accelerations are finite differences of consecutive samples, as a
    controller executing them would see them. The programmed path is taken from
    the records as they enter the ring, before blending or backlash change them;
    a sample is measured against the move it belongs to and the moves on either
    side (a blend arc lies between two moves). */
class PlanSummaryCls : public PlanSimulatorCls::Listener
{
public:
    explicit PlanSummaryCls (int ringCapacity);

    void PlanRecordPushed (PlanSimulatorCls&, const MotionCmd::Data& record) override;
    void PlanSampleDone (PlanSimulatorCls&, const PlanSample& sample) override;
    void PlanRecordPassed (PlanSimulatorCls&, int slot, const MotionCmd::Data& record, const double* position, int kind) override;

    int64_t samples = 0;
    double plannedSeconds = 0.0;
    double maxSpeedRatio = 0.0;
    double maxAccelRatio = 0.0;
    double maxDeviation = 0.0;
    /** Axis of the largest ratios (-1 before the first sample). */
    int maxSpeedAxis = -1, maxAccelAxis = -1;

private:
    struct Programmed
    {
        bool valid = false;
        bool isMove = false;
        double start[3] = {}, end[3] = {}, centre[3] = {};
        double radius = 0.0, sweep = 0.0, startAngle = 0.0;
        int plane = 0;
        bool arc = false;
    };
    static Programmed FromRecord (const MotionCmd::Data& record) noexcept;
    static double Distance (const double* p, const Programmed& g) noexcept;
    double distanceToSlot (const double* p, int slot) const noexcept;

    std::vector<Programmed> path;
    double previous[9] = {};
    double previousVelocity[9] = {};
    bool havePrevious = false;
};

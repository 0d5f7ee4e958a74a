#pragma once

#include "motion/PlanSimulatorCls.h"

#include <cstdint>
#include <vector>

/** The shortest time in which a machine could follow the path of an offline
    planner run under the same limits, to judge how much time the planner's
    speed profile leaves on the table.

    It keeps the path the run's samples trace (blends and all, as the planner
    shaped it) and finds the fastest profile along it, at rest at both ends:
    every axis within its speed limit, its acceleration limit while it speeds
    up and its deceleration limit while it slows down (the larger of the two
    while it turns round); the X/Y/Z group's whole acceleration vector within
    the path acceleration and deceleration limits; the path speed within the
    record's feed (times the override the planner applies) and the path speed
    limit. The profile is the classic one of the phase plane: the largest
    speed each point allows, then a forward pass at the highest acceleration
    and a backward pass at the highest deceleration, the lower of the three at
    each point. Time spent standing still (dwells, pauses) is not counted. */
class PlanTimeBoundCls : public PlanSimulatorCls::Listener
{
public:
    explicit PlanTimeBoundCls (int ringCapacity);

    void PlanRecordPushed (PlanSimulatorCls&, const MotionCmd::Data& record) override;
    void PlanSampleDone (PlanSimulatorCls&, const PlanSample& sample) override;

    /** The shortest time along the path seen so far, in seconds. */
    double Seconds() const;
    /** The planned time: the end of the last sample seen. */
    double PlannedSeconds() const noexcept { return planned; }
    /** Points kept of the path (a straight stretch keeps a point per spacing). */
    size_t PointCount() const noexcept { return points.size(); }

    /** The longest stretch between two kept points on a straight run. */
    static constexpr double maxSpacing = 0.5;

private:
    struct Point
    {
        double p[9];
        double speedLimit;      ///< the path speed the record allows here
        bool turn = false;      ///< the path turns here: the next step is a sample's
    };
    struct Limits
    {
        double speed[9] = {}, accel[9] = {}, decel[9] = {};
        double pathSpeed = 0.0, pathAccel = 0.0, pathDecel = 0.0;
    };

    void keep (const double* position, double speedLimit);

    std::vector<double> feedOfSlot;     ///< path speed per ring slot, override applied
    std::vector<Point> points;
    Limits limits;
    double last[9] = {}, beforeLast[9] = {};
    bool havePosition = false;
    bool limitsRead = false;
    double planned = 0.0;
};

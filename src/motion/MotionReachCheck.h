#pragma once

#include "motioncmd/MotionCmd.h"

/** What the trajectory planner asks of the machine's kinematics: whether the
    machine can reach a move's whole path or a point, so that a move it cannot
    follow ends the run before it starts, and a jog brakes before it would leave
    the machine's reach. The planner works in work coordinates throughout and
    never converts to motors itself; the kinematics part implements this
    (KinematicsRunCheck), and without an implementation every move counts as
    reachable. Called on the planner's thread only. */
class MotionReachCheck
{
public:
    virtual ~MotionReachCheck() = default;

    /** A run starts: the kinematics used until the next call are fixed now. */
    virtual void StartRun() = 0;
    /** True when the machine can follow the move's whole programmed path. A
        refusal is reported (logged) by the implementation. */
    virtual bool IsMoveReachable (const MotionCmd::Data& move) = 0;
    /** True when the machine can reach the position (nine axes); not reported. */
    virtual bool IsPointReachable (const double position[9]) = 0;
    /** False when every point is reachable anyway (the direct mapping), so the
        planner may skip the checks. */
    virtual bool IsActive() const = 0;
};

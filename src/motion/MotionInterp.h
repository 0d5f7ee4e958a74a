#pragma once

#include <atomic>
#include <cstdint>

struct SettingsStruct;

/** The small base of the trajectory planner that holds the planner's state word
    and answers the queries of the engine and the panels: the state, and the last
    sample's velocity, acceleration and backlash values. Not polymorphic; the one
    class derived from it is Interpolator_v1.

    The state word is read from other threads (the engine's state queries), so it
    is an atomic; the velocity, acceleration and backlash queries are made on the
    engine thread by its per-sample handler. */
class MotionInterp
{
public:
    /** The planner's states; see Interpolator_v1 for who leaves each. */
    enum StateEnum : int32_t
    {
        stateIdle = 0,              ///< waiting for a Begin record
        statePlanning = 1,          ///< reading ahead and planning
        stateRunning = 2,           ///< interpolating, one sample per step
        stateAborted = 3,           ///< cut short by a controller abort outside a probing move
        stateProbeEnded = 4,        ///< cut short during a probing move, or the probing sequence ended
        statePausedAtRecord = 5,    ///< at a Pause record that is a stop point
        statePaused = 6,            ///< on an operator pause request
        stateStopped = 7,           ///< on a stop request
        stateImmediateStopped = 8,  ///< on an immediate stop request
        stateEnd = 9,               ///< End record reached
        stateInterpreterEnd = 10,   ///< set by the engine
        stateInterpreterError = 11, ///< set by the engine
        stateZeroSpeed = 12,        ///< a move with zero speed was reached
        stateLimit = 13,            ///< a move that leaves the soft limits was reached
        stateSyncFailed = 14,       ///< a spindle-synchronised move needs more than the speed limits
        stateCallbackFailed = 15,   ///< the callback answered 0, or a record was missing
        stateNoBegin = 16,          ///< the first record of a run was not a Begin record
        stateProbeNotTripped = 17   ///< set by the engine
    };

    StateEnum GetState() const noexcept { return static_cast<StateEnum> (state.load (std::memory_order_relaxed)); }
    /** The engine writes stateIdle to reset the planner. */
    void SetState (StateEnum s) noexcept { state.store (s, std::memory_order_relaxed); }

    /** The largest of the three group speeds of the last sample (units/s). */
    double GetVelocity() const noexcept;
    /** The same for the acceleration (units/s²). */
    double GetAcceleration() const noexcept;
    /** The axis's backlash direction value (external type) or offset (internal type), else 0. */
    double GetBacklash (int axis) const noexcept;
    /** The axis's backlash offset with the internal type, else 0. */
    double GetBacklashValue (int axis) const noexcept;

protected:
    MotionInterp() noexcept;
    ~MotionInterp() = default;
    MotionInterp (const MotionInterp&) = delete;
    MotionInterp& operator= (const MotionInterp&) = delete;

    std::atomic<int32_t> state { stateIdle };

public:
    // The last sample's per-axis values (units/s, units/s²) and backlash bookkeeping.
    double axisVelocity[9];
    double axisAcceleration[9];
    double backlashDirection[9];
    double backlashOffset[9];

protected:
    const SettingsStruct* settings = nullptr;
};

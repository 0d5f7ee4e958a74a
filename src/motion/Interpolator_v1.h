#pragma once

#include "motion/BacklashCls.h"
#include "motion/InterpolatorHost.h"
#include "motioncmd/MotionCmd.h"
#include "motion/MotionInterp.h"
#include "motion/SpeedRate.h"

#include <cstdint>

class MotionReachCheck;
class MotionCmdRing;

/** The trajectory planner and interpolator of the motion engine. It takes motion
    records in order from the command ring, lets the backlash stage analyse each
    (take-up, soft limits, corner blending), reads ahead far enough to know where
    motion could stop, plans a velocity profile over the records read, and then
    produces one position sample of cycleTime seconds per step. Every record it
    passes and every sample go to the host's callback. It also pauses, resumes,
    stops and aborts with controlled deceleration, follows the override settings,
    runs spindle-synchronised moves and jogs with soft-limit protection.

    Planning. Each move is divided into seven velocity regions: up to three entry
    parts (the groups' entry blend arcs or take-up segments, sorted by where they
    end), the main part, and up to three exit parts. Each region has a speed,
    acceleration and deceleration limit derived from the machine's path limits
    and every moving axis's limits (scaled to the longest axis group, the timing
    length), and a trapezoidal profile (no jerk limit). The look-ahead reads
    records until a stop point, a traverse, the End record or a problem move, or
    until enough length has been read to stop within it (checked twice: the
    stretch is run to the first horizon and planned to the second), or until the
    read-ahead cap; the stretch is then planned backwards from its end so that
    every region can always slow down to what follows. The forward (acceleration)
    limit is applied while running, from the actual speed.

    Running. A sample that crosses a phase or region end is split exactly there,
    so region lengths are met to rounding, and a region's end snaps to the
    record's stored point; the time left of a sample at the end of a stretch is
    carried into the next one.

    The planner has no thread, clock or controller: everything outside it is
    reached through the command ring (MotionCmdRing) and InterpolatorHost, so
    that a test can feed it records and read back its samples. Engine thread only (the state word may be
    read anywhere). Lengths are machine units (mm or degrees), times seconds. The
    members are public like those of the backlash and blend stages, so that tests
    and diagnostics can look at every step. */
class Interpolator_v1 : public MotionInterp
{
public:
    /** A record position: the ring slot and the sub-point (0 the record itself,
        n > 0 its n-th backlash or blend sub-record). */
    struct RecordPos
    {
        int32_t slot;
        int32_t sub;
        bool operator== (const RecordPos& o) const noexcept { return slot == o.slot && sub == o.sub; }
        bool operator!= (const RecordPos& o) const noexcept { return ! (*this == o); }
    };

    /** How the planned stretch in hand ends. */
    enum PlanMode : int32_t
    {
        planReadAhead = 0,          ///< not yet enough length to stop within
        planEndFixed = 1,           ///< planEnd fixed, reading the stopping length a second time
        planStopPoint = 2,          ///< the stretch ends at a stop point
        planSecondHorizon = 3,      ///< planned to readPos without stopping there
        planPausing = 4,
        planStopping = 5,
        planProgramEnd = 6,
        planLimit = 7,              ///< ends before a move that leaves the soft limits
        planZeroSpeed = 8,          ///< ends before a zero-speed move
        planAborting = 9,
        planJog = 10,
        planSpindleSync = 11,
        planSyncTooFast = 12,       ///< ends before a synchronised move that is too fast
        planReadAheadLimit = 13
    };

    Interpolator_v1() noexcept;

    /** The command ring, the host and the settings used; all must outlive the
        planner. The owner passes its settings: the planner never reads a
        global record. */
    void Bind (MotionCmdRing* ringToUse, InterpolatorHost* hostToUse, const SettingsStruct& settingsToUse) noexcept;

    /** The machine kinematics' reach check, or null (every move reachable); it
        must outlive the planner. A move whose path the machine cannot reach ends
        the run before it, like a soft limit; a jog brakes before it would leave
        the reach. */
    void SetReachCheck (MotionReachCheck* check) noexcept { reach = check; }

    /** One step of the state machine. It starts by taking the live values
        (overrides, optional pause) from the host, or from the settings when
        the host has none. */
    void SwitchState();

    //==============================================================================
    // Lifecycle.
    void Init();

    // Move limits and velocity regions.
    void CalcTotalDistance (const MotionCmd::Data* record, double out[3]) const noexcept;
    double GetLengthMax (const MotionCmd::Data* record) const noexcept;
    void CalcMinDistance (const MotionCmd::Data* record, double out[3]) const noexcept;
    void CalcRegions (MotionCmd::Data* record) const noexcept;
    void CalcMaxAcceleration (const MotionCmd::Data* record, double out[9]) const noexcept;
    void CalcMaxDeceleration (const MotionCmd::Data* record, double out[9]) const noexcept;
    void CalcMaxVelocity (const MotionCmd::Data* record, double out[9]) const noexcept;
    int CheckSpeedMode (MotionCmd::Data* record) noexcept;
    double _GetSpindleRPM() const noexcept;

    // Region interpolation and position update.
    void Interpolate();
    void CalcRatio (MotionCmd::Data* record) noexcept;
    void CalcTimes (MotionCmd::Data* record) noexcept;
    void InterpolateNextRegion();
    void PositionUpdate (bool snap) noexcept;
    /** velocity: each axis's velocity at the end of the piece just run. */
    void MotionUpdate (const double previous[9], const double velocity[9]) noexcept;
    void GetDataBacklash();

    // Pause, stop, override and abort.
    bool CheckCtrl();
    bool CheckCtrlAbort();
    void AnalyzePause() noexcept;
    void CalcSpeedPause();
    void AnalyzeSpeedOverride();
    void InitPause();

    // Spindle-synchronised moves.
    void AnalyzeSpeedMode4();
    bool CheckSpeedMode4LimitsBegin (MotionCmd::Data* record) noexcept;
    bool CheckSpeedMode4Limits (const double previous[9], double speed) noexcept;
    void InterpolateSpeedMode4();
    void _SpindleReverse();
    void _SpindleStop();

    // Jogging.
    void InterpolateJog();
    void GetJogDirection();
    void CheckJogSpeed() noexcept;
    double CalcJogAcc (int axis) const noexcept;
    double CalcJogDec (int axis) const noexcept;
    double CalcJogStopDist (double deceleration, double speed) const noexcept;
    int CheckJogLimits (const double previousPosition[9], const double previousVelocity[9]) noexcept;
    int CheckJogReach (const double previousPosition[9], const double previousVelocity[9]);
    void UpdateJogLimits() noexcept;

    // Look-ahead and backward planning.
    void ReadNextPoint (MotionCmd::Data*& record, RecordPos& pos, int& subCount) const noexcept;
    void CalcSpeed (RecordPos from, RecordPos to);
    void ProcessNewPoint();
    void Analyze();
    bool AnalyzeNextPoint();
    void CheckEndPoint (MotionCmd::Data* record);
    /** The records cannot be made as fast as the machine runs them: while the
        look-ahead reads for a horizon (state 1, plan mode 0 or 1) with at least
        two slots read beyond the start of the stretch, the stretch is planned
        at once to what has been read, as at the read-ahead limit: the machine
        could come to rest at the last record read and runs to the middle of
        them, so that it slows down to the pace of the supply instead of
        leaving the controller without motion. True when a stretch was planned. */
    bool PlanWhatIsRead();

    //==============================================================================
    // Record positions and other helpers.
    MotionCmd::Data* RecordAt (RecordPos pos) const noexcept;
    int SubCountAt (int slot) const noexcept;
    RecordPos PreviousPos (RecordPos pos) const noexcept;
    bool IsStop (const MotionCmd::Data* record) const noexcept;

    //==============================================================================
    BacklashCls backlash;
    int32_t planMode, savedPlanMode;
    RecordPos planStart, planEnd, readPos;
    int32_t analyzedSlot;
    RecordPos current;
    int32_t region, currentSubCount, readSubCount;
    double backlashPrevious[9];
    double backlashArmed[9];
    bool resumedRecord;
    bool needNext;
    bool canDecelerate;
    uint8_t lastNoBlend;
    double position[9];
    MotionCmd::Data* next;
    MotionCmd::Data* currentRecord;

    // Run parameters of the record and region being run: the current angles of
    // each group's entry arc, of the programmed arc and of each group's exit arc,
    // and the plane frames of the blend arcs of the region.
    double entryAngle[3];
    double arcAngle;
    double exitAngle[3];
    double runFrame[3][3][3];

    double groupDistance[3];
    /** The largest stopping length per group of the records read since planEnd
        was fixed (the second look-ahead horizon must cover it). */
    double horizonNeed[3];

    // Sample clock (seconds).
    double step, previousStep, regionClock, accelEnd, cruiseEnd, decelEnd;
    int32_t accelSign;
    /** The end speed CalcTimes aims the region at (units/s). */
    double regionTargetSpeed;
    /** A sample has been started but not yet handed on (its time runs on into
        the next region or stretch). */
    bool sampleOpen;
    /** The axis velocities at the end of the last sample handed on. */
    double sampleVelocity[9];

    double feedOverride, rapidOverride;
    /** The live values of the present step (SwitchState takes them). */
    InterpolatorHost::LiveValues live;
    double pathSpeed, pathAccel;
    bool groupEnabled[3];

    // Jogging.
    double jogDirection[9];
    uint8_t jogLimitHit[9];
    double jogSpeed;
    double jogVelocity[9];
    double jogRoundStep;
    /** The state a pause or stop request during a jog ends in once every axis rests. */
    StateEnum jogStopState;

    // Spindle-synchronised moves.
    int32_t spindleTurnState, previousSpindleTurnState;
    double spindleAngle;
    int32_t spindleSign;
    bool spindleWaiting;
    double turnStart[9];

    /** Records taken in a row that are neither moves nor stop points. */
    int32_t plainRecordCount;
    /** Times a region's planned end speed had to be raised because the region
        started too fast to shed it (a plan that cannot be met); stays 0 on sound
        plans. */
    int64_t endSpeedCorrections;

private:
    void partLimits (const MotionCmd::Data* record, double acc[9], double dec[9], double vel[9],
                     PlannerMath::SpeedRate* accRates = nullptr, PlannerMath::SpeedRate* decRates = nullptr) const noexcept;
    /** A move's part limits, each as a function of the speed (partLimits). */
    struct MoveRates
    {
        double total[3], acc[9], dec[9];
        PlannerMath::SpeedRate accParts[9], decParts[9];
        double lengthMax, commonAcc, commonDec;
    };
    void moveRates (const MotionCmd::Data* record, MoveRates& out) const noexcept;
    /** CalcRegions and the acceleration, deceleration and speed limits of
        every region, keeping the move's rates on the way (null: not). */
    void calcRegionLimits (MotionCmd::Data* record, MoveRates* rates) noexcept;
    /** A move with a curve in it: a programmed arc or a blend at either end. */
    static bool HasCurve (const MotionCmd::Data* record) noexcept;
    /** A move whose limits depend on its speed: a curve in it, or a turn at a junction. */
    static bool DependsOnSpeed (const MotionCmd::Data* record) noexcept;
    void raiseRatesAhead (MotionCmd::Data* record) noexcept;
    bool regionRates (const MotionCmd::Data* record, const MoveRates& parts, int region, PlannerMath::SpeedRate& acc,
                      PlannerMath::SpeedRate& dec) const noexcept;
    void raiseRegionRates (MotionCmd::Data* record, int region, double topSpeed, const PlannerMath::SpeedRate& acc,
                           const PlannerMath::SpeedRate& dec) noexcept;
    void raiseToReach (MotionCmd::Data* record, const MoveRates& parts, int region, double from, double length,
                       bool speedingUp) noexcept;
    void velocityLimits (const MotionCmd::Data* record, const double* acc, const double* dec, const double* total, double out[9]) const noexcept;
    bool report (int slot, MotionCmd::Data* record, int kind);
    bool reportSample();
    bool reportSample (int slot, MotionCmd::Data* record);
    void loadOverrides() noexcept;
    void takeLiveValues() noexcept;
    double overrideFor (const MotionCmd::Data* record) const noexcept;
    bool isSlotRead (int slot) const noexcept;
    void releaseWhenFull() noexcept;
    double junctionSpeed (MotionCmd::Data* r, MotionCmd::Data* n);
    double turnWithinSample (const MotionCmd::Data* r, const MotionCmd::Data* n, double jump[9]) const noexcept;
    double limitTurn (MotionCmd::Data* r, MotionCmd::Data* n, bool lowerFirst) const noexcept;
    /** What a turn at a junction taken at speed leaves (none: no limit). */
    struct TurnLeft
    {
        double speed;
        double axisAccel, axisDecel, axisAccelAtRest, axisDecelAtRest;
        double pathAccel, pathDecel, pathRate;
    };
    static void keepTurn (MotionCmd::MovePayload& m, int region, const TurnLeft& turn) noexcept;
    void planStretch (RecordPos from, RecordPos to);
    void endBefore (const MotionCmd::Data* record, int32_t mode, StateEnum failState);
    bool syncTooFast (const MotionCmd::Data* record) const noexcept;
    bool isMoveReachable (const MotionCmd::Data* record);
    bool isJogStopReachable();
    void startPausing();
    void finishDeceleration();
    void trimCurrentMove() noexcept;
    void movePlanStartBeforeCurrent() noexcept;
    void dropAfter (int slot) noexcept;
    bool advanceRecord();
    void startRegion();
    void resetRunAngles (const MotionCmd::Data* record) noexcept;
    void buildRegionFrames (const MotionCmd::Data* record) noexcept;
    void startJog();
    void turnSyncMove (bool collapse);
    void syncSpindleTracking (MotionCmd::Data* record) noexcept;
    bool sendSpindleCmd (int command);
    void limitJogAxis (int axis, double limit, bool negative, uint8_t* latch,
                       const double* p, const double* q, bool& limited) noexcept;

    MotionCmdRing* ring = nullptr;
    InterpolatorHost* host = nullptr;
    MotionReachCheck* reach = nullptr;
};

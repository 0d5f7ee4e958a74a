#pragma once

#include "motion/BlendCls.h"
#include "motion/InterpolatorHost.h"
#include "motioncmd/MotionCmd.h"

#include <cstdint>

struct SettingsStruct;
class MotionCmdRing;

/** The look-ahead stage of the trajectory planner that sees every record the
    planner takes from the command ring before velocity planning runs over it.
    For each move it records the corner angle to the previous move, decides per
    axis whether the direction of travel reverses (so that mechanical backlash
    must be taken up), inserts the take-up motion, clips the move to the soft
    limits, and offers each pair of consecutive moves that may be joined to the
    corner blender.

    Two backlash modes exist (setting motorBacklashType): 1, external, where the
    controller takes up the play and this stage only tracks the per-axis
    direction state and makes motion rest at every reversal; and 2, internal,
    where this stage shifts every target by the offset in effect and inserts the
    take-up as a short straight segment (an entry segment, a sub-record of the
    previous move, or absorbed into the corner of two lines), splitting arcs at
    the quadrant points where an axis reverses. With type 0, or no axis with
    backlash, only the corner angles, the limit check and blending run.

    The take-up offset of an axis is 0 after travel in the positive direction and
    the axis's backlash (rounded to whole motor steps) after travel in the
    negative direction. All comparisons use the tolerance 1e-10. Owned by the
    interpolator; engine thread only. */
class BacklashCls
{
public:
    BacklashCls() noexcept;

    /** The settings, the engine's services and the command ring used; all must
        outlive the object. */
    void Bind (const SettingsStruct* settingsToUse, InterpolatorHost* hostToUse, MotionCmdRing* ringToUse) noexcept;
    /** The planner's live values (optional pause, feed override), or null to
        read them from the settings; also handed to the blender. They must
        outlive the stage. */
    void SetLiveValues (const InterpolatorHost::LiveValues* values) noexcept;

    /** Start of a run: blend tolerances from the run's path-control mode, blend
        state reset, chain broken, active. The interpolator then seeds takeUp. */
    void Init();
    /** A paused run resumes: only the blend state is reset. */
    void InitPause() noexcept;

    /** The entry point for every record the planner takes from the ring, in ring
        order. Answers the slot up to which the planner may treat records as
        finished by this stage. */
    int Analyze (MotionCmd::Data* record);

    /** Tests a record against the motion limits (mode 0) or the motor limits
        (mode 1) and clips or cancels it; 1 when it was changed (limitReached is
        then set and limitSlot is the record's slot). Begin records set the limit
        latches of axes that start outside. */
    int CheckMotionLimits (MotionCmd::Data* record, int mode) noexcept;
    /** A probing move that the soft limits in force clip (every kind but the
        switch search of G38.1): clipped, it stays a probing move that ends on
        the limit, and the run goes on as after a probe that did not trip. */
    static bool IsLimitedProbe (const MotionCmd::Data& record) noexcept;

    //==============================================================================
    // The steps of the analysis.
    void CalcAngleToNext (MotionCmd::Data* record) noexcept;
    void AnalyzeBlend (MotionCmd::Data* record);
    bool AnalyzePlane (const MotionCmd::Data* first, const MotionCmd::Data* second) const noexcept;
    void AnalyzeCornerBacklash (MotionCmd::Data* record);
    void AnalyzeCornerBacklashExternal (MotionCmd::Data* record);
    void AnalyzeArcBacklash (MotionCmd::Data* record);
    void CalcBacklashArray (MotionCmd::Data* record) noexcept;
    void CalcBacklashArrayArc (MotionCmd::Data* record, double angle) noexcept;
    void DeltaBacklash (MotionCmd::Data* record) noexcept;
    void MovePoint (MotionCmd::Data* record) noexcept;
    int CheckLimits (MotionCmd::Data* record) noexcept;
    int CheckLimitsExternal (MotionCmd::Data* record) noexcept;
    void AddCornerBacklash (MotionCmd::Data* record) noexcept;
    MotionCmd::Data* AppendCornerBacklash (MotionCmd::Data* previous, MotionCmd::Data* record);
    void FindIntersection (MotionCmd::Data* previous, MotionCmd::Data* record) noexcept;
    int AddArcBacklash (MotionCmd::Data* record, double angle) noexcept;
    void AddArcBacklashExternal (MotionCmd::Data* record, double angle) noexcept;

    /** The previous move: the record in lastSlot, or its last sub-record; null
        when the chain is broken. */
    MotionCmd::Data* GetPreviousMove() const noexcept;
    /** The move in the slot, or its last sub-record. */
    MotionCmd::Data* lastMoveIn (int32_t slot) const noexcept;

    //==============================================================================
    BlendCls blender;
    int32_t lastSlot;
    /** The move before the one being analysed, for the corner angle between
        them: kept across a traverse, which breaks the chain of joined moves
        but still turns into the next move; -1 after a stop point. */
    int32_t angleSlot;
    int32_t analyzeSlot;
    double lastEnd[9];
    double takeUp[9];
    double previousTakeUp[9];
    double takeUpStep[9];
    uint8_t groupHasStep[3];
    uint8_t intersectionFound[3];
    int32_t arcSplitCount;
    uint8_t limitReached;
    int32_t limitSlot;
    uint8_t motionNegLatch[9];
    uint8_t motionPosLatch[9];
    uint8_t motorNegLatch[9];
    uint8_t motorPosLatch[9];
    bool active;

private:
    void setBlendTolerances (bool blend, double pathTolerance) noexcept;
    void buildTakeUpSegment (const MotionCmd::Data* owner, MotionCmd::Data* segment) const noexcept;
    bool anyStep() const noexcept;
    bool breaksChain (const MotionCmd::Data* record) const noexcept;
    int slotBefore (int slot) const noexcept;
    void blendIfPlanar (MotionCmd::Data* first, MotionCmd::Data* second);
    int effectiveLimitMode (const MotionCmd::Data* record) const noexcept;
    int checkStraightLimits (MotionCmd::Data* record, const double* neg, const int32_t* negEn,
                             const double* pos, const int32_t* posEn, uint8_t* negLatch, uint8_t* posLatch) noexcept;
    int checkArcLimits (MotionCmd::Data* record, const double* neg, const int32_t* negEn,
                        const double* pos, const int32_t* posEn, bool anyLatch) noexcept;
    /** An arc move as it was before a cut, and the share of its sweep the first part keeps. */
    struct ArcBeforeCut
    {
        double end[9], endDirection[9], ratio[9], length[3], corner[3];
        double shareA = 0.0;
    };
    void cutArc (MotionCmd::Data* record, MotionCmd::Data* a, MotionCmd::Data* rest, double angle,
                 double cornerAngleA, ArcBeforeCut& old) noexcept;
    void splitOtherGroups (MotionCmd::Data* a, MotionCmd::Data* line, MotionCmd::Data* rest,
                           const ArcBeforeCut& old) noexcept;

    /** An optional pause (M1) stops: the live value, else the setting. */
    bool optionalPauseStops() const noexcept;

    const SettingsStruct* settings = nullptr;
    InterpolatorHost* host = nullptr;
    MotionCmdRing* ring = nullptr;
    const InterpolatorHost::LiveValues* live = nullptr;
};

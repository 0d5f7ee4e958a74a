#pragma once

#include "motion/InterpolatorHost.h"
#include "motioncmd/MotionCmd.h"

#include <cstdint>

struct SettingsStruct;

/** The corner blender of the trajectory planner: it replaces the sharp corner
    between two consecutive moves by a circular arc tangent to both, so that the
    machine passes the corner without stopping. The arc deviates from the
    programmed corner by at most the blend tolerance of its axis group, is no
    larger than the neighbouring moves allow (three quarters of the first leg,
    half of the second, or the arc angles an arc may give up), and no larger than
    needed to pass at full feed within the acceleration limits. It is cut in two
    at the point nearest to the corner: the first half becomes the exit blend of
    the first record, the second half the entry blend of the second record, and
    both moves are shortened to the tangent points.

    Blending is decided and built per axis group (X/Y/Z, A/B/C, U/V/W), each with
    its own tolerance, join angle and break angle; arcs take part only in group
    X/Y/Z (line-arc corners only in the XY plane, arc-arc corners in the arcs'
    common plane). Angles of a blend arc are measured in the arc's own plane
    through the frame that turns the plane normal onto Z (BuildFrame).

    Owned by the backlash analysis, which offers it every pair of moves that may
    be joined; runs on the engine thread. Keeps no state between corners except
    the group tolerances. */
class BlendCls
{
public:
    BlendCls() noexcept;

    /** The settings and machine readings used; both must outlive the blender. */
    void Bind (const SettingsStruct* settingsToUse, InterpolatorHost* hostToUse) noexcept;
    /** The planner's live values (the feed override), or null to read them
        from the settings; they must outlive the blender. */
    void SetLiveValues (const InterpolatorHost::LiveValues* values) noexcept { live = values; }

    /** Clears the per-corner state (a run starts or resumes). */
    void Init() noexcept;
    /** Copies three group tolerances (mm or degrees); null sets all three to 0. */
    void SetTolerance (const double* values) noexcept;
    double GetTolerance (int group) const noexcept { return groupTolerance[group]; }

    /** Decides per group whether the corner between the two records is blended
        and, when any group is, builds the blend into both records. */
    void AnalyzePoints (MotionCmd::Data* first, MotionCmd::Data* second);

    // The steps of a blend, public so that tests can look at each.
    void _DetermineType (const MotionCmd::Data* first, const MotionCmd::Data* second) noexcept;
    void _GetDirVectors (const MotionCmd::Data* first, const MotionCmd::Data* second) noexcept;
    void _CalcBlendingArc (const MotionCmd::Data* first, const MotionCmd::Data* second) noexcept;
    void _StartBlend (MotionCmd::Data* first, MotionCmd::Data* second) noexcept;

    /** The frame of a plane with unit normal n: rows (1 - x²e, -xye, -x),
        (-xye, 1 - y²e, -y), (x, y, z) with e = (1 - z)/(x² + y²) (0 when x² + y²
        is 0). It turns n onto the Z axis; the angle of a point Q on an arc about C
        is atan2 of the second and first components of F·(Q - C), and the point of
        angle θ is C + R·(cos θ·row0 + sin θ·row1). */
    static void BuildFrame (const double* normal, double frame[3][3]) noexcept;
    /** BuildFrame for each of the three groups' normals (nine values). */
    static void BuildGroupFrames (const double* normals, double frames[3][3][3]) noexcept;
    /** Euclidean distance of two 3-points. */
    static double PointDistance (const double* a, const double* b) noexcept;

    //==============================================================================
    double groupTolerance[3];
    uint8_t blendGroup[3];
    int32_t firstArcSide, secondArcSide;
    double inDirection[9];
    double outDirection[9];
    double firstArcAngle[3], secondArcAngle[3];
    double blendRadius[3];
    double tangentLength[3];
    double turnSign;
    uint8_t hasBacklash;

private:
    struct PlaneAxes { int first, second, normal; };
    PlaneAxes planeOf (const MotionCmd::Data* arcRecord) const noexcept;

    void arcDirVectors (const MotionCmd::Data* first, const MotionCmd::Data* second) noexcept;
    bool blendLineLine (MotionCmd::Data* first, MotionCmd::Data* second, int g, double* p1, double* p2, double* centre, double* mid) noexcept;
    bool blendArcLine (MotionCmd::Data* first, MotionCmd::Data* second, double* p1, double* p2, double* centre, double* mid) noexcept;
    bool blendArcArc (MotionCmd::Data* first, MotionCmd::Data* second, double* p1, double* p2, double* centre, double* mid) noexcept;
    void cutSecondArc (MotionCmd::Data* second, const double* towardsCentre) noexcept;
    void cutFirstArc (MotionCmd::Data* first, const double* towardsCentre) noexcept;
    void writeBlend (MotionCmd::Data* first, MotionCmd::Data* second, int g,
                     const double* p1, const double* p2, const double* centre, const double* mid) noexcept;

    const SettingsStruct* settings = nullptr;
    InterpolatorHost* host = nullptr;
    const InterpolatorHost::LiveValues* live = nullptr;
};

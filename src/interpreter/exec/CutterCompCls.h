#pragma once

#include "motioncmd/MotionCmd.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Interpreter
{

/** Cutter radius compensation (G41/G42, G41.1/G42.1, G40): the stage between
    the block handlers and the runner that moves the programmed XY path sideways
    by the tool radius.

    Every motion record that block execution emits arrives here as a heap record
    through AddRecord. While compensation is off it goes straight into the
    output queue. While it is on, moves wait in a look-ahead buffer until the
    two moves after them are known; a window of three moves (four programmed
    points) then decides how the oldest move's offset path meets the next one:
    outside corners get an arc of the tool radius round the programmed corner,
    inside corners are cut back to where the offset paths cross, and moves too
    short for the tool at an inside corner are dropped so that the tool does not
    gouge the part. The finished records leave for the output queue in the order
    in which they arrived, with connecting lines where the offset path has a
    gap; records that are not moves travel in order with the moves around them.

    Only the X and Y entries of a record's start and end (and an arc's radius
    and angles) are rewritten; every length is millimetres in machine
    coordinates, every angle radians. The output queue belongs to the
    interpreter's command queue, which passes it in and holds its lock around
    every call; the class itself takes no lock and keeps no pointer to the
    queue between calls. */
class CutterCompCls
{
public:
    using RecordPtr = std::unique_ptr<MotionCmd::Data>;
    /** The output queue the finished records go to; owned by the command queue. */
    using RecordQueue = std::deque<RecordPtr>;

    /** A point or a vector of the XY plane, millimetres. */
    struct XY
    {
        double x = 0.0;
        double y = 0.0;
    };

    CutterCompCls();
    ~CutterCompCls();

    CutterCompCls (const CutterCompCls&) = delete;
    CutterCompCls& operator= (const CutterCompCls&) = delete;

    /** Switches compensation on at the machine XY point (x, y), with the tool
        left of the path (side +1) or right of it (-1). Answers 1 when it
        started; 0 when it was already on (side and radius stay as they are) or
        when the diameter is below 1e-7 mm (it stays off). startAngleDegrees and
        option are taken for the callers' sake and have no effect: the
        interpreter passes no start angle (NaN) and option 0. */
    int32_t Start (double x, double y, int32_t side, double diameterMm, double startAngleDegrees, int32_t option);

    /** Takes one record from block execution (never null): appends it to
        output at once, or holds it back while compensation is on. */
    void AddRecord (RecordPtr record, RecordQueue& output);

    /** Switches compensation off: finishes the last move as the lead-out,
        moves everything still held back to output, and answers the length of
        output. */
    int32_t Stop (RecordQueue& output);

    /** Back to the constructed state; deletes every record held back. */
    void Reset();

    //==============================================================================
    bool IsActive() const noexcept { return active; }
    /** XY end of the last move released to the output queue; the start point
        right after Start. */
    XY GetLastOut() const noexcept { return lastOut; }
    /** Connecting lines inserted since the last Reset or Start. */
    int32_t GetInsertedCount() const noexcept { return insertedCount; }
    int32_t GetSide() const noexcept { return side; }
    double GetRadius() const noexcept { return radius; }
    /** Records held back in the look-ahead buffer. */
    int32_t GetBufferedCount() const noexcept { return (int32_t) buffer.size(); }

    /** The program lines (zero-based, -1 for a record outside a program) of
        the moves removed as too short for the tool since the last call, in
        the order they went; the list is emptied. The part is then not cut as
        programmed, which the operator must be told. */
    std::vector<int32_t> TakeRemovedLines();
    /** True when TakeRemovedLines has lines to give. */
    bool HasRemovedLines() const noexcept { return ! removedLines.empty(); }

private:
    friend struct CutterCompTestAccess;

    /** Binds the caller's output queue for the duration of one call. */
    struct OutputBinding
    {
        OutputBinding (CutterCompCls& c, RecordQueue& queue) noexcept : comp (c) { comp.output = &queue; }
        ~OutputBinding() { comp.output = nullptr; }
        OutputBinding (const OutputBinding&) = delete;
        OutputBinding& operator= (const OutputBinding&) = delete;

        CutterCompCls& comp;
    };

    /** One move of the window: its programmed end point and the geometry of its
        offset path. Slot 0 holds only the point where move 1 starts. */
    struct Slot
    {
        XY point;                   ///< programmed XY end of the move
        int32_t recordIndex = 0;    ///< position of its record in the look-ahead buffer
        int32_t recordType = 0;     ///< record type (3 traverse, 4 line, 5 arc)
        XY dir;                     ///< unit tangent at the start
        XY offset;                  ///< tool-radius offset vector at the start
        double startAngle = 0.0;    ///< direction angle at the start
        double endAngle = 0.0;      ///< direction angle at the end
        XY centre;                  ///< arc centre
        double arcStart = 0.0;      ///< the arc record's start angle, in [-pi, pi]
        double arcEnd = 0.0;        ///< the arc record's end angle, in [-pi, pi]
        double sweep = 0.0;         ///< signed sweep, positive counter-clockwise
        double slotRadius = 0.0;    ///< arc radius as last measured from the centre
        double trimStart = 0.0;     ///< angular range left after corner trimming
        double trimEnd = 0.0;
        double trimSweep = 0.0;
        double lineLength = 0.0;    ///< line length left after corner trimming
        bool valid = true;          ///< the corner at the end of the move can be joined
    };

    enum class Corner { straight, outside, inside };
    enum class CheckResult { accepted, failed, givenUp };

    // Record flow and look-ahead (CutterCompCls.cpp).
    void ClearState() noexcept;
    bool TakesWindowSlot (const MotionCmd::Data& record, XY from, XY to) const noexcept;
    void TakeMove (int n);
    void ProcessPendingCorner();
    void ShiftWindow() noexcept;
    void Engage();
    void GuardFirstCorner();
    XY LeadInPoint();
    void FinishLastMove (int k);
    XY LeadOutPoint (int k) const;
    void ReleaseFirst();
    void ReleaseWhileBefore (int k);
    void InsertConnectingLine (const MotionCmd::Data& next);
    MotionCmd::Data& RecordAt (int k);
    const MotionCmd::Data& RecordAt (int k) const;
    bool DropMove (int bufferIndex);
    static void MakeStatic (MotionCmd::Data& record) noexcept;
    static void ClearArcFields (MotionCmd::Data& record) noexcept;
    bool IsArcMove (int k) const;

    // Move geometry and offset intersections (CutterCompGeometry.cpp).
    void CalcSlot (int k);
    void CheckArcToLine (int k);
    XY OffsetOf (XY dir) const noexcept;
    double InsideSign (int k) const noexcept;
    bool IntersectLineLine (int k, XY& point, double& s, double& t) const;
    static bool SolveOffsetLines (XY a, XY u, XY b, XY v, XY& point, double& s, double& t) noexcept;
    bool IntersectLineArc (int lineSlot, int arcSlot, double& t);
    bool IntersectArcArc (int k, double& angleK, double& angleNext);
    bool InTrimmedRange (int arcSlot, double angle, bool widenAtStart) const;
    double MarginAngle (int arcSlot) const noexcept;

    // Corner joins (CutterCompJoins.cpp).
    /** The turn bends toward the tool so little that the joint is tangent. */
    bool TangentTowardTool (double turn) const noexcept;
    Corner ClassifyCorner (double turn) const noexcept;
    double CornerTurn() const noexcept;
    bool ArcStartsAway() const;
    void JoinCorner();
    void JoinLineLine();
    void JoinLineArc();
    void JoinArcLine();
    void JoinArcArc();
    void InsertCornerArc (XY from, XY to, double startAngle, double endAngle, double sweep);
    double CornerArcSweep (double turn, bool alwaysLongWay) const noexcept;
    void FinishArcMove1();

    // Inside-corner check and short-move removal (CutterCompCheck.cpp).
    void CheckCorner (int k);
    bool CornerNeedsCheck (int k, bool& gap) const;
    CheckResult TestCorner (int k, bool gap);
    void RemoveOrGiveUp (int k);
    void RemoveSlot (int k);
    double ProgrammedLength (int k) const;

    RecordQueue buffer;             ///< look-ahead, oldest first
    RecordQueue* output = nullptr;  ///< where released records go, during AddRecord and Stop

    XY lastOut;                     ///< XY end of the last move released
    XY progEnd;                     ///< programmed XY end of the last move added
    bool active = false;
    bool engaged = false;           ///< the lead-in is done
    int32_t filled = 0;             ///< next window point to fill (1 to 3 while active)
    int32_t insertedCount = 0;
    int32_t side = 0;               ///< +1 tool left of the path, -1 right
    int32_t waitCount = 0;          ///< moves added since the last corner was processed
    double radius = 0.0;            ///< tool radius, mm
    XY lastDir;                     ///< first compensated direction, for the lead-out
    Slot slots[4];
    std::vector<int32_t> removedLines; ///< see TakeRemovedLines
};

} // namespace Interpreter

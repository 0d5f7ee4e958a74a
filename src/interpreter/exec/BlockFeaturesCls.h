#pragma once

#include "core/Position.h"
#include "core/SplineCls.h"
#include "core/Vector.h"
#include "interpreter/exec/CycleCls.h"
#include "interpreter/exec/DlgDataCls.h"

#include <cstdint>
#include <string>

namespace Interpreter
{

class FeatureHostCls;
class ModalStateCls;
struct ThreadCycleData;

/** The program features of block execution: the comment commands with the
    script-dialog definition, shapes and shape capture (G6 to G6.3), spline
    blocks (G5 to G5.3), the canned cycles (G12, G13, G72, G73, G74, G80 to
    G89) and the threading cycle G76.

    The line parser owns one and its block execution calls it: the block's
    comments after the non-motion codes (ExecComments), the motion codes these
    features own (HandlesMotion, ExecMotion), and every block while a shape
    subroutine is being captured (RedirectCmds). What they need of the run
    comes through FeatureHostCls.

    Canned cycles never emit moves themselves: each cycle block writes an
    ordinary G-code program for that block (the cycle program generators),
    registers it as a subroutine and queues a call of it, which the interpreter
    runs before the next line; the moves then go through ordinary block
    execution. Splines and G6 emit their moves through the move handlers.

    Every operation answers 0, or 1 after the failure has been reported with
    the operation's tag ("ExecCode", "ExecCycle", "RedirectCmds",
    "GenSplineCode"). Used by one thread at a time; only the dialog definition
    and the modal state's shape list are shared with other threads, each under
    its own lock. */
class BlockFeaturesCls
{
public:
    BlockFeaturesCls();
    ~BlockFeaturesCls();

    BlockFeaturesCls (const BlockFeaturesCls&) = delete;
    BlockFeaturesCls& operator= (const BlockFeaturesCls&) = delete;

    /** At the start and the end of every run: the dialog definition and the
        cycle state are cleared. */
    void ResetRun();

    //==============================================================================
    // Comment commands

    /** Every parenthesised comment of the block, in order. */
    int ExecComments (FeatureHostCls& host);
    /** One comment: nothing for an ordinary comment. */
    int ExecComment (FeatureHostCls& host, const std::string& comment);

    //==============================================================================
    // Motion codes (G value times ten)

    /** True for the motion codes these features execute. */
    static bool HandlesMotion (int code) noexcept;
    /** The motion dispatch's cycle end: a block whose motion code differs from
        the cycle's resets the cycle when it began at this call depth or deeper;
        a block of another cycle code keeps the initial level. */
    void EndCycleOnOtherMotion (int code, int callDepth);
    /** Executes the block's motion code (HandlesMotion is true for it); the
        motion slot and the words the code owns are consumed. */
    int ExecMotion (FeatureHostCls& host, int code);

    //==============================================================================
    // Shape capture

    /** One block while a shape subroutine is captured: modal codes of the
        capture, G0 to G3 as shape vertices, "clear" and "print," at once,
        everything else refused. */
    int RedirectCmds (FeatureHostCls& host);

    /** What the line parser does when G6.2 H1 starts a capture, before it calls
        the shape subroutine: the capture takes the modal groups, its origin is
        startOffset (mm) and it begins on a new shape. */
    static void StartShapeCapture (ModalStateCls& state, const POSITION& startOffset);

    //==============================================================================
    // Pieces of the motion codes, public for the line parser and for tests.

    /** A drilling (1), pocket (2) or facing (3) cycle block. */
    int ExecCycle (FeatureHostCls& host, int kind);
    /** A G76 block. */
    int ExecThreadCycle (FeatureHostCls& host);
    /** The spline of the spline state as moves. */
    int GenSplineCode (FeatureHostCls& host);

    /** Name of a generated cycle subroutine: prefix, code, "_", call depth, ".",
        line, "_", a random number 0 to 9999 (mill_810_1.12_4821). */
    static std::string CycleSubroutineName (const char* prefix, int code, int callDepth, int line);

    //==============================================================================
    // Bounds on the work a block may ask for (a real program stays far below).

    /** Most repeats (L) of one drilling block. */
    static constexpr int maxCycleRepeats = 100000;
    /** Most segments of one spline block. */
    static constexpr int maxSplineSegments = 100000;

    //==============================================================================
    DlgDataCls Dialog;              ///< the script dialog the program defines
    std::string ProgramName;        ///< "name,": also the dialog's default title
    std::string ProgramDesc;        ///< "desc,"
    CycleCls Cycle;

    Corvantix::SplineCls Spline;    ///< the curve being built, plane coordinates (u, v)
    int32_t SplinePlane = 0;
    bool SplineG53 = false;
    POSITION SplineEnd;             ///< plane coordinates; its w is the curve's height
    VECTOR Continuation;            ///< G5's first control offset when I and J are not given, mm

private:
    // Comment commands
    void queueComment (FeatureHostCls& host, int subCode, const std::string& text);
    int execArray (FeatureHostCls& host, const std::string& argument);
    void execCharArray (FeatureHostCls& host, const std::string& argument);
    void execCrc16 (FeatureHostCls& host, const std::string& argument);
    void execDialogShow (FeatureHostCls& host);

    // Shapes
    int execShapes (FeatureHostCls& host, int code);
    int followShapes (FeatureHostCls& host);
    int textShapes (FeatureHostCls& host);
    int redirectModal (FeatureHostCls& host);
    int redirectMotion (FeatureHostCls& host);

    // Splines
    int execSpline (FeatureHostCls& host, int code);
    int execCubicOrQuadratic (FeatureHostCls& host, bool cubic);
    int execNurbsPoint (FeatureHostCls& host);
    int execNurbsEnd (FeatureHostCls& host);
    int splineStart (FeatureHostCls& host, bool& g53, POSITION& start, POSITION& end);

    // Cycles
    int execCycleCode (FeatureHostCls& host, int code);
    int cycleLevels (FeatureHostCls& host, const POSITION& target, double angle, double distance);
    int cycleParameters (FeatureHostCls& host, int code);
    int queueCycle (FeatureHostCls& host, const char* prefix, int code, const std::string& text);
    int threadWords (FeatureHostCls& host, ThreadCycleData& data);
};

} // namespace Interpreter

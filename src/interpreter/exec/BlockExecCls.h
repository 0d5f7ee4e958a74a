#pragma once

#include "core/Position.h"
#include "core/Vector.h"
#include "interpreter/run/LineParseTypes.h"

#include <initializer_list>

namespace Interpreter
{

class BlockFeaturesCls;
class CmdQueueCls;
class ContextCls;
class InterpreterCmdCls;
class InterpreterPosCls;
class ModalStateCls;
class RunHandlersCls;
struct RunState;
class SubsCls;

/** Block execution of one interpreter run: applies a parsed block to the
    working modal state in the fixed RS-274 order through the run's handlers,
    checks afterwards that nothing of the block was left unused, and restores
    stored modal states (M72, the restore at the end of a subprocedure, the
    unwinding of call frames when a program ends or is abandoned).

    The run object owns one and forwards ExecCode, ExecCheck and the restore
    entry points to it. Execution consumes every code and word it uses from
    the block it is given, calls the handlers for every change and hands the
    comment commands, shapes, splines and canned cycles to the program
    features, for which it is the FeatureHostCls link. The working state and
    the sinks are read through the run's own pointers (they change between the
    run-up and the live phase); the rest of the run is read from the run's state.

    Every step answers 0, or 1 after the failure has been reported with the
    step's tag ("ExecCode", "ExecCheck", "RestoreModalStateSet", ...). */
class BlockExecCls
{
public:
    using Block = LineParseTypes::Block;
    using Word = LineParseTypes::Word;

    /** Every reference must outlive this object; the run's state and sinks may be null between runs. */
    BlockExecCls (RunState& run, RunHandlersCls& handlers, BlockFeaturesCls& features);
    ~BlockExecCls();

    BlockExecCls (const BlockExecCls&) = delete;
    BlockExecCls& operator= (const BlockExecCls&) = delete;

    /** Applies the block; while the run is in a data call (the lines of a
        shape subroutine are being read) the block is captured, not run. */
    int ExecCode();
    /** Fails the block when a code or a word was left unused. */
    int ExecCheck();
    /** The modal values of stored that differ, through the setters (no command records). */
    int RestoreModalStateSet (const ModalStateCls& stored);
    /** The switches of stored that differ, as commands: one per call unless all;
        done once nothing differs any more. */
    int RestoreModalStateCmd (const ModalStateCls& stored, bool all, bool& done);
    /** 1 when a stored state was restored (commandsNow) or a restore is pending, else 0. */
    int UnwindCallLevels (bool commandsNow);

private:
    // The word slots and sizes of the block under the names the steps use.
    static constexpr Word wF = LineParseTypes::wF, wS = LineParseTypes::wS, wT = LineParseTypes::wT, wX = LineParseTypes::wX,
                          wY = LineParseTypes::wY, wZ = LineParseTypes::wZ, wA = LineParseTypes::wA, wB = LineParseTypes::wB,
                          wC = LineParseTypes::wC, wU = LineParseTypes::wU, wV = LineParseTypes::wV, wW = LineParseTypes::wW,
                          wI = LineParseTypes::wI, wJ = LineParseTypes::wJ, wK = LineParseTypes::wK, wP = LineParseTypes::wP,
                          wQ = LineParseTypes::wQ, wR = LineParseTypes::wR, wD = LineParseTypes::wD, wE = LineParseTypes::wE,
                          wH = LineParseTypes::wH, wL = LineParseTypes::wL, wPolarDist = LineParseTypes::wPolarDist,
                          wPolarAngle = LineParseTypes::wPolarAngle;
    static constexpr int gGroupCount = LineParseTypes::gGroupCount;
    static constexpr int mGroupCount = LineParseTypes::mGroupCount;
    static constexpr int motionForToolOffset = LineParseTypes::motionForToolOffset;

    RunState& run;
    Block& Blk;
    const LineParseTypes::Options& Opts;
    RunHandlersCls& Handlers;
    CmdQueueCls& Output;
    BlockFeaturesCls& Features;
    ContextCls& Calls;
    SubsCls* const Subs;
    ModalStateCls* const& State;
    InterpreterCmdCls* const& CmdSink;
    InterpreterPosCls* const& PosSink;

    /** Reports a message under a tag (format null: only the tag) and gives 1. */
    int fail (const char* tag, const char* format = nullptr, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 3, 4)))
#endif
        ;
    int execFail (const char* format = nullptr, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 2, 3)))
#endif
        ;

    // The steps, in the order ExecCode runs them.
    int execFeedWord (int motion);
    int execSpindleWords (int motion);
    int execAxisByNumber();
    int execNonModal();
    int execG10();
    int execToolWords();
    int execMachineGroup3();
    int execCoolant();
    int execCoolantSwitch (int group, int onCode, int byPCode, bool pOn, bool& any);
    int execGroup7();
    int execUserM();
    int execEnables();
    int execPauses();
    int execG9();
    int execBlend();
    int execToolLengthOffset();
    int execCutterComp();
    int execWorkOffset();
    int execAxisOffset();
    int execScale();
    int execRotation();
    int execCoordinateSystem();
    int execComments();
    /** The program features' host: this run's block, state, queue and frames. */
    class FeatureLink;
    int execFeatureMotion (int code);
    int execRedirected();
    int execMotion();
    int execStraight (int code);
    int execArc (int code);
    int execHome (int code);
    int execProbe (int code);
    int execSync (int code);
    int execEndOfBlock();
    int computeEnd (bool machineCoords, POSITION& programEnd, POSITION& machineEnd, POSITION& givenEnd);
    /** True when the block holds no code but its motion code and none of the
        F, S and T words: the steps before the comments have nothing to do. */
    bool onlyMotionLeft() const;
    bool takeG53();
    POSITION axisWordsMM() const;
    void clearAxisWords()
    {
        // The nine axis slots follow each other in axis order.
        static_assert (wY == wX + 1 && wZ == wX + 2 && wA == wX + 3 && wB == wX + 4 && wC == wX + 5
                       && wU == wX + 6 && wV == wX + 7 && wW == wX + 8, "the axis words are one run");
        for (int w = wX; w <= wW; ++w)
            Blk.Words[w] = { false, 0.0 };
    }
    void clearWord (Word w) { Blk.Words[w] = { false, 0.0 }; }

    /** The end of a step that has carried out the code of its G group: the
        words it used are cleared (and the axis words with axes), the group
        is marked done. Gives 0. Inline, so that each step's list of words
        becomes its own few stores. */
    int doneG (int group, std::initializer_list<Word> used = {}, bool axes = false)
    {
        for (Word w : used)
            clearWord (w);
        if (axes)
            clearAxisWords();
        Blk.G[group] = -1;
        return 0;
    }
    /** The same for an M group; the block has one M code less to carry out. */
    int doneM (int group, std::initializer_list<Word> used = {});
    /** A step's end after its handlers answered r: a failure ends the block
        (the handler has said why), otherwise doneG or doneM. */
    int finishG (int r, int group, std::initializer_list<Word> used = {}, bool axes = false)
    {
        return r != 0 ? execFail() : doneG (group, used, axes);
    }
    int finishM (int r, int group, std::initializer_list<Word> used = {})
    {
        return r != 0 ? execFail() : doneM (group, used);
    }
    double wordOr (Word w, double otherwise) const { return Blk.Words[w].present ? Blk.Words[w].value : otherwise; }
    bool machineRun() const { return CmdSink != nullptr; }
};

} // namespace Interpreter

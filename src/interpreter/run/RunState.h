#pragma once

#include "core/NameValueCls.h"
#include "core/Position.h"
#include "interpreter/run/BlockErrorSite.h"
#include "interpreter/run/ErrorInfoCls.h"
#include "interpreter/exec/CmdQueueCls.h"
#include "interpreter/run/LineParseTypes.h"
#include "interpreter/run/LineTextCls.h"
#include "interpreter/run/ContextCls.h"
#include "interpreter/source/LineFlowCls.h"
#include "interpreter/source/OWordBlockStack.h"
#include "interpreter/source/RunEventLists.h"
#include "interpreter/source/RunProgressCls.h"

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Corvantix::ExpressionUtils
{
class Callback;
class Evaluator;
}

namespace Interpreter
{

class InterpreterCmdCls;
class InterpreterPosCls;
class LineListCls;
class MachineStateProviderCls;
class ModalStateCls;
class SubsCls;

/** Everything one run of a G-code program is at a moment: the block of the
    current line and the line's text, the call frames and the open O-word
    blocks, the line flow, the options, the links to the modal states and to
    the sinks, the error record, the progress counters, the output stage, and
    the requests one step leaves for the next (a pending modal-state restore,
    a block injected by a data call, a restart or an end).

    The line parser holds one; the line reader and the call flow are handed it
    and read and change it directly, so that where a run's state lives, and
    who changes it, can be seen in one place. The operations here are those
    that are purely about the state: the parameter stores, the error site and
    the reporting of a failure on the current line, the sinks in use and the
    requests. A plain value used by one thread at a time, like the run. */
struct RunState
{
    RunState (ErrorInfoCls* errors, SubsCls* subs);
    ~RunState();

    RunState (const RunState&) = delete;
    RunState& operator= (const RunState&) = delete;

    //==============================================================================
    // The current line.
    LineParseTypes::Block Blk;
    /** The line being read: text, length, line index and read position. */
    LineTextCls Line;

    //==============================================================================
    // Links of the run.
    ErrorInfoCls* Errors = nullptr;
    SubsCls* Subs = nullptr;
    LineListCls* MainLines = nullptr;
    LineParseTypes::Options Opts;
    Corvantix::ExpressionUtils::Evaluator* Evaluator = nullptr;
    /** Who hears the outcome of an evaluated statement (the line parser). */
    Corvantix::ExpressionUtils::Callback* EvaluatorCallback = nullptr;
    RunEventLists* EventLists = nullptr;

    //==============================================================================
    // Modal states and sinks.
    InterpreterCmdCls* CmdSink = nullptr;
    InterpreterPosCls* PosSink = nullptr;
    /** The working modal state: BaseState while live, else the run-up copy. */
    ModalStateCls* State = nullptr;
    bool BaseStateBorrowed = false;
    bool Live = false;
    InterpreterCmdCls* GivenCmdSink = nullptr;
    InterpreterPosCls* GivenPosSink = nullptr;
    ModalStateCls* BaseState = nullptr;
    ModalStateCls* RootSavedState = nullptr;
    std::unique_ptr<ModalStateCls> ownedBaseState;  ///< BaseState when the run made its own
    std::unique_ptr<ModalStateCls> runUpState;      ///< State during the run-up and after the range

    //==============================================================================
    // Where the run stands.
    bool RestartPending = false;
    bool EndPending = false;
    bool EndScriptPending = true;
    int FirstLine = 0;
    int LastLine = 0;
    int LineOfBlock = 0;
    int PreviousLineOfBlock = 0;
    /** False until the run (or its pass) has read its first line: that line
        has no previous block, so single step pauses after it as after any. */
    bool LineOfBlockRead = false;
    /** While the start's own calls run (the start script, the preamble of a
        ranged start) the outermost frame stands one line back for each, so
        that their returns land on the start line: their blocks belong to
        that line, which this holds (-1 once the outermost frame reads again). */
    int StartCallsLine = -1;
    RunProgressCls Progress;
    /** Skipping, GOTO, the IF flag and a pending end of call. */
    LineFlowCls Flow;
    ContextCls Calls;
    /** The open O-word blocks, the last opened on top. */
    OWordBlockStack BlockStack;
    /** The lines of a data call are being read: they are captured, not executed. */
    bool InDataCall = false;

    //==============================================================================
    // Requests one step leaves for the next.
    bool PauseNextLine = false;
    /** The copy whose command restore is pending; created on first use. */
    std::unique_ptr<ModalStateCls> RestoreState;
    bool RestorePending = false;
    int InjectedMotion = 0;
    std::vector<double> InjectedWords;
    /** A stored state whose modes the call flow needs set at once (M72, the
        return of an M73 call): the line parser sets them and hands the
        result back to the call flow's step, which then goes on. */
    const ModalStateCls* ModalSetRequest = nullptr;
    /** Where the call flow's step stopped for that request, to go on from there. */
    enum class FlowAfterSet { none, modalStore, repeatCall, endCall };
    FlowAfterSet AfterModalSet = FlowAfterSet::none;
    /** The state M72 restores, while its modes are being set. */
    const ModalStateCls* ModalStoreSaved = nullptr;

    //==============================================================================
    /** The output stage: the command queue, the spare record and the output counters. */
    CmdQueueCls Output;

    //==============================================================================
    // Parameter stores: #0 to #999 and local names live in the current call
    // frame; #1000 and up, names beginning with '_' and names of three or more
    // digits live in the working modal state.
    /** The current call frame's locals (a main frame is made when none exists). */
    Corvantix::NameValueCls* GetLocalStore();
    /** The working state's named parameters; null without a state. */
    Corvantix::NameValueCls* GetGlobalStore();
    /** Reads numbered parameter n (0 for an unset or non-finite value). */
    double GetNumberedParameter (int n);
    bool SetNumberedParameter (int n, double value);
    /** Numbered parameter n as stored (NaN when unset): locals below 1000, globals from 1000. */
    double GetNumberedParameterRaw (int n);
    /** The current call frame (a main frame is made when none exists). */
    ContextCls::Data& CurrentFrame();
    /** Evaluates an EXPR text with the application's evaluator: 0 with value
        set, 1 with the evaluator's message, -1 when there is no evaluator. */
    int Evaluate (const std::string& text, double& value, std::string& message);

    //==============================================================================
    // The block's words.
    /** The axis words of the block as written, defaultValue where absent. */
    POSITION AxisWords (double defaultValue) const;
    /** Drops the words of the letters ('*': every axis word) from the block; answers how many were present. */
    int ClearWords (const char* letters);

    //==============================================================================
    // Errors.
    /** UTF-8 name of the file being read (current frame's lines, else the program's). */
    std::string GetCurrentFileName() const;
    /** The error site of the current line, for the geometry functions. */
    BlockErrorSite MakeErrorSite();
    /** Reports a message under a tag with the current line and file (format
        null: only the tag) and gives 1. */
    int Fail (const char* tag, const char* format = nullptr, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 3, 4)))
#endif
        ;
    int FailV (const char* tag, const char* format, va_list args);
    /** Reports the character at the read position as unexpected and gives 1. */
    int FailChar (const char* tag);

    //==============================================================================
    // Sinks.
    /** Records of this run go to a machine: parameter writes bind and text lookups are read. */
    bool FeedsMachine() const noexcept { return CmdSink != nullptr; }
    /** The run is past its run-up and feeds a machine. */
    bool LiveOnMachine() const noexcept { return Live && CmdSink != nullptr; }
    /** Non-finite values are refused: a live machine run whose options forbid them. */
    bool StrictApplies() const noexcept { return LiveOnMachine() && ! Opts.AllowNonFinite; }
    /** The command sink records go to now: the attached one while live, else
        the one the run was given (the run-up hands out no records itself). */
    InterpreterCmdCls* GetCmdSinkInUse() const noexcept { return Live ? CmdSink : GivenCmdSink; }
    /** The machine the working state is linked to (null in a simulation). */
    MachineStateProviderCls* MachineProvider() const;

    //==============================================================================
    // Requests.
    /** The next step queues the command records that restore a copy of saved. */
    void QueueModalRestore (const ModalStateCls& saved);
    /** The next step rebuilds a block of this motion from a data call's values. */
    void InjectDataBlock (int motion, const std::vector<double>& words);
    /** A new run reads its file name for the error site afresh. */
    void ForgetSiteFile() noexcept { siteFileList = nullptr; }

    //==============================================================================
    // What block execution and the handlers read of the run.
    /** The program line records carry (zero-based; 0 before the first line):
        the line of the block in the outermost frame. */
    int RecordLine() const noexcept;
    /** The line being read in the current frame (zero-based), which tells the
        blocks of one call apart. */
    int FrameLine() const noexcept { return Line.Index() < 0 ? 0 : Line.Index(); }
    /** The block's axis flags X..W (1 named); polar words count for X and Y. */
    void AxisFlags (uint8_t flags[9]) const noexcept;
    /** The main modal state (the working one when the run has no other). */
    ModalStateCls& MainState() noexcept { return BaseState != nullptr ? *BaseState : *State; }
    /** The main program's file name (empty for text in memory). */
    std::wstring MainFileName() const;
    /** The run-up ends here if it has not already: the sinks attach and the
        working state becomes the base state. Gives what the run-up left, null
        when the run was live already or had no run-up. */
    std::unique_ptr<ModalStateCls> EnterLivePhase();
    /** A data call begins: the shapes its lines describe are captured into
        state's shape list from startOffset (mm) on, and the modal values are
        kept to return to. */
    static void StartShapeCapture (ModalStateCls& state, const POSITION& startOffset);

private:
    // The site points at this copy of the file name, kept per line list so
    // that a move does not convert the name again.
    std::string siteFileName;
    LineListCls* siteFileList = nullptr;
};

} // namespace Interpreter

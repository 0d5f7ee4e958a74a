#pragma once

#include "core/Position.h"
#include "core/StringList.h"
#include "core/Vector.h"
#include "expression/Callback.h"
#include "interpreter/exec/BlockFeaturesCls.h"
#include "interpreter/exec/RunHandlersCls.h"
#include "interpreter/exec/CmdQueueCls.h"
#include "interpreter/run/ErrorInfoCls.h"
#include "interpreter/run/RunState.h"
#include "interpreter/run/ContextCls.h"
#include "interpreter/source/LineFlowCls.h"
#include "interpreter/source/LineListCls.h"
#include "interpreter/run/LineParseTypes.h"
#include "interpreter/run/LineParseFormat.h"
#include "interpreter/run/LineTextCls.h"
#include "interpreter/source/OWordBlockStack.h"
#include "interpreter/source/RunEventLists.h"
#include "interpreter/source/RunProgressCls.h"
#include "interpreter/run/SubsCls.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Corvantix::ExpressionUtils
{
class Evaluator;
}

namespace MotionCmd
{
class Data;
}

namespace Interpreter
{

class BlockExecCls;
class BuiltInScriptsCls;
class CallFlowCls;
class InterpreterCmdCls;
class InterpreterPosCls;
class LineReaderCls;
class MachineStateProviderCls;
class ModalStateCls;
struct BlockErrorSite;

/** The interpreter proper: one object holds everything one run of a G-code
    program needs, from the text of the current line to the call frames, and
    both reads and executes the program block by block.

    The runner drives it: Begin or BeginWithState once, then per step ParseLine
    (read one line into a block of G, M and letter words, with its O-word flow,
    calls and returns), ExecCode (apply the block to the modal state in the
    fixed RS-274 order and emit motion command records into the output queue)
    and ExecCheck (fail the block if any code or word was left unused), and
    Finish at the end. The run's state (the block, the line text, the call
    frames, the flow, the options, the modal states, the sinks and the output
    stage) is one value, a RunState, that this class holds and hands to its
    parts. The words of a line are read into the block by the line reader
    (LineReaderCls, GetReader()), which evaluates program-line values on the
    text, a language of their own
    (degrees in trigonometry, a 1e-6 equality threshold, no exponents); only
    EXPR[...] text goes to the application's expression evaluator, which
    reports the statement's outcome to this class.

    The O-word flow (labels, subs, conditionals and loops with their block
    stack), entering and leaving calls of every kind and the flow codes of a
    line (M98, M99, G65, user M-codes, M70 to M73, M2 and M30) are CallFlowCls,
    which works on this run's state and reads the line with its reader; where
    a step needs the modes of a stored state set at once it leaves a request
    in the state, which this class runs before the step goes on.

    Every step answers an int: 0 success, 1 error (reported once through the
    error record with the failing function's name as tag; callers add only
    their tags), -1 the end of the program, 2 stopped without error. One thread
    uses a parser at a time; it takes no lock of its own (the output queue and
    the dialog definition have theirs). The run owns its parts and mediates
    between them: the handlers (Set_... and Cmd_..., a RunHandlersCls bound to
    this run's modal state, output stage, sinks and call frames; GetHandlers
    gives them, with the run's statistics and counters), block execution
    (BlockExecCls: ExecCode, ExecCheck and the modal-state restores forward to
    it) and the program features (comment commands, script dialogs, shapes,
    splines and canned cycles, BlockFeaturesCls, which block execution links to
    the run). The handlers and block execution are handed the run's state and
    read what they need of it there. */
class LineParseCls : public LineParseTypes,
                     public Corvantix::ExpressionUtils::Callback,
                     private RunState
{
public:
    //==============================================================================
    //==============================================================================
    LineParseCls (ErrorInfoCls* errors, SubsCls* subs);
    virtual ~LineParseCls();

    LineParseCls (const LineParseCls&) = delete;
    LineParseCls& operator= (const LineParseCls&) = delete;

    // Expression evaluator callbacks: log results and errors while a machine run is live.
    void OnResult (const std::string& statement, const std::string& resultText, double value) override;
    void OnError (const std::string& statement, const std::string& message) override;

    void SetLineList (LineListCls* lines) { MainLines = lines; }
    LineListCls* GetLineList() const { return MainLines; }
    void SetOptions (const Options& options) { Opts = options; }
    Options& GetOptions() { return Opts; }
    void SetExpressionEvaluator (Corvantix::ExpressionUtils::Evaluator* evaluator) { Evaluator = evaluator; }
    void SetBuiltInScripts (BuiltInScriptsCls* scripts);
    /** The event expression lists this run evaluates; null evaluates none. */
    void SetEventLists (RunEventLists* lists) { EventLists = lists; }
    void SetRequestedRange (int passes, int firstLine, int lastLine);

    /** UTF-8 name of the file being read (current frame's lines, else the program's). */
    std::string GetCurrentFileName();

    //==============================================================================
    // Run lifecycle.
    void Reset (bool full);
    /** Starts a pre-scan run with a fresh owned state and no sinks. */
    int Begin();
    /** Starts a run on a state (null: a fresh owned one); sinks attach at once
        unless a first line is set. rootSaved is the caller's state for M72 at the
        main level; startParams become locals of the main frame. 0, or 2 when the
        start was aborted. */
    int BeginWithState (ModalStateCls* state, InterpreterCmdCls* cmdSink, InterpreterPosCls* posSink,
                        ModalStateCls* rootSaved = nullptr, const StartParams* startParams = nullptr);
    void Finish (int result);

    /** 0 a block is ready, 1 error, 2 start aborted, -1 end of the program. */
    int ParseLine();
    /** Pre-scan of one line for O-word subs and labels: 0, -1 after the last line, 1 error. */
    int ParseSubsLine();
    /** Registers the O-word at the read position (pre-scan). */
    int ScanSubs();

    /** The run-up to the start line is over: attach the sinks and, with start,
        run the start actions (event scripts, the preamble that restores the
        run-up's state). abort is set when the start check refuses. */
    void StartLivePhase (bool start, bool& abort);
    /** The last line of the range was passed: detach the sinks, go on without them. */
    void EndLivePhase();

    //==============================================================================
    // O-word flow and calls.
    /** The O-word flow, the open O-word blocks and the keyword steps of the call frames. */
    CallFlowCls& GetCallFlow() noexcept { return *CallFlow; }
    /** After the words: checks the line and runs the line flow (calls, returns,
        modal-state store, program end). 0, 1 error, -1 end of the program. */
    int ProcessLine();
    /** A sub of lines made from text, replacing one of that name (see CallFlowCls). */
    SubsCls::Data* CreateSubFromText (const std::string& name, const std::string& text);

    //==============================================================================
    // Block execution and checks.
    int ExecCode();
    int ExecCheck();
    int RestoreModalStateSet (const ModalStateCls& stored);
    int RestoreModalStateCmd (const ModalStateCls& stored, bool all, bool& done);
    /** 1 when a stored state was restored (commandsNow) or a restore is pending, else 0. */
    int UnwindCallLevels (bool commandsNow);

    //==============================================================================
    // Output.
    /** Offers the head record to the command sink in use; 1 when a record was waiting. */
    int HandOutRecord();
    /** Counts and completes a record taken out of the output queue. */
    void CompleteTakenRecord (MotionCmd::Data* record);
    /** Refreshes the positions from the machine; with a command sink queues a Begin record. */
    bool ResyncFromMachine();
    /** The output stage: the queue, the compensation stage, the spare records and the output counters. */
    CmdQueueCls& GetQueue() { return Output; }
    const CmdQueueCls& GetQueue() const { return Output; }
    /** Records taken out of the output queue in this run. */
    int64_t GetRecordCount() const { return Output.GetRecordCount(); }

    //==============================================================================
    // Block word operations.
    POSITION GetAxisWords (double defaultValue) const;

    //==============================================================================
    // Line check against the code tables.
    int CheckLine();
    int CheckG (int code, WordTally& tally, bool shareH);
    int CheckM (int code, WordTally& tally);
    int ReplaceEWord();
    char ClaimWords (const char* letters, WordTally& tally);
    char FindMissingWord (const char* letters) const;
    int ClearWords (const char* letters);
    static bool IsGWordAllowed (int code, char letter);
    static bool IsMWordAllowed (int code, char letter);

    //==============================================================================
    /** The reader of the line text into the block: words, values, parameters, comments. */
    LineReaderCls& GetReader() noexcept { return *Reader; }

    /** Clears the record as a new line does. */
    void ClearBlock();

    //==============================================================================
    // Parameter stores.
    /** The current call frame's locals (#0 to #999 and local names). */
    Corvantix::NameValueCls* GetLocalStore();
    /** The working state's named parameters; null without a state. */
    Corvantix::NameValueCls* GetGlobalStore();
    /** Reads numbered parameter n (0 for an unset or non-finite value). */
    double GetNumberedParameter (int n);
    bool SetNumberedParameter (int n, double value);
    /** Numbered parameter n as stored (NaN when unset): locals below 1000, globals from 1000. */
    double GetNumberedParameterRaw (int n);

    /** The error site of the current line, for the geometry functions. */
    BlockErrorSite MakeErrorSite();

    //==============================================================================
    // What the runner, the program and tests read of a run.
    /** The current block. Tests fill one directly to execute it. */
    Block& GetBlock() noexcept { return Blk; }
    const Block& GetBlock() const noexcept { return Blk; }
    const Options& GetOptions() const noexcept { return Opts; }
    /** Passes, lines read, loop-limit cut-offs and the start time of the run. */
    const RunProgressCls& GetProgress() const noexcept { return Progress; }
    /** The call frames, main frame first. */
    ContextCls& GetCalls() noexcept { return Calls; }
    const ContextCls& GetCalls() const noexcept { return Calls; }
    /** The program features (comment commands, the script dialog, cycles). */
    BlockFeaturesCls& GetFeatures() noexcept { return Features; }
    /** The run's block handlers with its statistics and counters. */
    RunHandlersCls& GetHandlers() noexcept { return Handlers; }
    const RunHandlersCls& GetHandlers() const noexcept { return Handlers; }
    /** The run-up to the start line is over and the sinks are attached. */
    bool IsLive() const noexcept { return Live; }
    /** The command sink records go to now: the attached one while live, else
        the one the run was given (the run-up hands out no records itself). */
    InterpreterCmdCls* GetCmdSinkInUse() const noexcept { return RunState::GetCmdSinkInUse(); }
    /** A line is in the buffer (an empty line reads as none). */
    bool HasLineText() const noexcept { return Line.Length() != 0; }
    /** The O-word label lines are being skipped to, empty when none. */
    const std::string& GetSkipTarget() const noexcept { return Flow.GetSkipTarget(); }


private:
    //==============================================================================
    // The run's data is the RunState base: the block, the line, the call
    // frames, the flow, the options, the modal states and sinks, the error
    // record, the progress, the output stage and the requests between steps.
    // The parts below work on it.

    // Executor members.
    /** Comment commands with the script-dialog definition, shapes, splines,
        the canned-cycle state and the threading cycle. */
    BlockFeaturesCls Features;

    /** Reads the line into the block; it owns the line buffer. */
    std::unique_ptr<LineReaderCls> Reader;
    /** After the reader, whose readers it uses: O-word flow and calls over the run's state. */
    std::unique_ptr<CallFlowCls> CallFlow;

    /** Reports a message under a tag (format null: only the tag) and gives 1. */
    int fail (const char* tag, const char* format = nullptr, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 3, 4)))
#endif
        ;
    int failV (const char* tag, const char* format, va_list args) { return FailV (tag, format, args); }
    int failChar (const char* tag) { return FailChar (tag); }

    char peek (int offset = 0) const;
    bool atEnd() const;
    void skipBlanks();
    bool strictApplies() const { return StrictApplies(); }
    int endOfProgramText();
    int endOfProgram();
    /** The start check of the event lists: false when the verdict refuses the start. */
    bool runStartAccepted();
    void advanceLine();
    void newLine();

    // ParseLine, one function per step. A step that answers true ends the
    // call with result; false hands on to the next step.
    /** What one item of the line leaves: go on, the line is over, or ParseLine answers. */
    enum class ItemStep { next, lineEnd, finished };
    /** Characters a program line may hold besides blanks. */
    static constexpr unsigned char firstProgramCharacter = 32;
    static constexpr unsigned char lastProgramCharacter = 125;
    bool endPendingCall (int& result);
    bool runPendingRestore (int& result);
    bool rebuildDataBlock (int& result);
    static Word wordOfLetter (char letter);
    bool beginLine();
    bool runQueuedCall (int& result);
    bool runPendingEnd (int& result);
    void startNextPass();
    bool enterStartLine (int& result);
    bool leaveLastLine (int& result);
    bool findLinesAndLimits (LineListCls*& lines, int& result);
    bool readLine (LineListCls& lines, int& result);
    int endOfLines (LineListCls& lines);
    bool readItems (bool wasSkipping, int& result);
    ItemStep readItem (bool wasSkipping, int& result);
    /** Whether readItem would hand a letter word, a G or an I word straight to the word reader now. */
    bool readsLetterWords() const;
    static ItemStep finishWith (int& result, int value);
    ItemStep readScriptItem (char c, int& result);
    ItemStep readPercent (ContextCls::Data& frame, int& result);
    int lookAheadEndOfLabels (ContextCls::Data& frame);
    ItemStep readWordItem (char c, int& result);
    int afterWords (bool wasSkipping);
    void dropWorkingStates();
    void makeRunUpState();
    /** Sets the modes a call-flow step asked for, if it did, and lets the step go on. */
    int continueFlowStep (int result);

    RunHandlersCls& handlers() { return Handlers; }

    // Last, so that every part they are bound to is built before them.
    RunHandlersCls Handlers;
    /** Held by pointer: its header needs this class's block and options. */
    std::unique_ptr<BlockExecCls> Exec;
};

//==============================================================================
// The character readers every word of every line goes through, inline.

inline char LineParseCls::peek (int offset) const
{
    return Line.Peek (offset);
}

inline bool LineParseCls::atEnd() const
{
    return Line.AtEnd();
}

inline void LineParseCls::skipBlanks()
{
    Line.SkipBlanks();
}

} // namespace Interpreter

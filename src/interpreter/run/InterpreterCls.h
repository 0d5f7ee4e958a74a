#pragma once

#include "interpreter/run/LineParseCls.h"
#include "interpreter/run/SubsCls.h"

#include <vector>

namespace Corvantix
{
class ThreadHandler;
}

namespace Interpreter
{

class ErrorInfoCls;
class InterpreterCmdCls;
class InterpreterPosCls;
class LineListCls;
class MachineStateProviderCls;
class ModalStateCls;
class SubsPathCls;

/** The runner: it drives the interpreter over one program, repeating parse,
    execute and check until a motion command record is ready, the program ends
    or an error stops it. It owns the line parser and the subroutine registry
    and holds the links to the modal state, the program text, the error record
    and the two consumers.

    Used step by step by the motion engine (InitInterp once, then NextInterp
    whenever its ring can take a record: each step delivers at most one record)
    and all at once without motion (RunToEnd for exporters and program tests,
    ScanSubroutines and Simulate for the program loader, which hand the moves to
    a position sink). One thread drives a runner at a time; the output queue's
    own lock protects the records against ResetOutput from another thread. */
class InterpreterCls
{
public:
    explicit InterpreterCls (ErrorInfoCls* errors);
    ~InterpreterCls();

    InterpreterCls (const InterpreterCls&) = delete;
    InterpreterCls& operator= (const InterpreterCls&) = delete;

    /** Clears the registry, resets the parser fully and drops both sinks. */
    void Reset();
    void SetSubsPath (const SubsPathCls& path);
    SubsCls& GetSubs() { return subs; }
    void SetModalState (ModalStateCls* state, ModalStateCls* stored) { modalState = state; storedState = stored; }
    ModalStateCls* GetModalState() const { return modalState; }
    ModalStateCls* GetStoredModalState() const { return storedState; }
    void SetLineList (LineListCls* lines) { parser.SetLineList (lines); }
    LineListCls* GetLineList() const { return parser.GetLineList(); }
    void SetSinks (InterpreterCmdCls* commands, InterpreterPosCls* positions) { cmdSink = commands; posSink = positions; }
    /** Copies the options into the parser and clears the run range. */
    void SetOptions (const LineParseCls::Options& options);
    LineParseCls::Options& GetOptions() { return parser.GetOptions(); }
    /** Passes; first and last line only when loops is below 2 (0 means not set). */
    void SetRunRange (int loops, int firstLine, int lastLine);
    int GetRunLoops() const { return runLoops; }
    int GetRunLines (int& lastLine) const { lastLine = runLast; return runFirst; }
    bool IsRunning() const { return running; }
    bool IsStartReached() const { return parser.IsLive(); }
    int GetCurrentLine() const;
    int GetResult() const { return result; }
    DlgDataCls& GetDlgData() { return parser.GetFeatures().Dialog; }
    /** The modal state's named parameters (global) or the current frame's locals. */
    Corvantix::NameValueCls* GetParameterTable (bool global);
    LineParseCls& GetParser() { return parser; }

    void SetExpressionEvaluator (Corvantix::ExpressionUtils::Evaluator* evaluator) { parser.SetExpressionEvaluator (evaluator); }
    void SetBuiltInScripts (BuiltInScriptsCls* scripts) { parser.SetBuiltInScripts (scripts); }
    void SetEventLists (RunEventLists* lists) { parser.SetEventLists (lists); }

    //==============================================================================
    /** Starts a run (with a pre-scan for subroutines when scanFirst); 0 running. */
    int InitInterp (bool scanFirst, const LineParseCls::StartParams* startParams = nullptr);
    /** One step: 0 call again, -1 the end of the program, 1 or 2 the run ended. */
    int NextInterp();
    /** Ends the run; answers its result. */
    int Finish();
    /** Ends the run as aborted (result 1): nothing still queued takes effect. */
    int Abort() { result = 1; return Finish(); }
    /** Runs the whole program without motion; the final result. With a
        progress handler every line reports the fraction done (as Simulate
        does), and an answer of false ends the run with 2. */
    int RunToEnd (bool scanFirst, Corvantix::ThreadHandler* progress = nullptr);
    /** Drops everything waiting for delivery and takes the position from the machine again. */
    int ResetOutput();
    /** Returns a running program to its main level, restoring modal state at once. */
    void UnwindCalls();
    /** The loader's pre-scan; progress may be null. -1 after a complete scan, 2 cancelled. */
    int ScanSubroutines (Corvantix::ThreadHandler* progress);
    /** The loader's whole-program run into the position sink; -1 after a complete run. */
    int Simulate (Corvantix::ThreadHandler* progress);

private:
    /** Parses the next line, executes it and checks it: 0 to go on, -1 at the
        program's end, otherwise an error. */
    int parseAndExecute();
    /** One line of a run to the end: parse and execute it into result, finish at
        the end, and hand its records to the preview (or drop them on an error). */
    void runLineIntoPreview (bool draw);
    void drainIntoPreview (bool draw);
    void finishEnd();
    /** The end of a run inside a call that stored the modal state: it is restored. */
    void restoreStoredStateAtEnd (MachineStateProviderCls* machine);

    ErrorInfoCls* errors;
    SubsCls subs;
    ModalStateCls* modalState = nullptr;
    ModalStateCls* storedState = nullptr;
    InterpreterCmdCls* cmdSink = nullptr;
    InterpreterPosCls* posSink = nullptr;
    LineParseCls parser;
    bool running = false;
    int result = 1;
    int runLoops = 0;
    int runFirst = 0;
    int runLast = 0;
    std::vector<CmdQueueCls::RecordPtr> drained;  ///< reused by the preview hand-off
};

} // namespace Interpreter

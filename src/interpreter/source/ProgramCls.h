#pragma once

#include "core/Position.h"
#include "core/WStringList.h"
#include "interpreter/run/ErrorInfoCls.h"
#include "interpreter/run/InterpreterCls.h"
#include "interpreter/source/LineListCls.h"
#include "interpreter/run/LineParseCls.h"
#include "interpreter/source/SubsPathCls.h"
#include "interpreter/state/HostInfoCls.h"
#include "interpreter/state/ModalStateCls.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace Corvantix
{
class SignalCallback;
class ThreadHandler;
}

namespace Interpreter
{

class InterpreterPosCls;

/** The loaded G-code program: its text, its own runner and modal states, the
    subroutine search path, the three sets of interpreter options and what the
    last simulation of the whole program found (totals, extents, error).

    Every way of opening a program ends here. A load fills the text when needed
    and then simulates the whole program on a worker thread, without a machine,
    handing every position to a position sink (the 3D view, an exporter); the end
    is reported through a SignalCallback, progress and cancellation through a
    ThreadHandler. The simulation works on a private runner and a private copy of
    the modal state, so the program's own stay readable meanwhile.

    One worker runs at a time and none outlives the object: a new load, Close,
    Reset and the destructor cancel a load still running and join its thread
    before they touch the text. The loading flag is atomic; the results are
    written by the worker and read once the flag is clear. */
class ProgramCls
{
public:
    ProgramCls();
    virtual ~ProgramCls();

    ProgramCls (const ProgramCls&) = delete;
    ProgramCls& operator= (const ProgramCls&) = delete;

    //==============================================================================
    // Loading. Each returns at once; the work runs on the worker thread. Any of
    // the handler, callback and sink pointers may be null; they must stay valid
    // until the load has ended.

    /** Simulates the text that is in the line store now. */
    void Load (Corvantix::ThreadHandler* handler, Corvantix::SignalCallback* callback, InterpreterPosCls* sink,
               bool fromMachine, bool newProgram);
    /** Closes the program, loads the file into the line store and simulates it. */
    void LoadFromFile (Corvantix::ThreadHandler* handler, Corvantix::SignalCallback* callback, InterpreterPosCls* sink,
                       bool fromMachine, const std::wstring& path);
    /** Closes the program, copies another line store into it and simulates it. */
    void LoadLineList (Corvantix::ThreadHandler* handler, Corvantix::SignalCallback* callback, InterpreterPosCls* sink,
                       bool fromMachine, LineListCls* other);
    void LoadWStringList (Corvantix::ThreadHandler* handler, Corvantix::SignalCallback* callback, InterpreterPosCls* sink,
                          bool fromMachine, const Corvantix::WStringList* list, const std::wstring& name);
    void LoadMemory (Corvantix::ThreadHandler* handler, Corvantix::SignalCallback* callback, InterpreterPosCls* sink,
                     bool fromMachine, const char* data, int byteCount, const std::wstring& name, bool utf8);

    /** Waits for a running load to end (a bounded wait is the caller's choice of timeout in ms; -1 waits until it ends). */
    bool WaitForLoad (int timeoutMs = -1);
    /** Asks a running load to stop at its next line. */
    void CancelLoad() noexcept { cancelRequested.store (true); }

    /** Back to no program; the runner is bound again to the text, path, state and run options. */
    void Close();

    /** An import's finished program replaces the text in one step (a running
        load is stopped first; the swap happens under the lines' lock), named
        after the imported file; nothing is simulated. False when the text
        could not be stored. */
    bool SetImportedText (const char* data, size_t size, const std::wstring& name);
    /** An import is writing the program: runs are refused until it has ended. */
    void SetImporting (bool on) noexcept { importing.store (on); }
    bool IsImporting() const noexcept { return importing.load(); }
    /** At shut-down: Close without binding, and the tables, parameters and points emptied. */
    void Reset();

    /** Fills the three option records and the subroutine search path from a
        settings record, as applying the settings does, and links both modal
        states to it (their program defaults and the settings-bound named
        parameters); the record must outlive the program or be replaced. */
    void ApplySettings (const std::wstring& profileFolder, SettingsStruct& record);
    /** The operator's optional-block switch, which loads and previews read at
        each line in place of the setting applied last (null: that setting).
        It changes while the application runs (the motion engine's control
        block holds it); it must outlive the program's loads. */
    void SetOptionalBlockSwitch (const std::atomic<bool>* live);

    /** Loads the profile's coordinate systems, tool table and (once) parameters. */
    void LoadDataFiles (const std::wstring& folder);
    /** Saves the coordinate systems, the tool table and the parameters. */
    void SaveDataFiles();

    /** The fraction done of a running program (line < 0: the runner's highest line). */
    double GetProgress (int line, double& timeToEnd, int& pass, int& passes);

    /** The figures the named parameters "_prog_..." read (nothing while a load runs). */
    void GetLoadedProgramInfo (LoadedProgramInfo& info) const;

    //==============================================================================
    bool IsLoading() const noexcept { return loading.load(); }
    /** Not loading, lines in the store and the last simulation succeeded. */
    bool IsReady() { return ! IsLoading() && lineCount > 0 && success; }
    bool HasLines() { return ! IsLoading() && lines.GetLineCount() > 0; }

    void SetExpressionEvaluator (Corvantix::ExpressionUtils::Evaluator* e) { evaluator = e; runner.SetExpressionEvaluator (e); }
    void SetBuiltInScripts (BuiltInScriptsCls* s) { scripts = s; runner.SetBuiltInScripts (s); }
    /** What a private runner over this program's state needs besides the
        options and the path (program tests, exporters). */
    Corvantix::ExpressionUtils::Evaluator* GetExpressionEvaluator() const noexcept { return evaluator; }
    BuiltInScriptsCls* GetBuiltInScripts() const noexcept { return scripts; }
    /** The event expression lists of machine runs (the motion engine binds them
        to its runners); loads and previews never evaluate them. */
    void SetEventLists (RunEventLists* lists) noexcept { eventLists.store (lists); }
    RunEventLists* GetEventLists() const noexcept { return eventLists.load(); }

    //==============================================================================
    ErrorInfoCls messages;
    ModalStateCls modalState;
    ModalStateCls companionState;
    LineParseCls::Options simulationOptions;
    LineParseCls::Options runOptions;
    LineParseCls::Options thirdOptions;
    SubsPathCls subsPath;
    InterpreterCls runner;
    LineListCls lines;

    int result = 0;
    std::wstring fileName;
    int size = 0;
    int lineCount = 0;
    bool success = false;
    double pathLength = 0.0;
    double extrapolatedLength = 0.0;
    double time = 0.0;
    double extrapolatedTime = 0.0;
    /** Overall, feed and rapid minimum and maximum, then the cutting pair. */
    POSITION extents[8];
    double minSpeed = 0.0, maxSpeed = 0.0, minSpindle = 0.0, maxSpindle = 0.0;
    int linesExecuted = 0;
    int stopLine = 0;
    int loopCutoffs = 0;
    int toolCompErrors = 0;
    double loadTime = 0.0;
    bool estimateValid = true;
    int recordCount = 0;      ///< move records of the last simulation

private:
    void clearResults();
    void bindRunner();
    /** Cancels a running load and joins its thread. */
    void stopWorker();
    /** Before the program changes, with workerLock held: stops a running load
        and drops the results; false, and nothing done, on the load's own thread. */
    bool stopForChange();
    template <typename Work>
    void startWorker (Corvantix::ThreadHandler* handler, Corvantix::SignalCallback* callback, Work&& work);
    void loadINT (Corvantix::ThreadHandler* handler, InterpreterPosCls* sink, bool fromMachine, bool newProgram);

    std::thread worker;
    std::mutex workerLock;           ///< guards worker against two callers starting loads at once
    std::atomic<bool> loading { false };
    std::mutex loadEndLock;          ///< with loadEnded: WaitForLoad sleeps until the worker clears loading
    std::condition_variable loadEnded;
    std::atomic<bool> cancelRequested { false };
    std::atomic<bool> importing { false };
    Corvantix::ExpressionUtils::Evaluator* evaluator = nullptr;
    BuiltInScriptsCls* scripts = nullptr;
    std::atomic<RunEventLists*> eventLists { nullptr };
};

} // namespace Interpreter

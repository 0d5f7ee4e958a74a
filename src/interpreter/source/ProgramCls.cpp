/*
 * Replaces the program text, simulates it on a worker thread and keeps the figures found. A load
 * stops the previous worker and clears the old results, then startWorker runs loadINT, which works
 * on a runner and a modal state of its own. At the end the worker signals the callback, clears the
 * loading flag and wakes WaitForLoad. The settings functions stop a running load as well, because
 * the simulation reads the options and the search path they change. The member runner is for
 * program runs and gets its subroutine entries from a successful load.
 */
#include "interpreter/source/ProgramCls.h"

#include "core/SignalCallback.h"
#include "core/ThreadHandler.h"
#include "core/TextEncoding.h"
#include "settings/SettingsStruct.h"
#include "interpreter/run/InterpreterPosCls.h"
#include "interpreter/state/MachineStateProviderCls.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace Interpreter
{

namespace
{
    /** Passes the progress of a load on to the caller's handler, and answers
        false once the program object wants the load to stop. */
    class ProgressRelay : public Corvantix::ThreadHandler
    {
    public:
        // The flag is held by reference, so a cancel raised after the load has started is still
        // seen.
        ProgressRelay (Corvantix::ThreadHandler* user, const std::atomic<bool>& cancel)
            : userHandler (user), cancelRequested (cancel) {}

        bool ThreadProgress (std::thread::id id, double progress) override
        {
            // Cancelling wins over the caller's handler, which is then not asked. Without a
            // handler the load goes on until it is cancelled.
            if (cancelRequested.load())
                return false;
            return userHandler == nullptr || userHandler->ThreadProgress (id, progress);
        }

    private:
        Corvantix::ThreadHandler* userHandler;
        const std::atomic<bool>& cancelRequested;
    };

    void setDefaults (LineParseCls::Options& o)
    {
        // A fresh record first, so that fields not named below fall back to the type's own
        // defaults.
        o = LineParseCls::Options();
        o.ComputeExtents = false;
        o.BlockDeleteEnabled = false;
        o.AllowNonFinite = true;
        o.ModalG80AsG1 = 1;
        o.UseEWord = true;
        o.LineLimit = o.TimeLimit = o.LoopLimit = 0;
        o.TimeWeight = 1.0;
        o.PreviewTolerance = 0.5;
        o.KeepMGroup9 = true;
        o.EventScripts = true;
        o.NoStartCheckA = o.NoStartCheckB = false;
    }
}

ProgramCls::ProgramCls()
    : runner (&messages)
{
    // All three sets start out equal; ApplySettings makes them differ.
    setDefaults (simulationOptions);
    setDefaults (runOptions);
    setDefaults (thirdOptions);
    // The companion holds a state for M72 only once a program stored one.
    companionState.valid = false;
    clearResults();
    // Comes after setDefaults, because it hands runOptions to the runner.
    bindRunner();
}

ProgramCls::~ProgramCls()
{
    std::lock_guard<std::mutex> guard (workerLock);
    // Destroying a std::thread that is still joinable ends the process, so even a finished worker
    // has to be joined here.
    stopWorker();
}

//==============================================================================
void ProgramCls::clearResults()
{
    messages.Clear();
    result = 0;
    fileName.clear();
    size = 0;
    lineCount = 0;
    success = false;
    pathLength = extrapolatedLength = time = extrapolatedTime = 0.0;
    for (POSITION& p : extents)
        p = POSITION::Undefined();
    // NaN marks a range that no simulation has filled; a zero could be taken for a real speed.
    minSpeed = maxSpeed = minSpindle = maxSpindle = std::numeric_limits<double>::quiet_NaN();
    linesExecuted = stopLine = loopCutoffs = toolCompErrors = 0;
    loadTime = 0.0;
    estimateValid = true;
    recordCount = 0;
}

void ProgramCls::bindRunner()
{
    runner.Reset();
    runner.SetLineList (&lines);
    runner.SetSubsPath (subsPath);
    runner.SetModalState (&modalState, &companionState);
    runner.SetOptions (runOptions);
    // Sinks belong to loads: loadINT gives the caller's sink to its private runner, never to this
    // one.
    runner.SetSinks (nullptr, nullptr);
}

void ProgramCls::stopWorker()
{
    // A worker that has finished but was not joined is still joinable and passes through here too.
    // Without that join, startWorker could not assign a new thread to worker, since assigning over
    // a joinable one ends the process.
    if (! worker.joinable())
        return;

    // A load cannot wait for itself: the end signal must not start another load.
    jassert (worker.get_id() != std::this_thread::get_id());
    // The assertion above acts in debug builds only; in a release build this return avoids a
    // thread joining itself.
    if (worker.get_id() == std::this_thread::get_id())
        return;

    // The flag goes up before the join, so that the load ends early, and down after it, so that
    // the next load does not start cancelled.
    cancelRequested.store (true);
    worker.join();
    cancelRequested.store (false);
}

bool ProgramCls::stopForChange()
{
    // The load's own end signal must not change the program under it.
    if (worker.joinable() && worker.get_id() == std::this_thread::get_id())
        return false;
    stopWorker();
    // Only after the join, because the worker writes these same members.
    clearResults();
    return true;
}

bool ProgramCls::WaitForLoad (int timeoutMs)
{
    {
        // The worker signals the end of its load; a negative time-out is the
        // caller's choice to wait for as long as the load takes.
        std::unique_lock<std::mutex> done (loadEndLock);
        // The condition is tested again at each wake-up, so a spurious one does not end the wait.
        // With no load running it holds at once.
        const auto finished = [this] { return ! loading.load(); };
        if (timeoutMs < 0)
            loadEnded.wait (done, finished);
        else if (! loadEnded.wait_for (done, std::chrono::milliseconds (timeoutMs), finished))
            return false;
    }

    // The flag clears slightly before the thread function returns, and this join covers the rest.
    // On the worker's own thread it is skipped.
    std::lock_guard<std::mutex> guard (workerLock);
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
        worker.join();
    return true;
}

// Call with workerLock held and the previous worker joined. The callback's code is whatever work
// returns.
template <typename Work>
void ProgramCls::startWorker (Corvantix::ThreadHandler* handler, Corvantix::SignalCallback* callback, Work&& work)
{
    // Set before the thread exists, so IsLoading is already true when the load function returns to
    // its caller.
    loading.store (true);
    worker = std::thread ([this, handler, callback, work]()
    {
        const std::thread::id self = std::this_thread::get_id();
        if (handler != nullptr)
        {
            handler->AddThread (self);
            handler->ThreadProgress (self, 100.0);
        }

        const int code = work();

        if (handler != nullptr)
        {
            handler->ThreadProgress (self, 0.0);
            handler->RemoveThread (self);
        }
        // The loading flag is still set during this signal, so IsReady answers false and
        // GetLoadedProgramInfo gives an empty record inside the callback.
        if (callback != nullptr)
            callback->Signal (code);
        {
            // Changing the flag under the lock keeps a waiter from testing it, finding it set, and
            // then going to sleep just after the notification has passed.
            std::lock_guard<std::mutex> done (loadEndLock);
            loading.store (false);
        }
        loadEnded.notify_all();
    });
}

//==============================================================================
void ProgramCls::Load (Corvantix::ThreadHandler* handler, Corvantix::SignalCallback* callback, InterpreterPosCls* sink,
                       bool fromMachine, bool newProgram)
{
    std::lock_guard<std::mutex> guard (workerLock);
    if (! stopForChange())
        return;

    // Done on the calling thread before the worker starts, since loadINT copies modalState.
    modalState.UpdatePositionFromMachine();
    // Filled in again here because stopForChange has just cleared them; IsReady depends on
    // lineCount.
    fileName = lines.GetFileName();
    size = lines.GetSize();
    lineCount = lines.GetLineCount();

    startWorker (handler, callback, [this, handler, sink, fromMachine, newProgram]()
    {
        loadINT (handler, sink, fromMachine, newProgram);
        // Bit 0 tells success and 0x8000 marks a repeated simulation of the same program: a good
        // new program gives 1, a good repeat 0x8001, a failed repeat 0x8000.
        return (success ? 1 : 0) + (newProgram ? 0 : 0x8000);
    });
}

void ProgramCls::LoadFromFile (Corvantix::ThreadHandler* handler, Corvantix::SignalCallback* callback,
                               InterpreterPosCls* sink, bool fromMachine, const std::wstring& path)
{
    std::lock_guard<std::mutex> guard (workerLock);
    if (! stopForChange())
        return;

    // The old text goes at once, while the file itself is read on the worker. That is why name,
    // size and line count are taken there and not here.
    lines.Clear();
    bindRunner();
    modalState.UpdatePositionFromMachine();

    startWorker (handler, callback, [this, handler, sink, fromMachine, path]()
    {
        lines.LoadFromFile (path);
        fileName = lines.GetFileName();
        size = lines.GetSize();
        lineCount = lines.GetLineCount();
        loadINT (handler, sink, fromMachine, true);
        return success ? 1 : 0;
    });
}

void ProgramCls::LoadLineList (Corvantix::ThreadHandler* handler, Corvantix::SignalCallback* callback,
                               InterpreterPosCls* sink, bool fromMachine, LineListCls* other)
{
    {
        // The inner scope releases workerLock before Load takes it again; std::mutex is not
        // recursive, so holding it across that call would deadlock.
        std::lock_guard<std::mutex> guard (workerLock);
        if (! stopForChange())
            return;
        bindRunner();
        lines.CopyFrom (other);
    }
    Load (handler, callback, sink, fromMachine, true);
}

void ProgramCls::LoadWStringList (Corvantix::ThreadHandler* handler, Corvantix::SignalCallback* callback,
                                  InterpreterPosCls* sink, bool fromMachine, const Corvantix::WStringList* list,
                                  const std::wstring& name)
{
    {
        std::lock_guard<std::mutex> guard (workerLock);
        if (! stopForChange())
            return;
        bindRunner();
        // A null list leaves this empty, and the load then goes on with no items.
        std::vector<std::wstring> items;
        if (list != nullptr)
            for (int i = 0; i < list->GetCount(); ++i)
                items.push_back (list->GetAt (i));
        lines.LoadFromWStringList (items, name);
    }
    Load (handler, callback, sink, fromMachine, true);
}

void ProgramCls::LoadMemory (Corvantix::ThreadHandler* handler, Corvantix::SignalCallback* callback,
                             InterpreterPosCls* sink, bool fromMachine, const char* data, int byteCount,
                             const std::wstring& name, bool utf8)
{
    {
        std::lock_guard<std::mutex> guard (workerLock);
        if (! stopForChange())
            return;
        bindRunner();
        lines.LoadFromMemory (data, byteCount, name, utf8);
    }
    Load (handler, callback, sink, fromMachine, true);
}

void ProgramCls::Close()
{
    std::lock_guard<std::mutex> guard (workerLock);
    if (! stopForChange())
        return;

    lines.Clear();
    bindRunner();
    modalState.UpdatePositionFromMachine();
}

bool ProgramCls::SetImportedText (const char* data, size_t size, const std::wstring& name)
{
    // The line store takes an int byte count. Testing before stopForChange means that a text too
    // large leaves the current program and any running load alone.
    if (size > (size_t) std::numeric_limits<int>::max())
        return false;
    std::lock_guard<std::mutex> guard (workerLock);
    if (! stopForChange())
        return false;
    bindRunner();
    // An empty import counts as success: the store is emptied but still carries the file's name.
    if (size == 0)
    {
        lines.Clear();
        lines.SetFileName (name);
        return true;
    }
    // The results stay cleared, so IsReady remains false until a Load has simulated this text.
    return lines.LoadFromMemory (data, (int) size, name, true) > 0;
}

void ProgramCls::Reset()
{
    std::lock_guard<std::mutex> guard (workerLock);
    // The worker must be gone before the text and tables are emptied, as a load reads both.
    stopWorker();

    clearResults();
    lines.Clear();
    runner.Reset();
    for (ModalStateCls* s : { &modalState, &companionState })
    {
        s->toolTable.Clear();
        s->coordSystemTable.Clear();
        s->parameters.Clear();
        s->warpPoints.Clear();
    }
}

//==============================================================================
void ProgramCls::loadINT (Corvantix::ThreadHandler* handler, InterpreterPosCls* sink, bool fromMachine, bool newProgram)
{
    // Stays false on the early return below.
    success = false;
    if (sink != nullptr)
        sink->Reset();

    const int count = lines.GetLineCount();
    // Zero lines means an empty or refused text, a negative count a file that could not be opened.
    // The sink then gets Reset and End without a Start.
    if (count <= 0)
    {
        if (count == 0 && lines.GetLoadStatus() == LineListCls::LoadStatus::lineTooLong)
        {
            // A file refused for a long line says so, with the line.
            messages.SetError ("LoadINT", "", lines.GetRejectedLine(), Corvantix::WideToUtf8 (lines.GetFileName()).c_str(),
                               "line too long");
        }
        else
        {
            messages.SetError ("LoadINT", nullptr, -1, "", count == 0 ? "Program is empty" : "Unable to open file");
        }
        result = 1;
        if (sink != nullptr)
            sink->End (result);
        return;
    }

    auto privateRunner = std::make_unique<InterpreterCls> (&messages);
    auto state = std::make_unique<ModalStateCls>();
    // The simulation changes this copy, so modalState keeps its values for other readers.
    state->CopyFrom (&modalState, true);

    bool positioned = false;
    if (fromMachine)
    {
        if (MachineStateProviderCls* machine = modalState.GetMachineStateProvider())
        {
            machine->UpdateModalState (state.get());
            // The machine's positions count only when both are defined; otherwise, as in a load
            // not started from the machine, the positions are reset.
            positioned = state->programPos.IsDefined() && state->machinePos.IsDefined();
        }
    }
    if (! positioned)
        state->ResetPositions();
    if (simulationOptions.Settings.ui3DToolOff)
        state->toolOffset.SetZero();

    privateRunner->SetSubsPath (subsPath);
    // No companion state here, unlike the member runner in bindRunner.
    privateRunner->SetModalState (state.get(), nullptr);
    privateRunner->SetOptions (simulationOptions);
    privateRunner->SetSinks (nullptr, sink);
    privateRunner->SetLineList (&lines);
    privateRunner->SetExpressionEvaluator (evaluator);
    privateRunner->SetBuiltInScripts (scripts);

    // Must follow the choice of start position above, because the sink is given the machine
    // position.
    if (sink != nullptr)
        sink->Start (count, &state->machinePos);

    // One relay serves both the scan and the simulation, so a cancel can stop either.
    ProgressRelay progress (handler, cancelRequested);
    result = privateRunner->ScanSubroutines (&progress);

    // From the scan, -1 means go on. With any other result the simulation is skipped and the
    // totals stay as clearResults left them.
    if (result == -1)
    {
        result = privateRunner->Simulate (&progress);

        // These references point into privateRunner, so everything needed is copied out before it
        // is released below.
        const LineParseCls& p = privateRunner->GetParser();
        const ProgramStatisticsCls& s = p.GetHandlers().Stats;
        const double w = simulationOptions.TimeWeight;
        pathLength = s.pathLength;
        // A weighted mean of two time estimates: with weight 0.25, timeAccel 80 and timeBlend 40
        // the result is 0.25 * 80 + 0.75 * 40 = 50. The default weight of 1.0 takes timeAccel
        // alone.
        time = w * s.timeAccel + (1.0 - w) * s.timeBlend;
        // GetLoadedProgramInfo reads these by index, so the order of the pairs must match there.
        extents[0] = s.all.min;     extents[1] = s.all.max;
        extents[2] = s.feed.min;    extents[3] = s.feed.max;
        extents[4] = s.rapid.min;   extents[5] = s.rapid.max;
        extents[6] = s.cutting.min; extents[7] = s.cutting.max;
        minSpeed = s.feedMin;
        maxSpeed = s.feedMax;
        minSpindle = s.spindleMin;
        maxSpindle = s.spindleMax;
        linesExecuted = p.GetProgress().GetLinesExecuted();
        stopLine = p.GetProgress().GetStoppedAtLine();
        loopCutoffs = p.GetProgress().GetLimitCutoffs();
        recordCount = (int) p.GetRecordCount();
        loadTime = (double) (juce::Time::currentTimeMillis() - p.GetProgress().GetStartTime()) / 1000.0;

        // After a loop was cut off the totals cannot be scaled by line number, so no estimate is
        // given.
        if (loopCutoffs != 0)
        {
            extrapolatedLength = extrapolatedTime = 0.0;
        }
        else if (stopLine == 0)
        {
            extrapolatedLength = pathLength;
            extrapolatedTime = time;
        }
        else
        {
            extrapolatedLength = (double) count * pathLength / stopLine;
            extrapolatedTime = (double) count * time / stopLine;
        }
    }

    // Both -1 and 0 count as success.
    success = result == -1 || result == 0;
    if (success && newProgram)
        runner.GetSubs().TakeEntries (&privateRunner->GetSubs());

    // The runner was given a pointer to state, so it goes first. Left to the end of the scope,
    // state would be destroyed before it, being declared later.
    privateRunner.reset();
    state.reset();

    if (sink != nullptr)
        sink->End (result);
}

//==============================================================================
void ProgramCls::ApplySettings (const std::wstring& profileFolder, SettingsStruct& record)
{
    std::lock_guard<std::mutex> guard (workerLock);
    // A load stopped here is not started again; the caller has to load anew for the new settings
    // to show in the results.
    stopWorker();

    modalState.SetSettingsRecord (&record);
    companionState.SetSettingsRecord (&record);
    subsPath.BuildFromSettings (profileFolder, record.gcodeSubprocedureFolders);

    // The settings common to all three sets come first; the blocks below then override some of
    // them, such as SingleStep for simulations.
    for (LineParseCls::Options* o : { &simulationOptions, &runOptions, &thirdOptions })
    {
        o->BlockDeleteEnabled = record.gcodeOptionalBlock != 0;
        o->UseEWord = record.programUseEWord != 0;
        o->SingleStep = record.singleStepEnabled != 0;
        o->Settings = RunSettings::FromRecord (record);
    }

    // Loading and preview: bounded by the settings' limits, tolerant of odd values, no event scripts.
    simulationOptions.LineLimit = record.uiLineLimit;
    simulationOptions.TimeLimit = record.uiTimeLimit;
    simulationOptions.LoopLimit = record.uiLoopLimit;
    simulationOptions.AllowNonFinite = true;
    simulationOptions.NoStartCheckA = true;
    simulationOptions.EventScripts = false;
    simulationOptions.SingleStep = false;

    // Program runs: no limits, strict values, the event scripts.
    runOptions.LineLimit = runOptions.TimeLimit = runOptions.LoopLimit = 0;
    runOptions.AllowNonFinite = false;
    runOptions.EventScripts = true;

    // Other runs of the motion engine (command lines, macros).
    thirdOptions.LineLimit = thirdOptions.TimeLimit = thirdOptions.LoopLimit = 0;
    thirdOptions.AllowNonFinite = false;
    thirdOptions.EventScripts = false;
    thirdOptions.NoStartCheckA = thirdOptions.NoStartCheckB = false;

    // The runner is given the path and options again now that both have changed.
    runner.SetSubsPath (subsPath);
    runner.SetOptions (runOptions);
}

void ProgramCls::SetOptionalBlockSwitch (const std::atomic<bool>* live)
{
    std::lock_guard<std::mutex> guard (workerLock);
    stopWorker();
    // Only loads read the live switch. ApplySettings leaves this pointer alone, so it survives a
    // change of settings.
    simulationOptions.LiveBlockDelete = live;
}

void ProgramCls::LoadDataFiles (const std::wstring& folder)
{
    std::lock_guard<std::mutex> guard (workerLock);
    stopWorker();

    // Taken before the reset and the registration below can alter the count. Parameters are read
    // from the file only when there were none, so a later call does not overwrite values in use.
    const bool empty = modalState.parameters.GetCount() == 0;
    modalState.Reset (empty, false, false);
    modalState.storedValues.clear();
    modalState.coordSystemTable.Clear();
    modalState.coordSystemTable.Load (folder + L"/CoordinateSystem.txt");
    modalState.toolTable.Clear();
    modalState.toolTable.Load (folder + L"/ToolTable.txt");
    modalState.RegisterSystemParameters();
    if (empty)
        modalState.LoadParameters (folder + L"/Parameters.txt");
    modalState.UpdatePositionFromMachine();
}

void ProgramCls::SaveDataFiles()
{
    modalState.coordSystemTable.Save();
    modalState.toolTable.Save();
    modalState.SaveParameters();
}

void ProgramCls::GetLoadedProgramInfo (LoadedProgramInfo& info) const
{
    // The caller's record is cleared even when a load is running, so it never keeps old figures.
    info = LoadedProgramInfo();
    if (loading.load())
        return;

    info.size = size;
    info.lineCount = lineCount;
    info.totalLength = extrapolatedLength;
    info.totalTime = extrapolatedTime;
    info.lineLimitHits = stopLine;
    info.loopLimitHits = loopCutoffs;
    info.loadTime = loadTime;
    info.extentMin = extents[0];
    info.extentMax = extents[1];
    info.feedExtentMin = extents[2];
    info.feedExtentMax = extents[3];
    info.traverseMin = extents[4];
    info.traverseMax = extents[5];
    info.minFeed = minSpeed;
    info.maxFeed = maxSpeed;
    info.minSpindle = minSpindle;
    info.maxSpindle = maxSpindle;
}

double ProgramCls::GetProgress (int line, double& timeToEnd, int& pass, int& passes)
{
    // The outputs are set before the early return, so the caller gets zeros when there is no
    // estimate.
    timeToEnd = 0.0;
    pass = passes = 0;

    const RunProgressCls& p = runner.GetParser().GetProgress();
    if (! estimateValid || lineCount < 1 || p.GetPasses() <= 0)
        return 0.0;

    const int l = line >= 0 ? line : p.GetHighestLine() + 1;
    double fraction = ((double) lineCount * (p.GetPass() - 1) + l) / ((double) lineCount * p.GetPasses());
    if (fraction > 1.0)
        fraction = 1.0;
    timeToEnd = fraction >= 1.0 ? 0.0 : (1.0 - fraction) * extrapolatedTime * p.GetPasses();

    // While the machine still has buffered moves, one hundredth is taken off, so a program read to
    // its end shows 0.99 and not 1. The time left was worked out before this and is not affected.
    if (MachineStateProviderCls* machine = modalState.GetMachineStateProvider())
        if (! machine->IsBuffEmpty())
            fraction -= 0.01;

    pass = p.GetPass();
    passes = p.GetPasses();
    return fraction;
}

} // namespace Interpreter

#include "interpreter/run/InterpreterCls.h"

#include "core/ThreadHandler.h"
#include "interpreter/run/ErrorInfoCls.h"
#include "interpreter/exec/InterpreterCmdCls.h"
#include "interpreter/run/InterpreterPosCls.h"
#include "interpreter/source/LineListCls.h"
#include "interpreter/state/MachineStateProviderCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "motioncmd/MotionCmd.h"

#include <algorithm>
#include <thread>

namespace Interpreter
{

InterpreterCls::InterpreterCls (ErrorInfoCls* errorRecord)
    : errors (errorRecord),
      parser (errorRecord, &subs)
{
}

InterpreterCls::~InterpreterCls()
{
    // The parser goes first: its reset still touches the registry.
    parser.Reset (true);
}

void InterpreterCls::Reset()
{
    subs.Clear();
    parser.Reset (true);
    cmdSink = nullptr;
    posSink = nullptr;
    running = false;
}

void InterpreterCls::SetSubsPath (const SubsPathCls& path)
{
    subs.Path.CopyFrom (path);
}

void InterpreterCls::SetOptions (const LineParseCls::Options& options)
{
    parser.SetOptions (options);
    runLoops = runFirst = runLast = 0;
}

void InterpreterCls::SetRunRange (int loops, int firstLine, int lastLine)
{
    runLoops = loops;
    runFirst = loops < 2 ? firstLine : 0;
    runLast = loops < 2 ? lastLine : 0;
}

int InterpreterCls::GetCurrentLine() const
{
    const ContextCls::Data* main = parser.GetCalls().GetFirst();
    return main != nullptr ? main->Line : 0;
}

Corvantix::NameValueCls* InterpreterCls::GetParameterTable (bool global)
{
    if (global)
        return modalState != nullptr ? &modalState->parameters : nullptr;
    return parser.GetLocalStore();
}

//==============================================================================
int InterpreterCls::InitInterp (bool scanFirst, const LineParseCls::StartParams* startParams)
{
    LineListCls* lines = parser.GetLineList();
    if (lines == nullptr)
    {
        running = false;
        result = 1;
        return 1;
    }

    if (posSink != nullptr)
        posSink->Reset();

    const int count = lines->GetLineCount();
    if (count <= 0)
    {
        if (errors != nullptr)
            errors->SetError ("InitInterp", nullptr, -1, "", count == 0 ? "Program is empty" : "Unable to open file");
        running = false;
        result = 1;
        return 1;
    }

    if (posSink != nullptr)
    {
        const POSITION start = modalState != nullptr ? modalState->machinePos : POSITION();
        posSink->Start (count, &start);
    }

    parser.SetRequestedRange (runLoops, runFirst, runLast);
    result = 0;

    if (scanFirst)
    {
        parser.Begin();
        int answer = 0;
        while ((answer = parser.ParseSubsLine()) == 0) {}
        if (answer != -1)
        {
            result = answer;
            running = false;
            return answer;
        }
        result = 0;
    }

    result = parser.BeginWithState (modalState, cmdSink, posSink, storedState, startParams);
    running = result == 0;
    return result;
}

int InterpreterCls::NextInterp()
{
    if (! running)
    {
        if (errors != nullptr)
            errors->SetError ("NextInterp", nullptr, -1, "", "Program is not running");
        result = 1;
        return 1;
    }

    if (! parser.GetQueue().IsEmpty())
    {
        parser.HandOutRecord();
        return 0;
    }

    if (result == -1)
        return -1;
    if (result == 1 || result == 2)
    {
        Finish();
        cmdSink = nullptr;
        posSink = nullptr;
        return result;
    }

    InterpreterCmdCls* sink = parser.GetCmdSinkInUse();
    if (sink == nullptr)
    {
        if (errors != nullptr)
            errors->SetError ("NextInterp", nullptr, -1, "", "Unexpected");
        running = false;
        result = 1;
        return 1;
    }

    while (result == 0)
    {
        result = parseAndExecute();
        if (result != 0)
            break;

        if (parser.HandOutRecord() != 0)
            return 0;
        if (! parser.HasLineText())
            return 0;
    }

    if (result == 1 || result == 2)
    {
        const int r = result;
        Finish();
        cmdSink = nullptr;
        posSink = nullptr;
        return r;
    }

    if (result == -1)
    {
        if (parser.GetQueue().IsCompensationActive())
            parser.GetHandlers().InsertedCount += parser.GetQueue().FlushCompensation();
        // Records made by the last step (the End record among them) are still
        // delivered by the calls that follow; the first call that finds the
        // queue empty reports the end.
        if (! parser.GetQueue().IsEmpty())
            return 0;
    }
    return -1;
}

namespace
{
    /** The switches that must not be lost when a run ends with records still
        queued: they reach the machine at once. Other records are dropped. */
    void applySwitchAtOnce (const MotionCmd::Data& record, MachineStateProviderCls& machine, ModalStateCls* modalState)
    {
        switch (record.type)
        {
            case MotionCmd::typeMotorsEnable:
                machine.MotorsEnable (-1, -1, record.onOff.on != 0, 1);
                break;
            case MotionCmd::typeLimitsHardEnable:
                machine.LimitsHardEnable (-1, -1, record.limits.enable != 0, 1);
                break;
            case MotionCmd::typeLimitsSoftEnable:
                if (modalState != nullptr)
                    modalState->limitsSoftEnabled = record.limits.enable != 0;
                break;
            case MotionCmd::typeOption:
            {
                const bool on = record.option.value != 0;
                switch (record.option.option)
                {
                    case 1: machine.SetOverrideSpeedEnabled (on); machine.SetOverrideSpindleEnabled (on); break;
                    case 2: machine.SetOverrideSpeedEnabled (on); break;
                    case 3: machine.SetOverrideSpindleEnabled (on); break;
                    case 4: machine.SetOverridePauseEnabled (on); break;
                    default: break;
                }
                break;
            }
            default:
                break;
        }
    }
}

int InterpreterCls::Finish()
{
    if (cmdSink != nullptr)
    {
        MachineStateProviderCls* machine = modalState != nullptr ? modalState->GetMachineStateProvider() : nullptr;

        // After an error nothing that never executed takes effect; otherwise the
        // switches that must not be lost reach the machine at once.
        while (CmdQueueCls::RecordPtr record = parser.GetQueue().TakeFront())
            if (result != 1 && machine != nullptr)
                applySwitchAtOnce (*record, *machine, modalState);

        restoreStoredStateAtEnd (machine);
    }

    parser.GetQueue().Clear();
    parser.Finish (result);
    if (posSink != nullptr)
        posSink->End (result);
    running = false;
    return result;
}

void InterpreterCls::restoreStoredStateAtEnd (MachineStateProviderCls* machine)
{
    // A run that ends inside a call that stored the modal state (M73, a macro
    // call, a user M-code) by an error, a stop or an emergency stop gets that
    // state back as the call's return would have given it: a measurement that
    // fails must not leave G91 or its switches behind. The modes are set at
    // once; the switches go straight to the machine, since no record of the
    // run executes any more. A run that reached its end has restored it already.
    if (! running || modalState == nullptr)
        return;
    // After an abort the machine's own switches are what the run left, not
    // what the lines read ahead of it asked for.
    if (result == 1)
        modalState->UpdatePositionFromMachine();
    if (parser.UnwindCallLevels (true) != 1)
        return;
    while (CmdQueueCls::RecordPtr record = parser.GetQueue().TakeFront())
        if (machine != nullptr)
            applySwitchAtOnce (*record, *machine, modalState);
}

void InterpreterCls::finishEnd()
{
    if (parser.GetQueue().IsCompensationActive())
        parser.GetHandlers().InsertedCount += parser.GetQueue().FlushCompensation();
}

int InterpreterCls::parseAndExecute()
{
    int r = parser.ParseLine();
    if (r == 0)
        r = parser.ExecCode();
    if (r == 0)
        r = parser.ExecCheck();
    return r;
}

void InterpreterCls::runLineIntoPreview (bool draw)
{
    result = parseAndExecute();
    if (result == -1)
        finishEnd();

    if (result == 0 || result == -1)
        drainIntoPreview (draw);
    else
        parser.GetQueue().Clear();
}

void InterpreterCls::drainIntoPreview (bool draw)
{
    // All waiting records leave the queue under one lock, the one that also
    // hands the records of the previous drain back as spares (the last ones of
    // a run go back when it ends); what a refused drawing leaves is dropped
    // with them.
    parser.GetQueue().ExchangeAll (drained);
    bool drawing = draw && posSink != nullptr;
    for (CmdQueueCls::RecordPtr& record : drained)
    {
        parser.CompleteTakenRecord (record.get());
        parser.GetHandlers().CollectProgramStatistics (record.get());
        if (drawing)
        {
            const int r = parser.GetHandlers().DrawCmd (record.get());
            if (r != 0)
            {
                if (result == 0 || result == -1)
                    result = r;
                drawing = false;
                break;
            }
        }
    }
}

int InterpreterCls::RunToEnd (bool scanFirst, Corvantix::ThreadHandler* progress)
{
    InitInterp (scanFirst, nullptr);

    const bool draw = posSink != nullptr && (parser.GetOptions().NoStartCheckA || parser.GetOptions().NoStartCheckB);
    LineListCls* lines = parser.GetLineList();
    const int count = lines != nullptr ? lines->GetLineCount() : 0;
    double reported = 0.0;
    const std::thread::id self = std::this_thread::get_id();
    while (result == 0)
    {
        runLineIntoPreview (draw);

        if (progress != nullptr && result == 0 && count > 0)
        {
            const auto& done = parser.GetProgress();
            const double total = (double) std::max (1, done.GetPasses()) * count;
            const double fraction = std::max (reported, ((double) count * (done.GetPass() - 1) + done.GetHighestLine() + 1) / total);
            reported = fraction;
            if (! progress->ThreadProgress (self, fraction))
                result = 2;
        }
    }

    parser.GetQueue().RecycleAll (drained);
    return Finish();
}

int InterpreterCls::ResetOutput()
{
    while (parser.GetQueue().TakeFront() != nullptr) {}
    parser.GetQueue().Clear();
    return parser.ResyncFromMachine() ? 1 : 0;
}

void InterpreterCls::UnwindCalls()
{
    if (running)
        parser.UnwindCallLevels (true);
}

//==============================================================================
int InterpreterCls::ScanSubroutines (Corvantix::ThreadHandler* progress)
{
    LineListCls* lines = parser.GetLineList();
    const int count = lines != nullptr ? lines->GetLineCount() : 0;
    if (count <= 0)
        return 1;

    parser.SetRequestedRange (runLoops, runFirst, runLast);
    parser.Begin();

    int answer = 0;
    double reported = 0.0;
    const std::thread::id self = std::this_thread::get_id();
    while ((answer = parser.ParseSubsLine()) == 0)
    {
        if (progress == nullptr)
            continue;
        const double fraction = std::max (reported, (double) GetCurrentLine() / count);
        reported = fraction;
        if (! progress->ThreadProgress (self, fraction))
        {
            answer = 2;
            break;
        }
    }

    parser.Reset (false);
    return answer;
}

int InterpreterCls::Simulate (Corvantix::ThreadHandler* progress)
{
    LineListCls* lines = parser.GetLineList();
    const int count = lines != nullptr ? lines->GetLineCount() : 0;
    if (count <= 0)
        return 1;

    parser.SetRequestedRange (runLoops, runFirst, runLast);
    result = parser.BeginWithState (modalState, cmdSink, posSink, storedState, nullptr);
    if (result != 0)
    {
        parser.Finish (result);
        return result;
    }

    double reported = 0.0;
    const std::thread::id self = std::this_thread::get_id();
    running = true;

    while (result == 0)
    {
        runLineIntoPreview (true);

        if (progress != nullptr)
        {
            const double total = (double) parser.GetProgress().GetPasses() * count;
            const double fraction = std::max (reported, ((double) count * (parser.GetProgress().GetPass() - 1) + parser.GetProgress().GetHighestLine() + 1) / total);
            reported = fraction;
            if (! progress->ThreadProgress (self, fraction) && result == 0)
                result = 2;
        }
    }

    running = false;
    parser.GetQueue().RecycleAll (drained);
    parser.Finish (result);
    return result;
}

} // namespace Interpreter

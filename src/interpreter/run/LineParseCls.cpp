#include "interpreter/run/LineParseCls.h"

#include "core/AppServices.h"
#include "core/StringUtils.h"
#include "core/TextEncoding.h"
#include "expression/Evaluator.h"
#include "expression/PreviewRun.h"
#include "interpreter/run/BlockErrorSite.h"
#include "interpreter/source/CallFlowCls.h"
#include "interpreter/exec/BlockExecCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/run/LineParseFormat.h"
#include "interpreter/source/LineReaderCls.h"
#include "interpreter/source/PlainDigits.h"
#include "interpreter/state/ModalStateCls.h"
#include "settings/ScriptFileName.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
/** An aborted start ends the run as stopped (2), or with its error (1) when
    it was refused with one (a script name it may not use). */
int abortedStartResult (const Interpreter::ErrorInfoCls* errors)
{
    return errors != nullptr && errors->HasError() ? 1 : 2;
}

}

namespace Interpreter
{

namespace
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
}

LineParseCls::LineParseCls (ErrorInfoCls* errors, SubsCls* subs)
    : RunState (errors, subs),
      // The state is a private base, so the conversions are made here and not inside make_unique.
      Reader (std::make_unique<LineReaderCls> (static_cast<RunState&> (*this))),
      CallFlow (std::make_unique<CallFlowCls> (static_cast<RunState&> (*this), *Reader)),
      Handlers (*this),
      Exec (std::make_unique<BlockExecCls> (static_cast<RunState&> (*this), Handlers, Features))
{
    EvaluatorCallback = this;
    Line.Buffer()[0] = 0;
    Reset (true);
}

LineParseCls::~LineParseCls()
{
    Reset (true);
}

void LineParseCls::OnResult (const std::string& statement, const std::string&, double value)
{
    if (CmdSink == nullptr)
        return;

    Corvantix::GetAppServices().LogAppend ("Expression:", true);
    Corvantix::GetAppServices().LogAppendString ("  " + statement + " = " + FormatFixedTrimmed (value, 8), true);
}

void LineParseCls::OnError (const std::string& statement, const std::string& message)
{
    if (CmdSink == nullptr)
        return;

    Corvantix::GetAppServices().LogAppend ("|!|b|iExpression Error:", true);
    Corvantix::GetAppServices().LogAppendString ("  " + statement + ": " + message, true);
}

void LineParseCls::SetRequestedRange (int passes, int firstLine, int lastLine)
{
    Progress.SetRequestedPasses (passes);
    FirstLine = firstLine;
    LastLine = lastLine;
}

std::string LineParseCls::GetCurrentFileName()
{
    return RunState::GetCurrentFileName();
}

BlockErrorSite LineParseCls::MakeErrorSite()
{
    return RunState::MakeErrorSite();
}

//==============================================================================
int LineParseCls::fail (const char* tag, const char* format, ...)
{
    va_list args;
    va_start (args, format);
    const int result = FailV (tag, format, args);
    va_end (args);
    return result;
}

void LineParseCls::ClearBlock()
{
    // Every line clears the record. The code arrays are filled as blocks of
    // bytes (all bits set is -1 in an int); the words are cleared one by one,
    // which compiles to plain stores where a memset of them became a slow
    // string instruction. A word is cleared whole, padding and all (false and
    // +0.0 are all bits zero), which is one store where its two fields are two.
    std::memset (Blk.G, 0xFF, sizeof (Blk.G));
    std::memset (Blk.M, 0xFF, sizeof (Blk.M));
    Blk.MCount = 0;
    Blk.WordsSet = 0;
    Blk.GSet = 1u << GGroup::nonModal;
    Blk.MSet = 0;
    Blk.NPresent = false;
    Blk.N = 0;
#if defined(__GNUC__)
#pragma GCC unroll 32
#endif
    for (auto& w : Blk.Words)
        std::memset (&w, 0, sizeof (w));

    Blk.BlockLine = -1;
    if (Blk.ScriptComplete)
    {
        Blk.ScriptLines.Clear();
        Blk.ScriptComplete = false;
    }
    Blk.PauseRequest = -1;
    Blk.EndRequested = false;
    if (Blk.LineComments.GetCount() > 0)
        Blk.LineComments.Clear();
    if (Blk.Comments.GetCount() > 0)
        Blk.Comments.Clear();
    Blk.CallKind = 0;
}

//==============================================================================
// Parameter stores: the run's state keeps them.

Corvantix::NameValueCls* LineParseCls::GetLocalStore()
{
    return RunState::GetLocalStore();
}

Corvantix::NameValueCls* LineParseCls::GetGlobalStore()
{
    return RunState::GetGlobalStore();
}

double LineParseCls::GetNumberedParameter (int n)
{
    return RunState::GetNumberedParameter (n);
}

double LineParseCls::GetNumberedParameterRaw (int n)
{
    return RunState::GetNumberedParameterRaw (n);
}

bool LineParseCls::SetNumberedParameter (int n, double value)
{
    return RunState::SetNumberedParameter (n, value);
}

//==============================================================================
void LineParseCls::dropWorkingStates()
{
    // A modal canned cycle or arc mode does not outlive the run.
    if (State != nullptr && State->motionMode > GCode::G1)
        State->motionMode = GCode::G80;

    State = nullptr;
    runUpState.reset();
    BaseState = nullptr;
    ownedBaseState.reset();
    BaseStateBorrowed = false;
}

void LineParseCls::makeRunUpState()
{
    runUpState = std::make_unique<ModalStateCls>();
    runUpState->CopyFrom (BaseState, true);
    runUpState->SetMachineStateProvider (BaseState->GetMachineStateProvider());
    State = runUpState.get();
}

void LineParseCls::Reset (bool full)
{
    dropWorkingStates();

    CmdSink = nullptr;
    PosSink = nullptr;
    GivenCmdSink = nullptr;
    GivenPosSink = nullptr;
    RootSavedState = nullptr;
    Live = false;

    Blk.ScriptComplete = true;
    ClearBlock();
    Blk.ScriptLines.Clear();
    Blk.ScriptComplete = false;

    Features.ResetRun();
    if (Subs != nullptr)
        Subs->RemoveTemporary();

    Reader->SetTextState (LineReaderCls::textBeforeStart);
    Flow.Reset();
    CallFlow->Reset();
    Calls.Clear();
    Output.Clear();
    Output.ResetCommandCount();
    handlers().PreviewColour = 0;
    handlers().StartStateDone = false;
    Line.Buffer()[0] = 0;
    Line.SetLength (0);
    Line.SetIndex (-1);
    Line.SetPos (0);
    Reader->StartLine();
    RestartPending = false;
    EndPending = false;
    LineOfBlock = 0;
    PreviousLineOfBlock = 0;
    LineOfBlockRead = false;
    StartCallsLine = -1;
    PauseNextLine = false;
    RestorePending = false;
    InjectedMotion = 0;
    InjectedWords.clear();
    ModalSetRequest = nullptr;
    EndScriptPending = true;
    ForgetSiteFile();

    if (full)
    {
        handlers().Stats.Reset();
        Progress.Reset();
        handlers().InsertedCount = 0;
        handlers().MoveCounter = 0;
        Output.ResetRecordCount();
    }
}

int LineParseCls::Begin()
{
    return BeginWithState (nullptr, nullptr, nullptr, nullptr, nullptr);
}

int LineParseCls::BeginWithState (ModalStateCls* state, InterpreterCmdCls* cmdSink, InterpreterPosCls* posSink,
                                  ModalStateCls* rootSaved, const StartParams* startParams)
{
    Reset (true);
    Progress.Begin (juce::Time::currentTimeMillis());
    GivenCmdSink = cmdSink;
    GivenPosSink = posSink;

    if (state != nullptr)
    {
        BaseState = state;
        BaseStateBorrowed = true;
    }
    else
    {
        ownedBaseState = std::make_unique<ModalStateCls>();
        ownedBaseState->Reset (true, true, true, Opts.Settings.programDefaults);
        BaseState = ownedBaseState.get();
        BaseStateBorrowed = false;
    }
    State = BaseState;
    BaseState->ResetScaleRotation();
    // A block group left open by an earlier run would hold back every pause.
    BaseState->inBlockGroup = false;
    RootSavedState = rootSaved;

    EndScriptPending = true;
    handlers().Stats.Reset();

    Calls.Clear();
    ContextCls::Data* main = Calls.Push ({}, nullptr, nullptr, 0);

    // The caller's stored state serves M72 at the main level of a machine run.
    if (cmdSink != nullptr && rootSaved != nullptr && rootSaved->valid)
    {
        main->SavedState = std::make_unique<ModalStateCls>();
        main->SavedState->CopyFrom (rootSaved, false);
        main->SavedState->valid = true;
    }

    Corvantix::NameValueCls& global = BaseState->parameters;
    global.SetValue ("_return", true, true, nan, -1, 0, 0, 0);

    // The finite values of #0 to #30 of the run's state start as locals of the main frame.
    for (int n = 0; n <= 30; ++n)
    {
        const std::string name = std::to_string (n);
        const double v = global.GetValue (name, true, true, -1);
        if (std::isfinite (v))
            main->Locals.SetValue (name, true, true, v, -1, 0, 0, 0);
    }

    if (startParams != nullptr)
        for (const auto& p : *startParams)
            if (! p.first.empty())
                main->Locals.SetValue (p.first, true, true, p.second, -1, 0, 0, 0);

    if (FirstLine == 0)
    {
        bool abort = false;
        StartLivePhase (true, abort);
        return abort ? abortedStartResult (Errors) : 0;
    }

    makeRunUpState();
    return 0;
}

void LineParseCls::StartLivePhase (bool start, bool& abort)
{
    abort = false;
    if (Live)
        return;

    // What the run-up left: kept until the preamble has read it.
    std::unique_ptr<ModalStateCls> runUp = EnterLivePhase();

    if (! start || BaseState == nullptr)
        return;

    if (! runStartAccepted())
    {
        abort = true;
        return;
    }

    // Prepare the executor for the start: the position from the machine and,
    // on a machine run, the Begin record.
    if (Calls.GetFirst() != nullptr)
        StartCallsLine = Calls.GetFirst()->Line;
    ResyncFromMachine();
    handlers().StartStateDone = true;

    ModalStateCls& base = *BaseState;
    double mistState = nan, floodState = nan, spindleState = nan;
    std::string preamble;
    int runUpMotion = -1;

    if (runUp != nullptr)
    {
        runUpMotion = runUp->motionMode;

        if (Opts.Settings.eventStartFromState && runUp->valid)
            RestoreModalStateSet (*runUp);

        if (runUp->mist != base.mist)
        {
            mistState = runUp->mist ? 1.0 : 0.0;
            if (Opts.Settings.eventStartFromMist)
                preamble += runUp->mist ? "M17 P1\n" : "M17 P0\n";
        }
        if (runUp->flood != base.flood)
        {
            floodState = runUp->flood ? 1.0 : 0.0;
            if (Opts.Settings.eventStartFromFlood)
                preamble += runUp->flood ? "M18 P1\n" : "M18 P0\n";
        }
        const int s = runUp->spindleState;
        if ((s == spindleStopped || s == spindleClockwise || s == spindleCounterClockwise) && s != base.spindleState)
        {
            spindleState = s == spindleClockwise ? 1.0 : s == spindleCounterClockwise ? -1.0 : 0.0;
            if (Opts.Settings.eventStartFromSpindle)
                preamble += s == spindleClockwise ? "M3\n" : s == spindleCounterClockwise ? "M4\n" : "M5\n";
        }
        if (runUp->motionBlockCount > 0 && Opts.Settings.eventStartFromPosition)
        {
            const POSITION target = runUp->units == unitsInches ? POSITION::MmToInch (runUp->machinePos, true)
                                                                 : runUp->machinePos;
            preamble += "#<dstmd> = #<_distancemode>\n";
            preamble += "#<dstmdabc> = #<_distancemode_abc>\n";
            preamble += "G90 G90.2\n";
            preamble += "G53 G00 " + target.ToString() + "\n";
            preamble += "#<_distancemode> = #<dstmd> #<_distancemode_abc> = #<dstmdabc>";
        }
    }

    if (Opts.EventScripts && Subs != nullptr)
    {
        const std::string& name = Opts.Settings.eventOnStart;
        if (! ScriptFileName::IsAllowed (name))
        {
            fail ("StartLivePhase", "The start script \"%s\" is no file name in the profile's Scripts folder", name.c_str());
            abort = true;
            return;
        }
        SubsCls::Data* script = name.empty() ? nullptr : Subs->FindOrLoad (name, {}, {});
        if (script != nullptr && script->IsRunnable())
        {
            script->Temporary = true;
            script->ClearStartOnReturn = true;
            script->PositionalDefaults.assign (30, nan);
            script->NamedDefaults.clear();
            const ContextCls::Data* main = Calls.GetFirst();
            const int line = main != nullptr ? main->Line : 0;
            script->NamedDefaults["line"] = runUp != nullptr ? line + 1 : 0;
            script->NamedDefaults["miststate"] = mistState;
            script->NamedDefaults["floodstate"] = floodState;
            script->NamedDefaults["spindlestate"] = spindleState;
            const POSITION pos = base.units == unitsInches ? POSITION::MmToInch (base.programPos, true) : base.programPos;
            const char* names[] = { "posstate_x", "posstate_y", "posstate_z", "posstate_a", "posstate_b",
                                    "posstate_c", "posstate_u", "posstate_v", "posstate_w" };
            for (int i = 0; i < POSITION::numAxes; ++i)
                script->NamedDefaults[names[i]] = pos[i];
            if (Calls.GetFirst() != nullptr)
                --Calls.GetFirst()->Line;
            CallFlow->QueueCall (script);
        }
    }

    if (! preamble.empty())
    {
        SubsCls::Data* sub = CreateSubFromText ("~actscrpt", preamble);
        if (sub != nullptr)
        {
            sub->Temporary = true;
            sub->MotionOnReturn = runUpMotion;
            if (Calls.GetFirst() != nullptr)
                --Calls.GetFirst()->Line;
            CallFlow->QueueCall (sub);
        }
    }
}

void LineParseCls::EndLivePhase()
{
    if (Live)
    {
        CmdSink = nullptr;
        PosSink = nullptr;
        Live = false;
    }

    if (State == BaseState && BaseState != nullptr)
        makeRunUpState();
}

void LineParseCls::Finish (int result)
{
    if (Opts.ComputeExtents)
        handlers().Stats.Complete (result != 0 && result != -1);

    if (State != nullptr)
    {
        State->UpdatePositionFromMachine();

        if (State->toolTableDirty && State->toolTable.HasFile())
        {
            State->toolTable.Save();
            State->toolTableDirty = false;
        }
        if (State->coordSystemTableDirty && State->coordSystemTable.HasFile())
        {
            State->coordSystemTable.Save();
            State->coordSystemTableDirty = false;
        }
        if (State->HasParametersFile())
            State->SaveParameters();
    }

    Features.ResetRun();
    CmdSink = nullptr;
    PosSink = nullptr;
    Reset (false);
}

void LineParseCls::advanceLine()
{
    Calls.NextLine();
}

//==============================================================================
int LineParseCls::endOfProgramText()
{
    // Step 13: the text of the main program ended (or a '%' or M2/M30 ended it).
    const bool onlyMain = Calls.GetCount() == 1;
    bool userM2 = false;
    if (Calls.GetCount() == 2)
    {
        const ContextCls::Data* inner = Calls.GetCurrent();
        userM2 = inner->Entry != nullptr && inner->Entry->CallMode == SubsCls::callUserM && inner->Entry->DataParam == MCode::M2;
    }

    if (Progress.MorePassesFollow() && (! Blk.EndRequested || onlyMain || userM2))
    {
        UnwindCallLevels (false);
        Reader->CountWord();
        Blk.G[GGroup::nonModal] = GCode::G9; // an exact stop between passes
        Blk.BlockLine = LineOfBlock;
        RestartPending = true;
        return 0;
    }

    return endOfProgram();
}

int LineParseCls::endOfProgram()
{
    // Step 14.
    if (UnwindCallLevels (false) == 1)
    {
        EndPending = true;
        return 0;
    }

    BlockStack.Clear();

    if (EndScriptPending && Opts.EventScripts && Subs != nullptr)
    {
        EndScriptPending = false;
        const std::string& name = Opts.Settings.eventOnEnd;
        if (! ScriptFileName::IsAllowed (name))
            return fail ("ParseLine", "The end script \"%s\" is no file name in the profile's Scripts folder", name.c_str());
        SubsCls::Data* script = name.empty() ? nullptr : Subs->FindOrLoad (name, {}, {});
        if (script != nullptr && script->IsRunnable())
        {
            script->Temporary = true;
            script->EndProgramWhenDone = true;
            script->ForceExactStop = true;
            script->PositionalDefaults.assign (30, nan);
            script->NamedDefaults.clear();
            script->NamedDefaults["line"] = Calls.GetFirst() != nullptr ? Calls.GetFirst()->Line : 0;
            CallFlow->QueueCall (script);
            return 0;
        }
    }

    if (handlers().Cmd_End() != 0)
        return fail ("ParseLine");
    // Like the start check, only a run that feeds the machine.
    if (Opts.EventScripts && EventLists != nullptr && CmdSink != nullptr)
        EventLists->RunOnEnd();
    return -1;
}

bool LineParseCls::runStartAccepted()
{
    // Only a run that feeds the machine asks the lists; a program run asks
    // "#OnStart", any other run "#OnCmd" unless its options waive the check.
    if (CmdSink == nullptr || EventLists == nullptr)
        return true;
    double verdict = 0.0;
    if (Opts.EventScripts)
        verdict = EventLists->RunOnStart();
    else if (! Opts.NoStartCheckA && ! Opts.NoStartCheckB)
        verdict = EventLists->RunOnCmd();
    if (std::isfinite (verdict))
        return true;
    Corvantix::GetAppServices().LogAddLine ("|!Abort", true);
    return false;
}

void LineParseCls::newLine()
{
    ClearBlock();
    Line.SetPos (0);
    Reader->StartLine();
    Flow.SetIfFlag (false);
}

int LineParseCls::ParseLine()
{
    if (Calls.GetCount() == 0)
        Calls.Push ({}, nullptr, nullptr, 0);

    // Each step either ends this call with its result or hands on to the next.
    // The steps that wait on a flag are called only when it is up: nearly
    // every line goes straight to reading.
    int result = 0;
    if ((Flow.IsEndCallPending() && endPendingCall (result)) || (RestorePending && runPendingRestore (result))
        || (InjectedMotion > 0 && rebuildDataBlock (result)))
        return result;

    const bool wasSkipping = beginLine();
    if (runQueuedCall (result) || (EndPending && runPendingEnd (result)))
        return result;

    if (RestartPending)
        startNextPass();
    if ((! Live && FirstLine > 0 && enterStartLine (result)) || (Live && LastLine > 0 && leaveLastLine (result)))
        return result;

    LineListCls* lines = nullptr;
    if (findLinesAndLimits (lines, result) || readLine (*lines, result))
        return result;

    if (readItems (wasSkipping, result))
        return result;
    return afterWords (wasSkipping);
}

// 1. The end of a call that was met on the previous line.
bool LineParseCls::endPendingCall (int& result)
{
    if (! Flow.IsEndCallPending())
        return false;

    std::string name;
    bool bySubEnd = false;
    if (! Flow.TakeEndCall (name, bySubEnd))
        return false;

    if (continueFlowStep (CallFlow->ExecEnd_Exec (name, bySubEnd)) != 0)
    {
        result = fail ("ParseLine");
        return true;
    }
    advanceLine();
    if (Opts.IsSingleStepOn() && Calls.GetCount() == 1)
        PauseNextLine = true;
    return false;
}

// 2. A modal-state restore delivers one command record per step.
bool LineParseCls::runPendingRestore (int& result)
{
    if (! RestorePending || RestoreState == nullptr)
        return false;

    bool done = false;
    if (RestoreModalStateCmd (*RestoreState, false, done) != 0)
    {
        result = fail ("ParseLine");
        return true;
    }
    if (! done)
    {
        newLine();
        result = 0;
        return true;
    }
    RestorePending = false;
    return false;
}

// 3. The block of a data call, rebuilt from its values.
bool LineParseCls::rebuildDataBlock (int& result)
{
    if (InjectedMotion <= 0)
        return false;

    Blk.SetG (GGroup::motion, InjectedMotion);
    InjectedMotion = 0;
    static const char order[] = "ABCIJKDEF-HLM--PQRSTUVWXYZ";
    for (size_t k = 0; k < InjectedWords.size() && k < sizeof (order) - 1; ++k)
    {
        const char letter = order[k];
        if (letter == '-')
            continue;
        const double v = InjectedWords[k];
        if (! std::isfinite (v))
            continue;
        const Word w = wordOfLetter (letter);
        if (w != wordCount)
        {
            Blk.SetWord (w, v);
            Reader->CountWord();
        }
    }
    InjectedWords.clear();

    const ContextCls::Data* frame = Calls.GetCurrent();
    LineListCls* lines = frame->Lines != nullptr ? frame->Lines : MainLines;
    if (lines == nullptr)
    {
        result = fail ("ParseLine", "Unexpected");
        return true;
    }
    Line.SetIndex (frame->Line - 1);
    Line.SetLength (std::max (0, lines->GetLineText (Line.Index(), Line.Buffer(), lineBufferSize)));
    result = 0;
    return true;
}

LineParseCls::Word LineParseCls::wordOfLetter (char letter)
{
    switch (letter)
    {
        case 'A': return wA; case 'B': return wB; case 'C': return wC;
        case 'I': return wI; case 'J': return wJ; case 'K': return wK;
        case 'D': return wD; case 'E': return wE; case 'F': return wF;
        case 'H': return wH; case 'L': return wL; case 'M': return wM;
        case 'P': return wP; case 'Q': return wQ; case 'R': return wR;
        case 'S': return wS; case 'T': return wT; case 'U': return wU;
        case 'V': return wV; case 'W': return wW; case 'X': return wX;
        case 'Y': return wY; case 'Z': return wZ;
        default: return wordCount;
    }
}

// 4. A new line; answers whether lines were being skipped.
bool LineParseCls::beginLine()
{
    newLine();
    if (PauseNextLine)
    {
        Blk.PauseRequest = 0;
        PauseNextLine = false;
    }
    return Flow.IsSkipping();
}

// 5. Calls queued for this frame run before its next line.
bool LineParseCls::runQueuedCall (int& result)
{
    ContextCls::Data* current = Calls.GetCurrent();
    if (current->PendingCalls.empty())
        return false;

    SubsCls::Data* entry = current->PendingCalls.front();
    current->PendingCalls.pop_front();
    Blk.CallKind = OWordBlockStack::codeExec;
    const std::string key = SubsCls::MakeKey (entry->Name);
    if (CallFlow->ExecCall (key, entry->Name, 0, 0, nullptr, false, entry, 0) != 0)
    {
        result = fail ("ParseLine");
        return true;
    }
    if (entry->ForceExactStop)
    {
        Blk.G[GGroup::nonModal] = GCode::G9;
        Blk.BlockLine = LineOfBlock;
    }
    result = 0;
    return true;
}

// 6. The end was decided on an earlier step.
bool LineParseCls::runPendingEnd (int& result)
{
    if (! EndPending)
        return false;
    EndPending = false;
    result = endOfProgram();
    return true;
}

// 7. The next pass starts at the first line.
void LineParseCls::startNextPass()
{
    if (! RestartPending)
        return;
    RestartPending = false;
    Reader->SetTextState (LineReaderCls::textBeforeStart);
    Calls.GetFirst()->Line = 0;
    FirstLine = 0;
    LastLine = 0;
    Progress.NextPass();
}

// 8. The start line of the run range.
bool LineParseCls::enterStartLine (int& result)
{
    if (Live || FirstLine <= 0 || Calls.GetCount() != 1 || Calls.GetFirst()->Line < FirstLine)
        return false;

    bool abort = false;
    StartLivePhase (true, abort);
    if (! abort)
        FirstLine = 0;
    result = abort ? abortedStartResult (Errors) : 0;
    return true;
}

// 9. The last line of the range was passed.
bool LineParseCls::leaveLastLine (int& result)
{
    if (! Live || LastLine <= 0 || Calls.GetCount() != 1 || Calls.GetFirst()->Line <= LastLine)
        return false;

    EndLivePhase();
    FirstLine = 0;
    LastLine = 0;
    result = 2;
    return true;
}

// 10. Lines and limits.
bool LineParseCls::findLinesAndLimits (LineListCls*& lines, int& result)
{
    const ContextCls::Data& frame = *Calls.GetCurrent();
    lines = frame.Lines != nullptr ? frame.Lines : MainLines;

    if (lines == nullptr)
    {
        Line.Buffer()[0] = 0;
        Line.SetLength (0);
        result = fail ("ParseLine", "Unexpected");
        return true;
    }

    // The clock is read every 256 lines: the limit is in seconds, the lines take microseconds.
    const int linesRead = Progress.GetLinesExecuted();
    if ((Opts.LineLimit > 0 && linesRead > Opts.LineLimit)
        || (Opts.TimeLimit > 0 && (linesRead & 255) == 0
            && (juce::Time::currentTimeMillis() - Progress.GetStartTime()) / 1000 > Opts.TimeLimit))
    {
        Progress.StopAtCurrentLine();
        result = endOfProgram();
        return true;
    }
    return false;
}

// 11. Read the line.
bool LineParseCls::readLine (LineListCls& lines, int& result)
{
    const ContextCls::Data& frame = *Calls.GetCurrent();
    Line.SetIndex (frame.Line);
    Line.SetLength (lines.GetLineText (Line.Index(), Line.Buffer(), lineBufferSize));

    if (Line.Length() < 0)
    {
        result = endOfLines (lines);
        return true;
    }

    if (Calls.GetCount() == 1)
        StartCallsLine = -1;
    PreviousLineOfBlock = LineOfBlockRead ? LineOfBlock : -1;
    LineOfBlockRead = true;
    LineOfBlock = StartCallsLine >= 0 ? StartCallsLine : Calls.GetFirst()->Line;
    Blk.BlockLine = LineOfBlock;
    Progress.CountLine (LineOfBlock);
    return false;
}

int LineParseCls::endOfLines (LineListCls& lines)
{
    Line.SetLength (0);

    if (Line.Index() >= 0 && Line.Index() < lines.GetLineCount())
    {
        // The line exists but does not fit the 511 characters a line may have.
        const std::string head = lines.GetLine (Line.Index()).substr (0, 80);
        std::memcpy (Line.Buffer(), head.data(), head.size());
        Line.Buffer()[head.size()] = 0;
        return fail ("ParseLine", "line too long");
    }

    if (Calls.GetCount() != 1)
    {
        const OWordBlockStack::Block* top = BlockStack.Top();
        if (top != nullptr && top->Kind == OWordBlockStack::codeExec)
        {
            // The end of an exec'd file returns as M99 does.
            if (top->EndsProgram)
                EndPending = true;
            CallFlow->EndCallAsReturn();
            return 0;
        }
        return fail ("ParseLine", "Unclosed subprocedure '%s'",
                     top != nullptr ? top->Name.c_str() : Calls.GetCurrent()->Name.c_str());
    }

    // A definition still open when the main text ends never met its endsub:
    // all that followed it was passed over as its body, so the program did not
    // run as written. The error points at the definition's line.
    if (const OWordBlockStack::Block* sub = BlockStack.FindByKind (OWordBlockStack::codeSub))
    {
        const std::string name = sub->Name;
        Line.SetIndex (sub->Line);
        Line.SetLength (std::max (0, lines.GetLineText (Line.Index(), Line.Buffer(), lineBufferSize)));
        Line.Buffer()[Line.Length()] = 0;
        return fail ("ParseLine", "Unclosed subprocedure '%s'", name.c_str());
    }

    return endOfProgramText();
}

// 12. The items of the line.
bool LineParseCls::readItems (bool wasSkipping, int& result)
{
    // readItem looks at the text state, the frame's start and the lines passed
    // over before it hands a letter word, a G or an I word to the word reader,
    // and letter words change none of them: while they let these words
    // through, the words go to their readers directly. They are looked at
    // again after every G and I word (a GOTO or an IF may pass lines over)
    // and after every other item.
    bool wordsDirect = readsLetterWords();
    while (Line.Pos() < Line.Length() && Line.Buffer()[Line.Pos()] != 0)
    {
        const char c = Line.Buffer()[Line.Pos()];
        // The blanks between words, as readItem would pass them.
        if (IsBlank (c))
        {
            Line.Advance();
            continue;
        }

        if (wordsDirect)
        {
            if (const LineReaderCls::LetterWord* w = LineReaderCls::FindLetterWord (c))
            {
                if (Reader->ReadLetterWord (*w) != 0)
                {
                    result = fail ("ParseLine");
                    return true;
                }
                continue;
            }
            const char upper = ToUpper (c);
            if (upper == 'G' || upper == 'I')
            {
                // A digit after the G makes it a code, no GOTO: it passes no
                // lines over, and what readItem looks at stays as it is.
                const bool code = upper == 'G' && IsDigit (peek (1));
                // 1 is an error; -1, a GOTO cut off by the loop limit, reads on.
                if ((upper == 'G' ? Reader->ReadG() : Reader->ReadI()) == 1)
                {
                    result = fail ("ParseLine");
                    return true;
                }
                if (! code)
                    wordsDirect = readsLetterWords();
                continue;
            }
        }

        const ItemStep step = readItem (wasSkipping, result);
        if (step == ItemStep::finished)
            return true;
        if (step == ItemStep::lineEnd)
            break;
        wordsDirect = readsLetterWords();
    }
    return false;
}

bool LineParseCls::readsLetterWords() const
{
    // As readItem sees them: program text, its frame started, no lines passed over.
    const ContextCls::Data* frame = Calls.GetCurrent();
    return frame != nullptr && frame->Started && Reader->GetTextState() == LineReaderCls::textProgram && ! Flow.IsSkipping();
}

LineParseCls::ItemStep LineParseCls::readItem (bool wasSkipping, int& result)
{
    const char c = Line.Buffer()[Line.Pos()];

    if (IsBlank (c))
    {
        Line.Advance();
        return ItemStep::next;
    }

    if ((unsigned char) c < firstProgramCharacter || (unsigned char) c > lastProgramCharacter)
        return finishWith (result, fail ("ParseLine", "Invalid character"));

    const int textState = Reader->GetTextState();
    if (Line.Pos() == 0 && textState == LineReaderCls::textBeforeStart && c == '#' && peek (1) == '!')
    {
        Progress.SetFirstLineText (Line.Buffer(), (size_t) Line.Length());
        return ItemStep::lineEnd;
    }

    if (textState == LineReaderCls::textScript)
        return readScriptItem (c, result);

    if (textState > LineReaderCls::textScript)
        return finishWith (result, fail ("ParseLine", "Unexpected"));

    ContextCls::Data& frame = *Calls.GetCurrent();
    if (c == '%' && Reader->GetWordCount() == 0)
        return readPercent (frame, result);

    Reader->SetTextState (LineReaderCls::textProgram);
    frame.Started = true;

    if ((c == 'M' || c == 'm') && lookAheadEndOfLabels (frame) != 0)
        return finishWith (result, 1);

    if (c == 'N' || c == 'n')
        return Reader->ReadN() != 0 ? finishWith (result, fail ("ParseLine")) : ItemStep::next;

    if (c == 'O' || c == 'o')
    {
        if (CallFlow->ReadO() != 0)
            return finishWith (result, fail ("ParseLine"));
        if (! (wasSkipping && Flow.IsSkipping()) && Reader->ReadEOL (true) != 0)
            return finishWith (result, fail ("ParseLine"));
        return ItemStep::lineEnd;
    }

    if (Flow.IsSkipping())
        return ItemStep::lineEnd;

    return readWordItem (c, result);
}

LineParseCls::ItemStep LineParseCls::finishWith (int& result, int value)
{
    result = value;
    return ItemStep::finished;
}

LineParseCls::ItemStep LineParseCls::readScriptItem (char c, int& result)
{
    if (c == '!')
    {
        if (peek (1) != '}')
            return finishWith (result, failChar ("ParseLine"));
        Blk.ScriptComplete = true;
        Reader->SetTextState (LineReaderCls::textProgram);
        Line.Advance (2);
        return ItemStep::next;
    }

    if (Reader->ReadScriptLine() != 0)
        return finishWith (result, fail ("ParseLine"));
    return ItemStep::lineEnd;
}

LineParseCls::ItemStep LineParseCls::readPercent (ContextCls::Data& frame, int& result)
{
    if (Reader->GetTextState() == LineReaderCls::textBeforeStart)
    {
        Reader->SetTextState (LineReaderCls::textProgram);
        frame.Started = true;
        return ItemStep::lineEnd;
    }

    if (Flow.GetGotoTarget() > 0 && Flow.IsSkipping())
        return finishWith (result, fail ("ParseLine", "Can not jump outside subprocedure"));

    const bool outermost = Calls.GetCount() == 1;
    const OWordBlockStack::Block* top = BlockStack.Top();
    if (top == nullptr && outermost)
        return finishWith (result, endOfProgramText());

    const bool callBlock = top != nullptr && top->Kind >= OWordBlockStack::codeCall
                           && top->Kind <= OWordBlockStack::codeData;
    if (! outermost && callBlock && ! frame.Started)
    {
        // The opening '%' of a called file.
        frame.Started = true;
        advanceLine();
        return finishWith (result, 0);
    }
    if (! outermost && top != nullptr && top->Kind == OWordBlockStack::codeExec)
    {
        if (top->EndsProgram)
            EndPending = true;
        CallFlow->EndCallAsReturn();
        return finishWith (result, 0);
    }
    return finishWith (result, fail ("ParseLine", "Unclosed subprocedure '%s'",
                                     top != nullptr ? top->Name.c_str() : frame.Name.c_str()));
}

int LineParseCls::lookAheadEndOfLabels (ContextCls::Data& frame)
{
    // M2 and M99 end the labels of their frame, even on a skipped line.
    int p = Line.Pos() + 1;
    while (p < Line.Length() && IsBlank (Line.Buffer()[p]))
        ++p;
    auto digit = [this] (int i) { return i < Line.Length() && Line.Buffer()[i] >= '0' && Line.Buffer()[i] <= '9'; };
    const bool m2 = (digit (p) && Line.Buffer()[p] == '2' && ! digit (p + 1))
                    || (digit (p) && Line.Buffer()[p] == '0' && digit (p + 1) && Line.Buffer()[p + 1] == '2' && ! digit (p + 2));
    const bool m99 = digit (p) && Line.Buffer()[p] == '9' && digit (p + 1) && Line.Buffer()[p + 1] == '9' && ! digit (p + 2);

    if (! m2 && ! m99)
        return 0;
    frame.Labels.clear();
    if (Flow.GetGotoTarget() > 0 && Flow.IsSkipping())
        return fail ("ParseLine", "Can not jump outside subprocedure");
    return 0;
}

LineParseCls::ItemStep LineParseCls::readWordItem (char c, int& result)
{
    bool lineEnded = false;
    const int r = Reader->ReadWord (c, lineEnded);
    if (r == LineReaderCls::unknownLetter)
    {
        const char text[2] = { c, 0 };
        return finishWith (result, fail ("ParseLine", "Unknown character '%s'", text));
    }

    if (r == 1)
        return finishWith (result, fail ("ParseLine"));
    return lineEnded ? ItemStep::lineEnd : ItemStep::next;
}

// 15. After the words.
int LineParseCls::afterWords (bool wasSkipping)
{
    if (wasSkipping && Flow.IsSkipping())
    {
        advanceLine();
        return 0;
    }

    const int kind = Blk.CallKind;
    if (kind == OWordBlockStack::codeCall || kind == OWordBlockStack::codeMacro || kind == OWordBlockStack::codeExec)
        return 0;

    if (kind != OWordBlockStack::codeNone)
    {
        if (! Flow.IsEndCallPending())
            advanceLine();
        return 0;
    }

    if (Flow.IsSkipping())
    {
        advanceLine();
        return 0;
    }

    const int processed = ProcessLine();
    if (processed == -1)
        return endOfProgramText();
    if (processed == 1)
        return fail ("ParseLine");

    if (Opts.IsSingleStepOn() && Reader->GetWordCount() > 0 && Calls.GetCount() == 1 && LineOfBlock != PreviousLineOfBlock)
        Blk.PauseRequest = 0;

    return 0;
}

//==============================================================================
namespace
{
    /** The most lines one search of the pre-scan passes: its progress reports,
        and with them a request to stop, come at least every this many lines. */
    constexpr int subsScanStride = 4096;

    /** True for an O-word whose name is plain digits and whose keyword is
        three letters other than "sub" (a call, an endsub, a loop's word):
        ScanSubs reads its name without an error and registers nothing. text[p]
        is the O-word's letter. Every other O-word (a label, a sub, a name in
        brackets, a number the plain digits do not take, a keyword of fewer
        letters) answers false and is read by ScanSubs. */
    bool isOWordScanPasses (const char* text, int length, int p)
    {
        ++p;
        while (p < length && IsBlank (text[p]))
            ++p;

        // The digits as TakePlainDigits takes them.
        int number = 0;
        p = PlainDigitsEnd (text, length, p, number);
        if (p < 0)
            return false;

        while (p < length && IsBlank (text[p]))
            ++p;
        if (length - p < 3 || ! IsLetter (text[p]) || ! IsLetter (text[p + 1]) || ! IsLetter (text[p + 2]))
            return false;
        return ! (Corvantix::CharToLower (text[p]) == 's' && Corvantix::CharToLower (text[p + 1]) == 'u'
                  && Corvantix::CharToLower (text[p + 2]) == 'b');
    }

    /** False for a line of program text (after the first line, outside a
        script block) that ParseSubsLine would only pass: after the blanks its
        first character is none, a NUL, or a program character (first to last)
        other than an O-word's letter, '%' or '!', or it is an O-word that
        registers nothing (isOWordScanPasses); and the line fits the line
        buffer. True for every other line (the scan's errors included), which
        ParseSubsLine then reads as ever. */
    bool subsScanMustRead (const char* text, int length, unsigned char first, unsigned char last, int bufferSize)
    {
        if (length >= bufferSize)
            return true;

        int p = 0;
        while (p < length && IsBlank (text[p]))
            ++p;
        if (p == length || text[p] == 0)
            return false;

        const unsigned char c = (unsigned char) text[p];
        if (c < first || c > last)
            return true;
        if (c == 'O' || c == 'o')
            return ! isOWordScanPasses (text, length, p);
        return c == '%' || c == '!';
    }
}

int LineParseCls::ParseSubsLine()
{
    if (Calls.GetCount() == 0)
        Calls.Push ({}, nullptr, nullptr, 0);

    // The pre-scan reads no block words, so only the reading position is reset
    // (newLine would also clear the block record for every line of the program);
    // the run that follows starts with a reset that clears the record.
    Line.SetPos (0);
    Reader->StartLine();
    Flow.SetIfFlag (false);

    ContextCls::Data& frame = *Calls.GetCurrent();
    LineListCls* lines = frame.Lines != nullptr ? frame.Lines : MainLines;
    if (lines == nullptr)
        return -1;

    Line.SetIndex (frame.Line);
    Line.SetLength (lines->GetLineText (Line.Index(), Line.Buffer(), lineBufferSize));
    if (Line.Length() < 0)
    {
        Line.SetLength (0);
        if (Line.Index() >= 0 && Line.Index() < lines->GetLineCount())
        {
            const std::string head = lines->GetLine (Line.Index()).substr (0, 80);
            std::memcpy (Line.Buffer(), head.data(), head.size());
            Line.Buffer()[head.size()] = 0;
            return fail ("ParseSubsLine", "line too long");
        }
        return -1;
    }

    skipBlanks();
    const char c = peek();

    if (c != 0 && ((unsigned char) c < firstProgramCharacter || (unsigned char) c > lastProgramCharacter))
        return fail ("ParseSubsLine", "Invalid character");

    if (Reader->GetTextState() == LineReaderCls::textScript)
    {
        // Inside a script block only its end matters.
        if (c == '!')
        {
            if (peek (1) != '}')
                return failChar ("ParseSubsLine");
            Reader->SetTextState (LineReaderCls::textProgram);
        }
        advanceLine();
        return 0;
    }

    if (c == '#' && peek (1) == '!' && Line.Index() == 0)
    {
        advanceLine();
        return 0;
    }

    if (c == '%')
    {
        if (Reader->GetTextState() == LineReaderCls::textBeforeStart)
        {
            Reader->SetTextState (LineReaderCls::textProgram);
            advanceLine();
            return 0;
        }
        return -1;
    }

    // Most lines hold nothing the scan looks for, and most follow another such
    // line: after a plain line, those that follow it are passed in one search
    // of the text, which stops at the next line to read here.
    auto passPlainLines = [this, &frame, lines]
    {
        advanceLine();
        if (Reader->GetTextState() != LineReaderCls::textProgram)
            return;
        frame.Line = lines->FindLine (frame.Line, frame.Line + subsScanStride, [] (const char* text, int length) {
            return subsScanMustRead (text, length, firstProgramCharacter, lastProgramCharacter, lineBufferSize);
        });
    };

    if (c == 0)
    {
        passPlainLines();
        return 0;
    }

    Reader->SetTextState (LineReaderCls::textProgram);

    if (c == '!')
    {
        if (Reader->ReadScriptBlock() != 0)
            return fail ("ParseSubsLine");
        advanceLine();
        return 0;
    }

    // An O-word that registers nothing (a call, most often) is passed with
    // the plain lines after it.
    if ((c == 'O' || c == 'o') && ! isOWordScanPasses (Line.Buffer(), Line.Length(), Line.Pos()))
    {
        if (ScanSubs() != 0)
            return fail ("ParseSubsLine");
        advanceLine();
        return 0;
    }

    passPlainLines();
    return 0;
}

int LineParseCls::ScanSubs()
{
    if (peek() != 'O' && peek() != 'o')
        return failChar ("ScanSubs");
    Line.Advance();
    skipBlanks();

    std::string name;
    int number = 0;
    if (CallFlow->ReadOWordName (name, number) != 0)
        return fail ("ScanSubs");
    skipBlanks();

    const char c = peek();
    int kind = -1;
    if (atEnd() || c == '(' || c == '/' || c == ';')
        kind = SubsCls::kindLabel;
    else
    {
        // Only the keyword's three letters are compared: a copy of the rest of
        // the line (of every call line, in this scan) would take the heap.
        const size_t rest = (size_t) (Line.Length() - Line.Pos());
        if (Corvantix::StrCompareNoCaseN (std::string (Line.Buffer() + Line.Pos(), std::min (rest, (size_t) 3)), "sub", 3) == 0)
            kind = SubsCls::kindProgramSub;
    }

    if (kind < 0 || Subs == nullptr)
        return 0;

    if (Subs->Add (name, kind, nullptr, Line.Index()) == nullptr)
        return fail ("ScanSubs", "O-word with same name exists ('%s')", SubsCls::MakeKey (name).c_str());
    return 0;
}

} // namespace Interpreter

/*
 * Holds the operations on a run's shared state that its other parts call. Numbered parameters
 * below 1000 go to the current call frame and the rest to the working modal state, which
 * EnterLivePhase replaces with the base state as it attaches the sinks. Failure reports take text,
 * index and file name from the current line and frame, so they must be made while that line is
 * still loaded. Modal restores and injected blocks are only recorded here, for a later step to
 * carry out.
 */
#include "interpreter/run/RunState.h"

#include "expression/Evaluator.h"
#include "expression/PreviewRun.h"
#include "interpreter/run/BlockWords.h"
#include "interpreter/exec/BlockFeaturesCls.h"
#include "interpreter/source/LineListCls.h"
#include "interpreter/state/ModalStateCls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
constexpr double unsetValue = std::numeric_limits<double>::quiet_NaN();
}

namespace Interpreter
{

RunState::RunState (ErrorInfoCls* errors, SubsCls* subs)
    : Errors (errors), Subs (subs)
{
}

// Defaulted here because the unique_ptr members need the complete ModalStateCls to delete it, and
// the header only declares that class.
RunState::~RunState() = default;

//==============================================================================
Corvantix::NameValueCls* RunState::GetLocalStore()
{
    if (Calls.GetCount() == 0)
        Calls.Push ({}, nullptr, nullptr, 0);
    return &Calls.GetCurrent()->Locals;
}

Corvantix::NameValueCls* RunState::GetGlobalStore()
{
    // The store belongs to whichever state is the working one, so a pointer kept across
    // EnterLivePhase would still refer to the run-up's parameters.
    return State != nullptr ? &State->parameters : nullptr;
}

double RunState::GetNumberedParameter (int n)
{
    // 999 is still a local and 1000 the first global. A negative n also selects the local store,
    // which may create the first frame, before the check below turns it away.
    Corvantix::NameValueCls* store = n < 1000 ? GetLocalStore() : GetGlobalStore();
    if (store == nullptr || n < 0)
        return 0.0;

    const double v = store->GetValueOfNumber (n, true, true, -1);
    return std::isfinite (v) ? v : 0.0;
}

double RunState::GetNumberedParameterRaw (int n)
{
    Corvantix::NameValueCls* store = n < 1000 ? GetLocalStore() : GetGlobalStore();
    if (store == nullptr || n < 0)
        return unsetValue;
    return store->GetValueOfNumber (n, true, true, -1);
}

bool RunState::SetNumberedParameter (int n, double value)
{
    Corvantix::NameValueCls* store = n < 1000 ? GetLocalStore() : GetGlobalStore();
    if (store == nullptr || n < 0)
        return false;

    // The 1 or 0 follows the attached command sink, so the same write can pass 0 before
    // EnterLivePhase and 1 after it.
    return store->SetValueOfNumber (n, true, true, value, -1, CmdSink != nullptr ? 1 : 0, 0, 0) != 0;
}

ContextCls::Data& RunState::CurrentFrame()
{
    GetLocalStore(); // makes sure a frame exists
    return *Calls.GetCurrent();
}

int RunState::Evaluate (const std::string& text, double& value, std::string& message)
{
    if (Evaluator == nullptr)
        return -1;
    // A run that does not drive the machine (ACTIVE[] 0) evaluates as a
    // preview: nothing in it acts on the machine or waits.
    const Corvantix::ExpressionUtils::PreviewRunMark preview (! LiveOnMachine());
    // The mark must be a named local: it then lasts until Execute has returned, while a temporary
    // would end at its own semicolon.
    return Evaluator->Execute (text, value, message, EvaluatorCallback) ? 0 : 1;
}

//==============================================================================
POSITION RunState::AxisWords (double defaultValue) const
{
    return WordsToPosition (Blk, defaultValue);
}

//==============================================================================
std::string RunState::GetCurrentFileName() const
{
    const ContextCls::Data* frame = Calls.GetCurrent();
    LineListCls* lines = frame != nullptr && frame->Lines != nullptr ? frame->Lines : MainLines;
    return lines != nullptr ? lines->GetFileNameUtf8() : std::string();
}

BlockErrorSite RunState::MakeErrorSite()
{
    BlockErrorSite site;
    site.errors = Errors;
    site.lineText = Line.Buffer();
    site.lineNumber = Line.Index();
    const ContextCls::Data* frame = Calls.GetCurrent();
    LineListCls* lines = frame != nullptr && frame->Lines != nullptr ? frame->Lines : MainLines;
    // Only the list's address is compared, so a list that takes on another file at the same
    // address keeps the old name until ForgetSiteFile is called.
    if (lines != siteFileList)
    {
        siteFileList = lines;
        siteFileName = lines != nullptr ? lines->GetFileNameUtf8() : std::string();
    }
    site.fileName = siteFileName.c_str();
    return site;
}

int RunState::Fail (const char* tag, const char* format, ...)
{
    va_list args;
    va_start (args, format);
    const int result = FailV (tag, format, args);
    va_end (args);
    return result;
}

int RunState::FailV (const char* tag, const char* format, va_list args)
{
    // Without an error record the message is lost, but the caller still gets 1 and stops as for
    // any failure.
    if (Errors == nullptr)
        return 1;

    const std::string file = GetCurrentFileName();

    if (format == nullptr)
    {
        Errors->SetError (tag, Line.Buffer(), Line.Index(), file.c_str(), nullptr);
        return 1;
    }

    char message[ErrorInfoCls::messageBufferSize];
    std::vsnprintf (message, sizeof (message), format, args);
    // The finished message goes through "%s" because it can itself contain a percent sign:
    // FailChar on '%' would otherwise have its text read as a format.
    Errors->SetError (tag, Line.Buffer(), Line.Index(), file.c_str(), "%s", message);
    return 1;
}

int RunState::FailChar (const char* tag)
{
    const char c[2] = { Line.Peek(), 0 };
    return Fail (tag, "Unexpected character '%s'", c);
}

//==============================================================================
MachineStateProviderCls* RunState::MachineProvider() const
{
    return State != nullptr ? State->GetMachineStateProvider() : nullptr;
}

void RunState::QueueModalRestore (const ModalStateCls& saved)
{
    if (RestoreState == nullptr)
        RestoreState = std::make_unique<ModalStateCls>();
    // There is one copy, so a second request made before the restore runs replaces the first.
    RestoreState->CopyFrom (&saved, false);
    RestorePending = true;
}

void RunState::InjectDataBlock (int motion, const std::vector<double>& words)
{
    InjectedMotion = motion;
    InjectedWords = words;
}

//==============================================================================
int RunState::RecordLine() const noexcept
{
    // A record carries the line of its block in the outermost frame, so that
    // the moves of a call show the line that called it. Between blocks (the
    // end of a call, the start) it is the line of the last block, or the
    // start line while the start's own calls run.
    if (Blk.BlockLine >= 0)
        return Blk.BlockLine;
    // With StartCallsLine 3 the answer is 3 whatever LineOfBlock holds; with -1 and LineOfBlock 7
    // it is 7. The max turns a negative line into 0.
    return std::max (StartCallsLine >= 0 ? StartCallsLine : LineOfBlock, 0);
}

void RunState::AxisFlags (uint8_t flags[9]) const noexcept
{
    using W = LineParseTypes::Word;
    const W axes[9] = { LineParseTypes::wX, LineParseTypes::wY, LineParseTypes::wZ,
                        LineParseTypes::wA, LineParseTypes::wB, LineParseTypes::wC,
                        LineParseTypes::wU, LineParseTypes::wV, LineParseTypes::wW };
    // Presence counts, not the value: X0 sets flag 0 just as X5 does.
    for (int i = 0; i < 9; ++i)
        flags[i] = Blk.Has (axes[i]) ? 1 : 0;

    // A polar word moves X and Y.
    if (Blk.Has (LineParseTypes::wPolarAngle) || Blk.Has (LineParseTypes::wPolarDist))
        flags[0] = flags[1] = 1;
}

std::wstring RunState::MainFileName() const
{
    return MainLines != nullptr ? MainLines->GetFileName() : std::wstring();
}

std::unique_ptr<ModalStateCls> RunState::EnterLivePhase()
{
    if (Live)
        return nullptr;

    CmdSink = GivenCmdSink;
    PosSink = GivenPosSink;

    // What the run-up left: the caller keeps it while it reads it.
    std::unique_ptr<ModalStateCls> runUp = std::move (runUpState);

    // State may point at the run-up copy, so it is redirected before the caller, now the copy's
    // owner, can destroy it.
    State = BaseState;
    Live = true;
    return runUp;
}

void RunState::StartShapeCapture (ModalStateCls& state, const POSITION& startOffset)
{
    BlockFeaturesCls::StartShapeCapture (state, startOffset);
}

} // namespace Interpreter

// MotionEngineCls: starting runs and queuing commands.

#include "engine/MotionEngineCls.h"

#include "core/Position.h"
#include "interpreter/exec/CompleteMotionRecord.h"
#include "interpreter/run/InterpreterCls.h"
#include "interpreter/source/ProgramCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "engine/MotionMachineCls.h"
#include "settings/SettingsStruct.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double minStepSize = 0.001;   ///< units
    constexpr double minStepSpeed = 0.01;   ///< units/s
    // Direction components below this count as no motion, so a rounding residue such as 1e-14 does
    // not bring an axis into a step move.
    constexpr double directionTolerance = 1e-13;

    void setParameter (Interpreter::ModalStateCls& state, const char* name, double value)
    {
        state.parameters.SetValue (name, true, true, value, -1, 1, 0, 0);
    }
}

// 0 means only that the ring had no room and the same record should be offered again, as
// feedJogContext does. A null or unknown record answers 1, so a caller that repeats on 0 does not
// repeat forever.
int MotionEngineCls::AddCmd (MotionCmd::Data* record)
{
    if (record == nullptr || record->type == MotionCmd::typeUnknown)
        return 1;
    // Read ahead, only plain moves go on: anything else (a stop point, a probe,
    // a record that holds for the controller or re-synchronises the program)
    // waits until the planner has read it, as without the read-ahead.
    if (readingAhead && ! (record->IsMove() && record->stopHere == 0 && record->move.probeKind == 0))
        readAheadBlocked = true;
    return ring.TryPush (*record) ? 1 : 0;
}

// Starts the main program, only from idle and with no nested run on the stack. A buffer that is
// not empty gives a plain false, without alert or callback; the other refusals show an alert and
// call the callback.
bool MotionEngineCls::StartProgram (CompletionCallback callback, int firstLine, int lastLine, int loops)
{
    const juce::String title = Corvantix::Translate ("Error");
    juce::String refusal;
    {
        const juce::ScopedLock sl (startLock);
        if (! machine.IsBuffEmpty())
            return false;

        // The first reason that applies is the one the operator reads.
        if (! machine.IsVersionOk())
            refusal = Corvantix::Translate ("Firmware version is not correct!");
        else if (! readyForCode() || ! control.IsIdle() || control.GetContextDepth() >= 1)
            refusal = Corvantix::Translate ("Motion engine is not ready!");
        else if (program.IsImporting())
            refusal = Corvantix::Translate ("An import is already running!");
        else
        {
            ResetEngine();
            // Zeroed before the test for lines, so a refused empty program does not leave the
            // values of an earlier start behind.
            for (const char* n : { "_start_firstline", "_start_lastline", "_start_loops" })
                setParameter (program.modalState, n, 0.0);

            if (! program.HasLines())
                refusal = "Program is empty";
            else
            {
                {
                    const std::lock_guard<std::mutex> g (callbackMutex);
                    // Moved only once the start is certain; on the refusal paths the local
                    // callback is still intact for the call at the end.
                    completionCallback = std::move (callback);
                }
                Interpreter::InterpreterCls& runner = program.runner;
                currentInterpreter.store (&runner);
                bindRunner (runner, true);
                runner.SetLineList (&program.lines);
                runner.SetRunRange (loops, firstLine, lastLine);
                // Published one higher than passed: 4 becomes 5, while anything below 1 becomes 0.
                // The runner itself gets the values unchanged.
                setParameter (program.modalState, "_start_firstline", firstLine < 1 ? 0.0 : firstLine + 1.0);
                setParameter (program.modalState, "_start_lastline", lastLine < 1 ? 0.0 : lastLine + 1.0);
                setParameter (program.modalState, "_start_loops", (double) loops);
                runner.SetSinks (nullptr, nullptr);
                // Parameters left from an earlier SetParams must not reach this program.
                startParams.clear();
                subroutineMode = false;
                runStartTime.store (0);
                stopwatchStart.store (0);
                // Last of the steps, so that the start state is entered with the runner, range and
                // parameters already in place.
                enterStart (MotionControlBlock::stateRunStart);
                return true;
            }
        }
    }

    // The alert is posted (it never waits for the operator here), and the
    // run that could not start still reports its end.
    ShowDialogAlert (MotionEngineDialogs::iconWarning, title, refusal);
    if (callback)
        callback();
    return false;
}

// First half of a nested run: pushes a context with its own runner and an empty line list. The
// caller fills the list and then calls SetParams, which starts it. Null means refused, with the
// same silent case for a buffer that is not empty as in StartProgram.
Interpreter::InterpreterCls* MotionEngineCls::PrepareCode (CompletionCallback callback)
{
    juce::String refusal;
    {
        const juce::ScopedLock sl (startLock);
        if (! machine.IsBuffEmpty())
            return nullptr;
        if (! machine.IsVersionOk())
            refusal = Corvantix::Translate ("Firmware version is not correct!");
        else if (! readyForCode() || control.GetContextDepth() >= maxContexts)
            refusal = Corvantix::Translate ("Motion engine is not ready!");
        else
        {
            auto context = std::make_unique<RunContext>();
            context->lines = std::make_unique<Interpreter::LineListCls>();
            context->runner = std::make_unique<Interpreter::InterpreterCls> (&program.messages);
            // Read now, because SetParams later changes the state to stateRunStart.
            context->startedWhilePaused = control.GetState() == MotionControlBlock::stateRunning;
            // Taken before the context is moved away. The context on the stack owns the runner, so
            // the returned pointer holds only until that context is popped.
            Interpreter::InterpreterCls* runner = context->runner.get();
            runner->SetLineList (context->lines.get());
            bindRunner (*runner, false);
            runner->SetSinks (nullptr, nullptr);
            pushContext (std::move (context), std::move (callback), runner);
            startParams.clear();
            subroutineMode = false;
            return runner;
        }
    }

    ShowDialogAlert (MotionEngineDialogs::iconWarning, Corvantix::Translate ("Error"), refusal);
    if (callback)
        callback();
    return nullptr;
}

// PrepareCode, loading the text and SetParams in one call. Empty text still starts a run, over an
// empty line list.
bool MotionEngineCls::StartCode (CompletionCallback callback, const juce::String& text, bool subroutine,
                                 const StartParams* params)
{
    Interpreter::InterpreterCls* runner = PrepareCode (std::move (callback));
    // The refusal has been dealt with in PrepareCode, callback included.
    if (runner == nullptr)
        return false;

    if (auto* lines = runner->GetLineList(); lines != nullptr && text.isNotEmpty())
    {
        juce::StringArray split;
        split.addLines (text);
        std::vector<std::wstring> items;
        items.reserve ((size_t) split.size());
        for (const auto& l : split)
            items.push_back (l.trimCharactersAtStart ("\r\t").trimCharactersAtEnd ("\r\t").toWideCharPointer());
        lines->LoadFromWStringList (items, std::wstring());
    }
    return SetParams (subroutine, params);
}

// Second half of a nested run; false when no context has been pushed. startLock is taken before
// contextLock, an order to keep wherever both are needed.
bool MotionEngineCls::SetParams (bool subroutine, const StartParams* params)
{
    const juce::ScopedLock sl (startLock);
    {
        const juce::ScopedLock cl (contextLock);
        if (contexts.empty())
            return false;
    }
    subroutineMode = subroutine;
    startParams.clear();
    if (params != nullptr)
        for (const auto& p : *params)
            if (! p.first.empty())
                startParams.push_back (p);
    // When a start is already pending, the times it has set are kept.
    if (control.GetState() != MotionControlBlock::stateRunStart)
    {
        runStartTime.store (0);
        stopwatchStart.store (0);
    }
    enterStart (MotionControlBlock::stateRunStart);
    return true;
}

// Releases startLock before the expressions run, so they do not execute under it. Its answer can
// therefore be out of date, and the callers test readyForCode() again under their own lock.
bool MotionEngineCls::jogAllowed()
{
    {
        const juce::ScopedLock sl (startLock);
        if (! readyForCode())
            return false;
    }
    // The "#OnJog" expressions may refuse every jog (a value that is not a number).
    if (! std::isfinite (host.load()->RunOnJog()))
    {
        Corvantix::GetAppServices().LogAddLine ("|!Abort", true);
        return false;
    }
    return true;
}

// Expects startLock to be held, as both callers do. The context goes in without runner or
// callback, since a jog executes records and no code.
void MotionEngineCls::requestJogStart (std::unique_ptr<RunContext> context)
{
    // Must precede enterStart, which replaces the state being tested.
    context->startedWhilePaused = control.GetState() == MotionControlBlock::stateRunning;
    pushContext (std::move (context), nullptr, nullptr);
    runStartTime.store (0);
    stopwatchStart.store (0);
    enterStart (MotionControlBlock::stateJogStart);
}

bool MotionEngineCls::StartJog()
{
    if (! jogAllowed())
        return false;

    const juce::ScopedLock sl (startLock);
    if (! readyForCode())
        return false;
    auto context = std::make_unique<RunContext>();
    MotionCmd::Data jog;
    jog.type = MotionCmd::typeJog;
    jog.line = -1;
    // Waits here until feedJogContext moves it into the ring.
    context->pending.push_back (jog);
    requestJogStart (std::move (context));
    return true;
}

// End of a step on one axis, moved to the grid if one is in use. From 1.23 in direction 1 with
// step and grid 0.1 the raw end is 1.33 and the result 1.3.
double MotionEngineCls::StepTarget (double present, double direction, double stepSize, double roundStep) noexcept
{
    const double raw = present + direction * stepSize;
    // The negated comparison catches NaN as well as 0. A grid coarser than the step is ignored
    // because rounding could turn the move back: from 1.23 with step 0.1 and grid 1, 1.33 would
    // become 1.
    if (! (roundStep > 0.0) || roundStep > stepSize || ! std::isfinite (raw))
        return raw;
    // The jog device hands on direction factors above 0.5, so the raw end lies
    // more than half a grid spacing beyond the present position and its
    // nearest grid point is still ahead in the direction of travel.
    return std::round (raw / roundStep) * roundStep;
}

// Moves the axes named in direction by one step as a single straight line. Throughout, NaN marks
// an axis that takes no part; a null direction leaves all nine undefined and is refused.
bool MotionEngineCls::StartStepMove (const double direction[9], double speed, double stepSize, double roundStep)
{
    if (! jogAllowed())
        return false;

    POSITION d;
    for (int i = 0; i < 9; ++i)
        d[i] = direction != nullptr && std::fabs (direction[i]) >= directionTolerance ? direction[i]
                                                                                       : std::numeric_limits<double>::quiet_NaN();
    if (! d.IsAnyDefined())
        return false;

    const juce::ScopedLock sl (startLock);
    if (! readyForCode())
        return false;

    const POSITION present = machine.GetMotorPosition();
    // A step of 0 becomes 0.001, so an axis that takes part always has a distance to go.
    const double step = std::max (stepSize, minStepSize);
    POSITION target;
    for (int i = 0; i < 9; ++i)
        target[i] = std::isfinite (d[i]) ? StepTarget (present[i], d[i], step, roundStep)
                                         : std::numeric_limits<double>::quiet_NaN();

    MotionCmd::Data move;
    move.type = MotionCmd::typeMoveLine;
    move.line = -1;
    for (int i = 0; i < 9; ++i)
    {
        move.move.axisFlags[i] = std::isfinite (target[i]) ? 1 : 0;
        move.move.start.values[i] = present[i];
        // An axis that takes no part ends where it starts, so the record holds a full position and
        // no NaN.
        move.move.end.values[i] = std::isfinite (target[i]) ? target[i] : present[i];
    }
    move.move.feedF = std::max (speed, minStepSpeed);
    move.move.feed = move.move.feedF;
    Interpreter::CompleteMotionRecord (&move, nullptr, Interpreter::RunSettings::FromRecord (settings));
    // Set again after the completion, which works on the record itself, so that the requested
    // speed holds whatever was written there.
    move.move.feed = move.move.feedF = std::max (speed, minStepSpeed);
    move.move.feedMode = MotionCmd::feedUnitsPerMinute;

    auto context = std::make_unique<RunContext>();
    context->pending.push_back (move);
    MotionCmd::Data end;
    // Follows the move so that the step ends by itself.
    end.type = MotionCmd::typeEnd;
    end.line = -1;
    context->pending.push_back (end);
    requestJogStart (std::move (context));
    return true;
}

// On true the engine owns the record and deletes it, so it must come from new; on false it stays
// with the caller.
bool MotionEngineCls::AddImmediateCmd (MotionCmd::Data* record)
{
    if (record == nullptr)
        return false;
    const juce::ScopedLock sl (immediateLock);
    if (! machine.IsVersionOk())
        return false;
    immediateCmds.emplace_back (record);
    // Lets executeImmediateRecords see without the lock whether there is anything to take.
    immediatePublished.store ((int) immediateCmds.size());
    wake.signal();
    return true;
}

// With a runner given, pops only if that runner is on top, so a caller cannot remove a run nested
// above its own. Null pops whatever is on top.
bool MotionEngineCls::PopContext (Interpreter::InterpreterCls* runner)
{
    // Declared outside the locked block, so the context and its runner are destroyed after
    // contextLock is released.
    std::unique_ptr<RunContext> doomed;
    {
        const juce::ScopedLock sl (contextLock);
        if (contexts.empty())
            return false;
        if (runner != nullptr && contexts.back()->runner.get() != runner)
            return false;
        doomed = std::move (contexts.back());
        contexts.pop_back();
        control.SetContextDepth ((int32_t) contexts.size());
        if (contexts.empty())
            currentInterpreter.store (mainRunner());
        else
            currentInterpreter.store (contexts.back()->runner.get());
    }
    return true;
}

void MotionEngineCls::executeImmediateRecords()
{
    // While holding for the controller the records stay queued for a later call.
    if (holdForController || immediatePublished.load() == 0)
        return;

    // The list is taken out under the lock and executed outside it, so that a
    // thread queuing a record never waits for the controller.
    std::vector<std::unique_ptr<MotionCmd::Data>> taken;
    {
        const juce::ScopedLock sl (immediateLock);
        taken.swap (immediateCmds);
        // Reset under the same lock as the swap; done later, it could wipe out the count of a
        // record queued in between.
        immediatePublished.store (0);
    }
    for (auto& r : taken)
    {
        const int32_t t = r->type;
        // The range relies on the order of the MotionCmd types: a type inserted between these two
        // becomes executable here. Records of other types are discarded with the list.
        const bool executable = (t >= MotionCmd::typeSpindle && t <= MotionCmd::typeI2C) || t == MotionCmd::typeOption
                             || t == MotionCmd::typeProbeTrigger || t == MotionCmd::typeTHCTrigger;
        if (executable)
            ExecuteRecord (-1, r.get(), nullptr, 0);
    }
}

// Hands over one record per call, and only when the ring has been read empty. For a step move that
// is first the line, then the end record; with nothing left, the planner is told to end.
void MotionEngineCls::feedJogContext()
{
    if (ring.GetUnreadCount() > 0)
        return;

    const juce::ScopedLock sl (contextLock);
    RunContext* top = contexts.empty() ? nullptr : contexts.back().get();
    if (top == nullptr || top->pending.empty())
    {
        planner.SetState (MotionInterp::stateEnd);
        return;
    }
    // With no room the record stays at the front for the next call, so none is lost or overtaken.
    if (AddCmd (&top->pending.front()) == 0)
        return;
    top->pending.pop_front();
}

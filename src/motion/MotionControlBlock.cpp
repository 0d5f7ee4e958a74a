/*
 * Moves the engine's request word through small rules run under one lock, and copies the
 * operator's live values out of a settings record. Each request operation hands a lambda to
 * applyRule, which tests and stores the word, then wakes the engine and calls the listener if the
 * word changed. Several rules compare codes by size, so a new code has to fit the numeric order.
 * SettleWhileIdle and EnterStart also look at the engine state inside the lock, so a start and an
 * idle pass cannot interleave.
 */
#include "motion/MotionControlBlock.h"

#include "settings/SettingsStruct.h"

template <typename Rule>
bool MotionControlBlock::applyRule (Rule rule)
{
    bool accepted = false;
    bool changed = false;
    {
        const juce::ScopedLock sl (controlLock);
        const int32_t before = controlRequest.load();
        int32_t after = before;
        accepted = rule (after);
        // Acceptance and change are separate: RequestStop on a word of 4 is accepted but leaves it
        // at 4, so nobody is told.
        if (after != before)
        {
            controlRequest.store (after);
            changed = true;
        }
    }
    // The lock is re-entrant, so a caller that entered it through TryLockControl still holds it
    // while the listener runs.
    if (changed)
        notifyChanged();
    return accepted;
}

void MotionControlBlock::notifyChanged()
{
    WakeEngine();
    // Loaded once, so the pointer tested is the pointer called even if SetListener replaces it
    // meanwhile.
    if (auto* l = listener.load())
        l->ControlRequestChanged();
}

// Each rule gets the word it found and answers whether it accepted it; a rule
// that moves the word writes the new value into its argument.

bool MotionControlBlock::RequestPause()
{
    return applyRule ([] (int32_t& w)
    {
        if (w != requestNone)
            return false;
        w = requestPause;
        return true;
    });
}

bool MotionControlBlock::AcknowledgePause()
{
    return applyRule ([] (int32_t& w)
    {
        // A word of 0 passes too, so the planner may come to rest without a pause command; a
        // repeated call finds 2 and answers false.
        if (w > requestPause)
            return false;
        w = requestPaused;
        return true;
    });
}

bool MotionControlBlock::RequestResume()
{
    return applyRule ([] (int32_t& w)
    {
        if (w != requestPaused)
            return false;
        w = requestResume;
        return true;
    });
}

bool MotionControlBlock::AcceptResume()
{
    return applyRule ([] (int32_t& w)
    {
        if (w > requestResume)
            return false;
        w = requestNone;
        return true;
    });
}

bool MotionControlBlock::RequestStop()
{
    return applyRule ([] (int32_t& w)
    {
        // A stop overrides a pause or resume in progress, but 5 is refused so that a stop under
        // way does not fall back to 4.
        if (w > requestStop)
            return false;
        w = requestStop;
        return true;
    });
}

bool MotionControlBlock::AcknowledgeStop()
{
    return applyRule ([] (int32_t& w)
    {
        if (w > requestStop)
            return false;
        w = requestStopping;
        return true;
    });
}

bool MotionControlBlock::FinishStop()
{
    return applyRule ([] (int32_t& w)
    {
        // 6 and 7 are refused, so an immediate stop outlives the end of the run.
        if (w != requestStop && w != requestStopping)
            return false;
        w = requestNone;
        return true;
    });
}

bool MotionControlBlock::RequestImmediateStop()
{
    return applyRule ([] (int32_t& w)
    {
        if (w > requestImmediateStop)
            return false;
        w = requestImmediateStop;
        return true;
    });
}

bool MotionControlBlock::AcknowledgeImmediateStop()
{
    return applyRule ([] (int32_t& w)
    {
        if (w > requestImmediateStop)
            return false;
        w = requestStopped;
        return true;
    });
}

bool MotionControlBlock::ClearImmediateStop()
{
    return applyRule ([] (int32_t& w)
    {
        // Refusing 1 to 5 keeps a released stop input from erasing an operator's pause or stop.
        if (w != requestNone && w != requestImmediateStop && w != requestStopped)
            return false;
        w = requestNone;
        return true;
    });
}

void MotionControlBlock::SetControlRequest (int32_t value)
{
    applyRule ([value] (int32_t& w)
    {
        w = value;
        return true;
    });
}

bool MotionControlBlock::SettleWhileIdle()
{
    bool changed = false;
    applyRule ([this, &changed] (int32_t& w)
    {
        // A run or jog started meanwhile keeps what was asked of it since.
        if (engineState.load() != stateIdle)
            return false;
        // For example 3 becomes 0 and 6 becomes 7; 0 and 7 stay, so repeated idle passes notify
        // nobody.
        if (w >= requestPause && w <= requestStopping)
            w = requestNone;
        else if (w == requestImmediateStop)
            w = requestStopped;
        else
            return false;
        changed = true;
        return true;
    });
    return changed;
}

bool MotionControlBlock::EnterStart (int32_t startState)
{
    bool changed = false;
    applyRule ([this, startState, &changed] (int32_t& w)
    {
        // A start asked for again before the engine took it (new start
        // parameters) keeps the requests made since the first.
        const bool alreadyStarting = engineState.load() == startState;
        // Stored even when the rule then answers false, since that answer concerns only the
        // request word.
        engineState.store (startState);
        if (alreadyStarting || w < requestPause || w > requestStopping)
            return false;
        w = requestNone;
        changed = true;
        return true;
    });
    return changed;
}

void MotionControlBlock::SetCtrlAbortCode (int32_t code)
{
    {
        const juce::ScopedLock sl (controlLock);
        ctrlAbortCode.store (code);
    }
    // Signals even when the code is unchanged; the listener is not called.
    WakeEngine();
}

//==============================================================================
void MotionControlBlock::TakeLiveValues (const SettingsStruct& record) noexcept
{
    // Each value is stored separately, so a reader may briefly see new and old values mixed.
    feedOverride.store (record.speedFeedOverride);
    traverseOverride.store (record.speedTraverseOverride);
    spindleOverride.store (record.speedSpindleOverride);
    jogSpeed.store (record.jogSpeedCurrent);
    jogStep.store (record.jogStepCurrent);
    jogRound.store (record.jogRoundCurrent);
    pauseOptional.store (record.pauseOptionalEnabled != 0);
    softLimitsIgnore.store (record.softLimitsIgnore);
    singleStep.store (record.singleStepEnabled != 0);
    optionalBlock.store (record.gcodeOptionalBlock != 0);
}

// JogDeviceCls: the request, its starts and stops, the script, API and
// operator entries.

#include "engine/JogDeviceCls.h"

#include "core/Clock.h"
#include "engine/MotionEngineCls.h"
#include "engine/MotionMachineCls.h"
#include "motion/MotionControlBlock.h"
#include "settings/SettingsStruct.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// Copies just the jog fields, so the device works from its own snapshot and later changes to the
// record reach it only through ApplySettings. The array lengths come from the record, so the
// destination arrays must be at least as long.
JogDeviceCls::JogSettings JogDeviceCls::JogSettings::FromRecord (const SettingsStruct& r) noexcept
{
    JogSettings j;
    j.keyboardSpeed = r.jogSpeedKbd;
    j.timeoutMs = r.jogTimeout;
    j.potCenterR0 = r.jogPotCenterR0;
    j.potCenterR1 = r.jogPotCenterR1;
    j.wheelEnabled = r.ioMPGEnabled != 0;
    std::copy (std::begin (r.ioMPGAxisDir), std::end (r.ioMPGAxisDir), j.wheelAxisDir);
    std::copy (std::begin (r.ioMPGModeStep), std::end (r.ioMPGModeStep), j.wheelModeStep);
    std::copy (std::begin (r.ioMPGModeSpeed), std::end (r.ioMPGModeSpeed), j.wheelModeSpeed);
    std::copy (std::begin (r.ioMPGModeRound), std::end (r.ioMPGModeRound), j.wheelModeRound);
    return j;
}

// A null settings record falls back to the global MySettings.
JogDeviceCls::JogDeviceCls (MotionMachineCls& m, MotionEngineCls& e, const SettingsStruct* s)
    : machine (m), engine (e), settings (JogSettings::FromRecord (s != nullptr ? *s : MySettings))
{
    for (auto& v : jogVector)
        v.store (0.0);
}

void JogDeviceCls::ApplySettings (const SettingsStruct& record)
{
    // Built before the lock is taken, so the lock covers one assignment. current() copies under
    // the same lock and thus never sees half of an old and half of a new record.
    const JogSettings fresh = JogSettings::FromRecord (record);
    const std::lock_guard<std::mutex> g (settingsLock);
    settings = fresh;
}

JogDeviceCls::JogSettings JogDeviceCls::current() const
{
    const std::lock_guard<std::mutex> g (settingsLock);
    return settings;
}

const MotionControlBlock& JogDeviceCls::live() const noexcept
{
    // Jog speed, step and round are read from the engine's control block at each use, not from the
    // settings snapshot.
    return engine.GetControlBlock();
}

JogDeviceCls::~JogDeviceCls()
{
    ClearInputEntries();
}

void JogDeviceCls::SetClock (ClockFn c)
{
    clock = std::move (c);
}

void JogDeviceCls::SetUiReadyQuery (ReadyFn query)
{
    uiReady = std::move (query);
}

double JogDeviceCls::now() const
{
    return clock ? clock() : Corvantix::GetTimeSeconds();
}

//==============================================================================
void JogDeviceCls::ClearInputEntries()
{
    const juce::ScopedLock sl (lock);
    entries.clear();
}

void JogDeviceCls::AddInputEntry (int commandId, int binding)
{
    const juce::ScopedLock sl (lock);
    entries.push_back (std::make_unique<JogInputEntry> (JogInputEntry::FromCommand (commandId, binding)));
}

std::vector<JogInputEntry> JogDeviceCls::GetInputEntries() const
{
    const juce::ScopedLock sl (lock);
    // The entries are copied by value, so the caller can use the result without the lock while the
    // list is cleared or extended.
    std::vector<JogInputEntry> copy;
    for (const auto& e : entries)
        copy.push_back (*e);
    return copy;
}

//==============================================================================
bool JogDeviceCls::isNonZero (const double v[9]) noexcept
{
    for (int i = 0; i < axisCount; ++i)
        if (std::fabs (v[i]) >= zeroTolerance)
            return true;
    return false;
}

void JogDeviceCls::storeVector (const double v[9]) noexcept
{
    // A null vector stores zero on every axis. Each axis is atomic by itself because GetDirection
    // reads them without the lock.
    for (int i = 0; i < axisCount; ++i)
        jogVector[i].store (v != nullptr ? v[i] : 0.0);
}

void JogDeviceCls::zeroVector() noexcept
{
    for (auto& v : jogVector)
        v.store (0.0);
}

bool JogDeviceCls::IsJogActive() const
{
    bool step = false;
    return IsJogActive (step);
}

bool JogDeviceCls::IsJogActive (bool& step) const
{
    const juce::ScopedLock sl (lock);
    // The step flag is reported even when the result is false, so it can be true with no direction
    // set.
    step = stepMode.load();
    for (const auto& v : jogVector)
        if (std::fabs (v.load()) >= zeroTolerance)
            return true;
    return false;
}

bool JogDeviceCls::IsDeviceSource() const
{
    const int32_t s = source.load();
    // This range test relies on the source constants from sourceInputs to sourceApi being
    // consecutive.
    return s >= sourceInputs && s <= sourceApi;
}

bool JogDeviceCls::startsAllowed() const
{
    return machine.IsVersionOk() && engine.GetCtrlAbortCodeValue() == 0;
}

int JogDeviceCls::StartJog (const double vector[9], bool step, int src)
{
    const double jogSpeed = live().GetJogSpeed();
    if (step)
        return StartStep (vector, src, jogSpeed, live().GetJogStep());
    return StartContinuous (vector, src, jogSpeed, live().GetJogRound());
}

int JogDeviceCls::StartContinuous (const double vector[9], int src, double jogSpeed, double round)
{
    const juce::ScopedLock sl (lock);
    // A request held by a device source is not replaced, and a silenced source stays refused until
    // releaseSilence lifts it.
    if (! startsAllowed() || IsDeviceSource() || src == silenced.load())
        return 0;
    // Stored before the zero test on purpose of order: a null or zero vector clears the current
    // direction, yet returns 0 and leaves source, speed and mode as they were.
    storeVector (vector);
    if (vector == nullptr || ! isNonZero (vector))
        return 0;
    source.store (src);
    roundStep.store (round);
    stepMode.store (false);
    speed.store (std::max (jogSpeed, minSpeed));
    lastTouch.store (now());
    // When the engine is not ready the request stays stored although the answer is 0, so 0 does
    // not mean that nothing was recorded.
    if (engine.IsReadyForCommand())
        return engine.StartJog() ? 1 : 0;
    return 0;
}

bool JogDeviceCls::engineJogs() const
{
    // The start phase counts as jogging too, so a step cannot slip in between the start and the
    // motion.
    const int32_t s = engine.GetState();
    return s == MotionControlBlock::stateJogStart || s == MotionControlBlock::stateJogging;
}

int JogDeviceCls::StartStep (const double vector[9], int src, double jogSpeed, double stepSize)
{
    const juce::ScopedLock sl (lock);
    // While a jog runs the planner follows jogVector: a step stored now would
    // steer that jog instead of moving one step, and as a step it would keep
    // release, focus loss and the time-out from ending it. So the step is
    // refused and the running request stays as it is.
    if (! startsAllowed() || stepMode.load() || src == silenced.load() || engineJogs())
        return 0;
    storeVector (vector);
    if (vector == nullptr || ! isNonZero (vector))
        return 0;
    source.store (src);
    // Once set, this flag makes the check above refuse further steps until it is cleared.
    stepMode.store (true);
    speed.store (std::max (jogSpeed, minSpeed));
    roundStep.store (live().GetJogRound());
    lastTouch.store (now());
    if (engine.IsReadyForCommand())
        return engine.StartStepMove (vector, jogSpeed, stepSize, roundStep.load()) ? 1 : 0;
    return 0;
}

// The caller holds the lock. Besides the current request this drops script and API requests not
// yet taken, since their new flags are zeroed as well. With clearStep false the step mode
// survives.
void JogDeviceCls::clearLocked (bool clearStep)
{
    source.store (sourceNone);
    zeroVector();
    std::fill (scriptVector, scriptVector + axisCount, 0.0);
    std::fill (apiVector, apiVector + axisCount, 0.0);
    scriptStep = scriptNew = apiStep = apiNew = 0;
    scriptSpeed = live().GetJogSpeed();
    if (clearStep)
        stepMode.store (false);
    operatorHeld.store (false);
    speed.store (minSpeed);
    lastTouch.store (now());
}

void JogDeviceCls::Stop (bool clearStep)
{
    const juce::ScopedLock sl (lock);
    // The gate for starts holds here too: with an abort code set, the request stays untouched.
    // OperatorSourceGone calls clearLocked directly and does not pass this gate.
    if (! startsAllowed())
        return;
    clearLocked (clearStep);
}

void JogDeviceCls::GetCurrentJog (double& jogSpeed, double& step, double& round) const
{
    // These are the values a new jog would start with, not the speed and round stored for the
    // current request.
    jogSpeed = live().GetJogSpeed();
    step = live().GetJogStep();
    round = live().GetJogRound();
}

// Only posts a request: jogVector and source are not touched here. The new flag marks the script
// values as fresh, and a null vector posts a zero direction.
void JogDeviceCls::SetScriptJog (int step, const double vector[9], double jogSpeed, double value)
{
    const juce::ScopedLock sl (lock);
    scriptStep = (uint8_t) (step != 0 ? 1 : 0);
    scriptSpeed = jogSpeed;
    scriptValue = value;
    for (int i = 0; i < axisCount; ++i)
        scriptVector[i] = vector != nullptr ? vector[i] : 0.0;
    scriptNew = 1;
    lastTouch.store (now());
    // The idle engine takes the request at its next look: now.
    live().WakeEngine();
}

// Works like SetScriptJog, but carries no speed or value of its own.
void JogDeviceCls::SetApiJog (int step, const double vector[9])
{
    const juce::ScopedLock sl (lock);
    apiStep = (uint8_t) (step != 0 ? 1 : 0);
    for (int i = 0; i < axisCount; ++i)
        apiVector[i] = vector != nullptr ? vector[i] : 0.0;
    apiNew = 1;
    lastTouch.store (now());
    live().WakeEngine();
}

//==============================================================================
int JogDeviceCls::Jog (int mode, double x, double y, double z)
{
    // The axes not named here are zero-initialised, so Jog (0, 1, 0, 0) posts a direction on the
    // first axis alone. The answer 1 means posted, not that motion began.
    const double v[axisCount] = { x, y, z };
    SetApiJog (mode, v);
    return 1;
}

int JogDeviceCls::JogStop()
{
    // A stop is itself a new request, with a zero direction and step off, so it overwrites an API
    // jog that was posted but not yet taken.
    SetApiJog (0, nullptr);
    return 1;
}

//==============================================================================
int JogDeviceCls::OperatorJogPressed (const double direction[9], bool step, int src)
{
    const int started = StartJog (direction, step, src);
    const juce::ScopedLock sl (lock);
    // Ownership decides, not the result of StartJog: a press recorded while the engine was not
    // ready returns 0 but still counts as held.
    if (source.load() == src)
    {
        operatorHeld.store (true);
        lastTouch.store (now());
    }
    return started;
}

void JogDeviceCls::OperatorJogHeld (int src)
{
    const juce::ScopedLock sl (lock);
    // Only the source that owns the request renews its time stamp; a control held for another
    // source does not.
    if (source.load() == src)
        lastTouch.store (now());
}

void JogDeviceCls::releaseSilence (int src) noexcept
{
    // The exchange clears the silence only if it names this source. With another source silenced
    // nothing changes, and the failed exchange overwrites just the local copy.
    int32_t expected = src;
    silenced.compare_exchange_strong (expected, sourceNone);
}

void JogDeviceCls::OperatorJogReleased (int src)
{
    // A release ends the jog as its source going away does.
    OperatorSourceGone (src);
}

void JogDeviceCls::OperatorFocusLost()
{
    // At most one of the two can own the request; for the other the call merely lifts its silence.
    OperatorSourceGone (sourceKeyboard);
    OperatorSourceGone (sourceButtons);
}

void JogDeviceCls::OperatorSourceGone (int src)
{
    const juce::ScopedLock sl (lock);
    // Done before the ownership test, because a silenced source may no longer own the request and
    // still has to be allowed to start again.
    releaseSilence (src);
    if (source.load() != src)
        return;
    operatorHeld.store (false);
    // A step runs to its end; only a continuous jog is stopped.
    if (! stepMode.load())
        clearLocked (false);
}

int JogDeviceCls::GetTimeoutMs() const
{
    // A configured time-out below minTimeoutMs is raised to it, zero and negative values included
    // if the minimum is positive.
    return std::max ((int) current().timeoutMs, minTimeoutMs);
}

//==============================================================================
void JogDeviceCls::GetDirection (double out[9], uint8_t limitHit[9]) const
{
    // limitHit is read and written. A flagged axis gives 0 whichever way it is jogged, and its
    // flag falls only when its direction returns to zero: with the flag at 1, a direction of 1
    // gives 0, a direction of 0 clears the flag, and the next 1 passes through. A null limitHit
    // blocks nothing.
    for (int i = 0; i < axisCount; ++i)
    {
        // Loaded once, so the test and the output use the same value even if another thread stores
        // a new one.
        const double v = jogVector[i].load();
        if (std::fabs (v) <= plannerTolerance)
        {
            out[i] = 0.0;
            if (limitHit != nullptr)
                limitHit[i] = 0;
        }
        else
            out[i] = (limitHit != nullptr && limitHit[i] != 0) ? 0.0 : v;
    }
}

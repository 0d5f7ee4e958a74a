// JogDeviceCls: the device sources the engine polls (jog input pins, the
// controller's handwheel, the pendant, script and API requests) and the
// running jog's updates and time-out.

#include "engine/JogDeviceCls.h"

#include "engine/MotionEngineCls.h"
#include "engine/MotionMachineCls.h"
#include "settings/SettingsStruct.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The low byte carries eight pins and the three bits above it name the bank they belong to.
    // activeMask tests 0x400 first, so that bit wins when several are set, and with none set the
    // pins belong to bank 0.
    constexpr uint32_t pinBits = 0xFF;
    constexpr uint32_t bank1Bit = 0x400;
    constexpr uint32_t bank2Bit = 0x200;
    constexpr uint32_t bank3Bit = 0x100;

    // The control input word's handwheel selection.
    constexpr uint32_t wheelRotaryBank = 0x800;
    // Both bits of a selection field set together are a choice of their own, so the whole field is
    // compared instead of testing single bits.
    constexpr uint32_t wheelAxisBits = 0x18;
    constexpr uint32_t wheelAxisFirst = 0x08;
    constexpr uint32_t wheelAxisSecond = 0x10;
    constexpr uint32_t wheelUpperPresets = 0x400;
    constexpr uint32_t wheelPresetBits = 0x6;
    constexpr uint32_t wheelPresetFirst = 0x2;
    constexpr uint32_t wheelPresetSecond = 0x4;

    constexpr int presetCount = 5;

    double signOf (double v) noexcept { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }
}

//==============================================================================
double JogDeviceCls::potSpeed() const
{
    // The speed falls with the logarithm of the pot reading p: at p = 0 the logarithm is 0 and the
    // full keyboard speed results. With speed 12, r0 = 10, r1 = 2 and p = 10 it is 12 * (1 - 0.693
    // / 2), about 7.84.
    const JogSettings js = current();
    const double r0 = js.potCenterR0;
    const double r1 = js.potCenterR1;
    // Both settings are divisors, so a zero in either one means the plain keyboard speed.
    if (r0 == 0.0 || r1 == 0.0)
        return js.keyboardSpeed;
    const double p = machine.GetJogPot();
    const double s = js.keyboardSpeed * (1.0 - std::log (p / r0 + 1.0) / r1);
    // A reading past the end of the curve would give a negative speed, and p / r0 at or below -1
    // has no finite logarithm; both become 0.
    return std::isfinite (s) ? std::max (s, 0.0) : 0.0;
}

// Shifts the eight pins into their bank's byte, the layout JogInputEntry uses for inputMask. Word
// 0x204 is pin bit 0x04 in bank 2 and gives 0x40000, the bit of binding 0x4003.
uint32_t JogDeviceCls::activeMask() const
{
    const uint32_t w = machine.GetJog();
    int bank = 0;
    if ((w & bank1Bit) != 0)
        bank = 1;
    else if ((w & bank2Bit) != 0)
        bank = 2;
    else if ((w & bank3Bit) != 0)
        bank = 3;
    return (w & pinBits) << (8 * bank);
}

// Directions add up, so X- and X+ held together cancel to 0. The answer is true as soon as one
// step entry took part, even if its direction cancelled out.
bool JogDeviceCls::sumEntries (uint32_t mask, double out[9], bool skipSteps) const
{
    std::fill (out, out + axisCount, 0.0);
    bool anyStep = false;
    for (const auto& e : entries)
    {
        if ((e->inputMask & mask) == 0 || (skipSteps && e->isStep != 0))
            continue;
        anyStep = anyStep || e->isStep != 0;
        if (e->axis1 >= 0 && e->axis1 < axisCount)
            out[e->axis1] += e->dir1;
        if (e->axis2 >= 0 && e->axis2 < axisCount)
            out[e->axis2] += e->dir2;
    }
    return anyStep;
}

// The wheel stays invalid until every check has passed: enabled, turning, an axis selected and a
// preset selected. Callers must look at valid before they use axis or preset.
JogDeviceCls::Wheel JogDeviceCls::controllerWheel() const
{
    Wheel w;
    if (! current().wheelEnabled)
        return w;
    w.velocity = machine.GetCtrlMpgVelocity();
    if (w.velocity == 0.0)
        return w;

    // The rotary bit adds 3 to the axis. Word 0x80C has it set, with axis bits 0x08 and preset
    // bits 0x4, and so selects axis 3 and preset 2.
    const uint32_t c = machine.GetCtrl();
    const bool rotary = (c & wheelRotaryBank) != 0;
    const uint32_t a = c & wheelAxisBits;
    if (a == wheelAxisBits)
        w.axis = rotary ? 5 : 2;
    else if (a == wheelAxisFirst)
        w.axis = rotary ? 3 : 0;
    else if (a == wheelAxisSecond)
        w.axis = rotary ? 4 : 1;
    else
        return w;

    // The lower bank gives presets 1 to 3, the upper one 4 and 5; both preset bits in the upper
    // bank select nothing.
    const uint32_t p = c & wheelPresetBits;
    if ((c & wheelUpperPresets) == 0)
        w.preset = p == wheelPresetBits ? 3 : (p == wheelPresetFirst ? 1 : (p == wheelPresetSecond ? 2 : 0));
    else
        w.preset = p == wheelPresetBits ? 0 : (p == wheelPresetFirst ? 4 : (p == wheelPresetSecond ? 5 : 0));
    w.valid = w.preset != 0;
    return w;
}

// Preset and axis come straight from the machine state and later index the settings arrays, so
// their ranges are checked here.
JogDeviceCls::Wheel JogDeviceCls::pendantWheel() const
{
    Wheel w;
    w.velocity = machine.GetMpgVelocity();
    w.preset = machine.GetMpgMode();
    w.axis = machine.GetMpgAxisNum();
    w.valid = w.velocity != 0.0 && w.preset >= 1 && w.preset <= presetCount && w.axis >= 0 && w.axis < axisCount;
    return w;
}

// A step preset uses only the sign of the velocity, a continuous one velocity / 100 as the factor.
// Velocity 50 gives 0.5, while -1 would give -0.01 and is raised to -0.025. The axis setting then
// multiplies the result, so a setting of 0 leaves the axis still.
bool JogDeviceCls::wheelDirection (const Wheel& w, double out[9]) const
{
    std::fill (out, out + axisCount, 0.0);
    if (! w.valid)
        return false;
    const int k = w.preset - 1;
    const JogSettings js = current();
    const double axisDir = js.wheelAxisDir[w.axis];
    if (js.wheelModeStep[k] != 0)
    {
        out[w.axis] = signOf (w.velocity) * axisDir;
        return true;
    }
    double t = w.velocity / 100.0;
    if (t != 0.0 && std::fabs (t) < minWheelFactor)
        t = std::copysign (minWheelFactor, t);
    out[w.axis] = axisDir * t;
    return true;
}

// Answers 1 for a valid wheel whatever the start itself answered.
int JogDeviceCls::wheelJog (const Wheel& w, int src)
{
    double v[axisCount];
    if (! wheelDirection (w, v))
        return 0;
    const int k = w.preset - 1;
    const JogSettings js = current();
    // wheelModeRound has two uses: it is the step size for a step preset and the rounding step for
    // a continuous one.
    if (js.wheelModeStep[k] != 0)
        StartStep (v, src, js.wheelModeSpeed[k], js.wheelModeRound[k]);
    else
        StartContinuous (v, src, js.wheelModeSpeed[k], js.wheelModeRound[k]);
    return 1;
}

// Used for script and API steps: only axes clearly asked for take part, at their given factor. (1,
// 0.5, -0.7) becomes (1, 0, -0.7).
void JogDeviceCls::keepBeyondHalf (const double in[9], double out[9]) noexcept
{
    for (int i = 0; i < axisCount; ++i)
        out[i] = std::fabs (in[i]) > 0.5 ? in[i] : 0.0;
}

//==============================================================================
void JogDeviceCls::settleRequest (uint32_t pins)
{
    // PollInputs runs while the engine feeds no jog, so a continuous device request found here is
    // a leftover and ends at once. A step ends only after the controller's buffer has emptied, and
    // then on release or when its last touch is too old, so a pin still held can ask for its next
    // step in the same poll.
    const int32_t s = source.load();
    const bool step = stepMode.load();
    const bool settled = machine.IsBuffEmpty();
    const bool stale = now() - lastTouch.load() > stepReleaseSeconds;
    bool ends = false;
    switch (s)
    {
        case sourceInputs:
            ends = ! step || (settled && (pins == 0 || stale));
            break;
        case sourceHandwheel:
        case sourcePendant:
        {
            const double v = s == sourcePendant ? machine.GetMpgVelocity() : machine.GetCtrlMpgVelocity();
            ends = ! step || (settled && (v == 0.0 || stale));
            break;
        }
        case sourceScript:
        case sourceApi:
            // Handled with the new request below: a fresh one keeps a pending step.
            return;
        // A continuous operator jog is not ended here. For a step, the time-out stands in for a
        // release that was never reported.
        case sourceKeyboard:
        case sourceButtons:
            // One step per press: the step ends once it has run and the key is up.
            ends = step && settled && engine.IsIdle()
                && (! operatorHeld.load() || now() - lastTouch.load() > GetTimeoutMs() / 1000.0);
            break;
        default:
            return;
    }
    if (ends)
    {
        stepMode.store (false);
        source.store (sourceNone);
    }
}

void JogDeviceCls::liftSilence (uint32_t pins, bool newScript, bool newApi)
{
    bool quiet = false;
    switch (silenced.load())
    {
        case sourceInputs: quiet = pins == 0; break;
        // A wheel is also quiet while it turns with no axis or preset selected.
        case sourceHandwheel: quiet = ! controllerWheel().valid; break;
        case sourcePendant: quiet = ! pendantWheel().valid; break;
        case sourceScript: quiet = ! newScript; break;
        case sourceApi: quiet = ! newApi; break;
        default: break;
    }
    if (quiet)
        silenced.store (sourceNone);
}

// The source is read before the clear, which drops the request and with it the name of the source
// to silence.
void JogDeviceCls::Interrupted()
{
    const juce::ScopedLock sl (lock);
    const int32_t s = source.load();
    clearLocked (true);
    if (s != sourceNone)
        silenced.store (s);
}

// Only the first source that asks, in the order of the checks below, gets a start; if that start
// is refused, the others are not tried in this poll.
int JogDeviceCls::PollInputs()
{
    // Returning here leaves scriptNew and apiNew set, so a script or API request waits for the
    // first poll that gets past this check.
    if (! machine.IsInit() || (uiReady && ! uiReady()))
        return 0;

    const juce::ScopedLock sl (lock);
    const uint32_t mask = activeMask();
    const bool newScript = scriptNew != 0 && isNonZero (scriptVector);
    const bool newApi = apiNew != 0 && isNonZero (apiVector);
    // The flags are used up even when the pins go first, so a script or API request made meanwhile
    // is dropped and not queued.
    scriptNew = apiNew = 0;

    liftSilence (mask, newScript, newApi);
    settleRequest (mask);
    const int32_t s = source.load();
    // A pending script or API step survives only while new requests keep arriving; StartStep then
    // refuses the repeat, so repeated requests do not pile up steps.
    if ((s == sourceScript && ! (newScript && stepMode.load())) || (s == sourceApi && ! (newApi && stepMode.load())))
    {
        stepMode.store (false);
        source.store (sourceNone);
    }

    if (mask != 0)
    {
        double v[axisCount];
        // One step entry among the held pins turns the whole combination into a step, continuous
        // entries included.
        if (sumEntries (mask, v, false))
            return StartStep (v, sourceInputs, current().keyboardSpeed, live().GetJogStep());
        return StartContinuous (v, sourceInputs, potSpeed(), live().GetJogRound());
    }
    if (newScript)
    {
        // scriptValue is the rounding step here and the step size in the step form below.
        if (scriptStep == 0)
            return StartContinuous (scriptVector, sourceScript, scriptSpeed, scriptValue);
        double v[axisCount];
        keepBeyondHalf (scriptVector, v);
        return StartStep (v, sourceScript, scriptSpeed, scriptValue);
    }
    if (newApi)
    {
        if (apiStep == 0)
            return StartContinuous (apiVector, sourceApi, live().GetJogSpeed(), live().GetJogRound());
        double v[axisCount];
        keepBeyondHalf (apiVector, v);
        return StartStep (v, sourceApi, live().GetJogSpeed(), live().GetJogStep());
    }
    if (const Wheel p = pendantWheel(); p.valid)
        return wheelJog (p, sourcePendant);
    if (const Wheel c = controllerWheel(); c.valid)
        return wheelJog (c, sourceHandwheel);
    return 0;
}

//==============================================================================
void JogDeviceCls::UpdateJog()
{
    const juce::ScopedLock sl (lock);
    const int32_t s = source.load();
    // A step is one bounded move; PollInputs settles it once it has run.
    if (s == sourceNone || stepMode.load())
        return;

    // Whatever the source and whatever the setting: a jog nobody keeps alive ends.
    if (now() - lastTouch.load() > GetTimeoutMs() / 1000.0)
    {
        // The speed is zeroed as well because the planner reads it without the lock.
        clearLocked (true);
        speed.store (0.0);
        return;
    }

    double v[axisCount];
    bool fresh = false;
    double newSpeed = speed.load();
    switch (s)
    {
        case sourceInputs:
            // Step entries add nothing to a running continuous jog. If only a step pin stays down,
            // the direction is zero but the source still counts as alive.
            if (const uint32_t mask = activeMask(); mask != 0 && machine.IsInit())
            {
                sumEntries (mask, v, true);
                newSpeed = potSpeed();
                fresh = true;
            }
            break;
        case sourceHandwheel:
        case sourcePendant:
        {
            const Wheel w = s == sourcePendant ? pendantWheel() : controllerWheel();
            const JogSettings js = current();
            // Switching to a step preset during a continuous jog counts as going quiet, so the jog
            // comes to rest.
            if (w.valid && js.wheelModeStep[w.preset - 1] == 0 && wheelDirection (w, v))
            {
                newSpeed = js.wheelModeSpeed[w.preset - 1];
                fresh = true;
            }
            break;
        }
        case sourceScript:
            if (isNonZero (scriptVector))
            {
                std::copy (scriptVector, scriptVector + axisCount, v);
                newSpeed = scriptSpeed;
                fresh = true;
            }
            break;
        case sourceApi:
            if (isNonZero (apiVector))
            {
                std::copy (apiVector, apiVector + axisCount, v);
                // Read on every update, so a change of the panel's jog speed acts on an API jog
                // under way.
                newSpeed = live().GetJogSpeed();
                fresh = true;
            }
            break;
        default:
            // The keyboard and the buttons keep their jog alive themselves.
            return;
    }

    if (fresh)
    {
        storeVector (v);
        speed.store (newSpeed);
        // Pins and wheels are read live, so reading them is a sign of life; a
        // script or a host program shows it is alive only by asking again
        // (SetScriptJog, SetApiJog), so that one which stops asking cannot
        // leave the machine jogging.
        if (s != sourceScript && s != sourceApi)
            lastTouch.store (now());
        return;
    }
    // The source went quiet: the planner brings the jog to rest.
    zeroVector();
    // Without this the old vectors would count as fresh at the next update.
    std::fill (scriptVector, scriptVector + axisCount, 0.0);
    std::fill (apiVector, apiVector + axisCount, 0.0);
    scriptStep = apiStep = 0;
    scriptSpeed = live().GetJogSpeed();
    // The source stays set, and the refreshed touch keeps the time-out from running out while the
    // planner slows down.
    lastTouch.store (now());
}

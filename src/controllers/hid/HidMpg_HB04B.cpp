/*
 * Turns the pendant's raw reports into key actions, override changes and a jog axis with a wheel
 * velocity, all passed to the host. Create opens the interfaces and loads the key bindings; after
 * that Update is the step to call repeatedly. It reads a report, decodes the selectors, runs the
 * key and wheel handlers, then measures the velocity and refreshes the display when due. The
 * previous keys, the sample ring and the clock live in the shared state, outside the pendant
 * object.
 */
#include "controllers/hid/HidMpg_HB04B.h"

#include "core/Clock.h"
#include "settings/SettingsStruct.h"
#include "text/ButtonFile.h"

#include <cmath>

namespace
{
// The commands the pendant's keys run (the command table's ids).
constexpr int cmdEmergencyStop = 349;
constexpr int cmdStart = 350;
constexpr int cmdStop = 351;
constexpr int cmdPause = 352;
constexpr int cmdMist = 394;
constexpr int cmdFlood = 395;
constexpr int cmdSpindle = 396;
constexpr int cmdMoveAxisToZeroXY = 657;
constexpr int cmdWorkAxisToZeroZ = 697;
constexpr int cmdWorkAxisToZeroXY = 704;
constexpr int cmdWorkMeasureHeight = 706;
constexpr int cmdWorkOffsetToZero = 708;
constexpr int cmdCoordAxisToZeroZ = 744;
constexpr int cmdCoordAxisToZeroXY = 751;
constexpr int cmdCoordMeasureHeight = 753;
constexpr int cmdCoordOffsetToZero = 755;
constexpr int cmdMeasureToolLength = 788;
constexpr int cmdHome = 790;

constexpr uint8_t functionKey = 12;
constexpr uint8_t toggleKey = 13;
constexpr int reportBytes = 64;

// Bytes outside the list give 0, which the info screen treats as no valid step.
uint8_t stepSelectorOf (uint8_t b)
{
    switch (b)
    {
        case 0x0D: return 1;
        case 0x0E: return 2;
        case 0x0F: return 3;
        case 0x10: return 4;
        case 0x1A: return 5;
        default: return 0;
    }
}

uint8_t axisSelectorOf (uint8_t b)
{
    // 0x11 becomes 1 and 0x16 becomes 6; 0 stands for any other byte and later switches the wheel
    // off.
    return b >= 0x11 && b <= 0x16 ? (uint8_t) (b - 0x10) : 0;
}

int32_t wheelModeOf (uint8_t axisSelector)
{
    switch (axisSelector)
    {
        case 1: case 2: case 3: return HidMpg::wheelJog;
        case 4: return HidMpg::wheelSpeedOverride;
        case 5: return HidMpg::wheelSpindleOverride;
        case 6: return HidMpg::wheelInfo;
        default: return HidMpg::wheelOff;
    }
}

/** The wheel total runs on past the ends of its 32 bits like an odometer:
    the unsigned reading of it (the named parameter "_hw_mpg_value") moves by
    exactly the counts turned, also where the signed total would overflow. */
int32_t addWheelCounts (int32_t total, int32_t counts) noexcept
{
    // A count of -1 converts to 4294967295, and adding that modulo 2^32 subtracts one. A signed
    // sum running past the end would be undefined behaviour.
    return (int32_t) ((uint32_t) total + (uint32_t) counts);
}

/** The built-in command of key 4, 5, 6 or 8 under the work button mode (0 none). */
int workKeyCommand (uint16_t code, int mode)
{
    if (mode != 1 && mode != 2)
        return 0;
    const bool work = mode == 1;
    switch (code)
    {
        case 4: return work ? cmdWorkOffsetToZero : cmdCoordOffsetToZero;
        case 5: return work ? cmdWorkAxisToZeroXY : cmdCoordAxisToZeroXY;
        case 6: return work ? cmdWorkAxisToZeroZ : cmdCoordAxisToZeroZ;
        case 8: return work ? cmdWorkMeasureHeight : cmdCoordMeasureHeight;
        default: return 0;
    }
}
}

HidMpg_HB04B::HidMpg_HB04B (HidBackend& b, PendantHost& h, const SettingsStruct& s, PendantSharedState& st)
    : HidMpg (b), host (h), settings (s), shared (st)
{
    // A clock already present in the shared state is kept, so a test can set its own beforehand.
    if (! shared.now)
        shared.now = [] { return Corvantix::GetTimeSeconds(); };
}

HidMpg_HB04B::~HidMpg_HB04B() = default;

// Opens every interface it can and sorts the handles into input and output by whether they answer
// a feature report. Interfaces that do not open are skipped; the result is null when none opens.
std::unique_ptr<HidMpg_HB04B> HidMpg_HB04B::Create (HidBackend& backend, PendantHost& host,
                                                    const SettingsStruct& settings, PendantSharedState& shared,
                                                    const juce::File& profileFolder)
{
    const std::vector<HidInterfaceInfo> interfaces = backend.Enumerate (vendorIdHB04B, productIdHB04B);
    std::unique_ptr<HidMpg_HB04B> pendant;
    for (const HidInterfaceInfo& entry : interfaces)
    {
        std::unique_ptr<HidHandle> handle = backend.Open (entry.path);
        if (handle == nullptr)
            continue;
        if (pendant == nullptr)
        {
            pendant = std::make_unique<HidMpg_HB04B> (backend, host, settings, shared);
            pendant->vendorId = vendorIdHB04B;
            pendant->productId = productIdHB04B;
            pendant->path = entry.path;
        }
        // The display's interface answers the request for feature report 6.
        uint8_t request[9] = { 6 };
        if (handle->GetFeatureReport (request, (int) sizeof (request)) == (int) sizeof (request))
            pendant->output = std::move (handle);
        else
            pendant->input = std::move (handle);
    }
    if (pendant == nullptr)
        return nullptr;
    pendant->interfaceCount = (int32_t) interfaces.size();
    // After this move output is null, which makes sendFeature fall back to input. Since at least
    // one handle was opened, input is set from here on.
    if (pendant->input == nullptr)
    {
        // Only the display answered: read the wheel from that interface too.
        pendant->input = std::move (pendant->output);
    }
    pendant->input->SetNonBlocking (true);

    // Without a command table no bindings are loaded and the keys keep their built-in actions.
    if (const CommandTableAccess* table = host.GetCommandTable())
    {
        ButtonFile::DefinitionList items;
        LoadButtonFile (profileFolder.getChildFile ("Handwheel.txt"), items, *table);
        for (std::unique_ptr<ButtonDefinition>& item : items)
        {
            // The number is the key code that keyAction looks up, so a function key combination is
            // bound by its high-byte value: key 3 with the function key is 768.
            const int number = item->num;
            if (number >= 1)
                pendant->SetKey (number, std::move (item));
        }
    }
    return pendant;
}

void HidMpg_HB04B::SetKey (int number, std::unique_ptr<ButtonDefinition> item)
{
    // A later entry with the same number replaces the earlier one.
    keys[number] = std::move (item);
}

const ButtonDefinition* HidMpg_HB04B::FindKey (int number) const
{
    const auto found = keys.find (number);
    return found != keys.end() ? found->second.get() : nullptr;
}

// After closing the handles, reports no key, no axis and zero velocity to the host, so that the
// last jog does not stay in force. The wheel total and step selector are passed on as they were.
void HidMpg_HB04B::Close()
{
    HidDeviceCls::Close();
    jogAxis = -1;
    lastWheelDelta = 0;
    wheelVelocity = 0.0;
    host.SetMpgState (0, 0, stepSelector, 0, wheelTotal, -1);
    host.SetMpgVelocity (0.0);
}

//==============================================================================
void HidMpg_HB04B::handleKeys (uint8_t k1, uint8_t k2)
{
    if (k1 == toggleKey)
    {
        // The first report of a press acts on the current mode and leaves the key code alone. Only
        // a further report with the key still held sets code 13, which a binding can then use.
        if (shared.previousKey1 == toggleKey)
        {
            keyCode = toggleKey;
        }
        else if (wheelMode == wheelJog)
        {
            coordinateToggle = ! coordinateToggle;
        }
        else if (wheelMode == wheelSpeedOverride)
        {
            // Cycles through both, feed alone, traverse alone and back to both.
            overrideTarget = (overrideTarget + 1) % 3;
        }
        return;
    }
    if (k1 != functionKey)
    {
        // A report with no key down brings 0 here, which clears the code so that the same key can
        // act again.
        keyCode = k1;
        return;
    }
    // Any second key but the toggle key forms a combined code: key 7 gives 7 * 256 = 0x0700. The
    // toggle key does so only when it was already down in the previous report; newly pressed, it
    // goes on to the mode's own function below.
    if (k2 != toggleKey || shared.previousKey2 == toggleKey)
    {
        keyCode = (uint16_t) (k2 * 256);
        return;
    }
    // Function key with the toggle key, newly pressed.
    if (wheelMode == wheelSpeedOverride)
        resetTargetOverrides();
    else if (wheelMode == wheelSpindleOverride)
        host.OverrideReset (PendantHost::Override::spindle);
    else if (wheelMode == wheelJog)
        advanceAxisBank();
}

void HidMpg_HB04B::resetTargetOverrides()
{
    if (overrideTarget != 2)
        host.OverrideReset (PendantHost::Override::feed);
    if (overrideTarget != 1)
        host.OverrideReset (PendantHost::Override::traverse);
}

// Steps from XYZ to ABC to UVW and back, leaving out banks the display does not show. With only
// UVW shown the order is 0, 2, 0; with neither it stays at 0.
void HidMpg_HB04B::advanceAxisBank()
{
    const bool abc = host.DisplayShowsABC();
    const bool uvw = host.DisplayShowsUVW();
    if (axisBank == 0)
        axisBank = abc ? 1 : (uvw ? 2 : 0);
    else if (axisBank == 1)
        axisBank = uvw ? 2 : 0;
    else
        axisBank = 0;
}

void HidMpg_HB04B::speedOverrideWheel (int8_t w)
{
    using O = PendantHost::Override;
    // One count is one percent: 3 counts change the override by 0.03.
    const double step = w / 100.0;
    if (overrideTarget == 1)
        host.OverrideIncrease (O::feed, step);
    else if (overrideTarget == 2)
        host.OverrideIncrease (O::traverse, step);
    else if (w > 0)
    {
        // Raising: the traverse override catches up with the feed first.
        host.OverrideIncrease (O::traverse, step);
        // With the settings at traverse 0.85 and feed 1.0 the feed waits. It moves along once the
        // traverse reaches 1.0, or while it is itself below 0.9999.
        if (settings.speedTraverseOverride >= 1.0 || settings.speedFeedOverride < 0.9999)
            host.OverrideIncrease (O::feed, step);
    }
    else if (w < 0)
    {
        // Lowering mirrors this: the feed goes first, and the traverse follows once the feed is at
        // 1.0 or below, or while the traverse is above 1.0001. From feed 1.2 and traverse 1.0 only
        // the feed falls at first.
        host.OverrideIncrease (O::feed, step);
        if (settings.speedFeedOverride <= 1.0 || settings.speedTraverseOverride > 1.0001)
            host.OverrideIncrease (O::traverse, step);
    }
    host.OverrideEnsureVisible (false);
}

void HidMpg_HB04B::handleWheel (int8_t w)
{
    switch (wheelMode)
    {
        case wheelJog:
        {
            lastWheelDelta = w;
            wheelTotal = addWheelCounts (wheelTotal, w);
            // The selector counts from 1 and each bank adds 3: position 2 is axis 1 (Y) in bank 0,
            // 4 (B) in bank 1 and 7 (V) in bank 2.
            const int axis = axisSelector + (axisBank == 0 ? -1 : (axisBank == 1 ? 2 : 5));
            // Selector positions 4 to 6 kept in jog mode would reach past W: no axis.
            jogAxis = axisSelector == 0 || axis > 8 ? (int8_t) -1 : (int8_t) axis;
            break;
        }
        case wheelSpeedOverride:
            jogAxis = -1;
            speedOverrideWheel (w);
            break;
        case wheelSpindleOverride:
            // Without an axis Update takes no velocity samples, so turning the wheel for an
            // override does not count as jogging.
            jogAxis = -1;
            host.OverrideIncrease (PendantHost::Override::spindle, w / 100.0);
            host.OverrideEnsureVisible (true);
            break;
        default:
            jogAxis = -1;
            break;
    }
}

//==============================================================================
/*  Commands from the pendant. The emergency stop goes straight to the machine
    state, whatever the user interface is doing; Stop and Pause also act while
    the interface is busy or a dialog is open (Stop then also cancels the
    dialog). Every other command runs only when the interface is ready, and
    while it is not, Start answers an open engine dialog with OK. */
void HidMpg_HB04B::RunHandwheelCommand (int commandId)
{
    if (commandId == 0)
        return;
    if (commandId == cmdEmergencyStop)
    {
        // The stop is issued before the dialog is looked at, so it does not wait for the dialog to
        // be answered.
        host.EmergencyStop();
        if (host.IsDialogShown())
            host.AnswerDialog (false);
        return;
    }
    if (commandId == cmdStop || commandId == cmdPause)
    {
        host.RunSafetyCommand (commandId);
        if (commandId == cmdStop && host.IsDialogShown())
            host.AnswerDialog (false);
        return;
    }
    if (host.IsUIReady())
        host.RunCommandAndWait (commandId);
    else if (commandId == cmdStart && host.IsDialogShown())
        host.AnswerDialog (true);
}

// Codes from 0x0100 up are keys pressed with the function key, so key 3 pauses and 0x0300 stops.
// Codes not listed go to workKeyCommand, which gives 0, no command, for those it does not know.
void HidMpg_HB04B::builtInAction (uint16_t code)
{
    int command = 0;
    switch (code)
    {
        case 1: command = cmdEmergencyStop; break;
        case 2: command = cmdStart; break;
        case 3: command = cmdPause; break;
        case 0x0300: command = cmdStop; break;
        case 7: command = cmdFlood; break;
        case 0x0700: command = cmdMist; break;
        case 9: command = cmdMeasureToolLength; break;
        case 10: command = cmdMoveAxisToZeroXY; break;
        case 0x0A00: command = cmdHome; break;
        case 11: command = cmdSpindle; break;
        default: command = workKeyCommand (code, settings.uiPositionWorkBtnMode); break;
    }
    RunHandwheelCommand (command);
}

void HidMpg_HB04B::itemAction (const ButtonDefinition& item)
{
    switch (item.action)
    {
        case ButtonActionCommand:
            RunHandwheelCommand ((int) item.itemId);
            break;
        case ButtonActionPython:
        case ButtonActionPythonThread:
            host.RunPythonScript (item.script, item.action == ButtonActionPythonThread);
            break;
        case ButtonActionExpression:
        {
            // The expression is run for its effects; its value is dropped.
            double ignored = 0.0;
            host.ExecuteExpression (item.script.toStdString(), ignored);
            break;
        }
        case ButtonActionPlugin:
        {
            double v = 0.0;
            int32_t argument = 0;
            // The argument stays 0 when the parameter is empty, fails to evaluate or does not fit.
            // The strict limit keeps the rounded value within 32 bits: 2147483646.7 still rounds
            // to 2147483647.
            if (item.param.isNotEmpty() && host.ExecuteExpression (item.param.toStdString(), v) && std::isfinite (v)
                && std::fabs (v) < 2147483647.0)
                argument = (int32_t) std::round (v);
            host.CallPluginFunction (item.script, item.val, argument);
            break;
        }
        default:
            break;
    }
}

void HidMpg_HB04B::keyAction (uint16_t code)
{
    // The emergency stop key is never bound away from its own action.
    const ButtonDefinition* item = code != 1 ? FindKey (code) : nullptr;
    // While the interface is not ready a bound key falls back to its built-in action. That way
    // Start, Stop and Pause can still reach a dialog or a running job even when their keys carry
    // bindings.
    if (item != nullptr && host.IsUIReady())
        itemAction (*item);
    else
        builtInAction (code);
}

//==============================================================================
void HidMpg_HB04B::sampleVelocity (double now, int8_t w)
{
    const double elapsed = now - shared.lastSampleTime;
    // A pass with practically no time since the last sample adds nothing to the ring and just
    // sends the existing velocity again.
    if (elapsed > 1e-6)
    {
        // A wheel that has stood still for as long as the ring reaches back
        // (a pass that came late, the thread held up by a command) must not
        // move the machine with counts from before: they are forgotten.
        if (w == 0 && now - shared.lastTurnTime >= shared.secondSum)
            shared.ForgetCounts();
        if (w != 0)
            shared.lastTurnTime = now;
        shared.ringIndex = (shared.ringIndex + 1) % PendantSharedState::ringSize;
        const int i = shared.ringIndex;
        // The new sample takes the oldest slot, and the sums are corrected by the difference
        // instead of being added up afresh. With a sum of 10, an old slot of 2 and 5 new counts
        // the sum becomes 13; over 0.5 seconds that is 26 counts per second.
        shared.countSum += w - shared.ringCounts[i];
        shared.secondSum += elapsed - shared.ringSeconds[i];
        shared.ringCounts[i] = w;
        shared.ringSeconds[i] = elapsed;
        shared.lastSampleTime = now;
        wheelVelocity = shared.secondSum > 0.0 ? shared.countSum / shared.secondSum : 0.0;
    }
    host.SetMpgVelocity (wheelVelocity);
}

// Starts the measurement over when the jog axis changes, so that counts turned for one axis do not
// drive the next.
void HidMpg_HB04B::restartVelocity (double now)
{
    shared.ForgetCounts();
    // The time the wheel jogged nothing is no sample of the new axis.
    shared.lastSampleTime = now;
    wheelVelocity = 0.0;
    host.SetMpgVelocity (0.0);
}

// One polling pass; returns what ReadReport gave, whatever becomes of the display. Without a
// report the keys and selectors keep their last values and the wheel counts as still.
int HidMpg_HB04B::Update (int timeoutMs)
{
    double now = shared.now();
    // The first pass sets the time marks; otherwise the first sample would span all the time since
    // the clock's zero.
    if (! shared.started)
    {
        shared.started = true;
        shared.lastSampleTime = now;
        shared.lastDisplayTime = now;
    }

    const int result = ReadReport (reportBytes, timeoutMs);
    const int8_t axisBefore = jogAxis;
    int8_t w = 0;
    if (result >= 1)
    {
        const uint8_t k1 = readBuffer[2];
        const uint8_t k2 = readBuffer[3];
        w = (int8_t) readBuffer[6];
        stepSelector = stepSelectorOf (readBuffer[4]);
        axisSelector = axisSelectorOf (readBuffer[5]);
        // The mode is worked out again only when the selector moves, or at each report while it
        // reads 0.
        if (axisSelector != shared.previousAxisSelector || axisSelector == 0)
            wheelMode = wheelModeOf (axisSelector);

        handleKeys (k1, k2);
        handleWheel (w);
        host.SetMpgState (keyCode, axisSelector, stepSelector, (int8_t) lastWheelDelta, wheelTotal, jogAxis);
        // Acts on a change of code only, so a held key does not repeat its command. The host has
        // the new state before the action runs.
        if (keyCode != shared.previousKeyCode)
            keyAction (keyCode);

        // These are stored last because handleKeys and the comparisons above need the values of
        // the previous report.
        shared.previousKey1 = k1;
        shared.previousKey2 = k2;
        shared.previousKeyCode = keyCode;
        shared.previousAxisSelector = axisSelector;
    }

    if (jogAxis != axisBefore)
        restartVelocity (now);
    // Runs without a report too: samples of 0 counts push the old ones out of the ring and bring
    // the velocity down to zero. Right after a restart no time has elapsed, so the new axis gets
    // its first sample on the next pass.
    if (jogAxis >= 0)
        sampleVelocity (now, w);

    // The read and a key's command may have taken time, so the clock is read again.
    now = shared.now();
    if (now - shared.lastDisplayTime > displayPeriodSeconds)
    {
        // The time is noted before sending, so a failed refresh is tried again only after a full
        // period.
        shared.lastDisplayTime = now;
        UpdateDisplay();
    }
    return result;
}

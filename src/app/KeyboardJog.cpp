/*
 * Turns the jog keys held at this moment into start and stop calls on the jog device. Update polls
 * the bound keys, merges them into one direction mask and lets Decide compare that with the
 * device's state and the previous poll. Decide has no side effects; the memory between polls is
 * lastMask and lastStep.
 */
#include "app/KeyboardJog.h"

#include "commands/CommandsCls.h"
#include "core/AxisLetters.h"
#include "engine/JogDeviceCls.h"
#include "settings/SettingsStruct.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
constexpr int shiftCtrlAlt = 7;     // the three lowest modifier flags
constexpr int axisBits = 18;
constexpr int diagonals[8] = { 1 | 4, 1 | 8, 2 | 4, 2 | 8, 4096 | 16384, 4096 | 32768, 8192 | 16384, 8192 | 32768 };

bool keyDownNow (int64_t binding, int modifiers)
{
    // The low 32 bits of a binding hold the key code, the high 32 bits its modifiers. The three
    // modifiers must match exactly, so a plain key does not count while shift is held.
    const int code = (int) (uint32_t) binding;
    const int wanted = (int) (binding >> 32) & shiftCtrlAlt;
    return code != 0 && (modifiers & shiftCtrlAlt) == wanted && juce::KeyPress::isKeyCurrentlyDown (code);
}
} // namespace

int KeyboardJog::DirectionsOf (int id) noexcept
{
    if (id < firstJog || id > lastJog)
        return 0;
    // Offset 3 gives 1 << 3 = 8; offset 18 gives the first diagonal, 1 | 4 = 5.
    const int n = (id - firstJog) % (firstStepJog - firstJog);   // 0 to 25 in both halves
    return n < axisBits ? 1 << n : diagonals[n - axisBits];
}

KeyboardJog::Decision KeyboardJog::Decide (int mask, bool stepKey, bool running, bool runningStep, int previousMask,
                                           bool previousStep, bool continuousStep)
{
    // A held step key repeats its press; the step it started runs to its end.
    if (stepKey && previousStep && mask == previousMask)
        return {};
    if (running)
    {
        if (mask != 0 && ! stepKey)
            return { Action::startContinuous, false };
        // Reached with no direction held or with a step key that is not a mere repeat.
        return { Action::stop, mask == 0 || continuousStep };
    }
    // The stop is sent once, on the poll that first finds the keys released.
    if (mask == 0)
        return previousMask != 0 ? Decision { Action::stop, true } : Decision {};
    if (! stepKey)
        return { Action::startContinuous, false };
    return runningStep ? Decision {} : Decision { Action::startStep, false };
}

KeyboardJog::KeyboardJog (CommandsCls& c, JogDeviceCls& d) : commands (c), device (d), keyDown (keyDownNow) {}

void KeyboardJog::Update (int modifiers)
{
    int mask = 0;
    bool stepKey = false;
    for (int id = firstJog; id <= lastJog; ++id)
    {
        const auto* command = commands.GetCommand (id);
        const int64_t binding = command != nullptr ? command->keyCode.load() : 0;
        if (binding == 0 || ! keyDown (binding, modifiers))
            continue;
        // Keys held together add up, so two single-axis keys can give the same mask as one
        // diagonal key.
        mask |= DirectionsOf (id);
        stepKey = stepKey || id >= firstStepJog;
    }
    bool runningStep = false;
    const bool running = device.IsJogActive (runningStep);
    const auto decision = Decide (mask, stepKey, running, runningStep, lastMask, lastStep,
                                  MySettings.jogContinuousStep != 0);

    AxisArray directions;
    JogMaskToAxisArray (mask, directions);
    switch (decision.action)
    {
        case Action::startContinuous: device.StartJog (directions.values, false, sourceKeyboard); break;
        case Action::startStep: device.StartJog (directions.values, true, sourceKeyboard); break;
        case Action::stop: device.Stop (decision.clearStep); break;
        case Action::none: break;
    }
    lastMask = mask;
    lastStep = stepKey;
}

void KeyboardJog::FocusLost()
{
    // Ends a keyboard (or jog button) jog whatever the last keys were.
    device.OperatorFocusLost();
    // Forgetting the keys makes a step key that is still held count as a new press at the next
    // Update.
    lastMask = 0;
    lastStep = false;
}

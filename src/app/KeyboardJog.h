#pragma once

#include <cstdint>
#include <functional>

class CommandsCls;
class JogDeviceCls;

/** The keyboard jog of the main window: the jog commands' keys that are
    down now (with exactly their Shift/Ctrl/Alt) give a direction mask and a
    step flag; continuous jogs start while the keys are held and stop on
    release, a step key starts one step per press, however long it is held. Losing the keyboard focus stops a
    keyboard jog. Message thread. */
class KeyboardJog
{
public:
    static constexpr int firstJog = 1001, lastJog = 1052, firstStepJog = 1027;
    /** Jog sources of the device: the keyboard. */
    static constexpr int sourceKeyboard = 6;

    /** The direction bits of a jog command (1001 to 1052), 0 for any other id. */
    static int DirectionsOf (int commandId) noexcept;

    /** What the device is told for one evaluation. */
    enum class Action { none, startContinuous, startStep, stop };
    struct Decision
    {
        Action action = Action::none;
        bool clearStep = false;
    };
    /** The decision for the keys now (mask, stepKey), the device's state
        (running, runningStep) and the previous evaluation's keys (lastMask,
        lastStep). The same step keys still held (the key's auto-repeat, or
        any other evaluation while they stay down) change nothing: one press
        is one step. */
    static Decision Decide (int mask, bool stepKey, bool running, bool runningStep, int lastMask, bool lastStep,
                            bool continuousStep);

    /** Is the key (key code with modifier flags in the high word) down now with these modifiers? */
    using KeyDown = std::function<bool (int64_t binding, int modifiers)>;

    KeyboardJog (CommandsCls& commands, JogDeviceCls& device);

    /** Reads the keys and tells the device; modifiers: the framework's flags now. */
    void Update (int modifiers);
    /** The window lost the keyboard focus: a keyboard jog stops. */
    void FocusLost();

    void SetKeyDown (KeyDown k) { keyDown = std::move (k); }
    int GetLastMask() const noexcept { return lastMask; }

private:
    CommandsCls& commands;
    JogDeviceCls& device;
    KeyDown keyDown;
    int lastMask = 0;
    bool lastStep = false;
};

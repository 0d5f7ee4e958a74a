#pragma once

/** What the user interface tells the jog device about the operator's own jog
    inputs: the keyboard (through the jog commands' shortcuts) and the
    on-screen jog buttons. The widgets hold no jog state; they report presses,
    holds and releases here, and the jog device makes sure that a continuous
    jog they started always ends: on release, when the window loses the
    keyboard focus, when the widget that started it goes away, and, should
    every one of those be missed, after the jog time-out.

    Sources are the jog device's source codes (JogDeviceCls::sourceKeyboard,
    JogDeviceCls::sourceButtons). Any thread; none waits for motion. */
class JogOperatorInput
{
public:
    /** A jog key or button went down: direction holds nine factors (-1, 0, 1
        per axis for the jog commands), step selects one incremental move.
        Answers the jog device's start result (non-zero: a jog was handed to
        the engine). Auto-repeat presses keep the jog alive. */
    virtual int OperatorJogPressed (const double direction[9], bool step, int source) = 0;
    /** The key or button is still held (buttons call this every
        GetKeepAliveIntervalMs while pressed). */
    virtual void OperatorJogHeld (int source) = 0;
    /** The key or button went up. */
    virtual void OperatorJogReleased (int source) = 0;
    /** The window lost the keyboard focus: no key-up will come. */
    virtual void OperatorFocusLost() = 0;
    /** The widget or device behind source is gone (window destroyed,
        device unplugged). */
    virtual void OperatorSourceGone (int source) = 0;
    /** How often a held button must report itself (ms). */
    virtual int GetKeepAliveIntervalMs() const = 0;

protected:
    ~JogOperatorInput() = default;
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The keys inside the program's modal boxes (message boxes, option
    dialogs, pop-ups). A box's own closing keys, plain Escape and Return,
    close it and do nothing else, even when one of them is a safety
    command's key elsewhere: the key meant for the box never stops or
    releases the machine. Every other key of Emergency Stop, Stop and Pause
    still acts from inside a box, through the listener the application
    installs here for the boxes of the parts below it (the motion engine's
    alert and dialog). Message thread only. */
namespace BoxKeys
{
    /** Plain Escape or Return: the keys that close a box. */
    bool IsClosingKey (const juce::KeyPress& key);
    /** A modal box is open: the keys go to it. */
    bool IsBoxOpen();
    /** A closing key while a box is open: the box's own key. */
    bool IsBoxKey (const juce::KeyPress& key);

    /** The listener that lets the safety commands' keys act from inside a
        box; null for none. Set by the application for its lifetime. */
    void SetSafetyListener (juce::KeyListener* listener);
    juce::KeyListener* GetSafetyListener();
}

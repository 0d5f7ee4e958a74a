#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The keys that ran a command on their press and are still held. A held
    key's auto-repeat comes as repeated presses without releases in between
    (XDisplayWatch asks the X server for that), so a press of a key that is
    still held is its repeat: the run controls (and every other command that
    must act once per press) take only the first press, however long the key
    is held.

    A key counts as released once the framework sees it up (the release
    reaches any window of the program); every key listener that runs such a
    command calls ForgetReleased when a key changes state, and IsRepeat does
    it itself first (a key released in another program is seen up once a
    window of this one takes the focus again). Message thread only. */
namespace HeldKeys
{
    /** True when the key was pressed before and has not been released since:
        this press is its repeat. Otherwise it remembers the key as held and
        answers false. */
    bool IsRepeat (const juce::KeyPress& key);
    /** Forgets the keys that are up now. */
    void ForgetReleased();
}

#pragma once

#include <juce_core/juce_core.h>

/** The short display text of a keyboard shortcut, as menus, command lists and
    the shortcut settings page show it: modifier prefixes ("Shift+", "Ctrl+",
    "Alt+", "Cmd+") and the key's name ("O", "F5", "NUM7", "PageUp").

    shortcut holds the framework's key code in the low 32 bits and the modifier
    flags in the high 32 bits (see text/KeyCodes.h); 0 gives an empty text.
    The texts are for display only: shortcuts are stored as numbers, so the
    texts are not translated. Never fails; any thread. */
juce::String KeyPressToText (juce::int64 shortcut);

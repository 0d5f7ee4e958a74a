#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The transparent cover of the main form while the user interface is
    locked: it takes the mouse (with the wait cursor) everywhere except over
    the toolbar buttons of Emergency Stop, Stop and Pause, which act from
    every source at all times. */
class LockOverlay : public juce::Component
{
public:
    LockOverlay();
    bool hitTest (int x, int y) override;

    /** The commands whose buttons stay usable under the cover. */
    static bool IsSafetyCommand (int commandId) noexcept;
};

#pragma once

#include <juce_core/juce_core.h>

/** The SVG icons of the built-in toolbar buttons, one per command, drawn on
    a 50 x 50 grid in white (the toolbar recolours them; the emergency stop
    keeps its own colours). */
class BuiltInToolbarIcons
{
public:
    /** The icon of the command; empty for a command without one. */
    static juce::String Svg (int commandId);
};

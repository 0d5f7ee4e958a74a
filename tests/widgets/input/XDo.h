#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Real mouse and keyboard input for the widget tests: xdotool sends it to
    the X server through its test extension, exactly as a pointer and a
    keyboard would, and the message loop runs while xdotool works and for a
    moment afterwards, so the framework has handled the events when a call
    returns. Positions are the component's own, turned into screen positions. */
class XDo
{
public:
    static bool IsAvailable();

    /** Runs xdotool with the arguments; false when it fails or takes longer than 10 s. */
    static bool Run (const juce::StringArray& arguments);

    static bool MoveTo (juce::Component& component, juce::Point<int> local);
    static bool Click (juce::Component& component, juce::Point<int> local, int button = 1);
    /** A click with keys held (for example "shift"). */
    static bool ClickWith (const juce::String& keys, juce::Component& component, juce::Point<int> local);
    static bool ClickCentre (juce::Component& component) { return Click (component, component.getLocalBounds().getCentre()); }
    /** Presses, moves by (dx, dy) in steps of at most 5 px, releases. */
    static bool Drag (juce::Component& component, juce::Point<int> local, int dx, int dy);
    static bool Type (const juce::String& text);
    /** A key by its X name, with modifiers: "Return", "Escape", "shift+Return", "ctrl+c". */
    static bool Key (const juce::String& keys);

    /** Runs the message loop for a while. */
    static void Pump (int milliseconds = 120);
    /** Runs the message loop until done() holds or the time is up; done()'s
        last answer. A loaded machine may take a while to handle the input. */
    static bool PumpUntil (const std::function<bool()>& done, int timeoutMs = 5000);

    /** The native window of the component's peer, 0 without one. */
    static juce::int64 WindowId (const juce::Component& component);
    /** The window that the hint WM_TRANSIENT_FOR of the component's native
        window names (read with xprop): the window a window manager keeps it
        above. 0 when it names none, -1 when xprop could not tell. */
    static juce::int64 TransientFor (const juce::Component& component);
};

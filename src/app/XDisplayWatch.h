#pragma once

#include <functional>
#include <memory>

namespace juce
{
class Component;
}

/** What the framework leaves out of its X11 handling, kept in one place:

    - TakeOverDisplay, before the first window: the window manager's
      protocol atoms are made (the framework only looks them up, so on a
      server where no window manager ever ran its windows would not take the
      close request, WM_DELETE_WINDOW, at all); a held key's
      auto-repeat comes as repeated presses only, never as release-and-press
      pairs (the keyboard jog must see one press as one step), and losing
      the display ends the event loop instead of the process (Xlib's default
      is exit(1), which skips the shut-down and its settings save).
    - An instance watches one top-level window on a connection of its own and
      calls onGone once when that window is destroyed by someone else or
      the display goes away. The framework destroys and recreates a window's
      native peer when some of its flags change; the watch follows the new
      peer and never counts that as gone.

    Without an X display (or on another platform) everything here does
    nothing. Message thread only. */
class XDisplayWatch
{
public:
    using Gone = std::function<void()>;

    static void TakeOverDisplay();

    XDisplayWatch();
    ~XDisplayWatch();

    /** Watches window (a component on the desktop); false when there is no
        display to watch it on. onGone runs at most once, on the message thread. */
    bool Watch (juce::Component& window, Gone onGone);
    void Stop();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

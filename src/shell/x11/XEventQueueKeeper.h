#pragma once

#include <memory>

/** Keeps the framework's X events from waiting unseen in Xlib's queue.

    The framework reads its display connection only when the socket becomes
    readable. Every Xlib call that waits for a reply outside that handler (a
    pointer query from a menu's or tooltip's timer, a window position query,
    a GL buffer swap) also reads the events that arrived meanwhile into
    Xlib's own queue; the socket is then empty, nothing wakes the message
    loop, and those events wait until the next one arrives. A button release
    read that way leaves a click half done; a close request waits unseen.

    While an instance lives, a hook that Xlib calls after each request on the
    framework's connection looks at the queue length (no request, no lock)
    and, when events wait, asks the message thread to hand them to the
    framework's own connection handler. Nothing runs while nothing arrives.

    Create it on the message thread (it opens the framework's display when
    nothing has yet); without a display it does nothing. The hook may run on any thread that
    uses the connection (the GL thread swaps buffers on it). */
class XEventQueueKeeper
{
public:
    XEventQueueKeeper();
    ~XEventQueueKeeper();

    XEventQueueKeeper (const XEventQueueKeeper&) = delete;
    XEventQueueKeeper& operator= (const XEventQueueKeeper&) = delete;

private:
    struct Hook;
    std::unique_ptr<Hook> hook;
};

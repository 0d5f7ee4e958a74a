// The X side of the event-queue test, apart from the test framework: the X
// headers define macros (None, Bool, Status) that clash with its names.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "XCloseRequest.h"

bool SendCloseRequestIntoXlibsQueue (void* nativeWindow)
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (system == nullptr || system->getDisplay() == nullptr || nativeWindow == nullptr)
        return false;
    ::Display* framework = system->getDisplay();
    const auto window = (::Window) (juce::pointer_sized_uint) nativeWindow;

    // The window manager's part, from a connection of its own.
    ::Display* other = XOpenDisplay (nullptr);
    if (other == nullptr)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (other, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (other, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (other, window, False, NoEventMask, &event);
    // Once this returns, the server has queued the message for the framework's
    // connection, ahead of any reply it sends it later.
    XSync (other, False);
    XCloseDisplay (other);

    // A round trip on the framework's connection outside its handler (as a
    // menu's or tooltip's timer makes): Xlib reads the message into its queue
    // while it waits for the reply, and the socket is empty again.
    XLockDisplay (framework);
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer (framework, DefaultRootWindow (framework), &root, &child, &rootX, &rootY, &x, &y, &mask);
    const bool queued = QLength (framework) > 0;
    XUnlockDisplay (framework);
    return queued;
}

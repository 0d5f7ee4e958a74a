// The window-manager atoms the framework needs on a bare X server; kept in a
// file of its own because the X headers define macros (None, Bool, Status)
// that clash with the test framework's names.
#include <X11/Xlib.h>

#include <cstdio>
#include <initializer_list>

namespace
{
/** Xlib's own handler ends the process on any error. A window that the
    framework asks about just after the server destroyed it (a race that
    parallel test processes on one server make likely) is no test failure:
    the error is printed and the test goes on. */
int printXError (Display* display, XErrorEvent* event)
{
    char text[256] = {};
    XGetErrorText (display, event->error_code, text, (int) sizeof (text));
    std::fprintf (stderr, "X error (not fatal in tests): %s, request %d, resource 0x%lx\n", text,
                  (int) event->request_code, (unsigned long) event->resourceid);
    return 0;
}
} // namespace

/** The framework looks the window-manager protocol atoms up without creating
    them and then uses some unchecked (the protocols a window takes part in,
    its minimised state), which a bare X server (xvfb-run starts
    no window manager) answers with a fatal BadAtom for the first window put
    on the desktop. Creating them first, as any window manager does, gives the
    framework the server it expects. The connection stays open until
    ReleaseWindowManagerAtoms: an X server that loses its last client resets
    and forgets its atoms (scripts/test.sh also starts it with -noreset, since
    parallel test processes come and go). Returns null without a display. */
void* CreateWindowManagerAtoms()
{
    XSetErrorHandler (printXError);
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return nullptr;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                              "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                              "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS",
                              "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_WINDOW_TYPE_NORMAL",
                              "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE",
                              "_NET_WM_PID", "_NET_WM_ICON", "_NET_ACTIVE_WINDOW", "_NET_WM_NAME", "UTF8_STRING" })
        XInternAtom (display, name, False);
    XSync (display, False);
    return display;
}

void ReleaseWindowManagerAtoms (void* connection)
{
    if (connection != nullptr)
        XCloseDisplay (static_cast<Display*> (connection));
}

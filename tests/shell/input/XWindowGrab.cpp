/*
 * Reads the pixels of another process's window and sends that window requests, all through Xlib.
 * Each call opens its own connection to the display and closes it before returning, so no state
 * passes between calls.
 */
#include "XWindowGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool XWindowGrab::Grab (unsigned long window, Pixels& out)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    bool ok = false;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, (Window) window, &attributes) != 0 && attributes.width > 0 && attributes.height > 0)
    {
        if (XImage* image = XGetImage (display, (Window) window, 0, 0, (unsigned) attributes.width,
                                       (unsigned) attributes.height, AllPlanes, ZPixmap))
        {
            // Written only once the image is there: on a false return, out keeps what the caller
            // had in it.
            out.width = attributes.width;
            out.height = attributes.height;
            out.argb.resize ((size_t) out.width * (size_t) out.height);
            // XGetPixel takes care of the image's byte order and row padding; the mask clears the
            // top byte before alpha is set, so 0x00123456 becomes 0xFF123456.
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x)
                    out.argb[(size_t) y * (size_t) out.width + (size_t) x] = 0xFF000000u | (uint32_t) (XGetPixel (image, x, y) & 0xFFFFFFu);
            XDestroyImage (image);
            ok = true;
        }
    }
    XCloseDisplay (display);
    return ok;
}

bool XWindowRequest::SendCloseRequest (unsigned long window)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window) window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers to the client that created the window, whatever
    // events it selected. True does not mean that the window has closed.
    const bool sent = XSendEvent (display, (Window) window, False, NoEventMask, &event) != 0;
    XSync (display, False);
    XCloseDisplay (display);
    return sent;
}

bool XWindowRequest::Destroy (unsigned long window)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    // Subwindows go too, while the owning process keeps running.
    XDestroyWindow (display, (Window) window);
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}

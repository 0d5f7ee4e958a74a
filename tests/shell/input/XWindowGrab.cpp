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
            out.width = attributes.width;
            out.height = attributes.height;
            out.argb.resize ((size_t) out.width * (size_t) out.height);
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

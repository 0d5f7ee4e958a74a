/*
 * Reads window properties over an X connection that is opened for each call and closed when the
 * call returns. Both public functions fetch the raw bytes through readProperty and check the item
 * format themselves before they interpret them.
 */
#include "support/gui/XWindowProperties.h"

#include <X11/Xlib.h>

#include <vector>

namespace
{
/** One property of the window, whole, with its type and format. */
struct Property
{
    Atom type = 0;
    int format = 0;
    std::vector<unsigned char> bytes;
    unsigned long items = 0;
};

bool readProperty (Display* display, Window window, const char* name, Property& out)
{
    // With True the atom is only looked up, not created; 0 means the server does not know the
    // name, so no window can carry such a property.
    const Atom atom = XInternAtom (display, name, True);
    if (atom == 0)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units: enough for an icon of 256 x 256.
    if (XGetWindowProperty (display, window, atom, 0, 1L << 17, False, AnyPropertyType, &type, &format, &items, &after,
                            &data)
        != Success)
        return false;
    out.type = type;
    out.format = format;
    out.items = items;
    // Xlib hands 32-bit items as longs.
    const size_t unit = format == 32 ? sizeof (long) : (size_t) format / 8;
    if (data != nullptr)
    {
        // Where long has 8 bytes, two items of format 32 take 16 bytes here, not 8.
        out.bytes.assign (data, data + items * unit);
        XFree (data);
    }
    // The request also succeeds for a property the window lacks; the type is then 0.
    return type != 0;
}

// The display is null when it could not be opened, so callers test it before use.
class Connection
{
public:
    Connection() : display (XOpenDisplay (nullptr)) {}
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    Display* const display;
};
} // namespace

std::string XWindowProperties::ReadName (unsigned long window)
{
    const Connection x;
    Property p;
    if (x.display == nullptr || ! readProperty (x.display, (Window) window, "WM_NAME", p)
        || p.format != 8)
        return {};
    return std::string (p.bytes.begin(), p.bytes.end());
}

bool XWindowProperties::ReadIconSize (unsigned long window, int& width, int& height)
{
    const Connection x;
    Property p;
    if (x.display == nullptr || ! readProperty (x.display, (Window) window, "_NET_WM_ICON", p) || p.format != 32
        || p.items < 2)
        return false;
    // The icon data starts with width and height, ahead of the pixels, which is why fewer than two
    // items are refused above.
    const auto* values = reinterpret_cast<const long*> (p.bytes.data());
    width = (int) values[0];
    height = (int) values[1];
    return true;
}

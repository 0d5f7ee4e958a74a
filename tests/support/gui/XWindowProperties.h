#pragma once

#include <string>

/** What the X server holds for a window of this process, read over a
    connection of its own (the display of $DISPLAY), as a window manager or
    xprop reads it: not the framework's idea of the window. Kept apart from
    the framework's headers, whose names the X headers' macros would clash
    with. The window is the native handle (Component::getWindowHandle). */
namespace XWindowProperties
{
/** The title in WM_NAME (the bytes as stored: UTF-8 for the framework's
    windows); empty when it is not set or the window cannot be read. */
std::string ReadName (unsigned long window);

/** The size of the first image in _NET_WM_ICON; false when there is none. */
bool ReadIconSize (unsigned long window, int& width, int& height);
} // namespace XWindowProperties

#pragma once

#include <cstdint>
#include <vector>

/** The pixels of a window of another process, read from the X server
    (the display of $DISPLAY); kept apart from the framework's headers,
    whose names the X headers' macros would clash with. */
namespace XWindowGrab
{
struct Pixels
{
    int width = 0, height = 0;
    std::vector<uint32_t> argb;     ///< row by row, alpha 0xFF
};

/** False when the display or the window cannot be read. */
bool Grab (unsigned long window, Pixels& out);
} // namespace XWindowGrab

/** Requests to a window of another process, on the display of $DISPLAY. */
namespace XWindowRequest
{
/** The window manager's close request (WM_DELETE_WINDOW), as a window manager sends it. */
bool SendCloseRequest (unsigned long window);
/** Destroys the window, as a client that took it over may. */
bool Destroy (unsigned long window);
} // namespace XWindowRequest

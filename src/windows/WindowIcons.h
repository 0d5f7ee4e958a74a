#pragma once

/*  The SVG icons of the program windows' side toolbars (output and log
    windows), each a complete document on a 50 x 50 grid drawn in white; the
    toolbar recolours them in the colour of the window's kind.
*/
namespace WindowIcons
{
const char* Pin() noexcept;
const char* Copy() noexcept;
const char* Clear() noexcept;
const char* Refresh() noexcept;
const char* Save() noexcept;
const char* Computer() noexcept;
const char* Usb() noexcept;
const char* Hid() noexcept;
const char* Device() noexcept;
const char* Close() noexcept;
const char* Upload() noexcept;
const char* Download() noexcept;
const char* Verify() noexcept;
const char* Undo() noexcept;
const char* Redo() noexcept;
const char* Delete() noexcept;
}

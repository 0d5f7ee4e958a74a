/*
 * Each function returns one complete SVG document, joined from string literals when the program is
 * compiled. The texts have static storage, so callers never free them and the pointers stay valid
 * for the whole run.
 */
#include "windows/WindowIcons.h"

// The body must itself be a string literal, because only adjacent literals are joined. The svg
// delimiter lets quotes and brackets stand unescaped in the markup.
#define CORVANTIX_ICON(body) \
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="50" viewBox="0 0 50 50">)svg" body "</svg>"

namespace WindowIcons
{
const char* Pin() noexcept
{
    // The head's lower edge and the top of the shaft meet at y 27, so moving one means moving the
    // other.
    return CORVANTIX_ICON (R"svg(<path d="M18 6 h14 l-3 14 l7 7 h-22 l7 -7 z" fill="#fff"/><path d="M25 27 v18" stroke="#fff" stroke-width="3"/>)svg");
}

const char* Copy() noexcept
{
    // Both sheets are outlines without a fill, the second shifted by 10 in x and y, so the lines
    // of both show where they overlap.
    return CORVANTIX_ICON (R"svg(<rect x="8" y="6" width="24" height="28" fill="none" stroke="#fff" stroke-width="3"/><rect x="18" y="16" width="24" height="28" fill="none" stroke="#fff" stroke-width="3"/>)svg");
}

const char* Clear() noexcept
{
    return CORVANTIX_ICON (R"svg(<path d="M12 12 l26 26 M38 12 l-26 26" stroke="#fff" stroke-width="4"/>)svg");
}

const char* Refresh() noexcept
{
    // The large-arc flag takes the long way round from (38,18) to (40,30) and leaves the gap on
    // the right. SVG fills even open paths in black by default, hence the fill="none".
    return CORVANTIX_ICON (R"svg(<path d="M38 18 a15 15 0 1 0 2 12" fill="none" stroke="#fff" stroke-width="3"/><path d="M31 17 h9 v-9" fill="none" stroke="#fff" stroke-width="3"/>)svg");
}

const char* Save() noexcept
{
    return CORVANTIX_ICON (R"svg(<path d="M8 8 h28 l6 6 v28 h-34 z" fill="none" stroke="#fff" stroke-width="3"/><rect x="15" y="8" width="16" height="10" fill="#fff"/><rect x="14" y="28" width="22" height="14" fill="none" stroke="#fff" stroke-width="2"/>)svg");
}

const char* Computer() noexcept
{
    return CORVANTIX_ICON (R"svg(<rect x="6" y="8" width="38" height="26" fill="none" stroke="#fff" stroke-width="3"/><path d="M25 34 v6 M14 42 h22" stroke="#fff" stroke-width="3"/>)svg");
}

const char* Usb() noexcept
{
    return CORVANTIX_ICON (R"svg(<path d="M25 6 v36 M25 30 l-10 -7 v-6 M25 24 l10 -6 v-5" fill="none" stroke="#fff" stroke-width="3"/><circle cx="25" cy="42" r="4" fill="#fff"/><path d="M21 8 l4 -5 l4 5 z" fill="#fff"/>)svg");
}

const char* Hid() noexcept
{
    // The corner radius of 10 is half the width of 20, which turns both ends into half circles.
    return CORVANTIX_ICON (R"svg(<rect x="15" y="8" width="20" height="34" rx="10" fill="none" stroke="#fff" stroke-width="3"/><path d="M25 8 v12 M15 20 h20" stroke="#fff" stroke-width="2"/>)svg");
}

const char* Device() noexcept
{
    return CORVANTIX_ICON (R"svg(<rect x="10" y="10" width="30" height="30" fill="none" stroke="#fff" stroke-width="3"/><path d="M16 4 v6 M25 4 v6 M34 4 v6 M16 40 v6 M25 40 v6 M34 40 v6" stroke="#fff" stroke-width="3"/>)svg");
}

const char* Close() noexcept
{
    return CORVANTIX_ICON (R"svg(<rect x="8" y="8" width="34" height="34" fill="none" stroke="#fff" stroke-width="3"/><path d="M17 17 l16 16 M33 17 l-16 16" stroke="#fff" stroke-width="3"/>)svg");
}

const char* Upload() noexcept
{
    // The shaft ends at (25,10), exactly the tip of the arrowhead: 14 + 11 and 21 - 11.
    return CORVANTIX_ICON (R"svg(<path d="M25 36 v-26 M14 21 l11 -11 l11 11" fill="none" stroke="#fff" stroke-width="3"/><path d="M8 42 h34" stroke="#fff" stroke-width="3"/>)svg");
}

const char* Download() noexcept
{
    return CORVANTIX_ICON (R"svg(<path d="M25 8 v26 M14 23 l11 11 l11 -11" fill="none" stroke="#fff" stroke-width="3"/><path d="M8 42 h34" stroke="#fff" stroke-width="3"/>)svg");
}

const char* Verify() noexcept
{
    return CORVANTIX_ICON (R"svg(<path d="M9 26 l10 10 l22 -22" fill="none" stroke="#fff" stroke-width="4"/>)svg");
}

const char* Undo() noexcept
{
    // Redo is this drawing mirrored at x = 25, with x becoming 50 - x and the arc's sweep flag
    // reversed, so a change here belongs there too.
    return CORVANTIX_ICON (R"svg(<path d="M14 20 h16 a10 10 0 0 1 0 20 h-12" fill="none" stroke="#fff" stroke-width="3"/><path d="M20 12 l-8 8 l8 8" fill="none" stroke="#fff" stroke-width="3"/>)svg");
}

const char* Redo() noexcept
{
    return CORVANTIX_ICON (R"svg(<path d="M36 20 h-16 a10 10 0 0 0 0 20 h12" fill="none" stroke="#fff" stroke-width="3"/><path d="M30 12 l8 8 l-8 8" fill="none" stroke="#fff" stroke-width="3"/>)svg");
}

const char* Delete() noexcept
{
    // The body starts at (14,12) on the lid line, narrows to 17 to 33 at y 42 and returns to the
    // lid at x 36.
    return CORVANTIX_ICON (R"svg(<path d="M10 12 h30 M20 12 v-5 h10 v5 M14 12 l3 30 h16 l3 -30" fill="none" stroke="#fff" stroke-width="3"/>)svg");
}
}

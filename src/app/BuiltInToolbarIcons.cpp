/*
 * Turns a command number into a complete SVG document by looking the number up in a constant table
 * of drawings and wrapping the drawing found in a shared svg element. The table holds only the
 * inner shapes, so size and coordinate system are set in one place, for all icons alike. Nothing
 * is cached or changed: a call builds a new string, and calls do not depend on each other or on an
 * order.
 */
#include "app/BuiltInToolbarIcons.h"

namespace
{
// One row of the table: the command number is the search key and the body is an SVG fragment that
// is not a document by itself. Both members are plain constants, so the table needs no
// construction at run time and owns no memory.
struct Icon
{
    // Must match the number the caller passes to Svg, and must be unique in the table, since the
    // search stops at the first match and a later duplicate would never be drawn.
    int command;
    // Shapes are painted in the order written, later ones on top: in the emergency stop the yellow
    // disc comes first, then the red octagon, then the lettering. A stroke reaches half its width
    // beyond its path, so a circle of radius 19 with stroke 2 spans 5 to 45 on the grid.
    const char* body;   // inside a 50 x 50 svg
};

// The svg delimiter of the raw strings lets the attributes keep their double quotes unescaped. The
// zero and height icons share a visual code: a circle marks the machine, a rounded square the work
// and a pair of axis lines the system, with the lettering naming the axes. White is written #fff
// throughout, except in the emergency stop's lettering, which has #ffffff.
const Icon icons[] = {
    { 349, // E-stop
      R"svg(<circle cx="25" cy="25" r="22" fill="#ffd800"/><polygon points="17,8 33,8 42,17 42,33 33,42 17,42 8,33 8,17" fill="#e00000" stroke="#600000" stroke-width="1.5"/><text x="25" y="29" font-size="11" font-weight="bold" fill="#ffffff" text-anchor="middle">STOP</text>)svg" },
    { 4, // open
      R"svg(<path d="M6 14 h14 l4 4 h20 v24 h-38 z" fill="none" stroke="#fff" stroke-width="3"/><path d="M6 24 h38" stroke="#fff" stroke-width="2"/>)svg" },
    { 350, // start
      R"svg(<polygon points="14,8 42,25 14,42" fill="#fff"/>)svg" },
    { 351, // stop
      R"svg(<rect x="11" y="11" width="28" height="28" fill="#fff"/>)svg" },
    { 352, // pause
      R"svg(<rect x="12" y="10" width="9" height="30" fill="#fff"/><rect x="29" y="10" width="9" height="30" fill="#fff"/>)svg" },
    { 264, // top
      R"svg(<rect x="10" y="10" width="30" height="30" fill="none" stroke="#fff" stroke-width="3"/><circle cx="25" cy="25" r="3" fill="#fff"/>)svg" },
    { 265, // side
      R"svg(<rect x="8" y="16" width="34" height="18" fill="none" stroke="#fff" stroke-width="3"/><path d="M8 25 h34" stroke="#fff" stroke-width="1.5"/>)svg" },
    { 266, // front
      R"svg(<rect x="16" y="8" width="18" height="34" fill="none" stroke="#fff" stroke-width="3"/><path d="M25 8 v34" stroke="#fff" stroke-width="1.5"/>)svg" },
    { 267, // perspective
      R"svg(<path d="M25 6 l17 9 v20 l-17 9 l-17 -9 v-20 z M8 15 l17 9 l17 -9 M25 24 v20" fill="none" stroke="#fff" stroke-width="3" stroke-linejoin="round"/>)svg" },
    { 268, // zoom in
      R"svg(<circle cx="21" cy="21" r="13" fill="none" stroke="#fff" stroke-width="3"/><path d="M30 30 l12 12 M14 21 h14 M21 14 v14" stroke="#fff" stroke-width="3"/>)svg" },
    { 269, // zoom out
      R"svg(<circle cx="21" cy="21" r="13" fill="none" stroke="#fff" stroke-width="3"/><path d="M30 30 l12 12 M14 21 h14" stroke="#fff" stroke-width="3"/>)svg" },
    { 270, // zoom position
      R"svg(<circle cx="21" cy="21" r="13" fill="none" stroke="#fff" stroke-width="3"/><path d="M30 30 l12 12" stroke="#fff" stroke-width="3"/><circle cx="21" cy="21" r="4" fill="#fff"/>)svg" },
    { 271, // zoom part
      R"svg(<circle cx="21" cy="21" r="13" fill="none" stroke="#fff" stroke-width="3"/><path d="M30 30 l12 12" stroke="#fff" stroke-width="3"/><rect x="15" y="15" width="12" height="12" fill="none" stroke="#fff" stroke-width="2"/>)svg" },
    { 394, // mist
      R"svg(<path d="M15 12 q5 8 0 12 q-5 -4 0 -12 z M35 12 q5 8 0 12 q-5 -4 0 -12 z M25 24 q5 8 0 12 q-5 -4 0 -12 z" fill="#fff"/>)svg" },
    { 395, // flood
      R"svg(<path d="M25 6 q14 18 0 30 q-14 -12 0 -30 z" fill="#fff"/><path d="M8 42 h34" stroke="#fff" stroke-width="3"/>)svg" },
    { 396, // spindle
      R"svg(<circle cx="25" cy="25" r="17" fill="none" stroke="#fff" stroke-width="3"/><path d="M25 8 v34 M8 25 h34 M13 13 l24 24 M37 13 l-24 24" stroke="#fff" stroke-width="2"/><circle cx="25" cy="25" r="4" fill="#fff"/>)svg" },
    { 644, // machine to zero
      R"svg(<circle cx="25" cy="25" r="19" fill="none" stroke="#fff" stroke-width="2"/><text x="25" y="31" font-size="16" font-weight="bold" fill="#fff" text-anchor="middle">0</text>)svg" },
    { 657, // machine XY to zero
      R"svg(<circle cx="25" cy="25" r="19" fill="none" stroke="#fff" stroke-width="2"/><text x="25" y="31" font-size="16" font-weight="bold" fill="#fff" text-anchor="middle">XY</text>)svg" },
    { 659, // to G28
      R"svg(<path d="M8 40 l10 -10" stroke="#fff" stroke-width="2"/><text x="25" y="31" font-size="16" font-weight="bold" fill="#fff" text-anchor="middle">G28</text>)svg" },
    { 660, // to G30
      R"svg(<path d="M8 40 l10 -10" stroke="#fff" stroke-width="2"/><text x="25" y="31" font-size="16" font-weight="bold" fill="#fff" text-anchor="middle">G30</text>)svg" },
    { 708, // work to zero
      R"svg(<rect x="6" y="6" width="38" height="38" rx="6" fill="none" stroke="#fff" stroke-width="2"/><text x="25" y="31" font-size="16" font-weight="bold" fill="#fff" text-anchor="middle">0</text>)svg" },
    { 704, // work XY to zero
      R"svg(<rect x="6" y="6" width="38" height="38" rx="6" fill="none" stroke="#fff" stroke-width="2"/><text x="25" y="31" font-size="16" font-weight="bold" fill="#fff" text-anchor="middle">XY</text>)svg" },
    { 697, // work Z to zero
      R"svg(<rect x="6" y="6" width="38" height="38" rx="6" fill="none" stroke="#fff" stroke-width="2"/><text x="25" y="31" font-size="16" font-weight="bold" fill="#fff" text-anchor="middle">Z</text>)svg" },
    { 706, // measure height
      R"svg(<path d="M25 4 v22 M19 20 l6 6 l6 -6" stroke="#fff" stroke-width="3" fill="none"/><path d="M8 36 h34 M8 42 h34" stroke="#fff" stroke-width="3"/>)svg" },
    { 755, // system to zero
      R"svg(<path d="M8 42 h34 M8 42 v-34" stroke="#fff" stroke-width="2"/><text x="25" y="31" font-size="16" font-weight="bold" fill="#fff" text-anchor="middle">0</text>)svg" },
    { 751, // system XY to zero
      R"svg(<path d="M8 42 h34 M8 42 v-34" stroke="#fff" stroke-width="2"/><text x="25" y="31" font-size="16" font-weight="bold" fill="#fff" text-anchor="middle">XY</text>)svg" },
    { 744, // system Z to zero
      R"svg(<path d="M8 42 h34 M8 42 v-34" stroke="#fff" stroke-width="2"/><text x="25" y="31" font-size="16" font-weight="bold" fill="#fff" text-anchor="middle">Z</text>)svg" },
    { 753, // system measure height
      R"svg(<path d="M25 4 v22 M19 20 l6 6 l6 -6" stroke="#fff" stroke-width="3" fill="none"/><path d="M8 40 h34 M8 40 v-8" stroke="#fff" stroke-width="3"/>)svg" },
    { 788, // measure tool length
      R"svg(<rect x="20" y="4" width="10" height="26" fill="none" stroke="#fff" stroke-width="3"/><path d="M25 30 l-5 8 h10 z" fill="#fff"/><path d="M8 44 h34" stroke="#fff" stroke-width="3"/>)svg" },
    { 790, // home
      R"svg(<path d="M8 24 l17 -16 l17 16 M13 20 v22 h24 v-22" fill="none" stroke="#fff" stroke-width="3" stroke-linejoin="round"/><rect x="21" y="30" width="8" height="12" fill="#fff"/>)svg" },
};
} // namespace

// Walks the table from the top; the order of the rows matters only for speed. Command 351, for
// example, yields the opening svg tag, the single filled rect of its row and the closing tag. The
// first piece is made a juce::String because two character pointers cannot be joined with +.
juce::String BuiltInToolbarIcons::Svg (int commandId)
{
    for (const auto& icon : icons)
        if (icon.command == commandId)
            return juce::String (R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="50" viewBox="0 0 50 50">)svg")
                   + icon.body + "</svg>";
    // A number that is not in the table, such as 353, ends here, so the caller can tell a missing
    // icon by testing for an empty string.
    return {};
}

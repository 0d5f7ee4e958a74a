#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The artwork of the tool editor: the small picture beside the tool type on
    the General page and the dimensioned drawing of the Parameters page.

    Both are drawn at run time from a table of outlines, one per kind of tool,
    as grey line art on a transparent background so that they read on a dark
    and on a light colour scheme. A drawing marks its dimensions with the
    letters the Parameters page shows after the units of the matching fields
    ("mm (D)", "mm (TL)" ...). Types that look alike share one outline: the
    twist and the parabolic drill, the reamer and the annular cutter, the two
    taps; in the drawings also the end mill and the serrated mill.

    An image is drawn the first time it is asked for and kept in the
    framework's image cache under a key of its outline, so that types sharing
    an outline share the image. Call from the message thread.
*/

constexpr int toolPictureSize = 80;     ///< pixels, square
constexpr int toolDrawingWidth = 200;   ///< pixels
constexpr int toolDrawingHeight = 300;  ///< pixels

/** The 80 x 80 picture of tool type 1 to 31; a null image for 0 and any other index. */
juce::Image ToolTypePicture (int type);

/** The 200 x 300 drawing of tool types 1 to 24 and 31; a null image for the
    turning tools (25 to 30), for 0 and any other index. */
juce::Image ToolTypeDrawing (int type);

/** The dimension letters of the type's drawing ("D", "TL", "SL", "SD", "FL",
    "R", "Z"), in the order they are drawn; empty when the type has none. */
juce::StringArray ToolTypeDrawingLetters (int type);

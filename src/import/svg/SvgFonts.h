#pragma once

#include "import/svg/SvgGeometry.h"

#include <string>

/** Glyph outlines for SVG text from the typefaces the program carries
    (DejaVu Sans, DejaVu Serif and DejaVu Sans Mono, each regular, bold,
    oblique and bold oblique): no font of the system is looked up and no
    message loop is needed, so text converts the same in the application, in
    the tools and in tests.

    A font-family list chooses the face by its first name that names a serif
    or a monospaced family; everything else is set in the sans-serif face. */
namespace SvgFonts
{
/** The metrics of a line of text set by AddText, in the units of size. */
struct LineMetrics
{
    double advance = 0.0;   ///< width of the line (advances and kerning)
    double ascent = 0.0;    ///< above the baseline
    double descent = 0.0;   ///< below the baseline
};

/** Appends the glyph outlines of utf8 (one line, no wrapping) to path with
    the baseline at y = baselineY from x = penX, y down, one em = size. */
LineMetrics AddText (SvgPath& path, const std::string& utf8, const std::string& family, double size, bool italic,
                     bool bold, double penX, double baselineY);

/** The face's name, for diagnostic listings: "DejaVu Serif Bold". */
std::string FaceName (const std::string& family, bool italic, bool bold);
}

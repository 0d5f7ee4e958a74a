#pragma once

#include "import/gerber/GerberAperture.h"

#include <polyclipping/clipper.hpp>

#include <vector>

/** One drawn object of a Gerber file: a flash of an aperture at one point, a
    track drawn with an aperture along a polyline (arcs already divided into
    chords), or a region contour. Points are millimetres.

    The operations below give the object's copper area as closed paths in the
    clipping library's integer coordinates (ToClipperUnits: a nanometre per
    unit), grown outward by the offset d (negative: shrunk), with round joins
    and chords within the tolerance. Each appends to or replaces the list it is
    given as its comment says; the outer paths of a result run
    counter-clockwise and its holes clockwise, so the results of several
    objects unite with the non-zero rule. */
class GerberObject
{
public:
    enum Kind
    {
        Flash = 1,
        Track = 2,
        Region = 3
    };

    GerberObject (int kindIn, const GerberAperture* apertureIn, bool clearIn) : kind (kindIn), aperture (apertureIn), clear (clearIn) {}

    void AddPoint (double x, double y) { points.push_back ({ x, y }); }
    /** From the last point to (x, y); 0 without points. */
    double DistanceToLastPoint (double x, double y) const;
    int GetPointCount() const noexcept { return (int) points.size(); }

    /** The region (or a track taken as a closed polygon) offset by d; replaces
        paths. True. */
    bool OutlineToPaths (ClipperLib::Paths& paths, double d, double tolerance) const;
    /** The flashed pad without its hole, offset by d; replaces paths. False
        (paths untouched) without exactly one point or without an aperture. */
    bool FlashToPaths (ClipperLib::Paths& paths, double d, double tolerance) const;
    /** The pad's hole shrunk by d (a hole the offset consumes vanishes);
        replaces paths; nothing for a macro aperture. False as FlashToPaths. */
    bool HoleToPaths (ClipperLib::Paths& paths, double d, double tolerance) const;
    /** The area the pen sweeps along the track, offset by d; replaces paths.
        A track without length (one point) is the aperture flashed there. A
        pen without shape (a macro or a zero-sized aperture) gives nothing.
        False without an aperture. */
    bool TrackToPaths (ClipperLib::Paths& paths, double d, double tolerance) const;

    int kind;
    const GerberAperture* aperture;   ///< not owned; null when the D code named none
    bool clear;                       ///< drawn under clear polarity (LPC)
    GerberOutline points;
};

/** The convex hull of points already sorted by x, then y (Andrew's monotone
    chain): counter-clockwise, collinear points left out, the first vertex
    not repeated. False for fewer than three points or when all are collinear. */
bool GerberConvexHull (const GerberOutline& sorted, GerberOutline& hull);

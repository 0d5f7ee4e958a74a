// The basic shapes: each reads its geometry attributes into the outline and
// is painted and converted like a path.
#include "import/svg/SvgDrawing.h"

namespace
{
/** A geometry attribute in px (a missing one reads 0). */
double attributeLength (const SVGBaseCls& e, const char* name, double percentBase)
{
    const std::string* t = e.xml->FindAttribute (name);
    return t == nullptr ? 0.0 : SVGGetCoordLength (*t, percentBase);
}

// Without a document the base is 100, so a percentage reads as the same number of px.
double viewWidth (const SVGBaseCls& e) { return e.document != nullptr ? e.document->viewBox.width : 100.0; }
double viewHeight (const SVGBaseCls& e) { return e.document != nullptr ? e.document->viewBox.height : 100.0; }
}

bool SVGRectCls::Parse (const SvgAffine& outer)
{
    // The base class goes first; when it returns false, the shape stops with no geometry read.
    if (! SVGBaseCls::Parse (outer))
        return false;
    const double w = viewWidth (*this), h = viewHeight (*this);
    const double x = attributeLength (*this, "x", w), y = attributeLength (*this, "y", h);
    const double width = attributeLength (*this, "width", w), height = attributeLength (*this, "height", h);
    // Presence decides, not value: rx="0" counts as given and is copied to a missing ry.
    const bool hasRx = xml->HasAttribute ("rx"), hasRy = xml->HasAttribute ("ry");
    if (! hasRx && ! hasRy)
        path.AddRectangle (x, y, width, height);
    else
    {
        // A single radius serves both axes after its conversion to px: rx="10%" alone in a view of
        // 200 by 100 gives rx 20 and also ry 20, not 10.
        double rx = attributeLength (*this, "rx", w), ry = attributeLength (*this, "ry", h);
        if (! hasRx)
            rx = ry;
        else if (! hasRy)
            ry = rx;
        path.AddRoundedRectangle (x, y, width, height, rx, ry);
    }
    return ParsePaint();
}

bool SVGCircleCls::Parse (const SvgAffine& outer)
{
    if (! SVGBaseCls::Parse (outer))
        return false;
    const double w = viewWidth (*this), h = viewHeight (*this);
    const double cx = attributeLength (*this, "cx", w), cy = attributeLength (*this, "cy", h);
    const double r = attributeLength (*this, "r", w);
    // The ellipse is given by its box: centre 50,40 and r 10 make the corner 40,30 and the size 20
    // by 20.
    path.AddEllipse (cx - r, cy - r, 2.0 * r, 2.0 * r);
    return ParsePaint();
}

bool SVGEllipseCls::Parse (const SvgAffine& outer)
{
    if (! SVGBaseCls::Parse (outer))
        return false;
    const double w = viewWidth (*this), h = viewHeight (*this);
    const double cx = attributeLength (*this, "cx", w), cy = attributeLength (*this, "cy", h);
    const double rx = attributeLength (*this, "rx", w), ry = attributeLength (*this, "ry", h);
    path.AddEllipse (cx - rx, cy - ry, 2.0 * rx, 2.0 * ry);
    return ParsePaint();
}

bool SVGLineCls::Parse (const SvgAffine& outer)
{
    if (! SVGBaseCls::Parse (outer))
        return false;
    const double w = viewWidth (*this), h = viewHeight (*this);
    path.StartNewSubPath (attributeLength (*this, "x1", w), attributeLength (*this, "y1", h));
    path.LineTo (attributeLength (*this, "x2", w), attributeLength (*this, "y2", h));
    return ParsePaint();
}

// Adds the points to the outline as one open subpath and leaves closing to the caller. Returns
// false, with the outline untouched, when there is not even one full pair.
bool SVGPolylineCls::ReadPoints (double& firstX, double& firstY, double& lastX, double& lastY)
{
    const std::string points = xml->GetAttribute ("points");
    const char* p = points.data();
    const char* end = p + points.size();
    const double w = viewWidth (*this), h = viewHeight (*this);
    lastX = lastY = 0.0;
    if (! SVGParseCoord (p, end, firstX, true, w) || ! SVGParseCoord (p, end, firstY, true, h))
        return false;
    // The last point is only what the pairs after the first one set: a
    // single point closes only at the origin.
    path.StartNewSubPath (firstX, firstY);
    for (;;)
    {
        double x, y;
        // A pair counts only when both numbers parse, so "0,0 10,0 5" ends after 10,0 and the lone
        // 5 is dropped.
        if (! SVGParseCoord (p, end, x, true, w) || ! SVGParseCoord (p, end, y, true, h))
            break;
        path.LineTo (x, y);
        lastX = x;
        lastY = y;
    }
    return true;
}

bool SVGPolylineCls::Parse (const SvgAffine& outer)
{
    if (! SVGBaseCls::Parse (outer))
        return false;
    double fx = 0.0, fy = 0.0, lx = 0.0, ly = 0.0;
    // A polyline closes only when its last point equals the first exactly, as in "0,0 10,0 10,10
    // 0,0". ReadPoints must be asked first: for an empty list the four zeros would compare equal.
    if (ReadPoints (fx, fy, lx, ly) && lx == fx && ly == fy)
        path.CloseSubPath();
    ReadFillRule();
    return ParsePaint();
}

bool SVGPolygonCls::Parse (const SvgAffine& outer)
{
    if (! SVGBaseCls::Parse (outer))
        return false;
    double fx = 0.0, fy = 0.0, lx = 0.0, ly = 0.0;
    // A polygon closes wherever its last point lies; one point is enough.
    if (ReadPoints (fx, fy, lx, ly))
        path.CloseSubPath();
    ReadFillRule();
    return ParsePaint();
}

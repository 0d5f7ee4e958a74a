/*
 * Builds, transforms, measures and prints vector paths kept as a flat list of elements, each a
 * type with up to three points. The shape builders work through the basic drawing calls, which
 * also track where the current subpath began and whether it was closed, so that drawing after a
 * close resumes at the right point. Round shapes are made of cubics. Pack trades the element list
 * for a compact one that stores only the numbers each type uses, and unpack restores it.
 */
#include "import/svg/SvgGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
/** The distance of a cubic's control points from its ends that follows a
    quarter ellipse most closely: 4/3 (sqrt 2 - 1). */
constexpr double kappa = 0.55228474983079339840;
constexpr double pi = 3.14159265358979323846;
}

// A quarter turn about (10, 0) gives { 0, 1, -1, 0, 10, -10 }: the centre stays in place and (20,
// 0) goes to (10, 10).
SvgAffine SvgAffine::Rotation (double radians, double cx, double cy)
{
    const double cs = std::cos (radians), sn = std::sin (radians);
    // Translate to the centre, turn, translate back.
    return { cs, sn, -sn, cs, cx - cs * cx + sn * cy, cy - sn * cx - cs * cy };
}

// The result applies this map first and n second, and the order matters: a scale by 2 followed by
// a shift of 5 gives 2x + 5, the other way round 2x + 10.
SvgAffine SvgAffine::FollowedBy (const SvgAffine& n) const noexcept
{
    return { n.a * a + n.c * b,
             n.b * a + n.d * b,
             n.a * c + n.c * d,
             n.b * c + n.d * d,
             n.a * e + n.c * f + n.e,
             n.b * e + n.d * f + n.f };
}

//==============================================================================
void SvgPath::StartNewSubPath (double x, double y)
{
    all().push_back ({ Type::startNewSubPath, x, y, 0.0, 0.0, 0.0, 0.0 });
    // The start is kept apart because a closePath element has no coordinates, yet both reopen and
    // GetCurrentPosition need the point it returns to.
    startX = x;
    startY = y;
    closed = false;
}

// Called before each segment is added, so that no segment comes without a subpath start. After a
// close, drawing goes on from the start of the closed subpath, as SVG path data requires. An empty
// path starts at the origin.
void SvgPath::reopen()
{
    if (all().empty())
        StartNewSubPath (0.0, 0.0);
    else if (closed)
        StartNewSubPath (startX, startY);
}

void SvgPath::LineTo (double x, double y)
{
    reopen();
    all().push_back ({ Type::lineTo, x, y, 0.0, 0.0, 0.0, 0.0 });
}

void SvgPath::QuadraticTo (double cx, double cy, double x, double y)
{
    reopen();
    all().push_back ({ Type::quadraticTo, cx, cy, x, y, 0.0, 0.0 });
}

void SvgPath::CubicTo (double c1x, double c1y, double c2x, double c2y, double x, double y)
{
    reopen();
    all().push_back ({ Type::cubicTo, c1x, c1y, c2x, c2y, x, y });
}

void SvgPath::CloseSubPath()
{
    // Closing an empty path or closing twice in a row adds nothing.
    if (all().empty() || all().back().type == Type::closePath)
        return;
    all().push_back ({ Type::closePath, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 });
    closed = true;
}

// Gives the end point of the last element, not a control point. After a close that is the start of
// the subpath, and for an empty path (0, 0).
void SvgPath::GetCurrentPosition (double& x, double& y) const noexcept
{
    x = y = 0.0;
    if (all().empty())
        return;
    const Element& e = all().back();
    switch (e.type)
    {
        case Type::startNewSubPath:
        case Type::lineTo: x = e.x1; y = e.y1; break;
        case Type::quadraticTo: x = e.x2; y = e.y2; break;
        case Type::cubicTo: x = e.x3; y = e.y3; break;
        case Type::closePath: x = startX; y = startY; break;
        default: break;
    }
}

// Moves only the end point and leaves control points as they are. Moving a subpath's start also
// moves the remembered start, or a later close would return to the old place. A path that ends in
// a close is not changed.
void SvgPath::MoveLastPointTo (double x, double y) noexcept
{
    if (all().empty())
        return;
    Element& e = all().back();
    switch (e.type)
    {
        case Type::startNewSubPath: e.x1 = x; e.y1 = y; startX = x; startY = y; break;
        case Type::lineTo: e.x1 = x; e.y1 = y; break;
        case Type::quadraticTo: e.x2 = x; e.y2 = y; break;
        case Type::cubicTo: e.x3 = x; e.y3 = y; break;
        default: break;
    }
}

// For positive sizes this runs left side, top, right side with y down, the same direction as the
// rounded rectangle and the ellipse, so all three wind alike under a nonzero fill.
void SvgPath::AddRectangle (double x, double y, double w, double h)
{
    StartNewSubPath (x, y + h);
    LineTo (x, y);
    LineTo (x + w, y);
    LineTo (x + w, y + h);
    CloseSubPath();
}

void SvgPath::AddRoundedRectangle (double x, double y, double w, double h, double rx, double ry)
{
    // Each radius is cut to half its side, so opposite corners meet at most: rx = 8 on a width of
    // 10 becomes 5. If either radius ends up as 0, the corners are square.
    rx = std::max (0.0, std::min (rx, std::fabs (w) * 0.5));
    ry = std::max (0.0, std::min (ry, std::fabs (h) * 0.5));
    if (! (rx > 0.0) || ! (ry > 0.0))
    {
        AddRectangle (x, y, w, h);
        return;
    }
    // These are distances from the corner to the control points, not from the ends of the curve: a
    // radius of 10 gives about 4.48.
    const double kx = rx * (1.0 - kappa), ky = ry * (1.0 - kappa);
    const double x2 = x + w, y2 = y + h;
    StartNewSubPath (x + rx, y);
    LineTo (x2 - rx, y);
    CubicTo (x2 - kx, y, x2, y + ky, x2, y + ry);
    LineTo (x2, y2 - ry);
    CubicTo (x2, y2 - ky, x2 - kx, y2, x2 - rx, y2);
    LineTo (x + rx, y2);
    CubicTo (x + kx, y2, x, y2 - ky, x, y2 - ry);
    LineTo (x, y + ry);
    CubicTo (x, y + ky, x + kx, y, x + rx, y);
    CloseSubPath();
}

void SvgPath::AddEllipse (double x, double y, double w, double h)
{
    // The arguments are the bounding box, and the four quarter curves start at the top and run by
    // the right.
    const double hw = w * 0.5, hh = h * 0.5;
    const double kw = hw * kappa, kh = hh * kappa;
    const double cx = x + hw, cy = y + hh;
    StartNewSubPath (cx, cy - hh);
    CubicTo (cx + kw, cy - hh, cx + hw, cy - kh, cx + hw, cy);
    CubicTo (cx + hw, cy + kh, cx + kw, cy + hh, cx, cy + hh);
    CubicTo (cx - kw, cy + hh, cx - hw, cy + kh, cx - hw, cy);
    CubicTo (cx - hw, cy - kh, cx - kw, cy - hh, cx, cy - hh);
    CloseSubPath();
}

// Adds an arc of dt radians from the parameter angle t1. The first cubic starts at the current
// position, which is not checked against t1, so the caller must already be at the arc's start.
// Only an empty path is started there by the arc itself.
void SvgPath::AddArc (double cx, double cy, double rx, double ry, double rotation, double t1, double dt)
{
    // Each piece of at most a quarter turn is the cubic whose control points
    // lie on the ellipse's tangents at its ends, 4/3 tan(piece / 4) of the
    // tangent vector away: the standard approximation, whose radial error is
    // below 0.03 % of the radius for a quarter turn.
    if (! std::isfinite (dt))
        return;
    // One piece for each quarter turn begun: a half turn takes two, 2 radians also two. The small
    // amount taken off keeps rounding from adding a piece to an exact quarter.
    const int pieces = std::max (1, std::min (4, (int) std::ceil (std::min (std::fabs (dt), 2.0 * pi) / (pi * 0.5) - 1e-9)));
    const double step = dt / pieces;
    // A negative dt makes step and k negative together, so the control points lie on the right
    // side for an arc drawn backwards too.
    const double k = 4.0 / 3.0 * std::tan (step * 0.25);
    const double cr = std::cos (rotation), sr = std::sin (rotation);
    auto point = [&] (double t, double& x, double& y)
    {
        const double ex = rx * std::cos (t), ey = ry * std::sin (t);
        x = cx + cr * ex - sr * ey;
        y = cy + sr * ex + cr * ey;
    };
    auto tangent = [&] (double t, double& x, double& y)
    {
        const double ex = -rx * std::sin (t), ey = ry * std::cos (t);
        x = cr * ex - sr * ey;
        y = sr * ex + cr * ey;
    };

    double px, py;
    GetCurrentPosition (px, py);
    if (all().empty())
    {
        point (t1, px, py);
        StartNewSubPath (px, py);
    }
    for (int i = 0; i < pieces; ++i)
    {
        const double a0 = t1 + step * i, a1 = t1 + step * (i + 1);
        double d0x, d0y, d1x, d1y, ex, ey;
        tangent (a0, d0x, d0y);
        tangent (a1, d1x, d1y);
        point (a1, ex, ey);
        CubicTo (px + k * d0x, py + k * d0y, ex - k * d1x, ey - k * d1y, ex, ey);
        px = ex;
        py = ey;
    }
}

// Replays the elements through the drawing calls instead of copying them, so that the subpath
// start and the closed state end up right for whatever is drawn next.
void SvgPath::AddPath (const SvgPath& other)
{
    for (const Element& e : other.all())
    {
        switch (e.type)
        {
            case Type::startNewSubPath: StartNewSubPath (e.x1, e.y1); break;
            case Type::lineTo: LineTo (e.x1, e.y1); break;
            case Type::quadraticTo: QuadraticTo (e.x1, e.y1, e.x2, e.y2); break;
            case Type::cubicTo: CubicTo (e.x1, e.y1, e.x2, e.y2, e.x3, e.y3); break;
            case Type::closePath: CloseSubPath(); break;
            default: break;
        }
    }
}

void SvgPath::ApplyTransform (const SvgAffine& t)
{
    if (t.IsIdentity())
        return;
    // Points a type does not use are moved as well, which does no harm since they are neither read
    // for drawing nor packed. The remembered start has to move too, or drawing after a close would
    // resume at the old coordinates.
    for (Element& e : all())
    {
        t.Apply (e.x1, e.y1);
        t.Apply (e.x2, e.y2);
        t.Apply (e.x3, e.y3);
    }
    t.Apply (startX, startY);
}

// Control points count, so the box holds the path but can be larger than it: a quadratic from (0,
// 0) by (5, 10) to (10, 0) rises only to 5, yet the box is 10 high. Without any point the result
// is false and the box is all zero.
bool SvgPath::GetBounds (SvgRect& box) const noexcept
{
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    bool any = false;
    auto add = [&] (double x, double y)
    {
        // The first point sets all four limits, otherwise the origin would always be part of the
        // box.
        if (! any)
        {
            x0 = x1 = x;
            y0 = y1 = y;
            any = true;
            return;
        }
        x0 = std::min (x0, x);
        x1 = std::max (x1, x);
        y0 = std::min (y0, y);
        y1 = std::max (y1, y);
    };
    for (const Element& e : all())
    {
        switch (e.type)
        {
            case Type::startNewSubPath:
            case Type::lineTo: add (e.x1, e.y1); break;
            case Type::quadraticTo: add (e.x1, e.y1); add (e.x2, e.y2); break;
            case Type::cubicTo: add (e.x1, e.y1); add (e.x2, e.y2); add (e.x3, e.y3); break;
            default: break;
        }
    }
    box = { x0, y0, x1 - x0, y1 - y0 };
    return any;
}

std::string SvgPath::ToString() const
{
    std::string s;
    // Large enough for the longest case, six numbers, as %g writes at most 13 characters for a
    // double. It keeps six significant digits, so the text is not an exact copy of the path.
    char buffer[160];
    for (const Element& e : all())
    {
        switch (e.type)
        {
            case Type::startNewSubPath: std::snprintf (buffer, sizeof (buffer), "m %g %g ", e.x1, e.y1); break;
            case Type::lineTo: std::snprintf (buffer, sizeof (buffer), "l %g %g ", e.x1, e.y1); break;
            case Type::quadraticTo: std::snprintf (buffer, sizeof (buffer), "q %g %g %g %g ", e.x1, e.y1, e.x2, e.y2); break;
            case Type::cubicTo:
                std::snprintf (buffer, sizeof (buffer), "c %g %g %g %g %g %g ", e.x1, e.y1, e.x2, e.y2, e.x3, e.y3);
                break;
            case Type::closePath: std::snprintf (buffer, sizeof (buffer), "z "); break;
            default: buffer[0] = 0; break;
        }
        s += buffer;
    }
    if (! s.empty())
        s.pop_back();
    return s;
}

//==============================================================================
namespace
{
// Both packing and unpacking rely on this count. If it changed for one of them alone, every number
// after the first affected element would be read into the wrong place.
std::size_t numbersOf (SvgPath::Type type) noexcept
{
    switch (type)
    {
        case SvgPath::Type::startNewSubPath:
        case SvgPath::Type::lineTo: return 2;
        case SvgPath::Type::quadraticTo: return 4;
        case SvgPath::Type::cubicTo: return 6;
        default: return 0;
    }
}
}

// A first pass counts the numbers so that each vector is allocated once. A start, a line, a cubic
// and a close make 4 types and 2 + 2 + 6 + 0 = 10 numbers, where full elements would hold 24.
SvgPieces::SvgPieces (const SvgPathElement* begin, const SvgPathElement* end)
{
    std::size_t numbers = 0;
    for (const SvgPathElement* e = begin; e != end; ++e)
        numbers += numbersOf (e->type);
    types.reserve ((std::size_t) (end - begin));
    values.reserve (numbers);
    for (const SvgPathElement* e = begin; e != end; ++e)
    {
        types.push_back ((std::uint8_t) e->type);
        const double all[6] = { e->x1, e->y1, e->x2, e->y2, e->x3, e->y3 };
        values.insert (values.end(), all, all + numbersOf (e->type));
    }
}

// Adds to what out already holds. The values carry no marks between elements, so they are taken
// strictly in order, and coordinates a type does not use come back as 0.
void SvgPieces::AppendTo (std::vector<SvgPathElement>& out) const
{
    out.reserve (out.size() + types.size());
    const double* v = values.data();
    for (const std::uint8_t type : types)
    {
        SvgPathElement e { (SvgPath::Type) type, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 };
        double* all[6] = { &e.x1, &e.y1, &e.x2, &e.y2, &e.x3, &e.y3 };
        for (std::size_t k = 0; k < numbersOf (e.type); ++k)
            *all[k] = *v++;
        out.push_back (e);
    }
}

void SvgPath::Pack()
{
    // A second call must do nothing: elements is empty by then and would replace the packed data
    // with an empty list.
    if (isPacked)
        return;
    packed = SvgPieces (elements.data(), elements.data() + elements.size());
    // Swapping with an empty temporary frees the memory, whereas clear would keep the capacity and
    // packing would save nothing.
    std::vector<Element>().swap (elements);
    isPacked = true;
}

// Although const, this rewrites elements, packed and isPacked, so it is not a plain read when a
// path is shared between threads. The coordinates in use come back exactly as they were.
void SvgPath::unpack() const
{
    isPacked = false;
    elements.clear();
    packed.AppendTo (elements);
    packed = {};
}

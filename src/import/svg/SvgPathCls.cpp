// The "path" element: its path data, and the paint and polylines that every
// drawing element shares.
#include "import/svg/SvgDrawing.h"

#include "core/GeomValue.h"
#include "core/PolyList.h"
#include "core/SplineCls.h"
#include "import/writer/ImportNumber.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double degrees = 0.017453292519943295;

// Space and the control characters 9 to 13 (tab to carriage return). A byte above 127 is no white
// space whether char is signed or not, so UTF-8 text passes through unharmed.
bool isWhite (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }
bool isSeparator (char c) noexcept { return isWhite (c) || c == ','; }

/** The parse state of one path data text. */
struct PathReader
{
    SvgPath& path;
    // The read position, which the helpers move forward. It points into the caller's string, so
    // that string must outlive the reader.
    const char* p;
    const char* end;
    double cx = 0.0, cy = 0.0;     // current point
    // The last control point, in absolute coordinates, which s and t mirror through the current
    // point.
    double rx = 0.0, ry = 0.0;     // reflection point
    double sx = 0.0, sy = 0.0;     // sub-path start
    // The command in force stays set after its arguments are read, so that further numbers without
    // a letter repeat it; 0 means that no letter has been read yet. previous is the command of the
    // step before.
    char command = 0, previous = 0;
    bool relative = true;
    // Kept between numbers so that its storage is used again.
    std::string token;

    PathReader (SvgPath& target, const std::string& data) : path (target), p (data.data()), end (data.data() + data.size()) {}

    /** One character on, a whole UTF-8 sequence at a time: the step that
        keeps a reading that failed from reading the same text again. */
    void stepOver()
    {
        // At the end of the text there is nothing to skip, and Run's loop ends by itself.
        if (p >= end)
            return;
        const unsigned char lead = (unsigned char) *p++;
        // A lead byte takes its continuation bytes (10xxxxxx) with it: for 0xC3 0xA9 both bytes go
        // in one step.
        if (lead >= 0xc0)
            while (p < end && ((unsigned char) *p & 0xc0) == 0x80)
                ++p;
    }

    bool number (double& v)
    {
        if (! SVGParseNumberText (p, end, token, false))
            return false;
        v = SVGNumberValue (token);
        return true;
    }

    /** A coordinate pair, relative to the current point when the command is. */
    bool pair (double& x, double& y, bool mayBeRelative = true)
    {
        // On failure the position still moves by a character. Run calls again with the same
        // command as long as text is left, so a failure that consumed nothing would loop forever.
        if (! number (x) || ! number (y))
        {
            stepOver();
            return false;
        }
        // The offset is the current point, which runCommand moves only after all pairs of a
        // command are read. The control points and the end point of a relative curve therefore all
        // count from where the curve starts.
        if (relative && mayBeRelative)
        {
            x += cx;
            y += cy;
        }
        return true;
    }

    /** An arc flag: one character 0 or 1, separators around it skipped, so
        that flags may be written together ("a5 5 0 1120 20"). */
    bool flag (bool& f)
    {
        // The number reader would take "1120" as one number. Reading one character at a time, two
        // calls take 1 and 1 and leave "20 20" for the end point.
        while (p < end && isSeparator (*p))
            ++p;
        if (p >= end || (*p != '0' && *p != '1'))
            return false;
        f = *p == '1';
        ++p;
        while (p < end && isSeparator (*p))
            ++p;
        return true;
    }

    void Run()
    {
        while (p < end && isWhite (*p))
            ++p;
        static const char letters[] = "MmLlHhVvCcSsQqTtAaZz";
        while (p < end)
        {
            // Taken before a new letter replaces command, so that s and t can tell which kind of
            // piece came before. It is also set for a repeated command: in a run of s pieces the
            // second one sees s.
            previous = command;
            // strchr also finds the terminating zero of the list, so a zero byte in the data has
            // to be excluded separately.
            if (std::strchr (letters, *p) != nullptr && *p != 0)
            {
                command = *p++;
                // Lower case letters follow the upper case ones in ASCII. The flag changes only
                // when a letter is read, so the commands that m and z put in place below keep the
                // case of the letter before them.
                relative = command >= 'a';
            }
            // Data that does not begin with a command letter has no meaning for its numbers, so
            // reading stops at once.
            if (command == 0)
                break;
            runCommand();
        }
        double x, y;
        path.GetCurrentPosition (x, y);
        // A last sub-path that ends exactly on its start is closed even without a z, as in "M0 0
        // L10 0 L10 10 L0 0". The comparison is exact, which is one reason why arc() puts its end
        // point precisely in place.
        if (x == sx && y == sy)
            path.CloseSubPath();
    }

    void runCommand()
    {
        double x1, y1, x2, y2, x, y;
        // Setting bit 0x20 turns an upper case ASCII letter into its lower case form, so one case
        // serves both; relative already holds the difference.
        switch (command | 0x20)
        {
            case 'm':
                if (! pair (x, y))
                    return;
                path.StartNewSubPath (x, y);
                sx = rx = cx = x;
                sy = ry = cy = y;
                // Further pairs after a move are lines, and relative stays as it was: "m10 10 20
                // 20" draws a line to 30,30, while "M10 10 20 20" draws it to 20,20.
                command = 'l';
                return;
            case 'l':
                if (! pair (x, y))
                    return;
                path.LineTo (x, y);
                rx = cx = x;
                ry = cy = y;
                return;
            case 'h':
                if (! number (x))
                {
                    stepOver();
                    return;
                }
                if (relative)
                    x += cx;
                // A horizontal line keeps the current y; relative is applied here by hand, since
                // pair() would read two numbers.
                path.LineTo (x, cy);
                rx = cx;
                cx = x;
                return;
            case 'v':
                if (! number (y))
                {
                    stepOver();
                    return;
                }
                if (relative)
                    y += cy;
                path.LineTo (cx, y);
                ry = cy;
                cy = y;
                return;
            case 'c':
                if (! pair (x1, y1) || ! pair (x2, y2) || ! pair (x, y))
                    return;
                path.CubicTo (x1, y1, x2, y2, x, y);
                rx = x2;
                ry = y2;
                cx = x;
                cy = y;
                return;
            case 's':
            {
                if (! pair (x2, y2) || ! pair (x, y))
                    return;
                // Only a cubic before leaves a control point to reflect.
                const bool smooth = previous == 'C' || previous == 'c' || previous == 'S' || previous == 's';
                // The first control point is the mirror image of the last one: with the current
                // point at 10,0 and the last control point at 8,3 it is 12,-3. After any other
                // command it is the current point itself.
                path.CubicTo (smooth ? 2.0 * cx - rx : cx, smooth ? 2.0 * cy - ry : cy, x2, y2, x, y);
                rx = x2;
                ry = y2;
                cx = x;
                cy = y;
                return;
            }
            case 'q':
                if (! pair (x1, y1) || ! pair (x, y))
                    return;
                path.QuadraticTo (x1, y1, x, y);
                rx = x1;
                ry = y1;
                cx = x;
                cy = y;
                return;
            case 't':
            {
                if (! pair (x, y))
                    return;
                const bool smooth = previous == 'Q' || previous == 'q' || previous == 'T' || previous == 't';
                // Without a quadratic before, the control point lies on the end point, which gives
                // a straight piece. Stored as the reflection point, it makes a following t mirror
                // it onto that t's own start, so the next piece is straight too.
                x1 = smooth ? 2.0 * cx - rx : x;
                y1 = smooth ? 2.0 * cy - ry : y;
                path.QuadraticTo (x1, y1, x, y);
                rx = x1;
                ry = y1;
                cx = x;
                cy = y;
                return;
            }
            case 'a':
                arc();
                return;
            case 'z':
                path.CloseSubPath();
                // The blanks must go before the loop continues. Otherwise the M set below would
                // try to read a pair from them, fail at the next command letter and step over that
                // letter.
                while (p < end && isWhite (*p))
                    ++p;
                rx = cx = sx;
                ry = cy = sy;
                // Numbers that follow z without a letter start a new sub-path. Both the current
                // point and the reflection point are back at the sub-path's start by then.
                command = 'M';
                return;
            default:
                stepOver();
                return;
        }
    }

    void arc()
    {
        double radiusX, radiusY, angle, x, y;
        bool large = false, sweep = false;
        // Radii are lengths, so they are not offset by the current point even for a lower case a.
        if (! pair (radiusX, radiusY, false))
            return;
        // No step forward is needed when this fails: the radii have already been consumed, so
        // Run's loop still advances.
        if (! number (angle) || ! flag (large) || ! flag (sweep))
            return;
        if (! pair (x, y))
            return;
        // An arc that ends where it starts has no defined centre and draws nothing.
        if (x != cx || y != cy)
        {
            // addArc takes its start from cx and cy, so these may change only after it has run.
            addArc (radiusX, radiusY, angle, large, sweep, x, y);
            double ex, ey;
            path.GetCurrentPosition (ex, ey);
            // The arc's computed end differs from the given one by rounding; within the tolerance
            // (about 2e-7 at 100,100) the last point is moved to the exact value, so that errors
            // do not add up. A larger gap means that addArc drew nothing, as with a zero radius,
            // and a straight line takes its place.
            if (std::hypot (ex - x, ey - y) <= 1e-9 * (1.0 + std::fabs (x) + std::fabs (y)))
                path.MoveLastPointTo (x, y);
            else
                path.LineTo (x, y);
        }
        rx = cx;
        ry = cy;
        cx = x;
        cy = y;
    }

    /** The end-point form of an elliptical arc in centre form (SVG 1.1,
        implementation notes F.6.5), with radii too small for the chord scaled
        up until they just reach. */
    void addArc (double radiusX, double radiusY, double angle, bool large, bool sweep, double x2, double y2)
    {
        const double x1 = cx, y1 = cy;
        const double phi = angle * degrees;
        const double cs = std::cos (phi), sn = std::sin (phi);
        const double mx = (x1 - x2) * 0.5, my = (y1 - y2) * 0.5;
        // Half the chord, turned into the ellipse's own axes. There the ellipse is upright and its
        // two radii can be used directly.
        const double xp = cs * mx + sn * my, yp = cs * my - sn * mx;
        double rx2 = radiusX * radiusX, ry2 = radiusY * radiusY;
        // Above 1 the radii cannot span the chord. For radii of 5 and a chord from 0,0 to 20,0 it
        // is 100 / 25 = 4, so both radii grow by sqrt(4) to 10, and c stays 0, which puts the
        // centre in the middle of the chord at 10,0.
        const double lambda = xp * xp / rx2 + yp * yp / ry2;
        double c = 0.0;
        if (lambda <= 1.0)
        {
            // Two ellipses pass through both points, and the flags choose the centre. For radii of
            // 10 from 0,0 to 10,10, q is 1: with large off and sweep on the centre is 0,10 (a
            // quarter turn), with both on it is 10,0 (three quarters).
            double q = (rx2 * ry2 - rx2 * yp * yp - ry2 * xp * xp) / (rx2 * yp * yp + ry2 * xp * xp);
            if (std::isnan (q))
                q = 0.0;
            // Rounding can leave q slightly below zero when the radii barely reach; the limit
            // keeps the root real.
            c = std::sqrt (std::max (0.0, q));
            if (large == sweep)
                c = -c;
        }
        else
        {
            const double k = std::sqrt (lambda);
            radiusX *= k;
            radiusY *= k;
        }
        // Written as negated comparisons so that NaN is refused too. A zero radius gives an
        // infinite or NaN lambda above and ends here, and arc() then draws a line.
        if (! (radiusX > 0.0) || ! (radiusY > 0.0) || ! std::isfinite (radiusX) || ! std::isfinite (radiusY))
            return;
        const double cxp = c * radiusX * yp / radiusY, cyp = -c * radiusY * xp / radiusX;
        const double centreX = (x1 + x2) * 0.5 + cs * cxp - sn * cyp;
        const double centreY = (y1 + y2) * 0.5 + sn * cxp + cs * cyp;
        const double ux = (xp - cxp) / radiusX, uy = (yp - cyp) / radiusY;
        const double vx = (-xp - cxp) / radiusX, vy = (-yp - cyp) / radiusY;
        const double lu = std::hypot (ux, uy), lv = std::hypot (vx, vy);
        if (! (lu > 0.0) || ! (lv > 0.0))
            return;
        // Rounding can push the cosine just past 1 or -1, where acos gives NaN, hence the limits.
        // acos covers only half a turn, so the sign comes from the y part.
        double t1 = std::acos (std::max (-1.0, std::min (1.0, ux / lu)));
        if (uy < 0.0)
            t1 = -t1;
        double dt = std::acos (std::max (-1.0, std::min (1.0, (ux * vx + uy * vy) / (lu * lv))));
        if (ux * vy - uy * vx < 0.0)
            dt = -dt;
        // The signed angle between the two radii is the shorter way round. When its sign disagrees
        // with the sweep flag, the other way is taken: -90 degrees with sweep on becomes 270.
        if (sweep && dt < 0.0)
            dt += 2.0 * pi;
        else if (! sweep && dt > 0.0)
            dt -= 2.0 * pi;
        dt = std::fmod (dt, 2.0 * pi);
        if (dt == 0.0)
            return;
        path.AddArc (centreX, centreY, radiusX, radiusY, phi, t1, dt);
    }
};
}

//==============================================================================
void SVGPathCls::ParsePathData (SvgPath& p, const std::string& data)
{
    PathReader reader (p, data);
    reader.Run();
}

bool SVGPathCls::Parse (const SvgAffine& outer)
{
    if (! SVGBaseCls::Parse (outer))
        return false;
    const std::string* d = xml->FindAttribute ("d");
    if (d == nullptr)
        return false;
    // The order matters: ParsePaint transforms the finished path as its last step, so the path
    // data has to be complete before it.
    ParsePathData (path, *d);
    ReadFillRule();
    return ParsePaint();
}

void SVGPathCls::ReadFillRule()
{
    // Any value but evenodd, an absent one included, leaves the path's winding rule as it is.
    if (SvgText::EqualsIgnoreCase (GetStyleAttribute ("fill-rule", {}, true), "evenodd"))
        path.SetUsingNonZeroWinding (false);
}

void SVGPathCls::Clear()
{
    SVGBaseCls::Clear();
    path.Clear();
    fillColour = {};
    strokeColour = {};
    strokeWidth = 0.0;
}

namespace
{
double opacityOf (const std::string& text, double ifEmpty)
{
    if (text.empty())
        return ifEmpty;
    // Limited to 0 to 1, so the product of opacities in ParsePaint cannot go outside that range.
    return std::max (0.0, std::min (1.0, SVGNumberValue (text)));
}
}

bool SVGPathCls::ParsePaint()
{
    const double opacity = opacityOf (GetStyleAttribute ("opacity", {}, true), 1.0);

    auto paint = [this] (const std::string& text) -> SvgColour
    {
        // currentColor is the colour property's value.
        if (SvgText::EqualsIgnoreCase (text, "currentColor"))
        {
            const std::string colour = GetStyleAttribute ("color", {}, true);
            // A color property that is missing or names currentColor itself has nothing further to
            // refer to, so black ends the search.
            return SVGParseColour (colour.empty() || SvgText::EqualsIgnoreCase (colour, "currentColor") ? std::string ("black") : colour);
        }
        return SVGParseColour (text);
    };

    const std::string fill = GetStyleAttribute ("fill", {}, true);
    // No fill value at all is treated like none: the element is unfilled.
    if (fill.empty() || SvgText::EqualsIgnoreCase (fill, "none"))
        fillColour = {};
    else
        fillColour = paint (fill).WithMultipliedAlpha (opacity * opacityOf (GetStyleAttribute ("fill-opacity", {}, true), 1.0));

    const std::string stroke = GetStyleAttribute ("stroke", {}, true);
    if (stroke.empty() || SvgText::EqualsIgnoreCase (stroke, "none"))
    {
        strokeColour = {};
        strokeWidth = 0.0;
    }
    else
    {
        strokeColour = paint (stroke).WithMultipliedAlpha (opacity * opacityOf (GetStyleAttribute ("stroke-opacity", {}, true), 1.0));
        const double diagonal = document != nullptr ? std::hypot (document->viewBox.width, document->viewBox.height) : 0.0;
        strokeWidth = SVGGetCoordLength (GetStyleAttribute ("stroke-width", "0", true), diagonal);
    }

    // From here on the path is in document px, the unit that the limits of AcceptOutline and the
    // conversion to polylines expect. It must happen once per parse, as a second call would apply
    // the transform again.
    path.ApplyTransform (transform);
    // A drawing's outlines are all held until they are converted.
    path.Pack();
    return true;
}

namespace
{
/** The sub-paths of the outline's pieces from begin to end as polylines, y
    negated, every point times scale plus offset, at Z 0; each quadratic or
    cubic piece becomes a spline evaluated into max(4 k, round(2 L / 25))
    pieces (k control points, L its control polygon's length in px), as the
    polyline library converts text outlines, but in double precision from
    end to end. polyStarts, when given, receives the index of the piece each
    polyline starts at: the pieces from one such index to the next make that
    polyline alone. */
std::vector<std::unique_ptr<Corvantix::Poly>> toPolylines (const SvgPath::Element* begin, const SvgPath::Element* end,
                                                           const VECTOR& offset, double scale,
                                                           std::vector<std::size_t>* polyStarts = nullptr)
{
    // One entry per polyline, in the same order. The first polyline exists before any piece is
    // read, so its index 0 is entered here.
    if (polyStarts != nullptr)
        polyStarts->assign (1, 0);
    std::vector<std::unique_ptr<Corvantix::Poly>> polys;
    polys.push_back (std::make_unique<Corvantix::Poly>());
    Corvantix::Poly* current = polys.back().get();
    const POSITION shift (offset);
    auto add = [&] (Corvantix::Vertex v)
    {
        // Scale first, then shift: the offset is already in output units and must not be scaled.
        v.end *= scale;
        v.end += shift;
        // The spline's pieces may be arcs: their centres move with them.
        if (v.direction != 0)
            v.centre = v.centre * scale + shift.GetXYZ();
        current->AddVertex (v);
    };
    double cx = 0.0, cy = 0.0, sx = 0.0, sy = 0.0;
    // One quadratic and one cubic spline for the outline, refilled for every
    // piece, and one list of their vertices.
    struct Scratch
    {
        Corvantix::SplineCls splines[2];
        std::vector<Corvantix::Vertex> vertices;
    } scratch;
    auto curve = [&] (int degree, std::initializer_list<double> controls, double ex, double ey)
    {
        Corvantix::SplineCls& spline = scratch.splines[degree == 2 ? 0 : 1];
        // True only on the first use of each spline. Afterwards the points and their weights of 1
        // stay, and only the coordinates are overwritten below.
        if (spline.GetCount() != degree + 1)
        {
            spline.Clear();
            spline.degree = degree;
            for (int i = 0; i <= degree; ++i)
                spline.AddPoint()->weight = 1.0;
        }
        int index = 0;
        auto point = [&spline, &index] (double x, double y)
        {
            Corvantix::SplineCls::ControlPoint* p = spline.GetPoint (index++);
            p->x = x;
            p->y = y;
        };
        point (cx, cy);
        for (const double* c = controls.begin(); c + 1 < controls.end(); c += 2)
            point (c[0], c[1]);
        point (ex, ey);
        std::vector<Corvantix::Vertex>& vertices = scratch.vertices;
        // The spline is still in px here and is scaled later by add, so the number of pieces does
        // not depend on the output unit. A cubic with a control polygon of 500 px gets max(16, 40)
        // = 40 pieces, one of 100 px gets max(16, 8) = 16.
        spline.ToVertices (spline.GetSegmentCount (4, 1.0, 25.0), vertices, 0.0);
        // Starts at 1 because vertex 0 is the current point, which the piece before has already
        // added.
        for (size_t i = 1; i < vertices.size(); ++i)
        {
            // A drawing gives only X, Y and Z; the remaining axes are marked as not given instead
            // of carrying a value.
            for (int axis = 3; axis < POSITION::numAxes; ++axis)
                vertices[i].end[axis] = Corvantix::GeomValue::Undefined();
            add (vertices[i]);
        }
        cx = ex;
        cy = ey;
    };

    using Type = SvgPath::Type;
    for (const SvgPath::Element* element = begin; element != end; ++element)
    {
        const SvgPath::Element& e = *element;
        switch (e.type)
        {
            case Type::startNewSubPath:
                // The first move fills the polyline that already exists; a later one opens a new
                // polyline and notes the piece it starts at, keeping polyStarts as long as polys.
                if (current->GetCount() > 0)
                {
                    polys.push_back (std::make_unique<Corvantix::Poly>());
                    current = polys.back().get();
                    if (polyStarts != nullptr)
                        polyStarts->push_back ((std::size_t) (element - begin));
                }
                cx = sx = e.x1;
                // cx, cy, sx and sy hold y already negated, so the control points handed to curve
                // must be negated as well.
                cy = sy = -e.y1;
                add (Corvantix::Vertex (cx, cy, 0.0));
                break;
            case Type::lineTo:
                cx = e.x1;
                cy = -e.y1;
                add (Corvantix::Vertex (cx, cy, 0.0));
                break;
            case Type::quadraticTo: curve (2, { e.x1, -e.y1 }, e.x2, -e.y2); break;
            case Type::cubicTo: curve (3, { e.x1, -e.y1, e.x2, -e.y2 }, e.x3, -e.y3); break;
            case Type::closePath:
                // The closing line is added only when there is a gap, which avoids a line of zero
                // length at the end.
                if (cx != sx || cy != sy)
                    add (Corvantix::Vertex (sx, sy, 0.0));
                cx = sx;
                cy = sy;
                break;
            default: break;
        }
    }
    return polys;
}

/** The pieces of one polyline's part of an outline, in px and compact
    (SvgPieces), with the scale and offset of the conversion: they make the
    polyline's vertices again through toPolylines, so that a drawing is held
    as its outlines until each polyline is written. */
class OutlinePiecesSource : public Corvantix::VertexSource
{
public:
    OutlinePiecesSource (const SvgPath::Element* begin, const SvgPath::Element* end, const VECTOR& offset, double scale)
        : pieces (begin, end), offset (offset), scale (scale)
    {
    }

    void AppendVertices (std::vector<Corvantix::Vertex>& out) const override
    {
        // The pieces are unpacked into a temporary list, so the full-size form exists only during
        // this call.
        std::vector<SvgPath::Element> elements;
        pieces.AppendTo (elements);
        const auto polys = toPolylines (elements.data(), elements.data() + elements.size(), offset, scale);
        // Holds because AddOutline cuts the outline at the starts that toPolylines reported, so a
        // range contains no second polyline.
        jassert (polys.size() == 1);
        for (const auto& poly : polys)
        {
            const auto& made = poly->Vertices();
            out.insert (out.end(), made.begin(), made.end());
        }
    }

    std::size_t GetBytes() const noexcept override { return sizeof (*this) + pieces.GetBytes(); }

private:
    SvgPieces pieces;
    VECTOR offset;
    double scale;
};
}

void SVGPathCls::AddOutline (Corvantix::PolyList& list, const SvgPath& outline, const VECTOR& offset, double scale) const
{
    // AcceptOutline also counts the vertices towards the document's limit, so it should be asked
    // once for an outline that is added. A refused outline adds nothing to the list.
    if (document != nullptr && ! document->AcceptOutline (outline))
        return;
    const bool filled = ! fillColour.IsNone();
    // From px to mm at 96 px per inch, whatever the scale of the outline: 2 px become about 0.53
    // mm.
    const double width = strokeColour.IsNone() ? 0.0 : strokeWidth / 96.0 * 25.4;
    const std::vector<SvgPath::Element>& elements = outline.GetElements();
    const SvgPath::Element* begin = elements.data();
    const SvgPath::Element* end = begin + elements.size();
    std::vector<std::size_t> starts;
    auto polys = toPolylines (begin, end, offset, scale, &starts);
    for (std::size_t i = 0; i < polys.size(); ++i)
    {
        // A drawing's worth of polylines is held until the program is
        // written: each one as its part of the outline, which makes its
        // vertices again when they are needed.
        auto& poly = polys[i];
        // A part ends where the next polyline starts, the last one at the end of the outline:
        // starts of 0 and 5 in nine pieces give 0 to 4 and 5 to 8.
        const SvgPath::Element* to = i + 1 < starts.size() ? begin + starts[i + 1] : end;
        poly->Defer (std::make_unique<OutlinePiecesSource> (begin + starts[i], to, offset, scale));
        // A polyline that was not deferred keeps its vertices in memory, so the spare capacity
        // left from building them is given back.
        if (! poly->IsDeferred())
            poly->Vertices().shrink_to_fit();
        poly->SetFilled (filled ? 1 : 0);
        poly->SetStrokeWidth (width);
        list.AddPoly (std::move (poly));
    }
}

void SVGPathCls::ToPolyList (Corvantix::PolyList& list, const VECTOR& offset, double scale)
{
    if (! isVisible || isHidden)
        return;
    AddOutline (list, path, offset, scale);
}

void SVGPathCls::Dump (int indent)
{
    DumpCommon (indent);
    if (! path.IsUsingNonZeroWinding())
        std::printf ("%*s|Style: fill-rule:evenodd\n", indent, "");
    const std::string text = path.ToString();
    std::printf ("%*s|Path: %s%s\n", indent, "", text.substr (0, 50).c_str(), text.size() > 50 ? "..." : "");
}

//==============================================================================
SvgColour SvgColour::WithMultipliedAlpha (double factor) const noexcept
{
    // A factor of 1 or more changes nothing, so alpha can only be lowered.
    if (factor >= 1.0)
        return *this;
    SvgColour c = *this;
    const double alpha = (a / 255.0) * std::max (0.0, factor);
    // Rounded to the nearest step: full alpha times 0.5 is 127.5 and becomes 128.
    c.a = (juce::uint8) std::max (0L, std::min (255L, std::lround (alpha * 255.0)));
    return c;
}

SvgColour SVGParseColour (const std::string& raw)
{
    const std::string text = SvgText::Trim (raw);
    if (! text.empty() && text[0] == '#')
    {
        int digits[6] = {};
        int count = 0;
        for (size_t i = 1; i < text.size() && count < 6; ++i)
        {
            // The cast through unsigned char keeps a byte above 127 from turning into a huge or
            // negative character code.
            const int v = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[i]);
            if (v < 0)
                break;
            digits[count++] = v;
        }
        // In the short form a digit stands for itself doubled, and 0xF times 17 is 0xFF: "#f80"
        // gives 255, 136, 0. Digits that are missing count as 0.
        if (count <= 3)
            return { (juce::uint8) (digits[0] * 17), (juce::uint8) (digits[1] * 17), (juce::uint8) (digits[2] * 17), 255 };
        return { (juce::uint8) (digits[0] * 16 + digits[1]), (juce::uint8) (digits[2] * 16 + digits[3]),
                 (juce::uint8) (digits[4] * 16 + digits[5]), 255 };
    }

    const size_t open = text.find ('(');
    if (text.compare (0, 3, "rgb") == 0 && open != std::string::npos && open > 2)
    {
        const size_t close = text.find (')', open);
        if (close != std::string::npos)
        {
            std::vector<std::string> items;
            size_t from = open + 1;
            while (from <= close)
            {
                size_t comma = text.find (',', from);
                // A comma after the closing bracket is not part of the list. Using the bracket as
                // the last separator also ends the loop, since from then lies beyond it.
                if (comma == std::string::npos || comma > close)
                    comma = close;
                const std::string item = SvgText::Trim (text.substr (from, comma - from));
                if (! item.empty())
                    items.push_back (item);
                from = comma + 1;
            }
            // The first item decides for all three components: with "rgb(100%, 20%, 0%)" they are
            // multiplied by 2.55 to 255, 51 and 0.
            const bool percent = ! items.empty() && items[0].find ('%') != std::string::npos;
            int v[3] = {};
            for (size_t i = 0; i < 3 && i < items.size(); ++i)
            {
                const double n = SVGNumberValue (items[i]);
                // A percentage beyond any whole number is no colour.
                if (! percent)
                    v[i] = (int) juce::String (items[i]).getIntValue();
                else if (! ImportNumber::ToInt (std::nearbyint (n * 2.55), -1000000, 1000000, v[i]))
                    return {};
            }
            return { (juce::uint8) (v[0] & 0xff), (juce::uint8) (v[1] & 0xff), (juce::uint8) (v[2] & 0xff), 255 };
        }
    }

    // A paint server (gradient, pattern) paints: it counts as a colour, its
    // fallback when it names one.
    if (SvgText::StartsWithIgnoreCase (text, "url("))
    {
        const size_t close = text.find (')');
        const std::string fallback = close == std::string::npos ? std::string() : SvgText::Trim (text.substr (close + 1));
        if (! fallback.empty() && ! SvgText::EqualsIgnoreCase (fallback, "none"))
        {
            // The recursion ends because the fallback is shorter than the text it came from. A
            // fallback that yields no colour leads to the opaque black below, so that the element
            // still counts as painted.
            const SvgColour c = SVGParseColour (fallback);
            if (! c.IsNone())
                return c;
        }
        return { 0, 0, 0, 255 };
    }

    SvgColour named;
    if (SVGFindNamedColour (text, named))
        return named;
    // An unknown name, or an empty text, is no colour, which the callers treat as not painted.
    return {};
}

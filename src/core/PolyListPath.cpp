// Outlines with straight, quadratic and cubic pieces (text outlines from the
// font engine) become polylines.
#include "core/PolyList.h"

#include "core/AppServices.h"
#include "core/SplineCls.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace Corvantix
{
// The pen (cx, cy) and the sub-path's start (sx, sy) are kept in outline units with y already
// negated. Scale and offset are applied only as a vertex is appended, so they do not accumulate
// along the path.
void PolyList::AddPath (const OutlinePath& path, const POSITION& offset, bool open, double scale, double z)
{
    auto transformed = [&offset, scale] (Vertex v)
    {
        // Scaling comes first, so the offset itself is not scaled: with scale 2 and offset 10 an x
        // of 3 becomes 16. An arc's centre goes the same way, or the arc would no longer fit its
        // ends.
        v.end *= scale;
        v.end += offset;
        if (v.direction != 0)
            v.centre = v.centre * scale + offset.GetXYZ();
        return v;
    };
    auto straight = [&] (double x, double y) { return transformed (Vertex (x, y, z)); };

    polys.push_back (std::make_unique<Poly>());
    // Points at the Poly itself and not into the list, so it stays good when polys grows. An
    // outline without elements leaves this polyline empty in the list.
    Poly* current = polys.back().get();
    double cx = 0.0, cy = 0.0, sx = 0.0, sy = 0.0;

    auto addCurve = [&] (int degree, std::initializer_list<std::pair<double, double>> controls, double ex, double ey)
    {
        SplineCls spline;
        spline.degree = degree;
        auto addControl = [&spline] (double x, double y)
        {
            SplineCls::ControlPoint* p = spline.AddPoint();
            p->x = x;
            p->y = y;
            p->weight = 1.0;
        };
        addControl (cx, cy);
        for (const auto& c : controls)
            addControl (c.first, c.second);
        addControl (ex, ey);

        // The curve's vertices lie at the path's height and leave A to W
        // undefined like the straight ones, so that an outline is one flat
        // shape and closes where it began.
        std::vector<Vertex> curve;
        spline.ToVertices (spline.GetSegmentCount (4, 1.0, 25.0), curve, z);
        // The first vertex is skipped because the curve starts at the pen, where the polyline
        // already has its vertex.
        for (std::size_t i = 1; i < curve.size(); ++i)
        {
            for (int axis = 3; axis < POSITION::numAxes; ++axis)
                curve[i].end[axis] = GeomValue::Undefined();
            current->AddVertex (transformed (curve[i]));
        }
        cx = ex;
        cy = ey;
    };

    // Outlines have y growing downwards; polylines have it upwards.
    using Type = OutlinePath::ElementType;
    for (const OutlinePath::Element& it : path.elements)
    {
        switch (it.type)
        {
            case Type::startNewSubPath:
                // The polyline made above takes the first sub-path, so no empty one is left before
                // it.
                if (current->GetCount() > 0)
                {
                    polys.push_back (std::make_unique<Poly>());
                    current = polys.back().get();
                }
                cx = sx = it.x1;
                cy = sy = -it.y1;
                current->AddVertex (straight (cx, cy));
                break;

            case Type::lineTo:
                cx = it.x1;
                cy = -it.y1;
                current->AddVertex (straight (cx, cy));
                break;

            case Type::quadraticTo:
                addCurve (2, { { it.x1, -it.y1 } }, it.x2, -it.y2);
                break;

            case Type::cubicTo:
                addCurve (3, { { it.x1, -it.y1 }, { it.x2, -it.y2 } }, it.x3, -it.y3);
                break;

            case Type::closePath:
                // A sub-path that already came back to its start gets no second vertex there. With
                // open set the gap is left, yet the pen still returns to the start.
                if (cx != sx || cy != sy)
                {
                    if (! open)
                        current->AddVertex (straight (sx, sy));
                }
                cx = sx;
                cy = sy;
                break;

            default:
                break;
        }
    }
}

void PolyList::AddText (const juce::String& text, const juce::String& fontName, bool italic, double height,
                        double scale, bool bold, const POSITION& offset, bool open, bool zFlag)
{
    // The outline is made at height and scaled afterwards, so height 10 with scale 0.5 gives the
    // size of height 5.
    AddPath (GetAppServices().MakeTextOutline (text, fontName, height, italic, bold), offset, open, scale,
             zFlag ? 1.0 : 0.0);
}
} // namespace Corvantix

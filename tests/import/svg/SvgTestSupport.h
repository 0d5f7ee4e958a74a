#pragma once

#include "core/PolyList.h"
#include "import/svg/SvgDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace SvgTest
{
struct Pt
{
    double x, y;
};
using Outline = std::vector<Pt>;

/** A document of the given body, 100 by 100 px without a view box unless the
    attributes of the root say otherwise. */
inline std::string Doc (const std::string& body, const std::string& rootAttributes = {})
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + rootAttributes + ">" + body + "</svg>";
}

/** The points of a polyline with y negated back; an arc vertex is followed
    along its arc in steps of at most 1 degree. */
inline void AppendPoints (const Corvantix::Poly& p, Outline& o)
{
    for (int k = 0; k < p.GetCount(); ++k)
    {
        const Corvantix::Vertex& v = *p.GetVertex (k);
        if (k > 0 && v.direction != 0)
        {
            const Corvantix::Vertex& a = *p.GetVertex (k - 1);
            const double cx = v.centre.x, cy = v.centre.y;
            const double r = std::hypot (a.end[0] - cx, a.end[1] - cy);
            const double a0 = std::atan2 (a.end[1] - cy, a.end[0] - cx);
            double sweep = std::atan2 (v.end[1] - cy, v.end[0] - cx) - a0;
            const double turn = 2.0 * 3.14159265358979323846;
            if (v.direction > 0 && sweep <= 0.0)
                sweep += turn;
            if (v.direction < 0 && sweep >= 0.0)
                sweep -= turn;
            const int n = std::max (1, (int) std::ceil (std::fabs (sweep) / (turn / 360.0)));
            for (int i = 1; i < n; ++i)
            {
                const double t = a0 + sweep * i / n;
                o.push_back ({ cx + r * std::cos (t), -(cy + r * std::sin (t)) });
            }
        }
        o.push_back ({ v.end[0], -v.end[1] });
    }
}

/** The polylines of a document in px with y down again (scale 1, y negated back). */
inline std::vector<Outline> Outlines (SVGCls& doc)
{
    Corvantix::PolyList list;
    doc.ToPolyList (list, VECTOR(), 1.0);
    std::vector<Outline> out;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        Outline o;
        const Corvantix::Poly* p = list.GetPoly (i);
        AppendPoints (*p, o);
        out.push_back (o);
    }
    return out;
}

inline std::vector<Outline> Outlines (const std::string& text)
{
    SVGCls doc (text);
    return Outlines (doc);
}

/** "x,y x,y | x,y ..." with two decimals: one outline after another. */
inline std::string Text (const std::vector<Outline>& outlines)
{
    std::ostringstream s;
    s.setf (std::ios::fixed);
    s.precision (2);
    for (size_t i = 0; i < outlines.size(); ++i)
    {
        if (i > 0)
            s << " | ";
        for (size_t k = 0; k < outlines[i].size(); ++k)
        {
            const double x = std::fabs (outlines[i][k].x) < 0.005 ? 0.0 : outlines[i][k].x;
            const double y = std::fabs (outlines[i][k].y) < 0.005 ? 0.0 : outlines[i][k].y;
            s << (k > 0 ? " " : "") << x << "," << y;
        }
    }
    return s.str();
}

/** The first drawing element of the document (depth first). */
inline SVGBaseCls* FindElement (SVGBaseCls* e, const std::string& id)
{
    if (e->id == id)
        return e;
    if (auto* list = dynamic_cast<SVGListCls*> (e))
        for (SVGBaseCls* c : list->children)
            if (SVGBaseCls* found = FindElement (c, id))
                return found;
    if (auto* sw = dynamic_cast<SVGSwitchCls*> (e); sw != nullptr && sw->chosen != nullptr)
        return FindElement (sw->chosen, id);
    if (auto* text = dynamic_cast<SVGTextCls*> (e))
        for (SVGBaseCls* c : text->children)
            if (SVGBaseCls* found = FindElement (c, id))
                return found;
    return nullptr;
}

/** Box around the outlines: x0 y0 x1 y1. */
inline std::vector<double> Box (const std::vector<Outline>& outlines)
{
    std::vector<double> b { INFINITY, INFINITY, -INFINITY, -INFINITY };
    for (const auto& o : outlines)
        for (const Pt& p : o)
        {
            b[0] = std::min (b[0], p.x);
            b[1] = std::min (b[1], p.y);
            b[2] = std::max (b[2], p.x);
            b[3] = std::max (b[3], p.y);
        }
    return b;
}
}

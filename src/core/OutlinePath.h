#pragma once

#include <vector>

namespace Corvantix
{
/** An outline made of straight, quadratic and cubic pieces, as a font engine
    gives the outline of a text: the form in which text outlines reach the
    polyline library (PolyList::AddPath), so that it needs no graphics module.
    Coordinates are the font engine's floats, y growing downwards. */
struct OutlinePath
{
    enum class ElementType { startNewSubPath, lineTo, quadraticTo, cubicTo, closePath };

    /** One piece: its end point is (x1, y1) for a start or a line, (x2, y2)
        for a quadratic and (x3, y3) for a cubic piece; the points before it
        are the control points. */
    struct Element
    {
        ElementType type = ElementType::lineTo;
        float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f, x3 = 0.0f, y3 = 0.0f;
    };

    std::vector<Element> elements;

    bool IsEmpty() const noexcept { return elements.empty(); }

    void StartNewSubPath (float x, float y) { elements.push_back ({ ElementType::startNewSubPath, x, y }); }
    void LineTo (float x, float y) { elements.push_back ({ ElementType::lineTo, x, y }); }
    void QuadraticTo (float cx, float cy, float x, float y) { elements.push_back ({ ElementType::quadraticTo, cx, cy, x, y }); }
    void CubicTo (float c1x, float c1y, float c2x, float c2y, float x, float y)
    {
        elements.push_back ({ ElementType::cubicTo, c1x, c1y, c2x, c2y, x, y });
    }
    void CloseSubPath() { elements.push_back ({ ElementType::closePath }); }
};
} // namespace Corvantix

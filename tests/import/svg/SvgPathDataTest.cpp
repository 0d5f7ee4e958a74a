// Path data and the basic shapes, read into polylines (px, y down).
#include "SvgTestSupport.h"

using namespace SvgTest;

namespace
{
std::string PathOutlines (const std::string& d, const std::string& extra = {})
{
    return Text (Outlines (Doc ("<path d=\"" + d + "\" " + extra + "/>")));
}
}

TEST (SvgPathData, StraightCommands)
{
    struct Case
    {
        const char* d;
        const char* outlines;
    };
    const Case cases[] = {
        { "M10 10 20 20 30 30", "10.00,10.00 20.00,20.00 30.00,30.00" },
        { "m10 10 20 20", "10.00,10.00 30.00,30.00" },
        { "M0 0 L10 0 L10 10 L0 0", "0.00,0.00 10.00,0.00 10.00,10.00 0.00,0.00" },
        { "M0 0 H10 V10 h-5 v-5 Z", "0.00,0.00 10.00,0.00 10.00,10.00 5.00,10.00 5.00,5.00 0.00,0.00" },
        // Implicit repetition after H and V.
        { "M0 0 H10 20 V5 7", "0.00,0.00 10.00,0.00 20.00,0.00 20.00,5.00 20.00,7.00" },
        // After Z numbers start a new sub-path with a move, relative to the start after z.
        { "M0 0 L10 0 L10 10 Z 20 20 L30 20", "0.00,0.00 10.00,0.00 10.00,10.00 0.00,0.00 | 20.00,20.00 30.00,20.00" },
        { "m5 5 l10 0 l0 10 z 1 1 l1 0", "5.00,5.00 15.00,5.00 15.00,15.00 5.00,5.00 | 6.00,6.00 7.00,6.00" },
        // A line after a close starts at the closed sub-path's start.
        { "M0 0 L10 0 L10 10 Z L0 10", "0.00,0.00 10.00,0.00 10.00,10.00 0.00,0.00 | 0.00,0.00 0.00,10.00" },
        { "M 10 L 20 20", "20.00,20.00" },
        { "M0,0L10,,0", "0.00,0.00 10.00,0.00" },
        { "M0 0 L10 , 0", "0.00,0.00 10.00,0.00" },
        { "M1.5.5 2-3", "1.50,0.50 2.00,-3.00" },
        { "M0 0 L10 0 H", "0.00,0.00 10.00,0.00" },
        { "L10 10", "0.00,0.00 10.00,10.00" },
        { "10 10 L20 20", "" },
        { "M0 0 L10 0 # L20 0", "0.00,0.00 10.00,0.00 20.00,0.00" },
    };
    for (const Case& c : cases)
        EXPECT_EQ (PathOutlines (c.d), c.outlines) << c.d;
}

TEST (SvgPathData, CurvesAndTheirReflections)
{
    // The curves are compared by the control points they were given: each
    // case names a curve path and the one it must equal.
    struct Case
    {
        const char* d;
        const char* same;
    };
    const Case cases[] = {
        // S after L reflects nothing: its first control point is the current point.
        { "M0 0 L10 0 S20 10 30 0", "M0 0 L10 0 C10 0 20 10 30 0" },
        { "M0 0 C0 10 10 10 10 0 S20 -10 20 0", "M0 0 C0 10 10 10 10 0 C10 -10 20 -10 20 0" },
        { "m0 0 c0 10 10 10 10 0 s10 -10 10 0", "M0 0 C0 10 10 10 10 0 C10 -10 20 -10 20 0" },
        // After anything but a cubic, S has the current point as its first control point.
        { "M0 5 H10 S20 10 30 0", "M0 5 H10 C10 5 20 10 30 0" },
        { "M0 0 V10 S20 10 30 0", "M0 0 V10 C0 10 20 10 30 0" },
        { "M0 0 A5 5 0 0 1 10 0 S20 10 30 0", "M0 0 A5 5 0 0 1 10 0 C10 0 20 10 30 0" },
        { "M0 0 L10 0 T20 10", "M0 0 L10 0 Q20 10 20 10" },
        { "M0 0 Q5 10 10 0 T20 0", "M0 0 Q5 10 10 0 Q15 -10 20 0" },
        { "M0 0 Q5 10 10 0 T20 0 30 0", "M0 0 Q5 10 10 0 Q15 -10 20 0 Q25 10 30 0" },
        { "M0 0 q5 10 10 0 t10 0", "M0 0 Q5 10 10 0 Q15 -10 20 0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ (PathOutlines (c.d), PathOutlines (c.same)) << c.d;
}

TEST (SvgPathData, EllipticalArcs)
{
    struct Case
    {
        const char* d;
        double x0, y0, x1, y1;   // box of the outline
        double endX, endY;
        double cx = 0, cy = 0, r = 0;   // a circular arc: every point at r from (cx, cy)
    };
    const Case cases[] = {
        // Half circles above or below the chord by the flags.
        { "M0 0 A10 10 0 0 1 20 0", 0, -10, 20, 0, 20, 0, 10, 0, 10 },
        { "M0 0 A10 10 0 0 0 20 0", 0, 0, 20, 10, 20, 0, 10, 0, 10 },
        // Radii too small: scaled until they reach.
        { "M0 0 A1 1 0 0 1 20 0", 0, -10, 20, 0, 20, 0, 10, 0, 10 },
        // The large arc of a circle of radius 10 over a chord of 10.
        { "M0 0 A10 10 0 1 1 10 0", -5.0, -18.660254, 15.0, 0.0, 10, 0, 5.0, -8.660254, 10 },
        // Compact flags, and an arc repeated without its letter.
        { "M0 0 A10 10 0 0120 0", 0, -10, 20, 0, 20, 0 },
        { "M0 0 a10 10 0 0 1 20 0 10 10 0 0 1 20 0", 0, -10, 40, 0, 40, 0 },
        // A zero radius is a straight line; an end at the start adds nothing.
        { "M0 0 A0 10 0 0 1 20 5", 0, 0, 20, 5, 20, 5 },
        { "M0 0 L5 0 A10 10 0 0 1 5 0", 0, 0, 5, 0, 5, 0 },
        // A rotated ellipse: radii 20 and 10 turned by 90 degrees.
        { "M0 0 A20 10 90 0 1 0 40", 0, 0, 10, 40, 0, 40 },
    };
    for (const Case& c : cases)
    {
        const auto outlines = Outlines (Doc ("<path d=\"" + std::string (c.d) + "\"/>"));
        ASSERT_FALSE (outlines.empty()) << c.d;
        const auto box = Box (outlines);
        EXPECT_NEAR (box[0], c.x0, 0.01) << c.d;
        EXPECT_NEAR (box[1], c.y0, 0.01) << c.d;
        EXPECT_NEAR (box[2], c.x1, 0.01) << c.d;
        EXPECT_NEAR (box[3], c.y1, 0.01) << c.d;
        EXPECT_NEAR (outlines.back().back().x, c.endX, 1e-9) << c.d;
        EXPECT_NEAR (outlines.back().back().y, c.endY, 1e-9) << c.d;
        for (const Pt& p : outlines.back())
            if (c.r > 0)
            {
                EXPECT_NEAR (std::hypot (p.x - c.cx, p.y - c.cy), c.r, 0.003 * c.r) << c.d;
            }
    }
}

TEST (SvgPathData, FillRule)
{
    SVGCls doc (Doc ("<path id=\"a\" d=\"M0 0\" fill-rule=\"evenodd\"/><g style=\"fill-rule:EvenOdd\"><path id=\"b\" d=\"M0 0\"/></g>"
                     "<path id=\"c\" d=\"M0 0\"/><polygon id=\"d\" points=\"0 0\" style=\"fill-rule:evenodd\"/>"));
    EXPECT_FALSE (dynamic_cast<SVGPathCls*> (FindElement (&doc, "a"))->path.IsUsingNonZeroWinding());
    EXPECT_FALSE (dynamic_cast<SVGPathCls*> (FindElement (&doc, "b"))->path.IsUsingNonZeroWinding());
    EXPECT_TRUE (dynamic_cast<SVGPathCls*> (FindElement (&doc, "c"))->path.IsUsingNonZeroWinding());
    EXPECT_FALSE (dynamic_cast<SVGPathCls*> (FindElement (&doc, "d"))->path.IsUsingNonZeroWinding());
}

TEST (SvgShapes, Geometry)
{
    struct Case
    {
        const char* element;
        const char* outlines;
    };
    const Case cases[] = {
        { "<rect x=\"1\" y=\"2\" width=\"10\" height=\"5\"/>", "1.00,7.00 1.00,2.00 11.00,2.00 11.00,7.00 1.00,7.00" },
        { "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>", "1.00,2.00 3.00,4.00" },
        { "<polyline points=\"0,0 10,0 10,10 0,0\"/>", "0.00,0.00 10.00,0.00 10.00,10.00 0.00,0.00" },
        { "<polyline points=\"0,0 10,0 10,10\"/>", "0.00,0.00 10.00,0.00 10.00,10.00" },
        { "<polygon points=\"0,0 10,0 10,10\"/>", "0.00,0.00 10.00,0.00 10.00,10.00 0.00,0.00" },
        { "<polyline points=\"0,0 10,0 10\"/>", "0.00,0.00 10.00,0.00" },
        { "<polyline points=\"0 0 10mm 0\"/>", "0.00,0.00 37.80,0.00" },
        { "<polyline points=\"0,0 50%,0 60,0\"/>", "0.00,0.00" },
        { "<polyline points=\"\"/>", "" },
        { "<polygon points=\"5,5\"/>", "5.00,5.00" },
    };
    for (const Case& c : cases)
        EXPECT_EQ (Text (Outlines (Doc (c.element))), c.outlines) << c.element;
}

TEST (SvgShapes, RoundShapes)
{
    struct Case
    {
        const char* element;
        double x0, y0, x1, y1;
        double radius;      // every point's distance from the centre, when above 0
        double cx, cy;
    };
    const Case cases[] = {
        { "<circle cx=\"50\" cy=\"50\" r=\"10\"/>", 40, 40, 60, 60, 10, 50, 50 },
        { "<circle cx=\"50\" cy=\"50\" r=\"10%\"/>", 40, 40, 60, 60, 10, 50, 50 },
        { "<ellipse cx=\"10\" cy=\"20\" rx=\"10\" ry=\"5\"/>", 0, 15, 20, 25, 0, 0, 0 },
        { "<rect x=\"0\" y=\"0\" width=\"20\" height=\"10\" rx=\"5\"/>", 0, 0, 20, 10, 0, 0, 0 },
        { "<rect x=\"0\" y=\"0\" width=\"20\" height=\"10\" rx=\"50\" ry=\"50\"/>", 0, 0, 20, 10, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        const auto outlines = Outlines (Doc (c.element));
        ASSERT_EQ (outlines.size(), 1u) << c.element;
        const auto box = Box (outlines);
        EXPECT_NEAR (box[0], c.x0, 0.01) << c.element;
        EXPECT_NEAR (box[1], c.y0, 0.01) << c.element;
        EXPECT_NEAR (box[2], c.x1, 0.01) << c.element;
        EXPECT_NEAR (box[3], c.y1, 0.01) << c.element;
        for (const Pt& p : outlines[0])
            if (c.radius > 0)
            {
                EXPECT_NEAR (std::hypot (p.x - c.cx, p.y - c.cy), c.radius, 0.003 * c.radius) << c.element;
            }
    }
}

TEST (SvgShapes, RoundedCornersTakeTheOtherRadius)
{
    // rx alone: 5 by 5 corners; ry alone: 3 by 3; the corner's cut shows in
    // the point nearest the rectangle's corner.
    struct Case
    {
        const char* element;
        double cut;
    };
    const Case cases[] = {
        { "<rect width=\"20\" height=\"20\" rx=\"5\"/>", 5.0 },
        { "<rect width=\"20\" height=\"20\" ry=\"3\"/>", 3.0 },
        { "<rect width=\"20\" height=\"20\" rx=\"0\"/>", 0.0 },
    };
    for (const Case& c : cases)
    {
        const auto outlines = Outlines (Doc (c.element));
        ASSERT_EQ (outlines.size(), 1u);
        double nearest = 1e9;
        for (const Pt& p : outlines[0])
            nearest = std::min (nearest, std::hypot (p.x, p.y));
        EXPECT_NEAR (nearest, c.cut * (std::sqrt (2.0) - 1.0), 0.02) << c.element;
    }
}

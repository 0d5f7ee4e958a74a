// The Gerber apertures, aperture macros and object geometry: the outlines
// each aperture gives, the macro language (arithmetic only, every primitive
// turning about the macro's origin) and the copper areas of flashes, holes,
// tracks and regions in the clipping library's units.
#include "core/ClipperUnits.h"
#include "import/gerber/GerberAperture.h"
#include "import/gerber/GerberObject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double tolerance = 0.05;
constexpr double pi = 3.14159265358979323846;

double area (const ClipperLib::Paths& paths)
{
    double a = 0.0;
    for (const auto& p : paths)
        a += ClipperLib::Area (p);
    return a / 1e12;   // square millimetres
}

struct Box
{
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};

Box boxOf (const ClipperLib::Paths& paths)
{
    Box b;
    for (const auto& p : paths)
        for (const auto& q : p)
        {
            b.x0 = std::min (b.x0, q.X / 1e6);
            b.y0 = std::min (b.y0, q.Y / 1e6);
            b.x1 = std::max (b.x1, q.X / 1e6);
            b.y1 = std::max (b.y1, q.Y / 1e6);
        }
    return b;
}

GerberApertureMacro evaluated (const char* body, const char* parameters, bool& ok, bool metric = true)
{
    GerberApertureMacro definition ("M", body);
    GerberApertureMacro instance (definition);
    ok = instance.evaluate (parameters, metric, tolerance);
    return instance;
}
}

TEST (GerberAperture, RoundOutlinesFollowTheChordTolerance)
{
    struct Case
    {
        double diameter;
        int vertices;
    };
    for (const Case c : { Case { 1.0, 14 }, Case { 0.5, 12 }, Case { 0.746, 12 }, Case { 2.0, 20 }, Case { 5.0, 32 },
                          Case { 10.0, 45 }, Case { 0.0, 12 }, Case { -1.0, 12 } })
    {
        GerberApertureCircle a;
        a.diameter = c.diameter;
        GerberOutline out;
        a.GetFlashPolygon (out, tolerance);
        ASSERT_EQ ((int) out.size(), c.vertices) << c.diameter;
        EXPECT_DOUBLE_EQ (out[0].x, c.diameter / 2);
        EXPECT_DOUBLE_EQ (out[0].y, 0.0);
    }
    // A radius of a kilometre does not make a million vertices.
    EXPECT_EQ (GerberRoundVertexCount (1e9, 0.0001), maxRoundVertices);
}

TEST (GerberAperture, StandardShapesTheirHolesAndPens)
{
    GerberOutline out;
    GerberApertureRectangle r;
    r.sizeX = 2.0;
    r.sizeY = 1.0;
    r.GetFlashPolygon (out, tolerance);
    ASSERT_EQ (out.size(), 4u);
    EXPECT_DOUBLE_EQ (out[0].x, -1.0);
    EXPECT_DOUBLE_EQ (out[0].y, -0.5);
    EXPECT_DOUBLE_EQ (out[2].x, 1.0);
    EXPECT_DOUBLE_EQ (out[2].y, 0.5);
    out.clear();
    EXPECT_TRUE (r.GetStrokePolygon (out, tolerance));
    EXPECT_EQ (out.size(), 4u);
    r.sizeY = 0.0;
    out.clear();
    EXPECT_FALSE (r.GetStrokePolygon (out, tolerance));
    EXPECT_TRUE (out.empty());

    GerberApertureOval o;
    o.sizeX = 3.0;
    o.sizeY = 1.0;
    out.clear();
    o.GetFlashPolygon (out, tolerance);
    ASSERT_EQ (out.size(), 16u);
    EXPECT_NEAR (out[0].x, 1.0, 1e-12);
    EXPECT_NEAR (out[0].y, 0.5, 1e-12);
    EXPECT_NEAR (out[7].x, 1.0, 1e-12);
    EXPECT_NEAR (out[7].y, -0.5, 1e-12);
    EXPECT_NEAR (out[8].x, -1.0, 1e-12);
    EXPECT_NEAR (out[15].y, 0.5, 1e-12);
    out.clear();
    ASSERT_TRUE (o.GetStrokePolygon (out, tolerance));
    EXPECT_DOUBLE_EQ (out[0].x, 1.5);

    GerberAperturePoly p;
    p.diameter = 2.0;
    p.vertexCount = 4;
    p.rotation = 45.0;
    out.clear();
    p.GetFlashPolygon (out, tolerance);
    ASSERT_EQ (out.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (out[(size_t) i].x, std::cos ((45.0 + 90.0 * i) * pi / 180.0), 1e-12);
        EXPECT_NEAR (out[(size_t) i].y, std::sin ((45.0 + 90.0 * i) * pi / 180.0), 1e-12);
    }
    p.rotation = 90.0;
    p.holeX = 1.0;
    p.holeY = 2.0;
    out.clear();
    p.GetHolePolygon (out, tolerance);
    ASSERT_EQ (out.size(), 4u);
    EXPECT_NEAR (out[0].x, 1.0, 1e-12);
    EXPECT_NEAR (out[0].y, -0.5, 1e-12);
    EXPECT_NEAR (out[1].x, -1.0, 1e-12);
    EXPECT_NEAR (out[1].y, -0.5, 1e-12);

    GerberApertureCircle c;
    c.diameter = 1.0;
    c.holeX = 0.4;
    out.clear();
    c.GetHolePolygon (out, tolerance);
    EXPECT_EQ (out.size(), 12u);
    c.holeY = 0.2;
    out.clear();
    c.GetHolePolygon (out, tolerance);
    EXPECT_EQ (out.size(), 4u);
    c.holeX = 0.0;
    out.clear();
    c.GetHolePolygon (out, tolerance);
    EXPECT_TRUE (out.empty());

    GerberApertureMacro m ("M", "*1,1,1,0,0*");
    EXPECT_EQ (m.GetType(), 1);
    out.clear();
    m.GetFlashPolygon (out, tolerance);
    m.GetHolePolygon (out, tolerance);
    EXPECT_TRUE (out.empty());
    EXPECT_FALSE (m.GetStrokePolygon (out, tolerance));
}

TEST (GerberMacro, VariablesAssignmentsAndFieldRules)
{
    struct Case
    {
        const char* body;
        const char* parameters;
        bool ok;
        int polygons;
        double firstX;   ///< the first vertex's x when a polygon is made
    };
    const Case cases[] = {
        { "*1,1,$1,0,0*", "1.5", true, 1, 0.75 },
        { "*1,1,$1,0,0*", "", false, 0, 0 },                     // $1 not bound
        { "*$2=$1x0.5*1,1,$2,0,0*", "2", true, 1, 0.5 },
        { "*$0=1*", "", false, 0, 0 },
        { "*$5=3*1,1,$5,0,0*", "1X2", true, 1, 1.5 },
        { "*$5=3*1,1,$4+1,0,0*", "1X2", true, 1, 0.5 },          // padded with 0
        { "*1.0,1,1,0,0*", "", false, 0, 0 },                     // a code written with a point
        { "*1,1.0,1,0,0*", "", false, 0, 0 },                     // so is the exposure
        { "*1,$1x1,1,0,0*", "1", true, 1, 0.5 },                  // a computed 1 is whole
        { "*0 a comment, with commas*1,1,1,0,0*", "", true, 1, 0.5 },
        { "*3,1,1*10,1,2*1,1,1,0,0*", "", true, 1, 0.5 },         // unknown codes pass
        { "*1,1,1,0*", "", true, 0, 0 },                          // a circle of 4 fields is passed over
        { "*4,1,3,0,0,1,0,1,1,0,0*", "", false, 0, 0 },           // an outline without its rotation
        { "*4,1,3,0,0,1,0,1,1,0,0,0*", "", true, 1, 0.0 },
        { "*1,1,(1+$1)x2/4,0,0*", "3", true, 1, 1.0 },
        { "*1,1,-$1+3,0,0*", "1", true, 1, 1.0 },
        { "**", "", true, 0, 0 },
        { "*1,1,1,0,0**1,1,1,0,0*", "", false, 1, 0.5 },          // an empty statement fails
    };
    for (const Case& c : cases)
    {
        bool ok = false;
        const GerberApertureMacro m = evaluated (c.body, c.parameters, ok);
        EXPECT_EQ (ok, c.ok) << c.body << " with " << c.parameters;
        ASSERT_EQ ((int) m.polygons.size(), c.polygons) << c.body;
        if (c.polygons > 0)
        {
            EXPECT_NEAR (m.polygons[0].points[0].x, c.firstX, 1e-9) << c.body;
        }
    }
}

TEST (GerberMacro, FieldsThatAreNoNumberOrBeyondAnyCountFailTheMacro)
{
    // A computed field may be a NaN or an infinity, and a written one may be
    // far beyond an int: each fails the macro instead of becoming a count.
    const std::pair<const char*, const char*> cases[] = {
        { "*1,0/0,1,0,0*", "" },                                  // a NaN exposure
        { "*1,$1,1,0,0*", "1e3" },                                // so is a parameter that is no plain number
        { "*1,1/0,1,0,0*", "" },                                  // an infinite one
        { "*5,1,0/0,0,0,1,0*", "" },                              // a NaN vertex count
        { "*4,1,$1,0,0,1,0,0*", "1/0" },
        { "*4,1,1000000000,0,0,1,0,0*", "" },                     // more vertices than fields
        { "*4,1,3000000000,0,0,1,0,0*", "" },                     // beyond any count
        { "*6,0,0,2,0.25,0.25,3000000000,0.05,2.5,0*", "" },
        { "*6,0,0,2,0.25,0.25,0/0,0.05,2.5,0*", "" },
        { "*99999999999,1,1,0,0*", "" },                          // a code beyond any code
    };
    for (const auto& [body, parameters] : cases)
    {
        bool ok = true;
        evaluated (body, parameters, ok);
        EXPECT_FALSE (ok) << body << " with " << parameters;
    }
    // A count that is large but a number is bounded, not refused.
    bool ok = false;
    const auto rings = evaluated ("*6,0,0,2,0.25,0.25,1000000000,0.05,2.5,0*", "", ok);
    EXPECT_TRUE (ok);
    EXPECT_FALSE (rings.polygons.empty());
}

TEST (GerberMacro, ExpressionsAreArithmeticOnly)
{
    // Nothing in a board file is ever run: a name, a function call or any
    // other text than numbers, $n, + - x / and parentheses fails the macro.
    for (const char* body : { "*1,1,sin(0)+1,0,0*", "*1,1,$1+foo,0,0*", "*1,1,system(1),0,0*", "*$1=abs(-2)*",
                              "*1,1,#1,0,0*", "*1,1,[1],0,0*", "*1,1,1;M30,0,0*", "*1,1,(((1,0,0*", "*1,1,1e3,0,0*" })
    {
        bool ok = true;
        evaluated (body, "1", ok);
        EXPECT_FALSE (ok) << body;
    }
    std::vector<double> vars { 2.0, std::nan ("") };
    double v = 0.0;
    ASSERT_TRUE (GerberEvaluateArithmetic ("$1x3-4/2", vars, v));
    EXPECT_DOUBLE_EQ (v, 4.0);
    ASSERT_TRUE (GerberEvaluateArithmetic ("$2+1", vars, v));
    EXPECT_TRUE (std::isnan (v));
    // Deep nesting is refused rather than followed to the end of the stack.
    EXPECT_FALSE (GerberEvaluateArithmetic (juce::String::repeatedString ("(", 10000) + "1", vars, v));
}

TEST (GerberMacro, PrimitivesAndTheirRotationAboutTheOrigin)
{
    bool ok = false;
    // Vector line: square ends, not extended.
    GerberApertureMacro m = evaluated ("*20,1,0.2,0,0,1,0,0*", "", ok);
    ASSERT_TRUE (ok);
    ASSERT_EQ (m.polygons.size(), 1u);
    const auto& line = m.polygons[0].points;
    ASSERT_EQ (line.size(), 4u);
    EXPECT_NEAR (line[0].y, -0.1, 1e-12);
    EXPECT_NEAR (line[1].x, 1.0, 1e-12);
    EXPECT_NEAR (line[2].y, 0.1, 1e-12);

    // An inch macro: lengths times 25.4.
    m = evaluated ("*21,1,0.1,0.05,0,0,0*", "", ok, false);
    ASSERT_TRUE (ok);
    EXPECT_NEAR (m.polygons[0].points[2].x - m.polygons[0].points[0].x, 2.54, 1e-12);
    EXPECT_NEAR (m.polygons[0].points[2].y - m.polygons[0].points[0].y, 1.27, 1e-12);

    // Rotations turn about the macro's origin, not the primitive's centre.
    struct Case
    {
        const char* body;
        double cx, cy;   ///< the centre of the first polygon after rotation
    };
    for (const Case c : { Case { "*21,1,1,1,2,0,90*", 0.0, 2.0 }, Case { "*22,1,1,1,1,-0.5,90*", 0.0, 1.5 },
                          Case { "*5,1,4,2,0,1,180*", -2.0, 0.0 }, Case { "*1,1,1,3,0,90*", 0.0, 3.0 },
                          Case { "*7,2,0,1.0,0.6,0.2,90*", 0.0, 2.0 } })
    {
        m = evaluated (c.body, "", ok);
        ASSERT_TRUE (ok) << c.body;
        ASSERT_FALSE (m.polygons.empty()) << c.body;
        double sx = 0.0, sy = 0.0;
        for (const auto& p : m.polygons[0].points)
        {
            sx += p.x;
            sy += p.y;
        }
        const double n = (double) m.polygons[0].points.size();
        EXPECT_NEAR (sx / n, c.cx, 1e-9) << c.body;
        EXPECT_NEAR (sy / n, c.cy, 1e-9) << c.body;
    }

    // Thermal: outer dark, inner clear, two clear bars.
    m = evaluated ("*7,0,0,1.0,0.6,0.2,45*", "", ok);
    ASSERT_TRUE (ok);
    ASSERT_EQ (m.polygons.size(), 4u);
    EXPECT_TRUE (m.polygons[0].dark);
    EXPECT_FALSE (m.polygons[1].dark);
    EXPECT_FALSE (m.polygons[2].dark);
    EXPECT_FALSE (m.polygons[3].dark);
    EXPECT_EQ (evaluated ("*7,0,0,1.0,0.6,0,0*", "", ok).polygons.size(), 2u);
    EXPECT_TRUE (evaluated ("*7,0,0,1.0,0,0.2,0*", "", ok).polygons.empty());
    EXPECT_TRUE (ok);

    // Moiré: the rings stop when the radius reaches 0, then the crosshair.
    m = evaluated ("*6,0,0,2,0.25,0.25,3,0.05,2.5,0*", "", ok);
    ASSERT_TRUE (ok);
    ASSERT_EQ (m.polygons.size(), 6u);
    const double radii[4] = { 1.0, 0.75, 0.5, 0.25 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (m.polygons[(size_t) i].points[0].x, radii[i], 1e-12);
        EXPECT_EQ (m.polygons[(size_t) i].dark, i % 2 == 0);
    }
}

TEST (GerberObjectGeometry, FlashesAndHoles)
{
    GerberApertureCircle circle;
    circle.diameter = 1.0;
    circle.holeX = 0.4;
    GerberObject flash (GerberObject::Flash, &circle, false);
    flash.AddPoint (10.0, 5.0);

    ClipperLib::Paths paths;
    ASSERT_TRUE (flash.FlashToPaths (paths, 0.0, tolerance));
    ASSERT_EQ (paths.size(), 1u);
    ASSERT_EQ (paths[0].size(), 14u);
    EXPECT_EQ (paths[0][0].X, 10500000);
    EXPECT_EQ (paths[0][0].Y, 5000000);

    ASSERT_TRUE (flash.FlashToPaths (paths, 0.1, tolerance));
    Box b = boxOf (paths);
    EXPECT_NEAR (b.x1 - 10.0, 0.6, 0.01);
    ASSERT_TRUE (flash.HoleToPaths (paths, 0.1, tolerance));
    b = boxOf (paths);
    EXPECT_NEAR (b.x1 - 10.0, 0.1, 0.01);
    ASSERT_TRUE (flash.HoleToPaths (paths, 0.25, tolerance));
    EXPECT_TRUE (paths.empty());

    // Not a flash of one point with an aperture: nothing, the list untouched.
    paths = { { ClipperLib::IntPoint (1, 2) } };
    GerberObject two (GerberObject::Flash, &circle, false);
    two.AddPoint (0, 0);
    two.AddPoint (1, 1);
    EXPECT_FALSE (two.FlashToPaths (paths, 0.0, tolerance));
    GerberObject none (GerberObject::Flash, nullptr, false);
    none.AddPoint (0, 0);
    EXPECT_FALSE (none.FlashToPaths (paths, 0.0, tolerance));
    EXPECT_FALSE (none.HoleToPaths (paths, 0.0, tolerance));
    EXPECT_EQ (paths.size(), 1u);

    // A thermal: four quarter rings.
    GerberApertureMacro definition ("T", "*7,0,0,1.0,0.6,0.2,0*");
    GerberApertureMacro thermal (definition);
    ASSERT_TRUE (thermal.evaluate ("", true, tolerance));
    GerberObject pad (GerberObject::Flash, &thermal, false);
    pad.AddPoint (0, 0);
    ASSERT_TRUE (pad.FlashToPaths (paths, 0.0, tolerance));
    EXPECT_EQ (paths.size(), 4u);
    for (const auto& p : paths)
        EXPECT_GT (ClipperLib::Area (p), 0.0);
}

TEST (GerberObjectGeometry, TracksAndRegions)
{
    GerberApertureCircle pen;
    pen.diameter = 0.2;
    GerberObject track (GerberObject::Track, &pen, false);
    track.AddPoint (0, 0);
    track.AddPoint (10, 0);
    ClipperLib::Paths paths;
    ASSERT_TRUE (track.TrackToPaths (paths, 0.0, tolerance));
    ASSERT_EQ (paths.size(), 1u);
    Box b = boxOf (paths);
    EXPECT_NEAR (b.x0, -0.1, 1e-6);
    EXPECT_NEAR (b.x1, 10.1, 1e-6);
    EXPECT_NEAR (b.y1 - b.y0, 0.2, 1e-6);

    // A square pen along a diagonal: the hexagon of the two squares' hull.
    GerberApertureRectangle square;
    square.sizeX = square.sizeY = 1.0;
    GerberObject diagonal (GerberObject::Track, &square, false);
    diagonal.AddPoint (0, 0);
    diagonal.AddPoint (10, 10);
    ASSERT_TRUE (diagonal.TrackToPaths (paths, 0.0, tolerance));
    ASSERT_EQ (paths.size(), 1u);
    EXPECT_EQ (paths[0].size(), 6u);
    EXPECT_NEAR (area (paths), 21.0, 1e-6);

    // A draw without length leaves the aperture's image (an isolation pass
    // would otherwise mill through the pad).
    GerberObject dot (GerberObject::Track, &pen, false);
    dot.AddPoint (3, 4);
    ASSERT_TRUE (dot.TrackToPaths (paths, 0.0, tolerance));
    EXPECT_NEAR (area (paths), pi * 0.01, 0.002);

    // A macro or a zero-sized pen draws nothing; no aperture is false.
    GerberApertureMacro macro ("M", "*1,1,1,0,0*");
    GerberObject byMacro (GerberObject::Track, &macro, false);
    byMacro.AddPoint (0, 0);
    byMacro.AddPoint (1, 0);
    ASSERT_TRUE (byMacro.TrackToPaths (paths, 0.0, tolerance));
    EXPECT_TRUE (paths.empty());
    GerberObject orphan (GerberObject::Track, nullptr, false);
    orphan.AddPoint (0, 0);
    EXPECT_FALSE (orphan.TrackToPaths (paths, 0.0, tolerance));

    // A region grown by 0.5: a square of side 11 with round corners.
    GerberObject region (GerberObject::Region, nullptr, false);
    for (const auto& p : { GerberPoint { 0, 0 }, GerberPoint { 10, 0 }, GerberPoint { 10, 10 }, GerberPoint { 0, 10 } })
        region.AddPoint (p.x, p.y);
    ASSERT_TRUE (region.OutlineToPaths (paths, 0.5, tolerance));
    b = boxOf (paths);
    EXPECT_NEAR (b.x0, -0.5, 1e-6);
    EXPECT_NEAR (b.y1, 10.5, 1e-6);
    EXPECT_NEAR (area (paths), 100.0 + 4 * 5.0 + pi * 0.25, 0.01);
    // Drawn the other way round it is the same copper.
    GerberObject reversed (GerberObject::Region, nullptr, false);
    for (auto it = region.points.rbegin(); it != region.points.rend(); ++it)
        reversed.AddPoint (it->x, it->y);
    ClipperLib::Paths other;
    ASSERT_TRUE (reversed.OutlineToPaths (other, 0.0, tolerance));
    EXPECT_NEAR (area (other), 100.0, 1e-9);
}

TEST (GerberObjectGeometry, ConvexHull)
{
    // The corners of a unit square pen at (0, 0) and (10, 0), sorted.
    GerberOutline set = { { -0.5, -0.5 }, { -0.5, 0.5 }, { 0.5, -0.5 }, { 0.5, 0.5 },
                          { 9.5, -0.5 }, { 9.5, 0.5 }, { 10.5, -0.5 }, { 10.5, 0.5 } };
    GerberOutline hull;
    ASSERT_TRUE (GerberConvexHull (set, hull));
    ASSERT_EQ (hull.size(), 4u);
    EXPECT_DOUBLE_EQ (hull[0].x, -0.5);
    EXPECT_DOUBLE_EQ (hull[0].y, -0.5);
    EXPECT_DOUBLE_EQ (hull[1].x, 10.5);
    EXPECT_DOUBLE_EQ (hull[1].y, -0.5);
    EXPECT_DOUBLE_EQ (hull[2].x, 10.5);
    EXPECT_DOUBLE_EQ (hull[2].y, 0.5);
    hull.clear();
    EXPECT_FALSE (GerberConvexHull ({ { 0, 0 }, { 1, 1 } }, hull));
    EXPECT_FALSE (GerberConvexHull ({ { 0, 0 }, { 1, 1 }, { 2, 2 } }, hull));
    EXPECT_TRUE (hull.empty());
}

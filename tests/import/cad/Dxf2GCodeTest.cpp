#include "import/cad/DxfTestSupport.h"

#include "core/Poly.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <cmath>

using CorvantixTest::DxfPairs;
using CorvantixTest::DxfRun;
using CorvantixTest::DxfText;
using CorvantixTest::Drawing;
using CorvantixTest::LinesStarting;

namespace
{
constexpr double tolerance = 1e-9;

/** x, y, z of a vertex; with a centre and direction when it ends an arc. */
struct Expected
{
    double x, y, z;
    int direction = 0;
    double cx = 0.0, cy = 0.0;
};

void ExpectVertices (const Corvantix::Poly* poly, const std::vector<Expected>& expected, const char* what)
{
    ASSERT_NE (poly, nullptr) << what;
    ASSERT_EQ (poly->GetCount(), (int) expected.size()) << what;
    for (int i = 0; i < poly->GetCount(); ++i)
    {
        const Corvantix::Vertex& v = *poly->GetVertex (i);
        const Expected& e = expected[(size_t) i];
        EXPECT_NEAR (v.end[0], e.x, tolerance) << what << " vertex " << i;
        EXPECT_NEAR (v.end[1], e.y, tolerance) << what << " vertex " << i;
        EXPECT_NEAR (v.end[2], e.z, tolerance) << what << " vertex " << i;
        if (i > 0)
        {
            EXPECT_EQ (v.direction, e.direction) << what << " vertex " << i;
            if (e.direction != 0)
            {
                EXPECT_NEAR (v.centre.x, e.cx, tolerance) << what << " centre " << i;
                EXPECT_NEAR (v.centre.y, e.cy, tolerance) << what << " centre " << i;
            }
        }
    }
}

DxfPairs Circle (double x, double y, double r, DxfPairs extra = {})
{
    DxfPairs p { { 0, "CIRCLE" }, { 8, "0" }, { 10, std::to_string (x) }, { 20, std::to_string (y) }, { 30, "0" }, { 40, std::to_string (r) } };
    p.insert (p.end(), extra.begin(), extra.end());
    return p;
}

DxfPairs operator+ (DxfPairs a, const DxfPairs& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

const DxfPairs arc { { 0, "ARC" }, { 8, "0" }, { 10, "10" }, { 20, "0" }, { 30, "0" }, { 40, "5" }, { 50, "0" }, { 51, "90" } };
const DxfPairs below { { 210, "0" }, { 220, "0" }, { 230, "-1" } };

DxfPairs LwPolyline (const std::vector<std::vector<double>>& vertices, int flags, DxfPairs extra = {})
{
    DxfPairs p { { 0, "LWPOLYLINE" }, { 8, "0" }, { 90, std::to_string (vertices.size()) }, { 70, std::to_string (flags) } };
    p.insert (p.end(), extra.begin(), extra.end());
    for (const auto& v : vertices)
    {
        p.push_back ({ 10, std::to_string (v[0]) });
        p.push_back ({ 20, std::to_string (v[1]) });
        if (v.size() > 2)
            p.push_back ({ 42, std::to_string (v[2]) });
    }
    return p;
}

DxfPairs Line (double x1, double y1, double x2, double y2, const char* layer = "0")
{
    return { { 0, "LINE" }, { 8, layer }, { 10, std::to_string (x1) }, { 20, std::to_string (y1) }, { 30, "0" },
             { 11, std::to_string (x2) }, { 21, std::to_string (y2) }, { 31, "0" } };
}

DxfPairs Block (const char* name, double bx, double by, const DxfPairs& content)
{
    return DxfPairs { { 0, "BLOCK" }, { 8, "0" }, { 2, name }, { 70, "0" }, { 10, std::to_string (bx) }, { 20, std::to_string (by) }, { 30, "0" } }
         + content + DxfPairs { { 0, "ENDBLK" }, { 8, "0" } };
}

DxfPairs Insert (const char* name, double x, double y, double sx, double sy, double angle, const char* layer = "0", DxfPairs extra = {})
{
    return DxfPairs { { 0, "INSERT" }, { 8, layer }, { 2, name }, { 10, std::to_string (x) }, { 20, std::to_string (y) }, { 30, "0" },
                      { 41, std::to_string (sx) }, { 42, std::to_string (sy) }, { 43, "1" }, { 50, std::to_string (angle) } } + extra;
}
}

TEST (DxfImport, CirclesAndArcs)
{
    ExpectVertices (DxfRun (Drawing (Circle (10, 20, 5))).Poly ("0", 0),
                    { { 10, 15, 0 }, { 10, 25, 0, 1, 10, 20 }, { 10, 15, 0, 1, 10, 20 } }, "circle");
    ExpectVertices (DxfRun (Drawing (arc)).Poly ("0", 0), { { 15, 0, 0 }, { 10, 5, 0, 1, 10, 0 } }, "arc");
    // Seen from below: mirrored, still cut counter-clockwise from its other end.
    ExpectVertices (DxfRun (Drawing (arc + below)).Poly ("0", 0), { { -10, 5, 0 }, { -15, 0, 0, 1, -10, 0 } }, "arc below");
    ExpectVertices (DxfRun (Drawing (Circle (10, 20, 5, below))).Poly ("0", 0),
                    { { -10, 15, 0 }, { -10, 25, 0, 1, -10, 20 }, { -10, 15, 0, 1, -10, 20 } }, "circle below");
}

TEST (DxfImport, ArcsOfMoreThanHalfACircleGetAMiddleVertex)
{
    // An arc from 270 to 269.99999427 degrees: its ends round to the same
    // program coordinates, so one arc word would cut nothing at all.
    const DxfPairs almostWhole { { 0, "ARC" }, { 8, "0" }, { 10, "5" }, { 20, "10" }, { 30, "0" }, { 40, "2.5" },
                                 { 50, "270" }, { 51, "269.99999427" } };
    DxfRun run (Drawing (almostWhole), {}, true);
    const auto* poly = run.Poly ("0", 0);
    ASSERT_NE (poly, nullptr);
    ASSERT_EQ (poly->GetCount(), 3);
    EXPECT_NEAR (poly->GetVertex (1)->end[0], 5.0, 1e-6);
    EXPECT_NEAR (poly->GetVertex (1)->end[1], 12.5, 1e-6);
    EXPECT_EQ (LinesStarting (run.Lines(), "G03").size(), 2u);
    // The same for a bulge of more than half a circle.
    DxfRun bulge (Drawing (LwPolyline ({ { 0, 0, -3 }, { 10, 0 } }, 0)));
    const auto* b = bulge.Poly ("0", 0);
    ASSERT_NE (b, nullptr);
    ASSERT_EQ (b->GetCount(), 3);
    const auto& middle = *b->GetVertex (1);
    const auto& end = *b->GetVertex (2);
    EXPECT_EQ (middle.direction, -1);
    EXPECT_EQ (end.direction, -1);
    EXPECT_NEAR (middle.centre.x, end.centre.x, 1e-12);
    EXPECT_NEAR (std::hypot (middle.end[0] - end.centre.x, middle.end[1] - end.centre.y),
                 std::hypot (end.end[0] - end.centre.x, end.end[1] - end.centre.y), 1e-9);
    EXPECT_NEAR (middle.end[0], 5.0, 1e-9);   // the middle of a symmetric arc lies on the chord's bisector
}

TEST (DxfImport, PolylinesWithBulgesElevationAndClosing)
{
    ExpectVertices (DxfRun (Drawing (LwPolyline ({ { 0, 0, 1 }, { 10, 0 } }, 0))).Poly ("0", 0),
                    { { 0, 0, 0 }, { 10, 0, 0, 1, 5, 0 } }, "bulge 1");
    ExpectVertices (DxfRun (Drawing (LwPolyline ({ { 0, 0, -1 }, { 10, 0 } }, 0))).Poly ("0", 0),
                    { { 0, 0, 0 }, { 10, 0, 0, -1, 5, 0 } }, "bulge -1");
    ExpectVertices (DxfRun (Drawing (LwPolyline ({ { 0, 0 }, { 10, 0 }, { 10, 5 }, { 0, 5 } }, 1))).Poly ("0", 0),
                    { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 5, 0 }, { 0, 5, 0 }, { 0, 0, 0 } }, "closed");
    ExpectVertices (DxfRun (Drawing (LwPolyline ({ { 0, 0 }, { 10, 0 }, { 10, 10, 1 } }, 1))).Poly ("0", 0),
                    { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 0, 0, 1, 5, 5 } }, "closing arc");
    ExpectVertices (DxfRun (Drawing (LwPolyline ({ { 0, 0 }, { 10, 0 } }, 0, { { 38, "3" } }))).Poly ("0", 0),
                    { { 0, 0, 3 }, { 10, 0, 3 } }, "elevation");
    // Seen from below: X and the elevation mirror, and so does the arc's sense.
    ExpectVertices (DxfRun (Drawing (LwPolyline ({ { 0, 0, 1 }, { 10, 0 } }, 0, DxfPairs { { 38, "3" } } + below))).Poly ("0", 0),
                    { { 0, 0, -3 }, { -10, 0, -3, -1, -5, 0 } }, "below");
    // Coincident vertices with a bulge between them: no arc and no NaN.
    ExpectVertices (DxfRun (Drawing (LwPolyline ({ { 1, 1, 1 }, { 1, 1, 1 }, { 2, 1 } }, 1))).Poly ("0", 0),
                    { { 1, 1, 0 }, { 1, 1, 0 }, { 2, 1, 0, 1, 1.5, 1 }, { 1, 1, 0 } }, "coincident");
}

TEST (DxfImport, EllipsesRunFromStartToEndParameter)
{
    const auto ellipse = [] (double p1, double p2, DxfPairs extra = {})
    {
        return DxfPairs { { 0, "ELLIPSE" }, { 8, "0" }, { 10, "0" }, { 20, "0" }, { 30, "0" }, { 11, "4" }, { 21, "0" }, { 31, "0" },
                          { 40, "0.5" }, { 41, std::to_string (p1) }, { 42, std::to_string (p2) } } + extra;
    };
    DxfRun wrap (Drawing (ellipse (5.5, 0.5)));
    const auto* poly = wrap.Poly ("0", 0);
    ASSERT_NE (poly, nullptr);
    EXPECT_NEAR (poly->GetFirstVertex()->end[0], 4 * std::cos (5.5), tolerance);
    EXPECT_NEAR (poly->GetFirstVertex()->end[1], 2 * std::sin (5.5), tolerance);
    EXPECT_NEAR (poly->GetLastVertex()->end[0], 4 * std::cos (0.5), tolerance);
    EXPECT_NEAR (poly->GetLastVertex()->end[1], 2 * std::sin (0.5), tolerance);
    // The sweep passes through parameter 0 (the major axis end) on the way.
    bool passesMajor = false;
    for (int i = 0; i < poly->GetCount(); ++i)
        passesMajor = passesMajor || poly->GetVertex (i)->end[0] > 3.99;
    EXPECT_TRUE (passesMajor);

    DxfRun full (Drawing (ellipse (0, 2 * 3.14159265358979323846)));
    const auto* f = full.Poly ("0", 0);
    ASSERT_NE (f, nullptr);
    EXPECT_NEAR (f->GetFirstVertex()->end[0], 4.0, tolerance);
    EXPECT_NEAR (f->GetLastVertex()->end[0], 4.0, 1e-6);
    EXPECT_NEAR (f->GetLastVertex()->end[1], 0.0, 1e-6);
    // A quarter of the way round: counter-clockwise, or clockwise seen from below.
    const auto* q = f->GetVertex (f->GetCount() / 4);
    EXPECT_GT (q->end[1], 1.5);
    DxfRun mirrored (Drawing (ellipse (0, 2 * 3.14159265358979323846, below)));
    EXPECT_LT (mirrored.Poly ("0", 0)->GetVertex (f->GetCount() / 4)->end[1], -1.5);
}

TEST (DxfImport, EllipseParametersBeyondATurnAreTakenModuloATurn)
{
    // A parameter of tens of billions of radians is still an angle: the
    // sweep is taken modulo a turn, and a whole number of turns is the
    // whole ellipse, never a count of chords from a huge number.
    const double turn = 2 * 3.14159265358979323846;
    const auto ellipse = [] (const char* p1, const char* p2)
    {
        return DxfPairs { { 0, "ELLIPSE" }, { 8, "0" }, { 10, "0" }, { 20, "0" }, { 30, "0" }, { 11, "4" }, { 21, "0" }, { 31, "0" },
                          { 40, "0.5" }, { 41, p1 }, { 42, p2 } };
    };
    struct Case
    {
        const char *start, *end;
        double sweep;   ///< radians, in (0, 2 pi]
    };
    const Case cases[] = {
        { "0", "-3.7e10", std::fmod (-3.7e10, turn) + turn },
        { "-3.7e10", "0", std::fmod (3.7e10, turn) },
        { "1e300", "0.5", std::fmod (0.5 - 1e300, turn) + turn },
        { "0", "12.566370614359172", turn },   // two turns: the whole ellipse once
        { "0", "6.28318530718", turn },        // a turn as drawings write it, a hair more than 2 pi
        { "1", "-5.28318530718", turn },
        { "0.5", "5.5", 5.0 },                 // within a turn: as before
    };
    for (const auto& c : cases)
    {
        DxfRun run (Drawing (ellipse (c.start, c.end)));
        ASSERT_TRUE (run.result.IsSuccess()) << c.end << ": " << run.result.message;
        const auto* poly = run.Poly ("0", 0);
        ASSERT_NE (poly, nullptr) << c.end;
        EXPECT_LE (poly->GetCount(), Dxf2GCode::maxCurveSegments + 1) << c.end;
        const double start = std::stod (c.start), end = start + c.sweep;
        EXPECT_NEAR (poly->GetFirstVertex()->end[0], 4 * std::cos (start), 1e-6) << c.end;
        EXPECT_NEAR (poly->GetLastVertex()->end[0], 4 * std::cos (end), 1e-6) << c.end;
        EXPECT_NEAR (poly->GetLastVertex()->end[1], 2 * std::sin (end), 1e-6) << c.end;
        // The chords follow the sweep: as many as a sweep of that size needs.
        DxfRun plain (Drawing (ellipse ("0", juce::String (c.sweep, 17).toRawUTF8())));
        EXPECT_NEAR (poly->GetCount(), plain.Poly ("0", 0)->GetCount(), 1) << c.end;
    }

    // Parameters whose difference is no number at all: that ellipse is
    // refused with a line in the program, the rest of the drawing is kept.
    DxfRun beyond (Drawing (ellipse ("-1e308", "1e308") + Line (0, 0, 1, 1)), {}, true);
    ASSERT_TRUE (beyond.result.IsSuccess()) << beyond.result.message;
    const auto lines = beyond.Lines();
    EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (const std::string& l) { return l.find ("ELLIPSE") != std::string::npos
                                                                                          && l.find ("refused") != std::string::npos; }), 1);
    EXPECT_EQ (beyond.Layer ("0")->GetPolyCount(), 1);
}

TEST (DxfImport, LayersOrderAndNames)
{
    DxfRun run (Drawing (Line (0, 0, 1, 0, "10") + Line (0, 0, 1, 0, "2") + Line (0, 0, 1, 0, "B") + Line (0, 0, 1, 0, "A")
                         + Line (0, 0, 1, 0, "Cut") + Line (0, 0, 1, 0, "CUT")),
                {}, true);
    ASSERT_TRUE (run.result.IsSuccess());
    EXPECT_EQ (LinesStarting (run.Lines(), ";  Layer:"),
               (std::vector<std::string> { ";  Layer: A", ";  Layer: B", ";  Layer: CUT", ";  Layer: Cut", ";  Layer: 2", ";  Layer: 10" }));
    DxfRun numbered (Drawing (Line (0, 0, 1, 0, "Layer12") + Line (0, 0, 1, 0, "Cut-3")));
    EXPECT_EQ (numbered.Layer ("Layer12")->GetNumber(), 12);
    EXPECT_EQ (numbered.Layer ("Cut-3")->GetNumber(), -3);
}

TEST (DxfImport, InsertsPlaceScaleRotateAndMirror)
{
    const DxfPairs blocks = Block ("B", 1, 1, Line (2, 1, 3, 1));
    ExpectVertices (DxfRun (Drawing (Insert ("B", 10, 0, 2, 2, 90), blocks)).Poly ("0", 0),
                    { { 10, 2, 0 }, { 10, 4, 0 } }, "insert");
    EXPECT_EQ (DxfRun (Drawing (Insert ("b", 10, 0, 1, 1, 0), blocks)).importer->GetWriter().GetPolyCount(), 0);
    // An INSERT before its BLOCK finds nothing.
    EXPECT_EQ (DxfRun (Drawing (Insert ("B", 0, 0, 1, 1, 0) + DxfPairs { { 0, "ENDSEC" }, { 0, "SECTION" }, { 2, "BLOCKS" } } + blocks))
                   .importer->GetWriter().GetPolyCount(), 0);

    // Mirrored: an arc keeps its circle and turns the other way.
    const DxfPairs arcBlock = Block ("A", 0, 0, arc);
    ExpectVertices (DxfRun (Drawing (Insert ("A", 0, 0, -1, 1, 0), arcBlock)).Poly ("0", 0),
                    { { -15, 0, 0 }, { -10, 5, 0, -1, -10, 0 } }, "mirrored");
    // Uniform scale moves the arc's centre with its ends.
    ExpectVertices (DxfRun (Drawing (Insert ("A", 0, 0, 2, 2, 0), arcBlock)).Poly ("0", 0),
                    { { 30, 0, 0 }, { 20, 10, 0, 1, 20, 0 } }, "scaled");
    // An INSERT seen from below mirrors X.
    ExpectVertices (DxfRun (Drawing (Insert ("B", 10, 0, 1, 1, 0, "0", below), blocks)).Poly ("0", 0),
                    { { -11, 0, 0 }, { -12, 0, 0 } }, "insert below");
}

TEST (DxfImport, NestedBlocksComposeTheirPlacements)
{
    // Inner: a line from (0,0) to (1,0). Middle inserts it at (5,0) turned by 90
    // degrees; the drawing inserts the middle mirrored in X at (100,0), on its layer.
    const DxfPairs blocks = Block ("Inner", 0, 0, Line (0, 0, 1, 0)) + Block ("Middle", 0, 0, Insert ("Inner", 5, 0, 1, 1, 90));
    DxfRun run (Drawing (Insert ("Middle", 100, 0, -1, 1, 0, "Parts"), blocks));
    ExpectVertices (run.Poly ("Parts", 0), { { 95, 0, 0 }, { 95, 1, 0 } }, "nested");
    EXPECT_EQ (run.importer->GetWriter().GetPolyCount(), 1);

    // Blocks defined after the block that inserts them are found too.
    const DxfPairs later = Block ("Outer", 0, 0, Insert ("Late", 0, 0, 1, 1, 0)) + Block ("Late", 0, 0, Line (0, 0, 2, 0));
    ExpectVertices (DxfRun (Drawing (Insert ("Outer", 1, 1, 1, 1, 0), later)).Poly ("0", 0), { { 1, 1, 0 }, { 3, 1, 0 } }, "later");

    // Mirrored arc inside a mirrored block: two mirrors give the arc back.
    const DxfPairs twice = Block ("A", 0, 0, arc) + Block ("M", 0, 0, Insert ("A", 0, 0, -1, 1, 0));
    ExpectVertices (DxfRun (Drawing (Insert ("M", 0, 0, -1, 1, 0), twice)).Poly ("0", 0),
                    { { 15, 0, 0 }, { 10, 5, 0, 1, 10, 0 } }, "two mirrors");
}

TEST (DxfImport, PlaneRowsSendTheDrawingsAxesToTheNamedMachineAxes)
{
    // ZXY: the drawing's X goes to the machine's Z, Y to X and Z to Y; YZX:
    // X to Y, Y to Z, Z to X (as for the HPGL and SVG imports).
    const struct { int plane; const char* move; } cases[] = {
        { 0, "G01 X1.0 Y2.0 Z3.0" }, { 1, "G01 Z1.0 X2.0 Y3.0" }, { 2, "G01 Y1.0 Z2.0 X3.0" },
    };
    for (const auto& c : cases)
    {
        ImportCADData options;
        options.Mode = 1;
        options.Plane = c.plane;
        options.SortShapes = false;
        options.SafeHeightEnabled = false;
        options.FeedSpeed = 1000.0;
        DxfRun run (Drawing (DxfPairs { { 0, "LINE" }, { 8, "0" }, { 10, "0" }, { 20, "0" }, { 30, "0" },
                                        { 11, "1" }, { 21, "2" }, { 31, "3" } }), options, true);
        ASSERT_TRUE (run.result.IsSuccess());
        const auto moves = LinesStarting (run.Lines(), "G01 ");
        ASSERT_FALSE (moves.empty());
        EXPECT_EQ (moves.back().substr (0, std::string (c.move).size()), c.move) << c.plane;
    }
}

TEST (DxfImport, TiltedExtrusionGivesThreeDimensionalChords)
{
    // A circle whose extrusion is the world X axis lies in the YZ plane.
    DxfRun run (Drawing (Circle (0, 0, 5, { { 210, "1" }, { 220, "0" }, { 230, "0" } })));
    const auto* poly = run.Poly ("0", 0);
    ASSERT_NE (poly, nullptr);
    EXPECT_GT (poly->GetCount(), 8);
    for (int i = 0; i < poly->GetCount(); ++i)
    {
        const auto& v = *poly->GetVertex (i);
        EXPECT_EQ (v.direction, 0);
        EXPECT_NEAR (v.end[0], 0.0, 1e-12);
        EXPECT_NEAR (std::hypot (v.end[1], v.end[2]), 5.0, 1e-9);
    }
}

TEST (DxfImport, DrawingsWithoutGeometry)
{
    for (const std::string& text : { Drawing ({}), Drawing ({}, Block ("Unused", 0, 0, Line (0, 0, 1, 1))) })
    {
        DxfRun run (text, {}, true);
        ASSERT_TRUE (run.result.IsSuccess()) << run.result.message;
        EXPECT_EQ (run.Lines(), (std::vector<std::string> { "%", "(no elements)", "%" }));
    }
    // A spline whose knots do not fit its control points leaves an empty polyline.
    const DxfPairs badSpline { { 0, "SPLINE" }, { 8, "0" }, { 71, "3" }, { 72, "2" }, { 73, "2" }, { 40, "0" }, { 40, "1" },
                               { 10, "0" }, { 20, "0" }, { 10, "1" }, { 20, "1" } };
    DxfRun spline (Drawing (badSpline));
    ASSERT_TRUE (spline.result.IsSuccess());
    EXPECT_EQ (spline.Poly ("0", 0)->GetCount(), 0);
}

TEST (DxfImport, SplinesAreEvaluatedAndBounded)
{
    // A clamped cubic through four control points.
    const auto spline = [] (double size)
    {
        const auto s = [] (double v) { return std::to_string (v); };
        return DxfPairs { { 0, "SPLINE" }, { 8, "0" }, { 70, "8" }, { 71, "3" }, { 72, "8" }, { 73, "4" },
                          { 40, "0" }, { 40, "0" }, { 40, "0" }, { 40, "0" }, { 40, "1" }, { 40, "1" }, { 40, "1" }, { 40, "1" },
                          { 10, "0" }, { 20, "0" }, { 30, "2" }, { 10, s (size) }, { 20, s (size) }, { 30, "0" },
                          { 10, s (2 * size) }, { 20, s (size) }, { 30, "0" }, { 10, s (3 * size) }, { 20, "0" }, { 30, "0" } };
    };
    DxfRun small (Drawing (spline (10)));
    const auto* poly = small.Poly ("0", 0);
    ASSERT_NE (poly, nullptr);
    EXPECT_NEAR (poly->GetFirstVertex()->end[0], 0.0, 1e-9);
    EXPECT_NEAR (poly->GetLastVertex()->end[0], 30.0, 1e-9);
    EXPECT_EQ (poly->GetFirstVertex()->end[2], 2.0);   // the first control point's Z

    DxfRun huge (Drawing (spline (1e200)));
    ASSERT_TRUE (huge.result.IsSuccess()) << huge.result.message;
    EXPECT_LE (huge.Poly ("0", 0)->GetCount(), 2 * Dxf2GCode::maxCurveSegments + 2);

    const DxfPairs bigEllipse { { 0, "ELLIPSE" }, { 8, "0" }, { 10, "0" }, { 20, "0" }, { 30, "0" }, { 11, "1e300" }, { 21, "0" },
                                { 31, "0" }, { 40, "0.5" }, { 41, "0" }, { 42, "6.283185307" } };
    DxfRun ellipse (Drawing (bigEllipse));
    ASSERT_TRUE (ellipse.result.IsSuccess());
    EXPECT_LE (ellipse.Poly ("0", 0)->GetCount(), Dxf2GCode::maxCurveSegments + 1);
}

TEST (DxfImport, HostileAndDamagedFilesFail)
{
    const std::string valid = Drawing (Line (0, 0, 1, 1));
    std::string nul = valid;
    nul[20] = '\0';
    const std::string selfInsert = Drawing (Insert ("Loop", 0, 0, 1, 1, 0), Block ("Loop", 0, 0, Line (0, 0, 1, 1) + Insert ("Loop", 1, 0, 1, 1, 0)));
    // Ten copies of the level below, eight levels deep: 10^8 lines.
    DxfPairs laughs = Block ("L0", 0, 0, Line (0, 0, 1, 1));
    for (int level = 1; level <= 8; ++level)
    {
        DxfPairs copies;
        for (int i = 0; i < 10; ++i)
            copies = copies + Insert (("L" + std::to_string (level - 1)).c_str(), i, 0, 1, 1, 0);
        laughs = laughs + Block (("L" + std::to_string (level)).c_str(), 0, 0, copies);
    }
    const auto lw = [] (const char* count) { return Drawing ({ { 0, "LWPOLYLINE" }, { 8, "0" }, { 90, count }, { 10, "1" }, { 20, "2" } }); };

    const struct { std::string text; const char* why; } cases[] = {
        { "", "the file is empty" },
        { std::string ("AutoCAD Binary DXF\r\n\x1a", 21) + std::string (40, '\x01'), "binary DXF files are not supported" },
        { "hello\nworld\n", "line 1: a group code was expected" },
        { "0\nLINE\n8\n0\n0\nEOF\n", "this is not a DXF drawing" },
        { valid.substr (0, valid.size() - 8), "the drawing ends without its EOF marker" },
        { valid.substr (0, valid.size() - 4), "the file ends inside a group" },
        { nul, "binary data in a text DXF file" },
        { "0\nSECTION\n2\nENTITIES\n5000\nX\n0\nEOF\n", "group code 5000 is not a DXF group code" },
        { lw ("100000000"), "declares 100000000 vertices" },
        { lw ("2000000000"), "declares 2000000000 vertices" },
        { lw ("-1"), "declares -1 vertices" },
        { Drawing ({ { 0, "LWPOLYLINE" }, { 8, "0" }, { 90, "1" }, { 10, "1" }, { 20, "2" }, { 10, "3" }, { 20, "4" } }), "holds more vertices than it declares" },
        { Drawing ({ { 0, "LWPOLYLINE" }, { 8, "0" }, { 10, "1" }, { 20, "2" } }), "holds more vertices than it declares" },
        { Drawing ({ { 0, "SPLINE" }, { 8, "0" }, { 71, "3" }, { 72, "2000000000" } }), "declares 2000000000 knots" },
        { Drawing ({ { 0, "SPLINE" }, { 8, "0" }, { 71, "3" }, { 73, "1" }, { 10, "1" }, { 20, "1" }, { 10, "5" }, { 20, "5" } }), "more control points" },
        { Drawing ({ { 0, "SPLINE" }, { 8, "0" }, { 71, "50" } }), "a spline of degree 50 is not supported" },
        { Drawing ({ { 0, "LEADER" }, { 8, "0" }, { 76, "2000000000" } }), "declares 2000000000 vertices" },
        { Drawing ({ { 0, "LINE" }, { 8, "0" }, { 10, "abc" } }), "group 10 needs a number, not \"abc\"" },
        { Drawing ({ { 0, "LINE" }, { 8, "0" }, { 10, "nan" } }), "group 10 needs a number" },
        { Drawing ({ { 0, "LINE" }, { 8, "0" }, { 11, "1e999" } }), "group 11 needs a number" },
        { Drawing ({ { 0, "LINE" }, { 8, "0" }, { 10, "1.2.3" } }), "group 10 needs a number" },
        { Drawing ({ { 0, "LWPOLYLINE" }, { 8, "0" }, { 70, "one" } }), "group 70 needs a whole number" },
        { selfInsert, "nested more than 32 deep" },
        { Drawing (Insert ("L8", 0, 0, 1, 1, 0), laughs), "the drawing needs more than 5000000 vertices" },
    };
    for (const auto& c : cases)
    {
        DxfRun run (c.text, {}, true);
        EXPECT_TRUE (run.result.IsFailed()) << c.why;
        EXPECT_NE (run.result.message.indexOf (c.why), -1) << run.result.message;
    }
}

// A coordinate the program could not hold (after the drawing's unit and the
// import's scale) is refused with the line of its entity, as the other
// vector imports refuse theirs; nothing of the program is written.
TEST (DxfImport, CoordinatesOutOfRangeAreRefused)
{
    const auto options = [] (int units, double scale)
    {
        ImportCADData d;
        d.Units = units;
        d.Scale = scale;
        return d;
    };
    const struct { std::string text; ImportCADData options; const char* refused; } cases[] = {
        { Drawing (Line (1e300, 0, 10, 0)), {}, "a coordinate out of range in line 5" },
        { Drawing (Line (0, 0, 10, 0) + Line (0, -1e300, 10, 0)), {}, "a coordinate out of range in line 21" },
        { Drawing (Circle (0, 0, 1e300)), {}, "a coordinate out of range in line 5" },
        { Drawing (Line (0, 0, 2e8, 0)), options (0, 10), "a coordinate out of range in line 5" },
        { Drawing (Line (0, 0, 5e8, 0)), options (1, 1), "a coordinate out of range in line 5" },
        { Drawing (Insert ("B", 0, 0, 1e300, 1, 0), Block ("B", 0, 0, Line (0, 0, 1, 0))), {}, "a coordinate out of range in line 45" },
        { Drawing (Line (0, 0, 5e8, 0)), {}, nullptr },
        { Drawing (Line (0, 0, 2e8, 0)), options (0, 5), nullptr },
        { Drawing (Insert ("B", 0, 0, 1e6, 1, 0), Block ("B", 0, 0, Line (0, 0, 1, 0))), {}, nullptr },
    };
    for (const auto& c : cases)
    {
        DxfRun run (c.text, c.options, true);
        if (c.refused == nullptr)
        {
            EXPECT_TRUE (run.result.IsSuccess()) << run.result.message << " in " << c.text;
            continue;
        }
        EXPECT_TRUE (run.result.IsFailed()) << c.refused;
        EXPECT_EQ (run.result.message.toStdString(), c.refused);
        EXPECT_EQ (run.job.GetOutput().GetLineCount(), 0) << c.refused;
    }
}

TEST (DxfImport, NumbersDoNotFollowTheLocale)
{
    const std::string text = Drawing (Line (1.5, 0.25, 10, 0.25)) ;
    CorvantixTest::ScopedLocale german ("de_DE.UTF-8");
    ASSERT_TRUE (german.isActive());
    ExpectVertices (DxfRun (text).Poly ("0", 0), { { 1.5, 0.25, 0 }, { 10, 0.25, 0 } }, "de_DE");
}

TEST (DxfImport, CancelLeavesNothing)
{
    DxfPairs many;
    for (int i = 0; i < 3000; ++i)
        for (const auto& pair : Line (i, 0, i, 1))
            many.push_back (pair);
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("many.dxf");
    file.replaceWithText (Drawing (many));
    ImportCADData options;
    options.File = file;
    Dxf2GCode importer (options, {});
    ImportJob job ([] (double) { return false; });
    EXPECT_TRUE (importer.Convert (job).IsCancelled());
    EXPECT_EQ (job.GetOutput().GetLineCount(), 0);
}

TEST (DxfImport, DegenerateClosedOutlinesThroughUnionAndFill)
{
    // Closed polylines that enclose nothing (one point repeated, there and
    // back, three points on a line, horizontal edges laid over each other)
    // go through the shape steps with union and fill: each drawing either
    // converts or fails with a reason, and nothing is left half written.
    ImportCADData options;
    options.ProcessShapes = true;
    options.ShapePath = true;
    options.ShapeFill = true;
    options.ShapeUnion = true;

    std::vector<std::string> drawings = {
        Drawing (LwPolyline ({ { 1, 1 }, { 1, 1 }, { 1, 1 } }, 1) + LwPolyline ({ { 0, 0 }, { 2, 0 } }, 1)
                 + LwPolyline ({ { 0, 0 }, { 1, 0 }, { 2, 0 } }, 1)),
        Drawing (LwPolyline ({ { 0, 0 }, { 2, 0 }, { 1, 0 }, { 3, 0 } }, 1) + LwPolyline ({ { 0, 0 }, { 0, 0 }, { 2, 0 }, { 2, 0 } }, 1)
                 + LwPolyline ({ { 1, 0 }, { 1, 1e-12 }, { 2, 0 } }, 1)),
    };
    // Small drawings of three closed polylines on a grid of 3 x 2 points,
    // where most edges are horizontal or lie on one another.
    std::uint32_t seed = 12345;
    const auto next = [&seed] (int n) { seed = seed * 1664525u + 1013904223u; return (int) ((seed >> 16) % (std::uint32_t) n); };
    for (int d = 0; d < 300; ++d)
    {
        DxfPairs entities;
        for (int p = 0; p < 3; ++p)
        {
            std::vector<std::vector<double>> vertices;
            for (int v = 0, count = 1 + next (4); v < count; ++v)
                vertices.push_back ({ (double) next (3), (double) next (2) });
            entities = entities + LwPolyline (vertices, 1);
        }
        drawings.push_back (Drawing (entities));
    }

    for (const std::string& text : drawings)
    {
        DxfRun run (text, options, true);
        if (run.result.IsFailed())
            EXPECT_TRUE (run.result.message.isNotEmpty()) << text;
        else
        {
            ASSERT_FALSE (run.Lines().empty()) << text;
            EXPECT_EQ (run.Lines().back(), "%") << text;
        }
    }
}

TEST (DxfImport, EntitiesThatHoldFewerPointsThanTheyDeclareUseOnlyThoseTheyHold)
{
    const auto splineOf = [] (int declaredControls, const std::vector<double>& knots, const std::vector<std::pair<double, double>>& points)
    {
        DxfPairs p { { 0, "SPLINE" }, { 8, "0" }, { 70, "8" }, { 71, "3" }, { 72, std::to_string (knots.size()) },
                     { 73, std::to_string (declaredControls) }, { 74, "0" } };
        for (double k : knots)
            p.push_back ({ 40, std::to_string (k) });
        for (const auto& xy : points)
            p.insert (p.end(), { { 10, std::to_string (xy.first) }, { 20, std::to_string (xy.second) }, { 30, "0" } });
        return p;
    };
    const std::vector<std::pair<double, double>> four { { 10, 10 }, { 20, 30 }, { 40, 30 }, { 50, 10 } };
    const auto nearOrigin = [] (const Corvantix::Poly* poly)
    {
        for (int i = 0; poly != nullptr && i < poly->GetCount(); ++i)
            if (std::hypot (poly->GetVertex (i)->end[0], poly->GetVertex (i)->end[1]) < 5.0)
                return true;
        return false;
    };

    // Six control points declared, four held, with the knots of four: the
    // curve of the four, from the first to the last.
    {
        DxfRun run (Drawing (splineOf (6, { 0, 0, 0, 0, 1, 1, 1, 1 }, four)), {}, true);
        ASSERT_TRUE (run.result.IsSuccess()) << run.result.message;
        const Corvantix::Poly* poly = run.Poly ("0", 0);
        ASSERT_NE (poly, nullptr);
        ASSERT_GT (poly->GetCount(), 2);
        EXPECT_NEAR (poly->GetVertex (0)->end[0], 10, tolerance);
        EXPECT_NEAR (poly->GetVertex (0)->end[1], 10, tolerance);
        EXPECT_NEAR (poly->GetLastVertex()->end[0], 50, tolerance);
        EXPECT_FALSE (nearOrigin (poly));
    }
    // Ten knots (those of six points) and four points: no spline of degree 3;
    // it is left out with a line that says why, and nothing runs to the origin.
    {
        DxfRun run (Drawing (splineOf (6, { 0, 0, 0, 0, 1, 2, 3, 3, 3, 3 }, four) + Line (60, 60, 70, 70)), {}, true);
        ASSERT_TRUE (run.result.IsSuccess()) << run.result.message;
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE (nearOrigin (run.Poly ("0", i))) << i;
        EXPECT_FALSE (LinesStarting (run.Lines(), ";ERROR: line").empty());
        bool said = false;
        for (const std::string& l : run.Lines())
            said = said || (l.find ("SPLINE is refused") != std::string::npos && l.find ("holds 4 and 10") != std::string::npos);
        EXPECT_TRUE (said);
    }
    // An LWPOLYLINE that declares five vertices and holds three: those three.
    {
        DxfRun run (Drawing (LwPolyline ({ { 10, 10 }, { 20, 10 }, { 20, 20 } }, 0, { { 90, "5" } })), {}, true);
        ASSERT_TRUE (run.result.IsSuccess()) << run.result.message;
        const Corvantix::Poly* poly = run.Poly ("0", 0);
        ASSERT_NE (poly, nullptr);
        EXPECT_EQ (poly->GetCount(), 3);
        EXPECT_FALSE (nearOrigin (poly));
    }
}

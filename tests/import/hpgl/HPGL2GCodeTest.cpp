#include "import/hpgl/HPGL2GCode.h"

#include "../ImportTestSupport.h"
#include "core/Vertex.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
/** The polylines of every pen layer, as "Pen: n|x,y x,y ..." with arc
    vertices marked "a(x,y c cx,cy)"; points rounded to 1e-4 mm. */
std::vector<std::string> Read (const std::string& text, ImportResult* result = nullptr)
{
    ImportCADData options;
    HPGL2GCode converter (options, ImportSettings {});
    ImportJob job;
    const ImportResult r = converter.ReadText (text.data(), text.size(), job);
    if (result != nullptr)
        *result = r;
    const auto num = [] (double v)
    {
        const double rounded = std::round (v * 10000.0) / 10000.0;
        return juce::String (rounded == 0.0 ? 0.0 : rounded).toStdString();
    };
    std::vector<std::string> polys;
    Shapes& shapes = converter.GetWriter();
    std::vector<ShapeLayer*> layers;
    shapes.ResetLayerIterator();
    while (ShapeLayer* layer = shapes.NextLayer())
        layers.push_back (layer);
    std::sort (layers.begin(), layers.end(), [] (auto* a, auto* b) { return a->GetName() < b->GetName(); });
    for (ShapeLayer* layer : layers)
        for (int i = 0; i < layer->GetPolyCount(); ++i)
        {
            std::string s = layer->GetName().toStdString() + "|";
            const Corvantix::Poly* poly = layer->GetPoly (i);
            for (int k = 0; k < poly->GetCount(); ++k)
            {
                const Corvantix::Vertex* v = poly->GetVertex (k);
                const std::string xy = num (v->end[0]) + "," + num (v->end[1]);
                s += (k > 0 ? " " : "") + (v->IsArc() ? "a(" + xy + " c " + num (v->centre.x) + "," + num (v->centre.y) + ")" : xy);
            }
            polys.push_back (s);
        }
    return polys;
}

using Polys = std::vector<std::string>;
}

TEST (HPGL2GCode, StrokesDotsAndPensAsThePlotterDrawsThem)
{
    struct Case
    {
        const char* text;
        Polys expected;
    };
    const Case cases[] = {
        // Consecutive segments repeat their shared point.
        { "IN;PU0,0;PD400,0,400,400;PU;", { "Pen: 0|0,0 10,0 10,0 10,10" } },
        { "IN;SP2;PD;PU;", { "Pen: 2|0,0" } },
        { "IN;PD0,0;", {} },
        // Relative moves, and a space after the mnemonic.
        { "IN;PA 100,200;PD;PR40,0,0,40;", { "Pen: 0|2.5,5 3.5,5 3.5,5 3.5,6" } },
        { "IN;SP 1;PD40,0;", { "Pen: 1|0,0 1,0" } },
        // A parameter list continued on the next line, and a file without IN.
        { "SP1;PD40,0,\r\n40,40;", { "Pen: 1|0,0 1,0 1,0 1,1" } },
        // A last x without its y sets x alone: the next stroke still starts
        // at the last full pair.
        { "IN;PU400;PD400,400;", { "Pen: 0|0,0 10,10" } },
        // Lowercase is no command; labels, comments and device controls draw nothing.
        { "in;pd100,100;", {} },
        { "IN;LBPD4000,4000\x03PD40,0;", { "Pen: 0|0,0 1,0" } },
        { "IN;DT#;LBtext;PU#PD40,0;", { "Pen: 0|0,0 1,0" } },
        // A label runs to its terminator, over semicolons and line ends (a
        // label ends the stroke).
        { "IN;LBAB;WI;PD4000,4000\x03PD40,0;", { "Pen: 0|0,0 1,0" } },
        { "IN;LBfirst line\r\nPD4000,4000\r\n\x03PD40,0;", { "Pen: 0|0,0 1,0" } },
        { "IN;BLEMBEDDED\r\nCARRIAGE-RETURN;\x03PB;WDON;DISPLAY\x03PD40,0;", { "Pen: 0|0,0 1,0" } },
        { "IN;DT*,1;LBa;b\r\nc*PD40,0;DT;LBd;e\x03PD40,40;", { "Pen: 0|0,0 1,0", "Pen: 0|1,0 1,1" } },
        // A plot whose labels lack the terminator (some producers end them
        // with ';'): each ends at ';' or the line end, as before.
        { "IN;LBno end;PD40,0;LBnor here\r\nPD40,40;", { "Pen: 0|0,0 1,0", "Pen: 0|1,0 1,1" } },
        { "IN;CO\"PD4000,4000;\";\x1b.I81;;17:PD40,0;", { "Pen: 0|0,0 1,0" } },
        // Layers of pens 1, 2 and 10.
        { "IN;SP1;PD40,0;SP10;PD80,0;SP2;PD120,0;", { "Pen: 1|0,0 1,0", "Pen: 10|1,0 2,0", "Pen: 2|2,0 3,0" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Read (c.text), c.expected) << c.text;
}

TEST (HPGL2GCode, CirclesArcsAndRectangles)
{
    struct Case
    {
        const char* text;
        Polys expected;
    };
    const Case cases[] = {
        // Two counter-clockwise half circles starting at the bottom.
        { "IN;CI100;", { "Pen: 0|0,-2.5 a(0,2.5 c 0,0) a(0,-2.5 c 0,0)" } },
        { "IN;PD;PA0,0;AA0,400,90;", { "Pen: 0|0,0 a(10,10 c 0,10)" } },
        // A clockwise arc is written from its end to its start.
        { "IN;PD;PA0,0;AA0,400,-90;", { "Pen: 0|-10,10 a(0,0 c 0,10)" } },
        // A whole turn is two halves, not an arc from a point to itself.
        { "IN;PD;PA0,0;AA0,400,360;", { "Pen: 0|0,0 a(0,20 c 0,10) a(0,0 c 0,10)" } },
        // A pen that is up only moves.
        { "IN;PA0,0;AA0,400,90;PD0,0;", { "Pen: 0|10,10 0,0" } },
        { "IN;RA400,400;", { "Pen: 0|0,0 0,10 10,10 10,0 0,0" } },
        { "IN;PA400,0;ER40,40;", { "Pen: 0|10,0 10,1 11,1 11,0 10,0" } },
        // Polygon mode collects the strokes until EP.
        { "IN;PM0;PD400,0,400,400;PM2;PU;EP;", { "Pen: 0|0,0 10,0 10,0 10,10" } },
        { "IN;PM0;PD400,0;WG;PM2;EP;", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Read (c.text), c.expected) << c.text;

    // The polygon circle: 73 points at 5, 10, ... 365 degrees.
    const Polys circle = Read ("IN;PM0;CI100;PM2;EP;");
    ASSERT_EQ (circle.size(), 1u);
    EXPECT_EQ (std::count (circle[0].begin(), circle[0].end(), ' '), 1 + 72);
    EXPECT_EQ (circle[0].substr (0, 22), "Pen: 0|2.4905,0.2179 2");
}

TEST (HPGL2GCode, ScalingRotationAndPaperSize)
{
    struct Case
    {
        const char* text;
        Polys expected;
    };
    const Case cases[] = {
        // SC over the default P1 and P2: 48768 x 36576 plotter units for 100 x 100.
        { "IN;SC0,100,0,100;PD1,1;", { "Pen: 0|0,0 12.192,9.144" } },
        { "IN;IP0,0,4000,4000;SC0,10,0,10;PD1,1;", { "Pen: 0|0,0 10,10" } },
        // Point-factor form: 2 plotter units per user unit in x, 4 in y.
        { "IN;SC0,2,0,4,2;PD10,10;", { "Pen: 0|0,0 0.5,1" } },
        // A window without width keeps the scaling it had.
        { "IN;SC5,5,0,100;PD40,0;", { "Pen: 0|0,0 1,0" } },
        { "IN;SC;PD40,0;", { "Pen: 0|0,0 1,0" } },
        // RO on the landscape default paper replaces, it does not add up.
        { "IN;RO90;PD100,0;", { "Pen: 0|0,0 0,2.5" } },
        { "IN;RO90;RO90;PD100,0;", { "Pen: 0|0,0 0,2.5" } },
        { "IN;PS36576,48768;PD100,0;", { "Pen: 0|0,0 0,2.5" } },
        // A mirrored scaling turns the arc's sense on the machine.
        { "IN;IP0,0,4000,4000;SC10,0,0,10;PD;PA0,0;AA0,4,90;", { "Pen: 0|-40,40 a(0,0 c 0,40)" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Read (c.text), c.expected) << c.text;
}

TEST (HPGL2GCode, UnknownCommandsAndNumbersOutOfRangeFailTheImport)
{
    const std::string huge (400, '9');
    struct Case
    {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        { "IN;\nXY1;", "unknown command \"XY\" in line 2" },
        { "IN;PD" + huge + ",0;", "a coordinate out of range in line 1" },
        { "IN;IP0,0," + huge + ",1;SC0,1,0,1;PD1,1;", "a coordinate out of range in line 1" },
        { "IN;CI" + huge + ";", "a coordinate out of range in line 1" },
        // Finite, but beyond what a program holds: 10^20 plotter units.
        { "IN;PU0,0;\nPD1" + std::string (20, '0') + ",0;", "a coordinate out of range in line 2" },
    };
    for (const auto& c : cases)
    {
        ImportResult r;
        Read (c.text, &r);
        EXPECT_TRUE (r.IsFailed()) << c.text.substr (0, 40);
        EXPECT_EQ (r.message.toStdString(), c.reason) << c.text.substr (0, 40);
    }
}

TEST (HPGL2GCode, ProgramOfAFileAndOfOneWithoutStrokes)
{
    CorvantixTest::TempFolder folder;
    const juce::File plot = folder.File ("square.plt");
    plot.replaceWithText ("IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU;");
    ImportCADData options;
    options.File = plot;
    options.CutHeight = -1.0;
    ImportJob job;
    HPGL2GCode converter (options, ImportSettings {});
    ASSERT_TRUE (converter.Convert (job).IsSuccess());
    const auto lines = CorvantixTest::Lines (job);
    EXPECT_EQ (lines.front(), "%");
    EXPECT_EQ (lines.back(), "%");
    EXPECT_EQ (CorvantixTest::LinesStarting (lines, ";  Layer: Pen: 1").size(), 1u);
    EXPECT_FALSE (CorvantixTest::LinesStarting (lines, "G01 X10.0").empty());
    for (const auto& l : lines)
        EXPECT_EQ (l.find ("nan"), std::string::npos) << l;

    plot.replaceWithText ("in;pd100,100;");
    ImportJob empty;
    HPGL2GCode nothing (options, ImportSettings {});
    ASSERT_TRUE (nothing.Convert (empty).IsSuccess());
    EXPECT_EQ (CorvantixTest::Lines (empty), (std::vector<std::string> { "%", "(no elements)", "%" }));

    options.File = folder.File ("missing.plt");
    ImportJob missing;
    HPGL2GCode absent (options, ImportSettings {});
    EXPECT_TRUE (absent.Convert (missing).IsFailed());
    EXPECT_FALSE (missing.HasBegun());
}

// A closed triangle and lines that run back along themselves (the second
// triangle joins the line that starts where it ends), filled and united: the
// triangle's outline and the parts of the lines outside it are cut.
TEST (HPGL2GCode, FilledUnionOfOutlinesAndLinesThatRunBack)
{
    CorvantixTest::TempFolder folder;
    const juce::File plot = folder.File ("union.plt");
    plot.replaceWithText ("IN;SP1;PU-20,0;PD20,40,20,-40,-20,0;PU-40,-20;PD40,40,20,40,-40,-20;"
                          "PU-40,-20;PD40,-20,0,-20,0,40;PU40,-40;PD40,40,0,40,-20,20;PU;");
    ImportCADData options;
    options.File = plot;
    options.CutHeight = -1.0;
    options.Mode = 0;
    options.ProcessShapes = true;
    options.ShapePath = true;
    options.ShapeFill = true;
    options.ShapeUnion = true;
    ImportJob job;
    HPGL2GCode converter (options, ImportSettings {});
    const ImportResult r = converter.Convert (job);
    ASSERT_TRUE (r.IsSuccess()) << r.message;
    EXPECT_EQ (CorvantixTest::Lines (job).back(), "%");

    // The processed shapes stay in the writer's layer.
    const auto reaches = [&converter] (double x, double y, bool closed)
    {
        const ShapeLayer* layer = converter.GetWriter().GetLayerMap()["Pen: 1"];
        for (int i = 0; layer != nullptr && i < layer->GetPolyCount(); ++i)
        {
            const Corvantix::Poly* p = layer->GetPoly (i);
            for (int k = 0; k < p->GetCount(); ++k)
                if (p->IsClosed() == closed && std::hypot (p->GetVertex (k)->end[0] - x, p->GetVertex (k)->end[1] - y) < 1e-4)
                    return true;
        }
        return false;
    };
    EXPECT_TRUE (reaches (0.5, -1.0, true));     // a corner of the triangle
    EXPECT_TRUE (reaches (-1.0, -0.5, false));   // a line's end outside it
    EXPECT_TRUE (reaches (0.0, 0.5, false));     // where a line leaves it
}

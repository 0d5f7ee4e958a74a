/*
 * Runs small hand-made polylines through the import writer and compares the G-code lines that come
 * out. Many tests go through Program, which fills a Shapes, hands it to WriteStandardImport with a
 * fresh ImportJob and reads the lines from the job's output. Tests of single operations use Bound,
 * where a Shapes writes straight into a GCodeText, or call PrepareShapes alone. Tests of refusals
 * and cancels call WriteStandardImport themselves, because they need its ImportResult and check
 * that the output is still empty. Options have to be set before the writing or the preparation
 * starts, since both read them from there.
 */
#include "core/Poly.h"
#include "import/writer/GCodeText.h"
#include "import/writer/Shapes.h"
#include "import/writer/StandardImportRun.h"

#include "import/ImportTestSupport.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using CorvantixTest::LinesStarting;
using CorvantixTest::Polyline;

namespace
{
/** The options of the Part's example: mm, 2D, safe height 5, cut at -1 in one
    pass, feeds 1500 and 100, spindle at 24000, everything else off. */
ImportCADData ExampleOptions()
{
    ImportCADData d;
    d.Mode = 0;
    // With the sort off, the expected programs below do not depend on an order the writer would
    // choose for the shapes.
    d.SortShapes = false;
    d.SafeHeightEnabled = true;
    d.SafeHeight = 5.0;
    d.StartHeight = 0.0;
    d.CutHeight = -1.0;
    d.StepDown = 0.0;
    d.FeedSpeed = 1500.0;
    d.PlungeSpeed = 100.0;
    d.UseSpindle = true;
    d.SpindleSpeed = 24000.0;
    return d;
}

/** Runs the standard import over the layers that fill makes. */
std::vector<std::string> Program (const ImportCADData& d, const std::function<void (Shapes&)>& fill, int outputUnits = 0)
{
    // The output unit goes in twice, to the Shapes that converts the coordinates and to the
    // settings the writer gets. Both must name the same unit, or the numbers and the unit of the
    // program would part.
    Shapes shapes (outputUnits);
    fill (shapes);
    ImportJob job;
    ImportSettings settings;
    settings.OutputUnits = outputUnits;
    // The ImportResult is not looked at here, so a refused import shows up just as missing lines.
    // A test that expects a refusal calls WriteStandardImport itself.
    WriteStandardImport (shapes, job, d, settings, false);
    return job.GetOutput().GetLines();
}

// GetLayer gives the layer of that name and makes it when there is none, so repeated calls with
// one name add polylines to the same layer. The polyline is moved in and belongs to the layer from
// then on.
void OneLayer (Shapes& s, std::unique_ptr<Corvantix::Poly> poly, const char* name = "0")
{
    s.GetLayer (name)->AddPoly (std::move (poly));
}

/** A writer bound to out with plain options, for the operations one by one. */
struct Bound
{
    // shapes keeps the address of out. Members are destroyed in reverse order, so out is declared
    // first to outlive it, and a Bound has to stay where it was made.
    GCodeText out;
    Shapes shapes;
    Bound() { shapes.SetLineList (&out); }
    std::vector<std::string> lines() const { return out.GetLines(); }
};
}

TEST (ImportWriter, ExampleProgramLineByLine)
{
    const auto lines = Program (ExampleOptions(), [] (Shapes& s) { OneLayer (s, Polyline ({ { 0, 0 }, { 10, 0 }, { 10, 5 } })); });
    // A word is written only when its value changes. The move to (10, 0) gives X and the new feed,
    // the move to (10, 5) just Y, and the lift to the start height just Z. The way up has two
    // steps, G01 to the start height 0 and G00 to the safe height 5, mirroring the way down.
    const std::vector<std::string> expected {
        "%", "G17", "G21", "G90", "G00 Z5.0", "M3 S24000.0",
        ";  Layer: 0", ";  Feed Speed: 1500.0000 mm/min", ";  Plunge Speed: 100.0000 mm/min",
        ";  Safe Height: 5.0000 mm", ";  Start Height: 0.0000 mm", ";  Cut Height: -1.0000 mm",
        "G00 X0.0 Y0.0", "G00 Z0.0", "G01 Z-1.0 F100.0", "G01 X10.0 F1500.0", "G01 Y5.0", "G01 Z0.0", "G00 Z5.0",
        "M5", "%"
    };
    EXPECT_EQ (lines, expected);
}

TEST (ImportWriter, NumberFormatInEveryLocale)
{
    // Numbers are rounded to six decimals and lose their trailing zeros down to one: 1.23456789
    // gives 1.234568 and 10 gives 10.0. A value that rounds to zero keeps its sign, so -0.0000001
    // gives -0.0. NaN and infinity write nothing, which leaves the bare X.
    const struct { double value; const char* text; } cases[] = {
        { 10.0, "10.0" }, { 0.5, "0.5" }, { 1e-7, "0.0" }, { 12.0, "12.0" }, { 2.5, "2.5" },
        { 1.23456789, "1.234568" }, { -0.0000001, "-0.0" }, { std::nan (""), "" }, { INFINITY, "" },
    };
    // This locale has a decimal comma, which printf-style formatting would put into the program.
    // It stays set to the end of the test, so PrintFixed is checked under it too.
    CorvantixTest::ScopedLocale german ("de_DE.UTF-8");
    for (const auto& c : cases)
    {
        Bound b;
        b.shapes.Print ("X");
        b.shapes.PrintNumber (c.value);
        b.shapes.EndLine();
        EXPECT_EQ (b.lines().at (0), std::string ("X") + c.text) << c.value;
    }
    Bound b;
    // PrintFixed keeps exactly the decimals asked for. The value is 1500 mm/min in inches, 1500 /
    // 25.4, as the feed comment of an inch program shows it.
    b.shapes.PrintFixed (59.05511811, 4);
    b.shapes.EndLine();
    EXPECT_EQ (b.lines().at (0), "59.0551");
}

TEST (ImportWriter, LineIsCutAt511Characters)
{
    Bound b;
    const std::string longText (600, 'a');
    b.shapes.Print ("%s", longText.c_str());
    b.shapes.PrintNumber (1.0);   // no room: left out, never cut
    b.shapes.EndLine();
    b.shapes.Print ("G00");
    b.shapes.EndLine();
    // The cut line and the one after it: EndLine empties the line buffer, so G00 has its full room
    // again and nothing of the long text runs over into it.
    ASSERT_EQ (b.lines().size(), 2u);
    EXPECT_EQ (b.lines()[0], std::string (511, 'a'));
    EXPECT_EQ (b.lines()[1], "G00");

    Shapes unbound;
    unbound.Print ("G00");
    unbound.EndLine();   // nothing bound: every operation still completes
}

TEST (ImportWriter, PlaneLettersForWordsAndArcOffsets)
{
    Bound b;
    auto& o = b.shapes.GetOptions();
    o.Mode = 1;
    o.Plane = 1;
    b.shapes.WriteRapid (POSITION (1.0, 2.0, 3.0));
    b.shapes.WriteArc (true, POSITION (4.0, 5.0, 3.0), 1.5, 2.5, NAN);
    const auto lines = b.lines();
    EXPECT_EQ (lines.at (0), "G00 Z1.0 X2.0 Y3.0");
    EXPECT_EQ (lines.at (1), "G03 Z4.0 X5.0 K1.5 I2.5 F1000.0");
}

TEST (ImportWriter, UnitsAndScaleAtOutput)
{
    Shapes s (0);
    // The drawing is in inches and the output in millimetres, so 1 becomes 25.4. The scale
    // multiplies on top of the unit factor: 1 * 25.4 * 2 = 50.8.
    s.GetOptions().Units = 1;
    EXPECT_DOUBLE_EQ (s.OutputPosition (POSITION (1.0, 0.0, 0.0))[0], 25.4);
    s.GetOptions().Scale = 2.0;
    EXPECT_DOUBLE_EQ (s.OutputPosition (POSITION (1.0, 0.0, 0.0))[0], 50.8);

    Shapes inch (1);
    inch.GetOptions().Units = 0;
    EXPECT_EQ (inch.GetUnitFactor(), 0.03937007874015748);
    inch.GetOptions().Units = 1;
    // Equal units give exactly 1, so multiplying by the factor leaves a coordinate unchanged to
    // the last bit.
    EXPECT_EQ (inch.GetUnitFactor(), 1.0);
}

TEST (ImportWriter, InchProgramConvertsHeightsAndFeeds)
{
    // The drawing stays in millimetres: 25.4 becomes X1.0, and the feed 1500 / 25.4 is shown with
    // four decimals in the comment and with six in the F word.
    const auto lines = Program (ExampleOptions(), [] (Shapes& s) { OneLayer (s, Polyline ({ { 0, 0 }, { 25.4, 0 } })); }, 1);
    EXPECT_EQ (lines.at (2), "G20");
    EXPECT_EQ (LinesStarting (lines, ";  Feed Speed:").at (0), ";  Feed Speed: 59.0551 in/min");
    EXPECT_EQ (LinesStarting (lines, "G01 X").at (0), "G01 X1.0 F59.055118");
}

TEST (ImportWriter, ToolChangesPausesAndOutputs)
{
    ImportCADData pause = ExampleOptions();
    pause.UseToolChangePause = true;
    auto lines = Program (pause, [] (Shapes& s)
    {
        OneLayer (s, Polyline ({ { 0, 0 }, { 1, 0 } }), "A");
        OneLayer (s, Polyline ({ { 0, 0 }, { 1, 0 } }), "B");
    });
    int headersFollowedByPause = 0;
    // Comparing i + 1 with the size keeps the look at the next line inside the list. Writing
    // size() - 1 instead would wrap round for an empty program.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind (";  Cut Height:", 0) == 0 && lines[i + 1] == "M0")
            ++headersFollowedByPause;
    // Two layers, two pauses: the M0 has to follow the last line of each layer's header directly.
    EXPECT_EQ (headersFollowedByPause, 2);

    ImportCADData tools = ExampleOptions();
    tools.UseToolChange = true;
    tools.UseToolChangeOffset = true;
    lines = Program (tools, [] (Shapes& s) { OneLayer (s, Polyline ({ { 0, 0 }, { 1, 0 } })); });
    // The layer was given no tool, so the change and the length offset both name number 0.
    EXPECT_EQ (LinesStarting (lines, "T").at (0), "T0 M06");
    EXPECT_EQ (LinesStarting (lines, "G43").at (0), "G43 H0");
    // The second line from the end: the length offset is cancelled just before the closing percent
    // sign.
    EXPECT_EQ (lines.at (lines.size() - 2), "G49");

    ImportCADData noSpeed = ExampleOptions();
    noSpeed.SpindleSpeed = 0.0;
    lines = Program (noSpeed, [] (Shapes& s) { OneLayer (s, Polyline ({ { 0, 0 }, { 1, 0 } })); });
    // A speed of 0 leaves out the S word, but the spindle is still started.
    EXPECT_EQ (LinesStarting (lines, "M3").at (0), "M3");
}

TEST (ImportWriter, OutputGroupsAtPlungeAndRetract)
{
    ImportCADData d = ExampleOptions();
    // With the general spindle option off, the program has no M3 or M5 of its own, so those in the
    // expected lines come from the output groups alone. The speed still comes from the options.
    d.UseSpindle = false;
    d.TopOnSpindle = true;
    d.TopOnDelay = 1.5;
    d.BottomOnFlood = true;
    d.BottomOffSpindle = true;
    d.BottomOffFlood = true;
    d.TopOffPause = true;
    const auto lines = Program (d, [] (Shapes& s) { OneLayer (s, Polyline ({ { 0, 0 }, { 1, 0 } })); });
    // The header is dropped by starting at the first rapid to the shape. If that line is missing
    // the list is empty and the comparison below fails.
    const std::vector<std::string> cut (std::find (lines.begin(), lines.end(), "G00 X0.0 Y0.0"), lines.end());
    // The four groups sit at fixed places: top-on after the rapid and before the way down,
    // bottom-on once the cut height is reached, bottom-off before the lift, and top-off at the
    // safe height. F1500.0 is written after the M8 because the plunge changed the feed to 100.
    const std::vector<std::string> expected {
        "G00 X0.0 Y0.0", "M3 S24000.0", "G04 P1.5", "G00 Z0.0", "G01 Z-1.0 F100.0", "M8",
        "G01 X1.0 F1500.0", "M5", "M9", "G01 Z0.0", "G00 Z5.0", "M0", "%"
    };
    EXPECT_EQ (cut, expected);
}

TEST (ImportWriter, LayersByToolThenName)
{
    const auto order = [] (std::function<void (Shapes&)> fill)
    {
        return LinesStarting (Program (ExampleOptions(), fill), ";  Layer:");
    };
    auto byTool = order ([] (Shapes& s)
    {
        // B is made first and also has the lower tool number, while its name sorts last. The
        // result B, A therefore shows that the tool number is compared before the name.
        OneLayer (s, Polyline ({ { 0, 0 }, { 1, 0 } }), "B");
        OneLayer (s, Polyline ({ { 0, 0 }, { 1, 0 } }), "A");
        s.GetLayer ("B")->SetTool (1, 0.0);
        s.GetLayer ("A")->SetTool (2, 0.0);
    });
    EXPECT_EQ (byTool, (std::vector<std::string> { ";  Layer: B", ";  Layer: A" }));
    // Neither layer is given a tool here, so the names decide, and a comes before b although it
    // was made second.
    auto byName = order ([] (Shapes& s)
    {
        OneLayer (s, Polyline ({ { 0, 0 }, { 1, 0 } }), "b");
        OneLayer (s, Polyline ({ { 0, 0 }, { 1, 0 } }), "a");
    });
    EXPECT_EQ (byName, (std::vector<std::string> { ";  Layer: a", ";  Layer: b" }));

    Shapes s;
    // Asking twice for one name gives the same layer object, and the count stays at 1.
    EXPECT_EQ (s.GetLayer ("X"), s.GetLayer ("X"));
    EXPECT_EQ (s.GetLayerCount(), 1);
}

TEST (ImportWriter, LoopsNumberEveryRepetition)
{
    ImportCADData d = ExampleOptions();
    d.Loops = 3;
    auto lines = Program (d, [] (Shapes& s) { OneLayer (s, Polyline ({ { 0, 0 }, { 1, 0 } })); });
    EXPECT_EQ (LinesStarting (lines, ";  Loop:"), (std::vector<std::string> { ";  Loop: 1", ";  Loop: 2", ";  Loop: 3" }));
    // A single loop is the plain program and gets no loop comment.
    d.Loops = 1;
    lines = Program (d, [] (Shapes& s) { OneLayer (s, Polyline ({ { 0, 0 }, { 1, 0 } })); });
    EXPECT_TRUE (LinesStarting (lines, ";  Loop:").empty());
}

TEST (ImportWriter, DepthPasses)
{
    // The passes go from start towards cut whatever the sign of the step, and the last one stops
    // at the cut height: 0 to -2.5 by 1 gives -1, -2 and -2.5, not -3. A cut above the start steps
    // upwards. A step of 0.0005 is treated as none, and equal heights still give one pass.
    const struct { double start, cut, step; int mode; std::vector<std::string> depths; } cases[] = {
        { 0.0, -2.5, 1.0, 0, { "-1.0000", "-2.0000", "-2.5000" } },
        { 0.0, -2.5, -1.0, 0, { "-1.0000", "-2.0000", "-2.5000" } },
        { 0.0, -2.5, 0.0005, 0, { "-2.5000" } },
        { 0.0, 2.0, 1.0, 0, { "1.0000", "2.0000" } },
        { -1.0, -1.0, 1.0, 0, { "-1.0000" } },
        { 0.0, -2.5, 1.0, 1, {} },   // 3D: one pass, no heights in the header
    };
    for (const auto& c : cases)
    {
        ImportCADData d = ExampleOptions();
        d.StartHeight = c.start;
        d.CutHeight = c.cut;
        d.StepDown = c.step;
        d.Mode = c.mode;
        // The vertices carry the height -1 for the 3D case. In 2D the depths come from the
        // options.
        const auto lines = Program (d, [] (Shapes& s) { OneLayer (s, Polyline ({ { 0, 0, -1 }, { 1, 0, -1 } })); });
        std::vector<std::string> depths;
        // The prefix has 15 characters and the ending " mm" has 3, hence 18 in all. For a depth of
        // -1.0000 the line has 25 characters, and 25 - 18 = 7 of them are kept.
        for (const auto& l : LinesStarting (lines, ";  Cut Height: "))
            depths.push_back (l.substr (15, l.size() - 18));
        EXPECT_EQ (depths, c.depths) << c.start << " " << c.cut << " " << c.step << " " << c.mode;
        if (c.mode == 1)
        {
            // With no heights to count in 3D, the single layer header is what shows that there was
            // one pass.
            EXPECT_EQ (LinesStarting (lines, ";  Layer:").size(), 1u);
            EXPECT_TRUE (LinesStarting (lines, ";  Start Height:").empty());
        }
    }
}

// Releasing the geometry as it is written frees each polyline in the last
// pass only: every pass and loop before it still cuts the whole drawing.
TEST (ImportWriter, ReleasedGeometryIsWrittenInEveryPass)
{
    // One pass, then three passes (-1, -2, -2.5), then two passes in three loops, which cuts the
    // drawing six times. Geometry freed in an earlier round would leave gaps in the second and
    // third programs.
    const struct { double cut, step; int loops; } cases[] = {
        { -1.0, 0.0, 1 },
        { -2.5, 1.0, 1 },
        { -2.0, 1.0, 3 },
    };
    for (const auto& c : cases)
    {
        ImportCADData d = ExampleOptions();
        d.CutHeight = c.cut;
        d.StepDown = c.step;
        d.Loops = c.loops;
        auto fill = [] (Shapes& s)
        {
            OneLayer (s, Polyline ({ { 0, 0 }, { 10, 0 }, { 10, 5 } }), "1");
            OneLayer (s, Polyline ({ { 20, 0 }, { 20, 7 } }), "2");
        };
        // Two drawings are filled alike, since the released one has nothing left for a second
        // program.
        Shapes kept, released;
        fill (kept);
        fill (released);
        ImportJob keptJob, releasedJob;
        ASSERT_TRUE (WriteStandardImport (kept, keptJob, d, ImportSettings {}, false).IsSuccess());
        ASSERT_TRUE (WriteStandardImport (released, releasedJob, d, ImportSettings {}, false, true).IsSuccess());
        EXPECT_EQ (releasedJob.GetOutput().GetText(), keptJob.GetOutput().GetText()) << c.cut << " " << c.step << " " << c.loops;
        // The two polylines have 3 and 2 vertices. The kept drawing still holds all five after the
        // writing and the released one holds none, while its layers remain.
        EXPECT_EQ (kept.GetLayer ("1")->GetVertexCount() + kept.GetLayer ("2")->GetVertexCount(), 5);
        EXPECT_EQ (released.GetLayer ("1")->GetVertexCount() + released.GetLayer ("2")->GetVertexCount(), 0);
    }
}

namespace
{
/** Makes a fixed list of vertices again and counts how often it is asked. */
struct CountingRecipe : Corvantix::VertexSource
{
    // calls is a reference to the test's counter, which must outlive the recipe. The recipe itself
    // is moved into a polyline and cannot be reached from the test afterwards.
    CountingRecipe (std::vector<Corvantix::Vertex> v, int& calls) : made (std::move (v)), calls (calls) {}
    void AppendVertices (std::vector<Corvantix::Vertex>& out) const override
    {
        ++calls;
        // The vertices are added behind whatever out already holds, as the method's name says; out
        // is not cleared.
        out.insert (out.end(), made.begin(), made.end());
    }
    std::size_t GetBytes() const noexcept override { return 16; }

    std::vector<Corvantix::Vertex> made;
    int& calls;
};
}

// A held (deferred) polyline is checked and counted without its vertices
// where its span tells, and they are made once for each pass that writes it;
// where the span cannot tell (a coordinate near the bound, a step near the
// writer's 1e-9, an undefined height) its vertices decide. Either way the
// import gives what the same polyline held whole gives.
TEST (ImportWriter, HeldPolylinesAreMadeOnlyToBeWritten)
{
    using Corvantix::Vertex;
    const std::vector<Vertex> square { Vertex (0, 0, 0), Vertex (10, 0, 0), Vertex (10, 10, 0), Vertex (0, 10, 0), Vertex (0, 0, 0) };
    // The last vertex is an arc: from (10, 0) to (10, 10) around (10, 5), half a circle of radius
    // 5.
    const std::vector<Vertex> withArc { Vertex (0, 0, 0), Vertex (10, 0, 0), Vertex (VECTOR (10, 10, 0), VECTOR (10, 5, 0), 1) };
    const double nan = Corvantix::GeomValue::Undefined();
    // made is how often the recipe has to be asked, once per pass: a cut of -3 by steps of 1 needs
    // 3. It is -1 where the vertices decide the check, because they may then be made for that as
    // well. Units 1 means a drawing in inches, so 5e8 becomes 1.27e10 mm; the small step becomes
    // 1e-6 * 1e-3 = 1e-9.
    const struct { const char* what; std::vector<Vertex> vertices; int mode; double scale; int units; double cut, step; int made; } cases[] = {
        { "square", square, 0, 1.0, 0, -1.0, 0.0, 1 },
        { "arc in 3D", withArc, 1, 1.0, 0, -1.0, 0.0, 1 },
        { "three passes", withArc, 0, 2.0, 1, -3.0, 1.0, 3 },
        { "beyond the bound in inches", { Vertex (0, 0, 0), Vertex (5e8, 1, 0) }, 0, 1.0, 1, -1.0, 0.0, -1 },
        { "at the bound", { Vertex (0, 0, 0), Vertex (1e9, 1, 0) }, 0, 1.0, 0, -1.0, 0.0, -1 },
        { "centre beyond the bound", { Vertex (0, 0, 0), Vertex (VECTOR (10, 0, 0), VECTOR (5, 2e9, 0), -1) }, 0, 1.0, 0, -1.0, 0.0, -1 },
        { "height beyond the bound in 3D", { Vertex (0, 0, 0), Vertex (1, 1, -2e9) }, 1, 1.0, 0, -1.0, 0.0, -1 },
        { "height beyond the bound in 2D", { Vertex (0, 0, 0), Vertex (1, 1, -2e9) }, 0, 1.0, 0, -1.0, 0.0, -1 },
        { "step near 1e-9 once scaled", { Vertex (0, 0, 0), Vertex (1, 0, 0), Vertex (1, 1e-6, 0), Vertex (2, 0, 0) }, 0, 1e-3, 0, -1.0, 0.0, -1 },
        { "step scaled to nothing", square, 0, 1e-12, 0, -1.0, 0.0, -1 },
        { "undefined height", { Vertex (0, 0, 0), Vertex (1, 1, nan), Vertex (2, 0, 0) }, 1, 1.0, 0, -1.0, 0.0, -1 },
    };
    for (const auto& c : cases)
    {
        ImportCADData d = ExampleOptions();
        d.Mode = c.mode;
        d.Scale = c.scale;
        d.Units = c.units;
        d.CutHeight = c.cut;
        d.StepDown = c.step;
        auto run = [&] (bool defer, int& calls, ImportResult& result)
        {
            auto poly = std::make_unique<Corvantix::Poly>();
            // Both runs add the same vertices first. The held one then gives Defer a recipe for
            // the very same list, so any difference in the outcome comes from the holding.
            for (const Vertex& v : c.vertices)
                poly->AddVertex (v);
            if (defer)
            {
                poly->Defer (std::make_unique<CountingRecipe> (c.vertices, calls));
                EXPECT_TRUE (poly->IsDeferred()) << c.what;
            }
            Shapes shapes;
            OneLayer (shapes, std::move (poly), "Cut");
            ImportJob job;
            result = WriteStandardImport (shapes, job, d, ImportSettings {}, false, true);
            return job.GetOutput().GetText();
        };
        // The whole polyline has no recipe, so its counter is just there to fill the parameter.
        int calls = 0, unused = 0;
        ImportResult held, whole;
        const auto heldText = run (true, calls, held);
        const auto wholeText = run (false, unused, whole);
        EXPECT_EQ (held.IsSuccess(), whole.IsSuccess()) << c.what;
        // The messages and texts are compared for refused cases too: holding a polyline must not
        // change the reason given or let a line through.
        EXPECT_EQ (held.message, whole.message) << c.what;
        EXPECT_EQ (heldText, wholeText) << c.what;
        if (c.made >= 0)
            EXPECT_EQ (calls, c.made) << c.what;
    }
}

// The text is kept in blocks of whole lines that never grow past the size
// they were given; joined, taken or split into lines it is the text added,
// across block ends and with a line longer than a block.
TEST (ImportWriter, ProgramTextInBlocksOfWholeLines)
{
    GCodeText out;
    std::string expected;
    // Ten characters more than a block holds, so this line cannot fit into a block of the usual
    // size.
    const std::string longLine (GCodeText::blockBytes + 10, 'X');
    std::vector<std::string> lines;
    for (int i = 0; i < 60000; ++i)
        lines.push_back ("G01 X" + std::to_string (i) + ".5 Y-" + std::to_string (i % 977) + ".25");
    // Placed in the middle, with many short lines on both sides, so a partly filled block comes
    // before the long line and further blocks after it.
    lines.insert (lines.begin() + 30000, longLine);
    // An empty line at the end has to come back as a line of its own. A split that takes the last
    // line break for the end of the text would lose it.
    lines.push_back ("");
    for (const std::string& l : lines)
    {
        out.AddLine (l);
        expected += l + "\n";
    }
    ASSERT_GT (out.GetBlocks().size(), 2u);
    for (const std::string& block : out.GetBlocks())
    {
        EXPECT_EQ (block.back(), '\n');
        // A block may exceed the usual size just for a line that is longer by itself, and then by
        // no more than that line and its line break.
        EXPECT_LE (block.capacity(), std::max (GCodeText::blockBytes, longLine.size() + 1));
    }
    EXPECT_EQ (out.GetSize(), expected.size());
    EXPECT_EQ (out.GetLineCount(), (int) lines.size());
    EXPECT_EQ (out.GetText(), expected);
    EXPECT_EQ (out.GetLines(), lines);
    // TakeText hands over the text and leaves the object empty, so it comes after the checks that
    // still read the text. Size, line count and blocks are all back at zero.
    EXPECT_EQ (out.TakeText(), expected);
    EXPECT_EQ (out.GetSize(), 0u);
    EXPECT_EQ (out.GetLineCount(), 0);
    EXPECT_TRUE (out.GetBlocks().empty());
}

// With a block sink the text is handed on block by block as it fills, one
// block held at a time, and what the sink gets is the text without one; a
// sink that refuses a block drops every later line and fails the flush.
TEST (ImportWriter, ProgramTextHandedOnBlockByBlock)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 20000; ++i)
        lines.push_back ("G01 X" + std::to_string (i) + ".5 Y-" + std::to_string (i % 977) + ".25");
    lines.insert (lines.begin() + 7000, std::string (GCodeText::blockBytes * 3, 'X'));
    // A short line right behind the oversized one checks that writing goes on in order after a
    // block that was overfull.
    lines.insert (lines.begin() + 7001, std::string (10, 'Y'));
    lines.push_back ("");
    GCodeText whole;
    for (const std::string& l : lines)
        whole.AddLine (l);

    GCodeText out;
    std::string handed;
    int calls = 0;
    out.SetBlockSink ([&] (const std::string& block)
    {
        EXPECT_EQ (block.back(), '\n');
        handed += block;
        ++calls;
        return true;
    });
    size_t mostHeld = 0;
    for (const std::string& l : lines)
    {
        out.AddLine (l);
        // Looked at after each line, so a block kept longer than it should be would show even if
        // it were handed on later.
        mostHeld = std::max (mostHeld, out.GetBlocks().size());
    }
    EXPECT_EQ (mostHeld, 1u);
    EXPECT_GT (calls, 2);
    // The last block is not full yet and is still held, so the sink has less than the whole text
    // until FlushBlocks hands over the rest.
    EXPECT_LT (handed.size(), whole.GetSize());
    EXPECT_TRUE (out.FlushBlocks());
    EXPECT_TRUE (out.GetBlocks().empty());
    EXPECT_EQ (handed, whole.GetText());
    // Size and line count cover the whole text added, including the blocks that are no longer
    // held.
    EXPECT_EQ (out.GetSize(), whole.GetSize());
    EXPECT_EQ (out.GetLineCount(), whole.GetLineCount());

    GCodeText refused;
    int taken = 0;
    // taken++ < 1 accepts the first block (0) and refuses the second (1). The counter stays at 2
    // from then on, even through the flush, because the sink is not called again after a refusal.
    refused.SetBlockSink ([&taken] (const std::string&) { return taken++ < 1; });
    for (const std::string& l : lines)
        refused.AddLine (l);
    EXPECT_EQ (taken, 2);
    EXPECT_LT (refused.GetLineCount(), whole.GetLineCount());
    EXPECT_FALSE (refused.FlushBlocks());
    EXPECT_EQ (taken, 2);
}

// Passes times loops, or the lines they would write, beyond the limits end
// the import with the reason before anything is written; at the limit the
// program is written.
TEST (ImportWriter, PassesBeyondTheLimitAreRefused)
{
    // Passes are depth divided by step, times the loops: 200 / 0.001 = 200000 is refused, 1000 *
    // 101 = 101000 too, while 1000 * 100 and 100 / 0.001 are exactly 100000 and pass. The line
    // limit is separate: 10000 passes stay below the first limit but not the second with 1001
    // vertices.
    const struct { double cut, step; int loops, vertices; const char* refused; } cases[] = {
        { -200.0, 0.001, 1, 2, "100000 passes" },
        { -1.0, 0.001, 101, 2, "100000 passes" },
        { -1.0, 0.001, 100, 2, nullptr },
        { -100.0, 0.001, 1, 2, nullptr },
        // Both within their settings' ranges: 10^9 passes.
        { -1000000.0, 0.001, 1, 2, "100000 passes" },
        // 10000 passes of a polyline of 1001 vertices: ten million moves and more.
        { -10.0, 0.001, 1, 1001, "10000000 lines" },
        { -1.0, 0.01, 1, 1001, nullptr },
    };
    for (const auto& c : cases)
    {
        ImportCADData d = ExampleOptions();
        d.CutHeight = c.cut;
        d.StepDown = c.step;
        d.Loops = c.loops;
        Shapes shapes;
        auto poly = std::make_unique<Corvantix::Poly>();
        // Neighbouring vertices differ in both coordinates, so none is a repeated point that would
        // write nothing.
        for (int i = 0; i < c.vertices; ++i)
            poly->AddVertex (Corvantix::Vertex ((double) (i % 2), (double) i, 0.0));
        OneLayer (shapes, std::move (poly));
        ImportJob job;
        const ImportResult r = WriteStandardImport (shapes, job, d, ImportSettings {}, false);
        const std::string what = std::to_string (c.cut) + " " + std::to_string (c.step) + " " + std::to_string (c.loops)
                               + " " + std::to_string (c.vertices);
        EXPECT_EQ (r.IsFailed(), c.refused != nullptr) << what;
        if (c.refused == nullptr)
            continue;
        EXPECT_TRUE (r.message.contains (c.refused)) << r.message;
        EXPECT_EQ (job.GetOutput().GetLineCount(), 0) << what;
    }
}

// Whatever the importer, a coordinate the program would hold beyond the
// bound (after the unit and the scale) fails the import before it writes.
TEST (ImportWriter, CoordinatesOutOfRangeAreRefused)
{
    // The bound applies to the value after conversion: 2e8 * 10 = 2e9 is refused and 2e8 * 2 = 4e8
    // is not, and 5e8 inches is 1.27e10 mm. 1e308 * 10 overflows to infinity, which has to be
    // refused as well.
    const struct { double x, scale; int units; bool refused; } cases[] = {
        { 2e9, 1.0, 0, true },
        { 2e8, 10.0, 0, true },
        { 5e8, 1.0, 1, true },
        { 1e308, 10.0, 0, true },
        { 5e8, 1.0, 0, false },
        { 2e8, 2.0, 0, false },
    };
    for (const auto& c : cases)
    {
        ImportCADData d = ExampleOptions();
        d.Scale = c.scale;
        d.Units = c.units;
        Shapes shapes;
        OneLayer (shapes, Polyline ({ { 0, 0 }, { c.x, 1 } }), "Cut");
        ImportJob job;
        const ImportResult r = WriteStandardImport (shapes, job, d, ImportSettings {}, false);
        EXPECT_EQ (r.IsFailed(), c.refused) << c.x << " " << c.scale << " " << c.units;
        if (! c.refused)
            continue;
        // The message names the layer, so the user can find the shape in the drawing.
        EXPECT_EQ (r.message, "a coordinate out of range in layer \"Cut\"");
        EXPECT_EQ (job.GetOutput().GetLineCount(), 0);
    }
    // A height of the drawing counts in 3D, where it is written.
    ImportCADData d = ExampleOptions();
    d.Mode = 1;
    Shapes shapes;
    OneLayer (shapes, Polyline ({ { 0, 0, 0 }, { 1, 1, -2e9 } }));
    ImportJob job;
    EXPECT_TRUE (WriteStandardImport (shapes, job, d, ImportSettings {}, false).IsFailed());
}

// A cancel reaches the preparation too: a drawing of many shapes stops in
// its sort, before the first line, and the import ends as cancelled.
TEST (ImportWriter, CancelStopsTheSortBeforeTheWriting)
{
    ImportCADData d = ExampleOptions();
    d.SortShapes = true;
    Shapes shapes;
    // Three times the check interval gives the sort enough shapes to reach a stop check. The short
    // lines lie on a grid 97 wide, all in one layer.
    for (int i = 0; i < 3 * Shapes::stopCheckLines; ++i)
        OneLayer (shapes, Polyline ({ { (double) (i % 97), (double) (i / 97) }, { (double) (i % 97) + 0.5, (double) (i / 97) } }));
    int reports = 0;
    // Returning false from the progress callback asks for the cancel. One report in total shows
    // that the work ended at the first answer.
    ImportJob job ([&reports] (double) { ++reports; return false; });
    EXPECT_TRUE (WriteStandardImport (shapes, job, d, ImportSettings {}, false).IsCancelled());
    EXPECT_EQ (reports, 1);
    EXPECT_EQ (job.GetOutput().GetLineCount(), 0);
}

TEST (ImportWriter, RepeatedVertexWritesNothing)
{
    // The second (5, 0) is a move of no length. One X line to 5 and one Y line to 2 remain.
    const auto lines = Program (ExampleOptions(), [] (Shapes& s) { OneLayer (s, Polyline ({ { 0, 0 }, { 5, 0 }, { 5, 0 }, { 5, 2 } })); });
    EXPECT_EQ (LinesStarting (lines, "G01 X").size(), 1u);
    EXPECT_EQ (LinesStarting (lines, "G01 Y").size(), 1u);
}

TEST (ImportWriter, TangentialKnife)
{
    Bound b;
    auto& o = b.shapes.GetOptions();
    o.TangKnifeEnabled = true;
    o.Mode = 0;
    o.SafeHeight = 5.0;
    o.StartHeight = 0.0;
    o.CutHeight = -1.0;
    const double degree = 3.14159265358979323846 / 180.0;

    // Angles go in as radians and come out as degrees. The G10 line takes the axis reading modulo
    // 360 before the first turn, so the C values that follow count from a known turn.
    b.shapes.WriteKnifeTurn (170.0 * degree);    // first turn: set the C reading, then turn
    auto lines = b.lines();
    ASSERT_GE (lines.size(), 2u);
    EXPECT_EQ (lines.at (1), "G10 L9 C[#<_machine_c> MOD 360]");
    EXPECT_EQ (LinesStarting (lines, "G00 C").back(), "G00 C170.0");

    // Clear drops the lines but not the knife angle held by shapes, on which the next turn
    // depends.
    b.out.Clear();
    // From 170 to -170 is -340 degrees, or +20 the short way. C therefore runs on to 190 and does
    // not jump back to -170.
    b.shapes.WriteKnifeTurn (-170.0 * degree);   // the short way: +20
    EXPECT_EQ (LinesStarting (b.lines(), "G00 C").back(), "G00 C190.0");

    b.out.Clear();
    b.shapes.WriteKnifeTurn (190.005 * degree);  // 0.005 degrees: nothing
    EXPECT_TRUE (b.lines().empty());

    // Nearly half a turn from 190 is made out of the material: up to the start height, up to the
    // safe height, one turn to about 370, then down again at the plunge feed. C again counts on
    // past 360.
    b.shapes.WriteKnifeTurn ((190.0 + 179.995) * degree);   // lift, turn, plunge
    lines = b.lines();
    ASSERT_GE (lines.size(), 4u);
    EXPECT_EQ (lines.front(), "G01 Z0.0 F1000.0");
    EXPECT_NE (std::find (lines.begin(), lines.end(), "G00 Z5.0"), lines.end());
    const auto turn = LinesStarting (lines, "G00 C");
    ASSERT_EQ (turn.size(), 1u);
    // Five characters, "G00 C", are skipped to reach the number.
    EXPECT_NEAR (std::stod (turn[0].substr (5)), 369.995, 0.006);
    EXPECT_EQ (lines.back(), "G01 Z-1.0 F100.0");
}

TEST (ImportWriter, OriginAndTabsOfThePreparation)
{
    Shapes s;
    s.GetOptions().SortShapes = false;
    // Origin 3 puts the middle of the drawing at zero: the box from (5, 5) to (15, 25) has its
    // centre at (10, 15), so the offset is (-10, -15). The vertices themselves are moved, and the
    // first X becomes 5 - 10 = -5.
    s.GetOptions().Origin = 3;
    s.GetLayer ("0")->AddPoly (Polyline ({ { 5, 5 }, { 15, 25 } }));
    s.PrepareShapes();
    EXPECT_DOUBLE_EQ (s.GetOriginOffset()[0], -10.0);
    EXPECT_DOUBLE_EQ (s.GetOriginOffset()[1], -15.0);
    EXPECT_DOUBLE_EQ (s.GetLayer ("0")->GetPoly (0)->GetVertex (0)->end[0], -5.0);

    Shapes empty;
    empty.GetOptions().Origin = 1;
    empty.PrepareShapes();
    // A drawing without shapes has no extent to take an origin from, so the offset stays zero.
    EXPECT_EQ (empty.GetOriginOffset()[0], 0.0);

    // The pair holds the tab size and the expected length of the first piece; the second value is
    // read only for a size above 0.
    for (const auto& c : { std::pair<double, double> { 0.0, 0.0 }, std::pair<double, double> { 2.0, 2.5 } })
    {
        Shapes tabs;
        auto& o = tabs.GetOptions();
        o.SortShapes = false;
        o.Mode = 0;
        o.TabEnabled = true;
        o.TabDistance = 10.0;
        o.TabSize = c.first;
        tabs.GetLayer ("0")->AddPoly (Polyline ({ { 0, 0 }, { 100, 0 } }));
        tabs.PrepareShapes();
        // The preparation has split the line from 0 to 100 into pieces, so polyline 0 is now the
        // first piece. It lies along X, which makes the difference in X its length.
        const auto* first = tabs.GetLayer ("0")->GetPoly (0);
        ASSERT_NE (first, nullptr);
        const double length = first->GetLastVertex()->end[0] - first->GetFirstVertex()->end[0];
        // Without a tab size the walk starts with the (empty) gap and a full piece.
        EXPECT_NEAR (length, c.first > 0.0 ? c.second : 10.0, 1e-9) << c.first;
    }
}

TEST (ImportWriter, EmptyDrawing)
{
    // The layer exists but holds no polyline. The program is then just the note between two
    // percent signs, without the usual head, spindle or layer comments.
    const auto lines = Program (ExampleOptions(), [] (Shapes& s) { s.AddLayer ("0"); });
    EXPECT_EQ (lines, (std::vector<std::string> { "%", "(no elements)", "%" }));
}
